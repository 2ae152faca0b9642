/*
 * Checks how the processor reacts to command nodes appended to its guiEventsTree. Each node is
 * handled as soon as it is appended and removed from the list. Test-hit presses and releases only
 * set the atomic trigger flags that the next block reads. Detector presets are saved and loaded by
 * command as one undoable step, and unusable files or non-finite numbers leave the live settings
 * alone. Command nodes carried inside a loaded state, program or detector preset must not run;
 * only the same node appended to the live list does.
 */
#include "ProcessorBlockRig.h"

#include "frame/LibraryKeys.h"
#include "sound/sample/SampleWavEncoding.h"

using namespace plvq;

namespace
{
//==============================================================================
// Test hits of the trigger display.

class TestHitCommands : public ProcessorBlockRig
{
protected:
    // A press is a mouse-down command carrying its level as the gain. A release is a bare mouse-up
    // node.
    void press(double gain) { sendCommand(*processor, idTdMouseDown, plvq::idGain, gain); }
    void release() { processor->guiEventsTree.appendChild(juce::ValueTree(idTdMouseUp), nullptr); }
};

TEST_F(TestHitCommands, PressAndReleaseBetweenTwoBlocksGiveOneSampleAtTheLevel)
{
    makeProcessor();
    run(clicks(512, {}), 512);

    press(0.5);
    release();
    // The command runs during appendChild, so the list is already empty. A press released before
    // any block leaves only the pending flag set, not the held one.
    EXPECT_EQ(processor->guiEventsTree.getNumChildren(), 0);
    EXPECT_FALSE(processor->manualTriggerHeld.load());
    EXPECT_TRUE(processor->manualTriggerPending.load());
    EXPECT_EQ(processor->manualTriggerLevel.load(), 0.5f);

    run(clicks(512, {}), 512);
    const auto hits = recorded(TriggerEventType::hit);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].event.value, 0.5f);
    EXPECT_EQ(hits[0].sample, 512 + 1) << "the hit is taken when the level stops rising";
    // One sample only: the level was gone at the next sample, so the hit has ended.
    EXPECT_EQ(processor->getTriggerDecision().getHitLevel(), 0.0f);
    EXPECT_FALSE(processor->manualTriggerPending.load());

    // The pending flag was used up by the earlier block, so 2048 more samples bring no second hit.
    run(clicks(2048, {}), 512);
    EXPECT_EQ(recorded(TriggerEventType::hit).size(), 1u);
}

TEST_F(TestHitCommands, AHeldPressLastsUntilTheRelease)
{
    makeProcessor();
    // Without a release the held flag keeps the single hit going across both 512-sample blocks.
    press(0.25);
    run(clicks(1024, {}), 512);
    ASSERT_EQ(recorded(TriggerEventType::hit).size(), 1u);
    EXPECT_EQ(recorded(TriggerEventType::hit)[0].event.value, 0.25f);
    EXPECT_GT(processor->getTriggerDecision().getHitLevel(), 0.0f) << "still held";

    release();
    // A long run after the release lets the hit end without starting a new one.
    run(clicks(48000, {}), 512);
    EXPECT_EQ(processor->getTriggerDecision().getHitLevel(), 0.0f);
    EXPECT_EQ(recorded(TriggerEventType::hit).size(), 1u);
}

TEST_F(TestHitCommands, AReleaseWithoutAPressOnlyClearsTheHeldFlag)
{
    makeProcessor();
    // The level and held flag are set directly, with no press, so the release has nothing to
    // trigger.
    processor->manualTriggerLevel.store(0.125f);
    processor->manualTriggerHeld.store(true);
    release();
    EXPECT_FALSE(processor->manualTriggerHeld.load());
    EXPECT_FALSE(processor->manualTriggerPending.load());
    EXPECT_EQ(processor->manualTriggerLevel.load(), 0.125f);

    // A level that is not a number reaches the detector as silence.
    press(std::numeric_limits<double>::quiet_NaN());
    release();
    run(clicks(1024, {}), 512);
    EXPECT_TRUE(recorded(TriggerEventType::hit).empty());
}

//==============================================================================
// Every command, with or without its arguments, is handled and removed; the commands that
// name a sound or a file do nothing without one.

using CommandHandling = FreshDataFolder;

