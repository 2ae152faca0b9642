/*
 * Tests preset handling in the processor. It covers the Init preset written at first start and
 * used as the start state, loading a file as one undo step, and names taken from paths and host
 * program names. It also covers program changes within the current preset folder, names that try
 * to lead outside the presets folder, and FIFOs placed where a settings or preset file is
 * expected. Commands are appended to guiEventsTree through sendCommand and checked straight
 * afterwards. LoadCommandCounter watches the same tree to tell whether loadPresetByIndex queued a
 * load.
 */
#include "ProcessorTestSupport.h"

#include "frame/GlobalSettings.h"
#include "frame/RegularFile.h"
#include "processor/presets/PortablePreset.h"
#include "support/TestFifo.h"

#include <functional>

using namespace plvq;

namespace
{
using Presets = FreshDataFolder;

/** Counts the "loadprogram" commands appended under "guievents". */
struct LoadCommandCounter : juce::ValueTree::Listener
{
    // Registers in the constructor and unregisters in the destructor, so the count covers exactly
    // the counter's lifetime.
    explicit LoadCommandCounter(juce::ValueTree events) : tree(events) { tree.addListener(this); }
    ~LoadCommandCounter() override { tree.removeListener(this); }

    // Only additions are counted, so a command that is handled and removed again still counts
    // once.
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree& child) override
    {
        if (child.hasType(idLoadProgram))
            ++count;
    }

    juce::ValueTree tree;
    int count = 0;
};

TEST_F(Presets, InitIsWrittenOnceAndLoadedAtStartUp)
{
    {
        Thudra3AudioProcessor first;
        ASSERT_TRUE(initPreset().existsAsFile());
        EXPECT_TRUE(static_cast<bool>(first.globalParamsTree.getProperty(idInitPresetCreated)));
        EXPECT_EQ(first.paramsTree.getProperty(idProgName).toString(), "Init");
        // A zero undo timestamp and an empty undo history show that the start-up load was not
        // recorded as an undoable step.
        EXPECT_EQ(static_cast<juce::int64>(first.paramsTree.getProperty(idPresetUndoTimestamp)), 0);
        EXPECT_FALSE(first.undoManager->canUndo());
        EXPECT_TRUE(first.defaultState.isValid());
        EXPECT_TRUE(first.initialState.isValid());

        juce::MemoryBlock written;
        ASSERT_TRUE(initPreset().loadFileAsData(written));
        // Nothing has been edited yet, so the file must equal the current chunk byte for byte.
        EXPECT_TRUE(written == chunkOf(first)) << "the file holds the default state";

        // The user edits the start state and exports it over "Init".
        trigParams(first).setProperty(idThresholdMin, -25.0, nullptr);
        // Exporting to the Init path also refreshes initialState, which is the snapshot checked
        // for -25 just below.
        sendCommand(first, idExportProgram, idFilePath, initPreset().getFullPathName());
        EXPECT_DOUBLE_EQ(static_cast<double>(first.initialState.getChildWithName(idTrig).getChildWithName(idParams).getProperty(idThresholdMin)),
                         -25.0);
    }
    {
        Thudra3AudioProcessor second;
        // The constructor reads the edited Init file, so -25 replaces the built-in -40.
        EXPECT_DOUBLE_EQ(threshold(second), -25.0) << "later instances start from the edited Init";
        EXPECT_FALSE(second.undoManager->canUndo());

        // Exporting elsewhere leaves the start snapshot alone.
        trigParams(second).setProperty(idThresholdMin, -60.0, nullptr);
        // Exporting to any path other than Init leaves initialState at -25 and the program name at
        // "Init".
        sendCommand(second, idExportProgram, idFilePath, presetsFolder().getChildFile("Other.thd3preset").getFullPathName());
        EXPECT_DOUBLE_EQ(static_cast<double>(second.initialState.getChildWithName(idTrig).getChildWithName(idParams).getProperty(idThresholdMin)),
                         -25.0);
        EXPECT_EQ(second.paramsTree.getProperty(idProgName).toString(), "Init") << "an export keeps the name";
    }

    // Deleted by the user: not written again, and instances start from the built-in default.
    ASSERT_TRUE(initPreset().deleteFile());
    {
        // Once the file is deleted it is not recreated, and this instance falls back to the
        // built-in threshold of -40 dB.
        Thudra3AudioProcessor third;
        EXPECT_FALSE(initPreset().exists());
        EXPECT_DOUBLE_EQ(threshold(third), -40.0);
    }
}

