/*
 * Tests the sample-loading dialog and its preview pane against an editor whose commands and
 * file-chooser requests are recorded rather than carried out. The fixture empties the sampler's
 * layer list and the undo history, and it builds layer trees by hand. It opens the dialog with a
 * callback that only stores the paths, parent and index it is handed. Chooser answers are fed back
 * through the recorded services. The tests then check what was added, the folder remembered in the
 * global parameters and its undo, and the sequence of "previewsample" commands the preview posts.
 */
#include "ui/samples/LoadSamplesDialog.h"
#include "ui/samples/OpenSamplePreview.h"

#include "frame/ProductKeys.h"
#include "ui/editor/presets/PresetTestSupport.h"
#include "support/MessageLoop.h"
#include "ui/support/ComponentImages.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::CommandRecorder;
using Commands = std::vector<CommandRecorder::Command>;

/** Writes a WAV file of silence. */
juce::File writeWav(const juce::File& file, int channels, int lengthSamples, int bits)
{
    // Creating the parent directory lets callers pass nested paths such as "one/a.wav". Deleting
    // the old file matters because a JUCE FileOutputStream writes after any content already in the
    // file.
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(file);
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), 44100.0, static_cast<unsigned>(channels), bits, {}, 0));
    // If no writer is made, the stream is still owned here and freed on return. The caller gets an
    // empty File.
    if (writer == nullptr)
        return {};
    // Once the writer exists it owns the stream, so ownership is given up here to avoid deleting
    // the stream twice.
    stream.release();
    juce::AudioBuffer<float> silence(channels, lengthSamples);
    silence.clear();
    writer->writeFromAudioSampleBuffer(silence, 0, lengthSamples);
    return file;
}

class LoadSamplesTest : public testing_support::EditorWithCommands
{
protected:
    LoadSamplesTest()
    {
        // The folder lies in the user's home directory, so leftovers from an earlier run are
        // removed before a test writes there.
        folder.deleteRecursively();
        list = editor->getSubTree(idSampler, idSList);
        list.removeAllChildren(nullptr);
        // Clearing the history means a later undo() reverts only what the test itself did.
        undoManager().clearUndoHistory();
    }

    ~LoadSamplesTest() override { folder.deleteRecursively(); }

    // Appends a node of the given type with its selection flag. No undo manager is passed, so
    // building layers leaves the undo history empty.
    juce::ValueTree layer(juce::ValueTree parent, bool selected, const juce::Identifier& type = idSample)
    {
        juce::ValueTree node(type);
        node.setProperty(plvq::idSelected, selected, nullptr);
        parent.appendChild(node, nullptr);
        return node;
    }

    Commands previews() const
    {
        Commands found;
        for (const auto& c : commands())
            if (c.type == "previewsample")
                found.push_back(c);
        return found;
    }

    /** Opens the dialog; each call of the adding operation is recorded. */
    void open()
    {
        // The callback only records its arguments and never touches the tree, so the layer list
        // keeps exactly what the test built.
        LoadSamplesDialog::show(*editor, [this](const juce::StringArray& paths, juce::ValueTree parent, int index)
        {
            added.push_back({ paths, parent, index });
        });
    }

    struct Added
    {
        juce::StringArray paths;
        juce::ValueTree parent;
        int index;
    };

    juce::File folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("samples");
    juce::ValueTree list;
    std::vector<Added> added;
};

// The layout is list = [first, group = [inGroup, unnamed sample], last]. The insertion point
// follows the selected layer that comes last in tree order.
TEST_F(LoadSamplesTest, NewLayersGoAfterTheLastSelectedLayerInItsParent)
{
    auto first = layer(list, false);
    auto group = juce::ValueTree(idSGroup);
    list.appendChild(group, nullptr);
    auto inGroup = layer(group, false);
    layer(group, false);
    auto last = layer(list, false, idSynth1);

    const struct
    {
        std::vector<juce::ValueTree> selected;
        juce::ValueTree parent;
        int index;
    } cases[] = {
        { {}, list, -1 },
        { { first }, list, 1 },
        { { first, inGroup }, group, 1 },
        { { inGroup, last }, list, 3 },
    };
    for (const auto& c : cases)
    {
        for (auto node : { first, inGroup, last })
            node.setProperty(plvq::idSelected, std::find(c.selected.begin(), c.selected.end(), node) != c.selected.end(),
                             nullptr);
        const auto point = LoadSamplesDialog::insertionPointAfterSelection(list);
        EXPECT_EQ(point.parent, c.parent);
        EXPECT_EQ(point.index, c.index);
    }
    group.setProperty(plvq::idSelected, true, nullptr); // a group's own selection plays no part
    first.setProperty(plvq::idSelected, false, nullptr);
    inGroup.setProperty(plvq::idSelected, false, nullptr);
    last.setProperty(plvq::idSelected, false, nullptr);
    EXPECT_EQ(LoadSamplesDialog::insertionPointAfterSelection(list).index, -1);
}