// Every listed command type, sent with no properties, is removed on append, and so is an unknown
// name. Afterwards the bands, the detector preset name and the preset folder show that nothing
// ran.
TEST_F(CommandHandling, EveryTypeWithoutArgumentsIsHandledAndRemoved)
{
    Thudra3AudioProcessor processor;
    const auto bandsBefore = processor.eqTree.getChildWithName(plvq::idFilters).createCopy();
    for (const auto* type : { &idSListPreview, &idTdMouseDown, &idTdMouseUp, &idExportSample, &idPreviewSample,
                              &plvq::idMakePresetPortable, &idCropIntSample, &idMixdownToMonoSample,
                              &idLoadDetectorPreset, &idSaveDetectorPreset, &plvq::idMidiPresetChange,
                              &plvq::idLoadProgram, &plvq::idExportProgram })
    {
        SCOPED_TRACE(type->toString());
        processor.guiEventsTree.appendChild(juce::ValueTree(*type), nullptr);
        EXPECT_EQ(processor.guiEventsTree.getNumChildren(), 0);
    }
    processor.guiEventsTree.appendChild(juce::ValueTree("nosuchcommand"), nullptr);
    EXPECT_EQ(processor.guiEventsTree.getNumChildren(), 0);

    EXPECT_TRUE(processor.eqTree.getChildWithName(plvq::idFilters).isEquivalentTo(bandsBefore));
    EXPECT_FALSE(processor.paramsTree.hasProperty(idDetectorPreset));
    EXPECT_EQ(Thudra3AudioProcessor::getDetectorPresetFolder().getNumberOfChildFiles(juce::File::findFiles), 0);
}

//==============================================================================
// Detector presets through the commands.

class DetectorPresetCommands : public FreshDataFolder
{
protected:
    // The number of bands serves as a marker for which preset is loaded.
    juce::ValueTree bands() { return processor.eqTree.getChildWithName(plvq::idFilters); }

    // Replaces all bands with count type-3 bands at 100, 200, ... Hz.
    void setBands(int count)
    {
        auto list = bands();
        while (list.getNumChildren() > 0)
            list.removeChild(0, nullptr);
        for (int i = 0; i < count; ++i)
        {
            juce::ValueTree band(plvq::idFilter);
            band.setProperty(plvq::idFreq, 100.0 * (i + 1), nullptr);
            band.setProperty(plvq::idType, 3, nullptr);
            list.appendChild(band, nullptr);
        }
    }

    // The preset name is stored relative to the detector preset folder, so a file in a subfolder
    // reads "Kick/Tight.xml".
    juce::String presetName() { return processor.paramsTree.getProperty(idDetectorPreset).toString(); }

    Thudra3AudioProcessor processor;
};

TEST_F(DetectorPresetCommands, SaveAndLoadByCommandOneUndoRestores)
{
    const auto file = Thudra3AudioProcessor::getDetectorPresetFolder().getChildFile("Kick").getChildFile("Tight.xml");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    setBands(3);
    sendCommand(processor, idSaveDetectorPreset, plvq::idFilePath, file.getFullPathName());
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(presetName(), "Kick/Tight.xml");

    setBands(5);
    processor.paramsTree.setProperty(idDetectorPreset, "Other.xml", nullptr);
    // Clearing the history and opening a transaction makes the load the only undoable step. Undo
    // then restores both the five bands and the old name together.
    processor.undoManager->clearUndoHistory();
    processor.undoManager->beginNewTransaction();
    sendCommand(processor, idLoadDetectorPreset, plvq::idFilePath, file.getFullPathName());
    EXPECT_EQ(bands().getNumChildren(), 3);
    EXPECT_EQ(presetName(), "Kick/Tight.xml");

    // Opening a new transaction closes the load's one before undo is called.
    processor.undoManager->beginNewTransaction();
    ASSERT_TRUE(processor.undoManager->undo());
    EXPECT_EQ(bands().getNumChildren(), 5);
    EXPECT_EQ(presetName(), "Other.xml");
}

