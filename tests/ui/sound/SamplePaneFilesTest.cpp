/*
 * Tests the sample page's file actions, driven through its actions menu or its own calls, against
 * scripted dialogs over a temporary folder of WAV files. The fixture installs ScriptedUiServices
 * on the editor. The page's requests for file, save and folder choosers, messages, questions,
 * deferred calls and revealed files collect there, and each test answers them one at a time, so
 * one action can be followed from request to answer to the changed layer tree. stateText turns the
 * layer list into comparable text, and oneUndoRestores checks that a single undo brings that text
 * back. A last test paints the actions menu with the editor's look-and-feel for pictures.
 */
#include "ui/sound/SamplePane.h"

#include "SampleLayerFixture.h"
#include "ui/toolkit/LookNFeel.h"
#include "frame/TreeUtilities.h"
#include "support/MessageLoop.h"
#include "support/TestFifo.h"
#include "ui/sound/SampleActiveRange.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/ScriptedUiServices.h"
#include "ui/support/UndoSnapshot.h"

using namespace plvq;
using testing_support::ScriptedUiServices;
using testing_support::UndoSnapshot;

namespace
{
/** The sample page with scripted dialogs over a temporary folder of WAV files. */
class SamplePaneFiles : public SampleLayerFixture
{
protected:
    // The base SetUp must run first because it creates the editor. The services go to the editor
    // by move, so the raw pointer kept here stays usable only while the editor lives.
    void SetUp() override
    {
        SampleLayerFixture::SetUp();
        auto scripted = std::make_unique<ScriptedUiServices>();
        services = scripted.get();
        editor->setUiServices (std::move (scripted));
        pane = std::make_unique<SamplePane> (editor.get());
        // A fresh, not yet existing child name keeps each run clear of folders left behind by an
        // earlier run.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("panefiles", "");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override
    {
        // The pane was built with the editor's pointer, so it goes first. The folder and its files
        // are deleted only after both are gone.
        pane.reset();
        SampleLayerFixture::TearDown();
        folder.deleteRecursively();
    }

    // Writes a 16-bit, 44.1 kHz WAV file of steady's constant channels. For example, writeWav
    // ("a.wav", 1, 100) gives a mono file of 100 frames. EXPECT is used rather than ASSERT because
    // gtest's ASSERT macros can only be used in functions that return void.
    juce::File writeWav (const juce::String& name, int channels, int frames)
    {
        juce::MemoryBlock bytes;
        encodeWavToMemory (44100.0, steady (channels, frames), 16, bytes);
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    // Storage location 1 marks a layer read from its file path; the tests compare it with location
    // 0, whose audio sits in idData. An invalid parent puts the layer at the top of the list, and
    // a group passed in holds it instead. syncSounds lets the pool pick up the new layer.
    juce::ValueTree addExternal (const juce::File& file, juce::ValueTree parent = {})
    {
        juce::ValueTree layer (idSample);
        layer.setProperty (idFilePath, file.getFullPathName(), nullptr);
        layer.setProperty (idStorLoc, 1, nullptr);
        (parent.isValid() ? parent : layerList()).appendChild (layer, nullptr);
        processor->getSamplePool().syncSounds (false);
        return layer;
    }

    /** Selects exactly these layers and binds the page, as the sound editor does. */
    void selectOnly (std::initializer_list<juce::ValueTree> layers)
    {
        // std::function lets the lambda call itself, which an auto lambda cannot. The recursion
        // clears the selection at every depth, so layers inside groups are cleared too.
        std::function<void (juce::ValueTree)> clear = [&] (juce::ValueTree node)
        {
            for (auto child : node)
            {
                child.removeProperty (idSelected, nullptr);
                clear (child);
            }
        };
        clear (layerList());
        for (auto layer : layers)
            layer.setProperty (idSelected, true, nullptr);
        // The pane is bound to the whole list; the tests expect it to pick out the selected layers
        // itself.
        pane->bindToLayers (layerList());
    }

    /** Chooses the menu item whose text starts with prefix; false when it is missing or disabled. */
    bool choose (const juce::String& prefix)
    {
        // The menu is built fresh on each call, so its items and their enabled flags follow the
        // current selection. The first item whose text starts with the prefix wins; for example,
        // "crop" matches "crop samples". Its callback is triggered directly, as a click would.
        auto menu = pane->createActionsMenu();
        for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
            if (item.getItem().text.startsWith (prefix))
            {
                if (! item.getItem().isEnabled)
                    return false;
                item.getItem().customCallback->menuItemTriggered();
                return true;
            }
        return false;
    }

    static juce::int64 framesIn (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The reader owns the stream (the true argument). A file that is not a WAV gives no reader
        // and a result of -1.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
        return reader != nullptr ? reader->lengthInSamples : -1;
    }

    /** The layer list as text, properties in name order and without sound ids: an undo may put a
        property back at another place, and the pool hands out new ids when it follows an undo. */
    juce::String stateText() const
    {
        // Recursion indents each level by one space, so nesting into groups shows in the text.
        // sort (false) is case-sensitive, which is enough for a stable order.
        std::function<juce::String (const juce::ValueTree&, int)> text = [&] (const juce::ValueTree& node, int depth)
        {
            juce::StringArray properties;
            for (int i = 0; i < node.getNumProperties(); ++i)
                if (node.getPropertyName (i) != idStorage)
                    properties.add (node.getPropertyName (i).toString() + "="
                                    + node.getProperty (node.getPropertyName (i)).toString());
            properties.sort (false);
            auto line = juce::String::repeatedString (" ", depth) + node.getType().toString() + " "
                        + properties.joinIntoString (" ") + "\n";
            for (const auto& child : node)
                line << text (child, depth + 1);
            return line;
        };
        return text (layerList(), 0);
    }

    /** Closes the transaction as the editor timer would, undoes once, lets the pool follow and
        tells whether the state is back at before. */
    bool oneUndoRestores (const juce::String& before)
    {
        // Closing the transaction first keeps the action under test from merging with later edits.
        // A false result from undo means there was nothing to undo.
        undoManager().beginNewTransaction();
        if (! undoManager().undo())
            return false;
        // The processor resyncs its sounds after an undo asynchronously; the loop waits up to 5000
        // ms for that to finish.
        EXPECT_TRUE (testing_support::runMessageLoopUntil (
            [&] { return ! processor->getUndoSoundResync().isPending(); }, 5000));
        const auto after = stateText();
        if (after != before)
        {
            juce::StringArray a, b;
            a.addLines (before);
            b.addLines (after);
            // jmax covers lists of different lengths, since StringArray's [] returns an empty
            // string past the end. Each differing line is cut to 300 characters.
            for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
                if (a[i] != b[i])
                    ADD_FAILURE() << "was " << a[i].substring (0, 300) << "\nnow " << b[i].substring (0, 300);
        }
        return after == before;
    }

    juce::ValueTree layerAt (int index) const { return layerList().getChild (index); }
    // Gives -1 for a layer with no sound id.
    int soundIdOf (const juce::ValueTree& layer) const { return layer.getProperty (idStorage, -1); }

    ScriptedUiServices* services = nullptr;
    std::unique_ptr<SamplePane> pane;
    juce::File folder;
};

TEST_F (SamplePaneFiles, AReplacementKeepsTheSettingsAndStorageAndIsOneUndoStep)
{
    // Runs the same replacement for an internal (0) and an external (1) layer.
    for (const int storage : { 0, 1 })
    {
        SCOPED_TRACE (storage);
        // Clears the list and the history so the first run's layers and undo steps do not reach
        // the second.
        layerList().removeAllChildren (nullptr);
        undoManager().clearUndoHistory();
        const auto newFile = writeWav ("Crash ride.wav", 2, 3000);
        // A first layer keeps the one being replaced at index 1, so the test can check that the
        // copy takes its place.
        addLayer (steady (1, 500), 44100.0);
        auto old = storage == 0 ? addLayer (steady (1, 1000), 44100.0) : addExternal (writeWav ("old.wav", 1, 1000));
        old.setProperty (idGain, -6.0, nullptr);
        old.setProperty (idLabel, "old", nullptr);
        old.appendChild (juce::ValueTree (idModList), nullptr);
        setActive (old, 100, 900);
        selectOnly ({ old });
        const int oldSound = soundIdOf (old);

        UndoSnapshot snapshot (root(), undoManager());
        // An empty path asks to replace the selected layer.
        pane->replaceSampleFile ({});
        ASSERT_EQ (services->openChoosers.size(), 1u);
        const auto& request = services->openChoosers.front().request;
        EXPECT_EQ (request.title, "Replace with new sample file retaining current storage settings.");
        EXPECT_NE (request.preview, nullptr);
        EXPECT_FALSE (request.multipleFiles);
        // Answering the chooser performs the replacement before the next line runs.
        ASSERT_TRUE (services->answerFilesToOpen ({ newFile }));

        ASSERT_EQ (layerList().getNumChildren(), 2);
        const auto copy = layerAt (1);
        EXPECT_NE (copy, old);
        EXPECT_EQ (copy.getProperty (idFilePath).toString(), newFile.getFullPathName());
        // The label comes from the new file's name without its extension.
        EXPECT_EQ (copy.getProperty (idLabel).toString(), "Crash ride");
        EXPECT_TRUE ((bool) copy.getProperty (idSelected));
        EXPECT_EQ ((double) copy.getProperty (idGain), -6.0);
        EXPECT_TRUE (copy.getChildWithName (idModList).isValid());
        EXPECT_EQ ((int) copy.getProperty (idStorLoc), storage);
        EXPECT_EQ (copy.hasProperty (idData), storage == 0);
        EXPECT_EQ ((int) copy.getProperty (idLen), 3000);
        EXPECT_EQ ((int) copy.getProperty (idNumChannels), 2);
        EXPECT_EQ (getSampleActiveRange (copy), juce::Range<int> (0, 3000)); // a fresh range
        EXPECT_NE (soundIdOf (copy), oldSound);
        auto sound = processor->getSamplePool().getSound (soundIdOf (copy));
        ASSERT_NE (sound, nullptr);
        EXPECT_EQ (sound->getLength(), 3000); // the sound now plays the new file
        // The chooser's folder is remembered as the one the new file came from.
        EXPECT_EQ (globalParams().getProperty (idSampleChooserPath).toString(), folder.getFullPathName());

        EXPECT_TRUE (snapshot.oneUndoRestores());
        // The undo puts back the original tree itself, not a copy of it.
        EXPECT_EQ (layerAt (1), old);
    }
}

TEST_F (SamplePaneFiles, AFileNoFormatReadsChangesNothing)
{
    // The layer's file and its folder never exist.
    const auto missingPath = folder.getChildFile ("gone/missing.wav").getFullPathName();
    auto layer = addMissingLayer (missingPath);
    selectOnly ({ layer });
    const auto text = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    // A FIFO shows that a file no format reads is refused; the check at the end expects the pipe
    // never to have been opened.
    TestFifo fifo (folder.getChildFile ("pipe.wav"));
    ASSERT_TRUE (fifo.isCreated());

    const auto before = root().toXmlString();
    for (const auto& chosen : { text, fifo.getFile() })
    {
        SCOPED_TRACE (chosen.getFileName());
        pane->replaceSampleFile (missingPath);
        ASSERT_EQ (services->openChoosers.size(), 1u);
        EXPECT_EQ (services->openChoosers.front().request.title, "Replace sample: " + missingPath);
        // The chooser starts in the missing file's folder even though that folder does not exist.
        EXPECT_EQ (services->openChoosers.front().request.initialLocation, folder.getChildFile ("gone"));
        services->answerFilesToOpen ({ chosen });
        ASSERT_EQ (services->messages.size(), 1u);
        EXPECT_EQ (services->messages.front().request.title, "File cannot be loaded.");
        EXPECT_EQ (services->messages.front().request.message, "Thudra3 cannot read this file.");
        services->closeMessage();
        EXPECT_EQ (root().toXmlString(), before);
    }
    EXPECT_FALSE (fifo.wasOpened());

    pane->replaceSampleFile ({});
    // An empty answer is a cancelled chooser: nothing changes and no message appears.
    services->answerFilesToOpen ({}); // cancelled
    EXPECT_EQ (root().toXmlString(), before);
    EXPECT_TRUE (services->messages.empty());
}

TEST_F (SamplePaneFiles, PreviousAndNextPutInTheNeighboursOfOneSelectedLayer)
{
    const auto a = writeWav ("a.wav", 1, 100);
    writeWav ("b.wav", 1, 200);
    auto layer = addExternal (a);
    auto other = addLayer (steady (1, 50), 44100.0);
    selectOnly ({ layer });
    // "Next" from a.wav lands on b.wav, the only other file in the folder, and the layer stays
    // external.
    pane->loadNeighbourFile (true);
    EXPECT_EQ (layerAt (0).getProperty (idLabel).toString(), "b");
    EXPECT_EQ ((int) layerAt (0).getProperty (idStorLoc), 1);

    // With two layers selected, neither the neighbour step nor a direct applyNewSampleFile changes
    // anything.
    selectOnly ({ layerAt (0), other }); // two layers: nothing
    const auto before = root().toXmlString();
    pane->loadNeighbourFile (false);
    pane->applyNewSampleFile (a);
    EXPECT_EQ (root().toXmlString(), before);

    selectOnly ({ layerAt (0) });
    pane->loadNeighbourFile (false);
    EXPECT_EQ (layerAt (0).getProperty (idFilePath).toString(), a.getFullPathName());
}

TEST_F (SamplePaneFiles, TheMenuFollowsTheSelection)
{
    auto mono = addLayer (steady (1, 100), 44100.0);
    auto stereo = addLayer (steady (2, 100), 44100.0);
    auto external = addExternal (writeWav ("ext.wav", 1, 100));
    auto missing = addMissingLayer (folder.getChildFile ("missing.wav").getFullPathName());
    // The reveal item's text holds the "ﬁ" ligature character; it is compared as FINDER so the
    // expected strings stay plain.
    const juce::String finder = juce::String ("show in ") + juce::String::charToString (0xfb01) + "nder..";

    const struct
    {
        const char* what;
        std::vector<juce::ValueTree> layers;
        const char* texts;
        // An empty texts string checks only the flags. For example, "1001110" for one mono
        // internal layer reads: crop on, mixdown off, move to internal off, move to disk on,
        // remove on, export on, reveal off.
        const char* enabled; // one flag per item, separators left out
    } cases[] = {
        { "one internal", { mono }, "crop sample|mixdown to mono|move sample to internal storage|move sample to disk..|"
                                    "remove sample from plugin|export to disk..|FINDER", "1001110" },
        { "stereo", { stereo }, "", "1101110" },
        { "external", { external }, "", "1011111" },
        { "missing and stereo", { missing, stereo },
          "crop samples|mixdown to mono|move samples to internal storage|move samples to disk..|"
          "remove samples from plugin|export to disk..|FINDER", "1100100" },
        { "internal and external", { mono, external }, "", "1011111" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (auto layer : { mono, stereo, external, missing })
            layer.removeProperty (idSelected, nullptr);
        for (auto layer : c.layers)
            layer.setProperty (idSelected, true, nullptr);
        pane->bindToLayers (layerList());
        auto menu = pane->createActionsMenu();
        juce::StringArray texts;
        juce::String enabled;
        for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
        {
            if (item.getItem().isSeparator)
                continue;
            // No item is ever shown ticked.
            EXPECT_FALSE (item.getItem().isTicked);
            texts.add (item.getItem().text == finder ? "FINDER" : item.getItem().text);
            enabled << (item.getItem().isEnabled ? "1" : "0");
        }
        if (juce::String (c.texts).isNotEmpty())
        {
            EXPECT_EQ (texts.joinIntoString ("|"), c.texts);
        }
        EXPECT_EQ (enabled, c.enabled);
    }
}

TEST_F (SamplePaneFiles, CropAndMixdownSendCommandsOrAreRefused)
{
    auto whole = addLayer (steady (2, 1000), 44100.0);
    auto part = addLayer (steady (1, 1000), 44100.0);
    setActive (part, 100, 600);
    auto external = addExternal (writeWav ("ext.wav", 2, 1000));

    // An external layer in the selection refuses for every layer, after the menu has gone.
    selectOnly ({ part, whole, external });
    const auto before = root().toXmlString();
    for (const auto* item : { "crop", "mixdown" })
    {
        SCOPED_TRACE (item);
        ASSERT_TRUE (choose (item));
        EXPECT_TRUE (services->messages.empty());
        // Choosing only schedules a 10 ms deferred call; the refusal appears when it runs, after
        // the menu has closed.
        EXPECT_EQ (services->deferred.size(), 1u);
        EXPECT_EQ (services->deferred.front().milliseconds, 10);
        services->runDeferred();
        ASSERT_EQ (services->messages.size(), 1u);
        EXPECT_TRUE (services->messages.front().request.warning);
        const auto& refusal = services->messages.front().request.message;
        EXPECT_TRUE (refusal.startsWith ("Samples using external storage cannot be"));
        EXPECT_FALSE (refusal.contains ("menu"));
        services->closeMessage();
        EXPECT_EQ (root().toXmlString(), before);
    }

    selectOnly ({ part, whole });
    // Closes any open transaction so the crop forms its own undo step.
    undoManager().beginNewTransaction();
    const auto uncropped = stateText();
    ASSERT_TRUE (choose ("crop"));
    // The active range 100..600 becomes a sample of 500 frames.
    EXPECT_EQ ((int) part.getProperty (idLen), 500);
    EXPECT_EQ ((int) whole.getProperty (idLen), 1000); // already whole: no command
    EXPECT_TRUE (oneUndoRestores (uncropped));

    ASSERT_TRUE (choose ("mixdown"));
    EXPECT_EQ ((int) whole.getProperty (idNumChannels), 1);
    // The first undo restored the uncropped state, so the part is back at 1000 frames here.
    EXPECT_EQ ((int) part.getProperty (idLen), 1000);
    EXPECT_TRUE (oneUndoRestores (uncropped));
}

TEST_F (SamplePaneFiles, MoveToInternalEmbedsTheExternalLayersOnly)
{
    auto internal = addLayer (steady (1, 100), 44100.0);
    const auto file = writeWav ("ext.wav", 1, 300);
    auto external = addExternal (file);
    selectOnly ({ internal, external });
    UndoSnapshot snapshot (root(), undoManager());
    ASSERT_TRUE (choose ("move samples to internal"));
    // 1 - 1 is location 0: the layer is embedded, and its file path is kept.
    EXPECT_EQ ((int) external.getProperty (idStorLoc), 1 - 1);
    EXPECT_TRUE (external.hasProperty (idData));
    EXPECT_EQ (external.getProperty (idFilePath).toString(), file.getFullPathName());
    EXPECT_TRUE (snapshot.oneUndoRestores());
}

TEST_F (SamplePaneFiles, MovingOneLayerToDiskAsksWhereAndWhetherToOverwrite)
{
    auto layer = addLayer (steady (1, 400), 44100.0);
    layer.setProperty (idLabel, "Snare.take", nullptr);
    selectOnly ({ layer });
    const auto existing = folder.getChildFile ("out.wav");
    ASSERT_TRUE (existing.replaceWithText ("keep"));

    ASSERT_TRUE (choose ("move sample to disk"));
    EXPECT_TRUE (services->saveChoosers.empty()); // after the menu has gone
    services->runDeferred();
    ASSERT_EQ (services->saveChoosers.size(), 1u);
    EXPECT_EQ (services->saveChoosers.front().request.title, "Choose where to store the sample on disk.");
    EXPECT_EQ (services->saveChoosers.front().request.initialLocation,
               juce::File::getCurrentWorkingDirectory().getChildFile ("Snare.wav"));
    // The answer ends in ".take", yet the question names out.wav, so the written file gets a .wav
    // extension.
    services->answerFileToSave (folder.getChildFile ("out.take"));
    ASSERT_EQ (services->questions.size(), 1u);
    EXPECT_EQ (services->questions.front().request.title, "Replace existing file?");
    EXPECT_EQ (services->questions.front().request.message,
               existing.getFullPathName()
                   + " already exists at the chosen location. Do you want to overwrite the file?");
    const auto before = root().toXmlString();
    services->answerOkCancel (false);
    EXPECT_EQ (existing.loadFileAsString(), "keep");
    EXPECT_EQ (root().toXmlString(), before);

    // Runs the same action again without the menu, this time agreeing to overwrite.
    pane->storeSamplesOnDisk (true);
    services->answerFileToSave (existing);
    undoManager().beginNewTransaction();
    const auto internal = stateText();
    services->answerOkCancel (true);
    EXPECT_EQ (layer.getProperty (idFilePath).toString(), existing.getFullPathName());
    EXPECT_EQ ((int) layer.getProperty (idStorLoc), 1);
    EXPECT_FALSE (layer.hasProperty (idData));
    EXPECT_EQ (framesIn (existing), 400);
    EXPECT_TRUE (oneUndoRestores (internal));
}

TEST_F (SamplePaneFiles, AFailedWriteKeepsTheEmbeddedAudio)
{
    auto layer = addLayer (steady (1, 400), 44100.0);
    selectOnly ({ layer });
    const auto before = root().toXmlString();
    pane->storeSamplesOnDisk (true);
    // The folder does not exist, so the write fails. The tree is already unchanged before the
    // deferred message is shown.
    services->answerFileToSave (folder.getChildFile ("no such folder/out.wav"));
    EXPECT_EQ (root().toXmlString(), before);
    services->runDeferred();
    ASSERT_EQ (services->messages.size(), 1u);
    EXPECT_EQ (services->messages.front().request.title, "File cannot be written.");
}

TEST_F (SamplePaneFiles, SeveralLayersGoToOneFolderUnderDistinctSafeNames)
{
    auto first = addLayer (steady (1, 100), 44100.0);
    auto second = addLayer (steady (1, 200), 44100.0);
    auto third = addLayer (steady (1, 300), 44100.0);
    first.setProperty (idLabel, "Snare", nullptr);
    second.setProperty (idLabel, "Snare", nullptr);
    // Two equal labels and one label that reaches up out of the folder check name uniqueness and
    // containment.
    third.setProperty (idLabel, "../../escape", nullptr);
    selectOnly ({ first, second, third });
    const auto target = folder.getChildFile ("out");
    ASSERT_TRUE (target.createDirectory());
    ASSERT_TRUE (target.getChildFile ("Snare.wav").replaceWithText ("old"));
    ASSERT_TRUE (target.getChildFile ("Snare 2.wav").replaceWithText ("old"));

    // The first pass declines the overwrite, which must leave both old files in place; the second
    // pass accepts it.
    for (const bool ok : { false, true })
    {
        SCOPED_TRACE (ok);
        pane->storeSamplesOnDisk (true);
        ASSERT_EQ (services->folderChoosers.size(), 1u);
        EXPECT_EQ (services->folderChoosers.front().request.title,
                   "Choose where to store the selected samples on disk.");
        services->answerFolder (target);
        ASSERT_EQ (services->questions.size(), 1u);
        EXPECT_EQ (services->questions.front().request.title, "Replace existing Files ?");
        EXPECT_EQ (services->questions.front().request.message,
                   "2 files already exist at the chosen location. Do you want to overwrite them?");
        undoManager().beginNewTransaction();
        const auto before = stateText();
        services->answerOkCancel (ok);
        EXPECT_EQ (stateText() != before, ok);
        if (! ok)
        {
            EXPECT_EQ (target.getChildFile ("Snare.wav").loadFileAsString(), "old");
            EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFiles), 2);
            continue;
        }
        EXPECT_EQ (first.getProperty (idFilePath).toString(), target.getChildFile ("Snare.wav").getFullPathName());
        // The second "Snare" becomes "Snare 2", and the path parts of "../../escape" are dropped.
        EXPECT_EQ (second.getProperty (idFilePath).toString(), target.getChildFile ("Snare 2.wav").getFullPathName());
        EXPECT_EQ (third.getProperty (idFilePath).toString(), target.getChildFile ("escape.wav").getFullPathName());
        EXPECT_EQ (framesIn (target.getChildFile ("Snare 2.wav")), 200);
        EXPECT_FALSE (folder.getParentDirectory().getChildFile ("escape.wav").exists());
        EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFiles), 3);
        EXPECT_TRUE (oneUndoRestores (before));
    }
}