TEST_F(LoadSamplesTest, ChosenFilesAreAddedInOrderAndTheirFolderIsRememberedWithUndo)
{
    const auto a = writeWav(folder.getChildFile("one/a.wav"), 1, 100, 16);
    const auto b = writeWav(folder.getChildFile("two/b.wav"), 1, 100, 16);
    // The selected layer sits at index 0, so the new files are expected at index 1 of the list.
    auto selected = layer(list, true);
    layer(list, false);

    open();
    ASSERT_EQ(services().openChoosers.size(), 1u);
    const auto& request = services().openChoosers.front().request;
    EXPECT_EQ(request.title, "Load Samples...");
    EXPECT_EQ(request.initialLocation, juce::File());
    EXPECT_EQ(request.patterns, "");
    EXPECT_TRUE(request.multipleFiles);
    ASSERT_NE(request.preview, nullptr);
    EXPECT_EQ(request.preview->getBounds(), juce::Rectangle<int>(0, 0, 200, 128));

    services().answerFilesToOpen({ a, b });
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].paths, juce::StringArray(a.getFullPathName(), b.getFullPathName()));
    EXPECT_EQ(added[0].parent, list);
    EXPECT_EQ(added[0].index, 1);
    // The two files come from different folders, and the remembered folder is the parent of the
    // last one, b.
    EXPECT_EQ(globalParams()[idSampleChooserPath].toString(), b.getParentDirectory().getFullPathName());

    open();
    EXPECT_EQ(services().openChoosers.front().request.initialLocation, b.getParentDirectory());
    services().answerFilesToOpen({}); // cancelled: nothing changes
    EXPECT_EQ(added.size(), 1u);
    EXPECT_EQ(globalParams()[idSampleChooserPath].toString(), b.getParentDirectory().getFullPathName());

    // Only the confirmed choice stored a folder, and the cancel stored nothing, so one undo brings
    // back the empty value.
    undoManager().undo();
    EXPECT_EQ(globalParams()[idSampleChooserPath].toString(), "");
    juce::ignoreUnused(selected);
}

// Null, empty, relative and nonexistent values all give an empty File, so the chooser falls back
// to its default location.
TEST_F(LoadSamplesTest, AStoredFolderIsUsedOnlyWhenItIsAnAbsolutePathOfAFolder)
{
    folder.createDirectory();
    const struct
    {
        juce::var stored;
        juce::File expected;
    } cases[] = {
        { juce::var(), juce::File() },
        { "", juce::File() },
        { "relative/path", juce::File() },
        { folder.getChildFile("gone").getFullPathName(), juce::File() },
        { folder.getFullPathName(), folder },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadSamplesDialog::startFolder(c.stored), c.expected) << c.stored.toString();
}

TEST_F(LoadSamplesTest, PreviewShowsTheFormatAndAuditionsOnPlayAndAutoplay)
{
    const auto stereo = writeWav(folder.getChildFile("Stereo Kick.wav"), 2, 1234, 24);
    const auto text = folder.getChildFile("notes.wav");
    text.replaceWithText("not audio");

    OpenSamplePreview preview(editor.get());
    // Building the preview with no file posts one empty path.
    EXPECT_EQ(previews(), (Commands { { "previewsample", "" } })); // built with no file
    recorder->commands.clear();

    preview.selectedFileChanged(stereo);
    const char* shown[] = { "Stereo Kick.wav", "2", "1234", "24" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(preview.getValueLabel(i).getText(), shown[i]);
    preview.getPlayButton().triggerClick();
    testing_support::runMessageLoopFor(20);

    for (const auto& unusable : { text, folder, folder.getChildFile("missing.wav") })
    {
        preview.selectedFileChanged(unusable);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(preview.getValueLabel(i).getText(), "") << unusable.getFileName();
    }
    preview.getPlayButton().triggerClick(); // the missing file's path is posted; the processor stops
    testing_support::runMessageLoopFor(20);

    preview.getAutoplayToggle().setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(static_cast<bool>(globalParams()[idSampleChooserAutoplay]));
    preview.selectedFileChanged(stereo);

    const auto missing = folder.getChildFile("missing.wav").getFullPathName();
    // The expected commands come from these steps. Selecting stereo without autoplay posts "", and
    // Play then posts its path. Each of the three unusable files posts "". Play now posts the
    // missing file's path, because the last selection is kept even when its labels are empty. With
    // autoplay on, selecting stereo posts its path at once.
    EXPECT_EQ(previews(), (Commands { { "previewsample", "" }, { "previewsample", stereo.getFullPathName() },
                                      { "previewsample", "" }, { "previewsample", "" }, { "previewsample", "" },
                                      { "previewsample", missing }, { "previewsample", stereo.getFullPathName() } }));
}

TEST_F(LoadSamplesTest, ClosingTheChooserStopsThePreview)
{
    const auto a = writeWav(folder.getChildFile("a.wav"), 1, 10, 16);
    globalParams().setProperty(idSampleChooserAutoplay, true, nullptr);
    // Both the confirmed and the cancelled close are checked. Autoplay is on, so the selection has
    // started a preview that the close must stop.
    for (const bool confirm : { true, false })
    {
        open();
        services().openChoosers.front().request.preview->selectedFileChanged(a);
        recorder->commands.clear();
        services().answerFilesToOpen(confirm ? juce::Array<juce::File> { a } : juce::Array<juce::File> {});
        // Whichever way the chooser closes, exactly one empty path is posted.
        EXPECT_EQ(previews(), (Commands { { "previewsample", "" } })) << confirm;
    }
}

TEST_F(LoadSamplesTest, PreviewPaneLooks)
{
    const auto a = writeWav(folder.getChildFile("A rather long sample name.wav"), 2, 48000, 16);
    OpenSamplePreview preview(editor.get());
    preview.selectedFileChanged(a);
    // The preview is painted at scale 2. Its corner pixel must be opaque white, and the picture is
    // saved only when asked for.
    const auto image = testing_support::paintToImage(preview, 2.0f);
    EXPECT_EQ(image.getPixelAt(4, 4), juce::Colour(juce::Colours::white)); // opaque white
    testing_support::savePictureIfAsked(image, "OpenSamplePreview");
}

} // namespace