TEST_F(DetectorPresetCommands, AFailedSaveOrARefusedFileChangesNothing)
{
    setBands(4);
    processor.paramsTree.setProperty(idDetectorPreset, "Current.xml", nullptr);
    const auto folder = Thudra3AudioProcessor::getDetectorPresetFolder();
    const auto before = processor.stateTree.createCopy();
    processor.undoManager->clearUndoHistory();

    // Each file here is unloadable in its own way: plain text, truncated XML, a root element other
    // than plugindata, and a directory named like an XML file.
    ASSERT_TRUE(folder.getChildFile("Not XML.xml").replaceWithText("plain text"));
    ASSERT_TRUE(folder.getChildFile("Broken.xml").replaceWithText("<?xml version=\"1.0\"?><plugindata><eq"));
    ASSERT_TRUE(folder.getChildFile("Other root.xml")
                    .replaceWithText("<?xml version=\"1.0\"?><state><eq><filters/></eq></state>"));
    ASSERT_TRUE(folder.getChildFile("A folder.xml").createDirectory());

    struct Case
    {
        const juce::Identifier* command;
        juce::String path;
    };
    // Saves go into a missing folder, onto a directory and to a relative path. Loads target each
    // bad file, a file that does not exist and an empty path. Every case must leave the state tree
    // equivalent and add no undo step.
    const Case cases[] = {
        { &idSaveDetectorPreset, folder.getChildFile("Missing/Kick.xml").getFullPathName() },
        { &idSaveDetectorPreset, folder.getChildFile("A folder.xml").getFullPathName() },
        { &idSaveDetectorPreset, "Relative.xml" },
        { &idLoadDetectorPreset, folder.getChildFile("Not XML.xml").getFullPathName() },
        { &idLoadDetectorPreset, folder.getChildFile("Broken.xml").getFullPathName() },
        { &idLoadDetectorPreset, folder.getChildFile("Other root.xml").getFullPathName() },
        { &idLoadDetectorPreset, folder.getChildFile("A folder.xml").getFullPathName() },
        { &idLoadDetectorPreset, folder.getChildFile("Nothing here.xml").getFullPathName() },
        { &idLoadDetectorPreset, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command->toString() + " " + c.path);
        sendCommand(processor, *c.command, plvq::idFilePath, c.path);
        EXPECT_TRUE(processor.stateTree.isEquivalentTo(before));
        EXPECT_FALSE(processor.undoManager->canUndo());
    }
    // A failed save neither creates the missing folder nor writes next to the working directory.
    EXPECT_FALSE(folder.getChildFile("Missing").exists());
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("Relative.xml").exists());
}

TEST_F(DetectorPresetCommands, NumbersThatAreNotFiniteKeepTheLiveValues)
{
    // These live values must survive a preset whose matching entries are not finite.
    trigParams(processor).setProperty(idThresholdMin, -31.0, nullptr);
    trigParams(processor).setProperty(idThresholdMax, -4.0, nullptr);
    trigParams(processor).setProperty(idHoldTime, 12.0, nullptr);
    const auto file = Thudra3AudioProcessor::getDetectorPresetFolder().getChildFile("Not finite.xml");
    // "nan", "-Infinity" and "1e999" (which overflows to infinity as a double) are each rejected,
    // while the finite hysteresis and gain are taken. The band itself is still loaded, just
    // without its frequency.
    ASSERT_TRUE(file.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<plugindata><trig>"
                                     "<params thresholdmin=\"nan\" thresholdmax=\"-Infinity\" holdtime=\"1e999\" "
                                     "hysteresis=\"2.5\"/></trig><eq><filters><filter freq=\"inf\" gain=\"3\"/>"
                                     "</filters></eq></plugindata>"));

    sendCommand(processor, idLoadDetectorPreset, plvq::idFilePath, file.getFullPathName());

    EXPECT_EQ(presetName(), "Not finite.xml") << "the file's finite settings are taken";
    EXPECT_DOUBLE_EQ(static_cast<double>(trigParams(processor).getProperty(idHysteresis)), 2.5);
    ASSERT_EQ(bands().getNumChildren(), 1);
    EXPECT_FALSE(bands().getChild(0).hasProperty(plvq::idFreq));
    EXPECT_EQ(static_cast<int>(bands().getChild(0).getProperty(plvq::idGain)), 3);
    EXPECT_DOUBLE_EQ(threshold(processor), -31.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(trigParams(processor).getProperty(idThresholdMax)), -4.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(trigParams(processor).getProperty(idHoldTime)), 12.0);
    // The host parameters bound to the kept values still report finite normalized values.
    for (int index : { Thudra3AudioProcessor::thresholdMinParameterIndex,
                       Thudra3AudioProcessor::thresholdMaxParameterIndex,
                       Thudra3AudioProcessor::holdTimeParameterIndex })
        EXPECT_TRUE(std::isfinite(processor.getParameters()[index]->getValue())) << index;
}

//==============================================================================
// Command nodes that arrive inside a state, a preset or a detector preset never run.