TEST_F (SamplePaneFiles, RemovingDissolvesGroupsLeftTooSmall)
{
    const struct
    {
        const char* what;
        bool removeBoth;
        const char* left;
    } cases[] = {
        { "both of a group", true, "sample" },
        { "one of a group", false, "sample|sample" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        layerList().removeAllChildren (nullptr);
        addLayer (steady (1, 100), 44100.0);
        // A group of two external layers sits after one internal layer at the top level.
        juce::ValueTree group (idSGroup);
        layerList().appendChild (group, nullptr);
        auto a = addExternal (writeWav ("a.wav", 1, 100), group);
        auto b = addExternal (writeWav ("b.wav", 1, 100), group);
        if (c.removeBoth)
            selectOnly ({ a, b });
        else
            selectOnly ({ a });

        UndoSnapshot snapshot (root(), undoManager());
        ASSERT_TRUE (choose ("remove"));
        juce::StringArray left;
        for (const auto& node : layerList())
            left.add (node.getType().toString());
        EXPECT_EQ (left.joinIntoString ("|"), c.left);
        if (! c.removeBoth)
        {
            // The group is dissolved and b moves up into its place at index 1.
            EXPECT_EQ (layerAt (1), b);
        }
        EXPECT_TRUE (snapshot.oneUndoRestores());
    }
}

TEST_F (SamplePaneFiles, RevealShowsEachFileOnce)
{
    const auto shared = writeWav ("b.wav", 1, 100);
    const auto other = writeWav ("a.wav", 1, 100);
    auto one = addExternal (shared);
    auto two = addExternal (shared);
    auto three = addExternal (other);
    selectOnly ({ one, two, three });
    ASSERT_TRUE (choose ("show in"));
    // Two layers share b.wav, so only two files are revealed. a.wav comes first although its layer
    // was added last.
    ASSERT_EQ (services->revealed.size(), 2);
    EXPECT_EQ (services->revealed[0], other);
    EXPECT_EQ (services->revealed[1], shared);
}
} // namespace