TEST_F(Presets, LoadingAPresetIsOneUndoStep)
{
    Thudra3AudioProcessor processor;
    const auto kick = presetsFolder().getChildFile("Drums").getChildFile("Kick 1.thd3preset");
    writePreset(processor, kick, -18.0);

    // Starting a fresh transaction puts the whole load into one undo step, which a single undo
    // call reverses.
    processor.undoManager->beginNewTransaction();
    sendCommand(processor, idLoadProgram, idFilePath, kick.getFullPathName());

    EXPECT_EQ(processor.guiEventsTree.getNumChildren(), 0) << "the command is handled and removed";
    EXPECT_DOUBLE_EQ(threshold(processor), -18.0);
    // The stored name is the path below the presets folder, with '/' and no extension; the host
    // sees the same name with '|' instead.
    EXPECT_EQ(processor.paramsTree.getProperty(idProgName).toString(), "Drums/Kick 1");
    EXPECT_EQ(processor.getProgramName(0), "Drums|Kick 1");
    // The undo timestamp is nonzero after a load and back to 0 after undo. The loadingPresetFile
    // flag must be clear once the load is done.
    EXPECT_NE(static_cast<juce::int64>(processor.paramsTree.getProperty(idPresetUndoTimestamp)), 0);
    EXPECT_FALSE(processor.loadingPresetFile.load());

    // One undo restores the Init threshold and name and leaves nothing more to undo; redo applies
    // the preset again.
    ASSERT_TRUE(processor.undoManager->undo());
    EXPECT_DOUBLE_EQ(threshold(processor), -40.0);
    EXPECT_EQ(processor.paramsTree.getProperty(idProgName).toString(), "Init");
    EXPECT_EQ(static_cast<juce::int64>(processor.paramsTree.getProperty(idPresetUndoTimestamp)), 0);
    EXPECT_FALSE(processor.undoManager->canUndo());

    ASSERT_TRUE(processor.undoManager->redo());
    EXPECT_DOUBLE_EQ(threshold(processor), -18.0);
    EXPECT_EQ(processor.paramsTree.getProperty(idProgName).toString(), "Drums/Kick 1");
}

TEST_F(Presets, NamesOfFilesOutsideThePresetsFolderAndFromTheHost)
{
    Thudra3AudioProcessor processor;
    const auto outside = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("thudra3-test-Snare 2.whatever");
    writePreset(processor, outside, -20.0);

    // Called directly instead of through a command. Outside the presets folder the name is just
    // the file name without its extension.
    processor.loadPresetFile(outside);
    EXPECT_EQ(processor.paramsTree.getProperty(idProgName).toString(), "thudra3-test-Snare 2");
    EXPECT_DOUBLE_EQ(threshold(processor), -20.0) << "the extension is not checked";
    outside.deleteFile();

    // A host program name uses '|' where the stored name uses '/'.
    processor.changeProgramName(0, "A|B");
    EXPECT_EQ(processor.paramsTree.getProperty(idProgName).toString(), "A/B");
}

TEST_F(Presets, ProgramChangeChoosesAmongTheCurrentFolderInNaturalOrder)
{
    Thudra3AudioProcessor processor;
    const auto kits = presetsFolder().getChildFile("Kits");
    // Case-sensitive text order would put K3 first and k10 before k2; the expected order is
    // natural and ignores case.
    const std::pair<const char*, double> files[] = { { "k10", -10.0 }, { "k2", -2.0 }, { "K3", -3.0 }, { "k1", -1.0 }, { "k20", -20.0 } };
    for (const auto& [name, thresholdDb] : files)
        writePreset(processor, kits.getChildFile(juce::String(name) + ".thd3preset"), thresholdDb);

    processor.loadPresetFile(kits.getChildFile("k1.thd3preset"));
    ASSERT_EQ(processor.paramsTree.getProperty(idProgName).toString(), "Kits/k1");

    struct Case
    {
        int program;
        const char* expectedName;
        double expectedThreshold;
    };
    // Natural order, case ignored: k1, k2, K3, k10, k20; a number past the end takes the last.
    for (const auto& c : { Case { 2, "Kits/K3", -3.0 }, Case { 100, "Kits/k20", -20.0 }, Case { 0, "Kits/k1", -1.0 },
                           Case { 3, "Kits/k10", -10.0 } })
    {
        // Each number arrives as a MIDI preset-change command. For example, 2 selects the third
        // file, K3, and 100 is past the end, so it selects k20.
        sendCommand(processor, idMidiPresetChange, idVal, c.program);
        EXPECT_EQ(processor.paramsTree.getProperty(idProgName).toString(), c.expectedName) << c.program;
        EXPECT_DOUBLE_EQ(threshold(processor), c.expectedThreshold) << c.program;
    }

    LoadCommandCounter posted(processor.guiEventsTree);
    // After the loop the current preset is k10 at index 3. Choosing it again, or a negative index,
    // queues no load command.
    processor.loadPresetByIndex(3); // the current preset
    processor.loadPresetByIndex(-1);
    EXPECT_EQ(posted.count, 0);

    // A folder with a single preset posts nothing.
    writePreset(processor, presetsFolder().getChildFile("Solo").getChildFile("only.thd3preset"), -7.0);
    processor.loadPresetFile(presetsFolder().getChildFile("Solo").getChildFile("only.thd3preset"));
    // With only one preset in the folder, neither index 0 (itself) nor 5 (past the end) queues a
    // load.
    processor.loadPresetByIndex(0);
    processor.loadPresetByIndex(5);
    EXPECT_EQ(posted.count, 0);
}