class CraftedCommands : public FreshDataFolder
{
protected:
    // A fresh, non-existent temporary .wav path is used, so its existence alone shows whether an
    // export ran.
    CraftedCommands()
        : target(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("thudra3-crafted-export", ".wav", false))
    {
        // A sound for the command to export: slot 0 holds an internal sample.
        juce::AudioBuffer<float> audio(1, 256);
        // A silent 256-sample mono WAV stored internally (storage location 0). syncSounds assigns
        // it the storage id that the export command names.
        audio.clear();
        juce::MemoryBlock wav;
        encodeWavToMemory(44100.0, audio, 16, wav);
        juce::ValueTree layer(idSample);
        layer.setProperty(idData, wav, nullptr);
        layer.setProperty(idStorLoc, 0, nullptr);
        processor.stateTree.getChildWithName(idSampler).getChildWithName(idSList).appendChild(layer, nullptr);
        processor.getSamplePool().syncSounds(false);
        soundId = static_cast<int>(layer.getProperty(idStorage));
    }

    // Deleting the target keeps a written file from leaking into later runs.
    ~CraftedCommands() override { target.deleteFile(); }

    /** A "guievents" node holding an export of the sample to target. */
    juce::ValueTree exportNode() const
    {
        // The export is wrapped in a node named like the live command list, the shape a crafted
        // state or preset would carry.
        juce::ValueTree command(idExportSample);
        command.setProperty(idStorage, soundId, nullptr);
        command.setProperty(plvq::idFilePath, target.getFullPathName(), nullptr);
        juce::ValueTree events(plvq::idGuiEvents);
        events.appendChild(command, nullptr);
        return events;
    }

    Thudra3AudioProcessor processor;
    juce::File target;
    int soundId = -1;
};

TEST_F(CraftedCommands, TheSameCommandFromTheEditorRuns)
{
    // A copy is appended because a ValueTree can have only one parent. This control shows the bare
    // command does export when it comes through the live list.
    processor.guiEventsTree.appendChild(exportNode().getChild(0).createCopy(), nullptr);
    EXPECT_TRUE(target.existsAsFile());
}

TEST_F(CraftedCommands, APresetOrStateHoldingAnExportWritesNoFile)
{
    // The current state gets export nodes at its root, under eq and under sampler.
    auto state = treeOf(chunkOf(processor));
    state.appendChild(exportNode(), nullptr);
    state.getChildWithName(idEq).appendChild(exportNode(), nullptr);
    state.getChildWithName(idSampler).appendChild(exportNode(), nullptr);
    const auto bytes = streamOf(state);

    const auto preset = presetsFolder().getChildFile("Crafted.thd3preset");
    ASSERT_TRUE(preset.replaceWithData(bytes.getData(), bytes.getSize()));
    // The program name taken from the file name shows the preset really loaded, so the missing
    // file proves its command nodes were skipped.
    sendCommand(processor, plvq::idLoadProgram, plvq::idFilePath, preset.getFullPathName());
    EXPECT_EQ(processor.paramsTree.getProperty(plvq::idProgName).toString(), "Crafted") << "the preset loaded";
    EXPECT_FALSE(target.exists());

    // Restoring the same bytes as host state must not run them either.
    processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
    EXPECT_FALSE(target.exists());
}

TEST_F(CraftedCommands, ADetectorPresetHoldingAnExportWritesNoFile)
{
    // The detector preset copies the live eq and trig sections and adds export nodes under eq,
    // under the trig params and at the root.
    juce::ValueTree presetTree(plvq::idPluginData);
    presetTree.appendChild(processor.eqTree.createCopy(), nullptr);
    presetTree.appendChild(processor.trigTree.createCopy(), nullptr);
    presetTree.getChildWithName(idEq).appendChild(exportNode(), nullptr);
    presetTree.getChildWithName(idTrig).getChildWithName(plvq::idParams).appendChild(exportNode(), nullptr);
    presetTree.appendChild(exportNode(), nullptr);
    const auto file = Thudra3AudioProcessor::getDetectorPresetFolder().getChildFile("Crafted.xml");
    ASSERT_TRUE(file.replaceWithText(presetTree.createXml()->toString()));

    sendCommand(processor, idLoadDetectorPreset, plvq::idFilePath, file.getFullPathName());
    EXPECT_EQ(processor.paramsTree.getProperty(idDetectorPreset).toString(), "Crafted.xml") << "the preset loaded";
    EXPECT_FALSE(target.exists());
}
} // namespace