namespace
{
/** The menu's items drawn one under another by the editor's look-and-feel, as its popup window
    lays them out, for a look at the texts (the "ﬁ" of the reveal item among them). */
juce::Image paintMenu (const juce::PopupMenu& menu, float scale)
{
    // Uses the editor's shared look-and-feel, so the picture shows the editor's own fonts and
    // colours.
    auto& lookAndFeel = *PluginEditor::getSharedLookAndFeel();
    struct Row
    {
        juce::PopupMenu::Item item;
        int height;
    };
    std::vector<Row> rows;
    int width = 0, height = 0;
    for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
    {
        int w = 0, h = 0;
        // -1 asks for the standard item height.
        lookAndFeel.getIdealPopupMenuItemSize (i.getItem().text, i.getItem().isSeparator, -1, w, h);
        rows.push_back ({ i.getItem(), h });
        // The 20 pixels are a margin added to the widest item.
        width = juce::jmax (width, w + 20);
        height += h;
    }
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                       juce::roundToInt ((float) height * scale), true);
    juce::Graphics g (image);
    // The image is made at the scaled size, and the transform lets the drawing below work in
    // unscaled menu units.
    g.addTransform (juce::AffineTransform::scale (scale));
    lookAndFeel.drawPopupMenuBackground (g, width, height);
    int y = 0;
    for (const auto& row : rows)
    {
        // Each item is drawn neither highlighted nor as a submenu, and with no shortcut text or
        // icon.
        lookAndFeel.drawPopupMenuItem (g, { 0, y, width, row.height }, row.item.isSeparator, row.item.isEnabled,
                                       false, row.item.isTicked, false, row.item.text, {}, nullptr, nullptr);
        y += row.height;
    }
    return image;
}

TEST_F (SamplePaneFiles, MenuPictures)
{
    auto internal = addLayer (steady (2, 100), 44100.0);
    auto external = addExternal (writeWav ("ext.wav", 1, 100));
    const struct
    {
        const char* name;
        std::vector<juce::ValueTree> layers;
    } cases[] = { { "one-stereo", { internal } }, { "external", { external } }, { "two", { internal, external } } };
    for (const auto& c : cases)
    {
        internal.removeProperty (idSelected, nullptr);
        external.removeProperty (idSelected, nullptr);
        for (auto layer : c.layers)
            layer.setProperty (idSelected, true, nullptr);
        pane->bindToLayers (layerList());
        const auto image = paintMenu (pane->createActionsMenu(), 2.0f);
        // Only the height is asserted; savePictureIfAsked writes the picture, or nothing when not
        // asked.
        EXPECT_GT (image.getHeight(), 0);
        testing_support::savePictureIfAsked (image, juce::String ("sound-sample-actions-") + c.name);
    }
}
} // namespace