TEST_F(Presets, PresetNamesNeverLeadOutOfThePresetsFolder)
{
    Thudra3AudioProcessor processor;

    // Two presets outside "Presets" that a name could try to reach.
    const auto elsewhere = PluginProcessor::getDataFolder().getChildFile("Elsewhere");
    writePreset(processor, elsewhere.getChildFile("a.thd3preset"), -11.0);
    writePreset(processor, elsewhere.getChildFile("b.thd3preset"), -12.0);
    const auto tmp = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("thudra3-test-escape");
    writePreset(processor, tmp.getChildFile("a.thd3preset"), -13.0);
    writePreset(processor, tmp.getChildFile("b.thd3preset"), -14.0);

    LoadCommandCounter posted(processor.guiEventsTree);
    // The names try parent steps, a parent step after a subfolder, an absolute path and a
    // home-relative path. With each as the current name, program 1 must queue nothing.
    for (const auto& name : { juce::String("../Elsewhere/a"), juce::String("Kits/../../Elsewhere/a"),
                              tmp.getChildFile("a").getFullPathName(), juce::String("~/../../") + tmp.getFullPathName() + "/a" })
    {
        processor.paramsTree.setProperty(idProgName, name, nullptr);
        // If the folder were accepted, index 1 would select b.thd3preset, the second file there.
        processor.loadPresetByIndex(1);
        EXPECT_EQ(posted.count, 0) << name;
    }

    // The same through the host's program name and through a preset that carries such a name.
    processor.changeProgramName(0, "..|Elsewhere|a");
    sendCommand(processor, idMidiPresetChange, idVal, 1);
    EXPECT_EQ(posted.count, 0);

    auto tree = treeOf(chunkOf(processor));
    tree.getChildWithName(idParams).setProperty(idProgName, "../Elsewhere/a", nullptr);
    const auto bytes = streamOf(tree);
    // A restored state that carries such a name must queue no load afterwards, and the threshold
    // stays at -40.
    processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
    processor.loadPresetByIndex(1);

    EXPECT_EQ(posted.count, 0);
    EXPECT_DOUBLE_EQ(threshold(processor), -40.0);
    tmp.deleteRecursively();
}

TEST_F(Presets, AFifoInPlaceOfAFileIsNeverOpened)
{
    // Each path from the data folder, a state or a folder scan, with a FIFO put there: opened, it
    // would block the message thread until a writer appeared.
    struct Case
    {
        const char* what;
        juce::File path;
        std::function<void(const juce::File&)> use;
    };
    // Constructing a processor reads the settings file and the Init preset. With a FIFO at either
    // path, the built-in default must result.
    const auto startUp = [](const juce::File&) {
        Thudra3AudioProcessor processor;
        EXPECT_DOUBLE_EQ(threshold(processor), -40.0) << "the built-in default state";
    };
    // Each case first sets the threshold to -25, so any load, even a partial one, would show as a
    // change.
    const auto loadInto = [](const std::function<void(Thudra3AudioProcessor&, const juce::File&)>& load) {
        return [load](const juce::File& fifo) {
            Thudra3AudioProcessor processor;
            trigParams(processor).setProperty(idThresholdMin, -25.0, nullptr);
            load(processor, fifo);
            EXPECT_DOUBLE_EQ(threshold(processor), -25.0) << "nothing changed";
            EXPECT_EQ(processor.paramsTree.getProperty(idProgName).toString(), "Init");
        };
    };
    const Case cases[] = {
        { "settings file", GlobalSettings::getSettingsFile(), startUp },
        { "Init preset", initPreset(), startUp },
        { "preset", presetsFolder().getChildFile("Kick.thd3preset"),
          loadInto([](Thudra3AudioProcessor& p, const juce::File& f) { p.loadPresetFile(f); }) },
        { "preset picked by program number", presetsFolder().getChildFile("Kick.thd3preset"),
          loadInto([](Thudra3AudioProcessor& p, const juce::File&) { p.loadPresetByIndex(1); }) },
        { "detector preset", Thudra3AudioProcessor::getDetectorPresetFolder().getChildFile("Kick.xml"),
          loadInto([](Thudra3AudioProcessor& p, const juce::File& f) { EXPECT_FALSE(p.loadDetectorPreset(f)); }) },
        { "source of a portable preset", initPreset(), [](const juce::File& f) {
             EXPECT_FALSE(PortablePreset::readSource(f, {}).isValid());
         } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty data folder, so only its own FIFO is in place.
        wipe();
        ASSERT_TRUE(c.path.getParentDirectory().createDirectory());
        {
            const TestFifo fifo(c.path);
            ASSERT_TRUE(fifo.isCreated());
            c.use(c.path);
            // wasOpened reports whether anything opened the FIFO while the case ran.
            EXPECT_FALSE(fifo.wasOpened());
            EXPECT_TRUE(c.path.exists() && ! RegularFile::isRegular(c.path)) << "the FIFO was left as it is";
        }
    }
}
} // namespace
