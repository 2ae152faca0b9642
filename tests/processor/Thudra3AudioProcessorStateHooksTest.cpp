/*
 * Tests how the processor treats layers, EQ bands, the detection lock, the assignment gate and
 * preset-switch tails when a state arrives, either through setStateInformation or through a
 * load-program command. The helpers build layers and bands directly in the live trees.
 * writeSmallPreset saves a preset file and then restores the processor's earlier state, so each
 * test starts with the processor's initial state and a known preset on disk. Each test then
 * changes the live state so that it differs from the preset, and checks which parts the load
 * replaces, keeps or trims. The gate test watches the layer list with a ValueTree listener while
 * the load runs.
 */
#include "ProcessorTestSupport.h"

#include "frame/FilterTree.h"
#include "sound/modulation/FastExp2.h"

using namespace plvq;

namespace
{
using StateHooks = FreshDataFolder;

// Returns a handle that shares the live slist node, so appending to it changes the processor's
// state directly.
juce::ValueTree layerList(Thudra3AudioProcessor& processor)
{
    return processor.stateTree.getChildWithName(idSampler).getChildWithName(idSList);
}

// For example, prefix "live" with count 3 gives storage locations live0, live1 and live2. Each
// layer's storage index equals its position, and each layer is marked selected. The save test
// expects the storage and selection keys to be stripped.
void addLayers(juce::ValueTree list, int count, const juce::String& prefix)
{
    for (int i = 0; i < count; ++i)
    {
        juce::ValueTree layer(idSample);
        layer.setProperty(idStorLoc, prefix + juce::String(i), nullptr);
        layer.setProperty(idStorage, i, nullptr);
        layer.setProperty(idSelected, true, nullptr);
        list.appendChild(layer, nullptr);
    }
}

// Removes every existing band, then adds count new ones. Band i gets frequency 100 * (i + 1), so
// count 2 gives 100 and 200. Every band gets the same gain, and all other createFilterTree
// arguments are identical.
void setBandCount(Thudra3AudioProcessor& processor, int count, float gainDb)
{
    auto bands = processor.eqTree.getChildWithName(idFilters);
    bands.removeAllChildren(nullptr);
    for (int i = 0; i < count; ++i)
        bands.appendChild(createFilterTree(3, nullptr, 100.0f * static_cast<float>(i + 1), gainDb, 1.0f, 0.71f, 2.0f, 1.0f), nullptr);
}

/** A preset with one layer, two bands of +6 dB, a threshold of -12 dB and the lock off. */
juce::File writeSmallPreset(Thudra3AudioProcessor& processor)
{
    // Captured before any change, so the processor can be put back once the preset is on disk.
    const auto before = FreshDataFolder::treeOf(FreshDataFolder::chunkOf(processor));
    addLayers(layerList(processor), 1, "preset");
    setBandCount(processor, 2, 6.0f);
    FreshDataFolder::trigParams(processor).setProperty(idThresholdMin, -12.0, nullptr);
    const auto file = FreshDataFolder::presetsFolder().getChildFile("Small.thd3preset");
    const auto chunk = FreshDataFolder::chunkOf(processor);
    // The preset file holds exactly the chunk bytes the processor would give a host.
    file.replaceWithData(chunk.getData(), chunk.getSize());

    // Restoring the earlier state leaves the preset only on disk, so a later load is the first
    // time its values reach the live tree.
    const auto bytes = FreshDataFolder::streamOf(before);
    processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
    return file;
}

TEST_F(StateHooks, SavedStatesCarryNoSoundIdsSelectionsOrRecording)
{
    Thudra3AudioProcessor processor;
    addLayers(layerList(processor), 2, "layer");
    // Marks the first default band selected. The band itself is saved, but this key must be
    // dropped.
    processor.eqTree.getChildWithName(idFilters).getChild(0).setProperty(idSelected, true, nullptr);
    processor.paramsTree.setProperty(idRecInput, true, nullptr);

    // Decodes the same chunk a host would receive, so the checks look at what actually leaves the
    // processor.
    const auto saved = treeOf(chunkOf(processor));
    const auto savedLayers = saved.getChildWithName(idSampler).getChildWithName(idSList);
    ASSERT_EQ(savedLayers.getNumChildren(), 2);
    for (const auto& layer : savedLayers)
    {
        EXPECT_FALSE(layer.hasProperty(idStorage));
        EXPECT_FALSE(layer.hasProperty(idSelected));
        EXPECT_TRUE(layer.hasProperty(idStorLoc));
    }
    EXPECT_FALSE(saved.getChildWithName(idEq).getChildWithName(idFilters).getChild(0).hasProperty(idSelected));
    EXPECT_FALSE(saved.getChildWithName(idParams).hasProperty(idRecInput));

    // A loaded state never arms the recorder.
    auto armed = saved.createCopy();
    armed.getChildWithName(idParams).setProperty(idRecInput, true, nullptr);
    // Cleared first, so a true value after the load could only come from the armed state.
    processor.paramsTree.setProperty(idRecInput, false, nullptr);
    const auto bytes = streamOf(armed);
    processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
    EXPECT_FALSE(static_cast<bool>(processor.paramsTree.getProperty(idRecInput)));
}

TEST_F(StateHooks, LoadReplacesTheLayersAndTrimsTheBandsWhenUnlocked)
{
    Thudra3AudioProcessor processor;
    const auto preset = writeSmallPreset(processor);
    // The live state now has more layers than the preset (three against one) and more bands (five
    // against two), at a different gain.
    addLayers(layerList(processor), 3, "live");
    setBandCount(processor, 5, -3.0f);

    // Opens a fresh transaction so the whole load lands in one undoable step, which the single
    // undo below relies on.
    processor.undoManager->beginNewTransaction();
    sendCommand(processor, idLoadProgram, idFilePath, preset.getFullPathName());

    // The layer list is replaced outright rather than merged, so only preset0 remains.
    ASSERT_EQ(layerList(processor).getNumChildren(), 1);
    EXPECT_EQ(layerList(processor).getChild(0).getProperty(idStorLoc).toString(), "preset0");
    const auto bands = processor.eqTree.getChildWithName(idFilters);
    // The bands are trimmed to the preset's count of two and take its +6 dB gain.
    ASSERT_EQ(bands.getNumChildren(), 2);
    for (const auto& band : bands)
        EXPECT_DOUBLE_EQ(static_cast<double>(band.getProperty(idGain)), 6.0);
    EXPECT_DOUBLE_EQ(threshold(processor), -12.0);

    // One undo brings back the three live layers and five bands.
    ASSERT_TRUE(processor.undoManager->undo());
    EXPECT_EQ(layerList(processor).getNumChildren(), 3);
    EXPECT_EQ(processor.eqTree.getChildWithName(idFilters).getNumChildren(), 5);
}

TEST_F(StateHooks, DetectionLockKeepsTheLiveDetectorOnPresetLoads)
{
    Thudra3AudioProcessor processor;
    const auto preset = writeSmallPreset(processor);
    // The band count, lock, EQ visibility and threshold all differ from the preset, so the test
    // can check that each one is kept.
    setBandCount(processor, 3, -3.0f);
    processor.paramsTree.setProperty(idDetectionLock, true, nullptr);
    processor.eqTree.getChildWithName(idParams).setProperty(idVisible, true, nullptr);
    trigParams(processor).setProperty(idThresholdMin, -33.0, nullptr);

    sendCommand(processor, idLoadProgram, idFilePath, preset.getFullPathName());

    EXPECT_EQ(layerList(processor).getNumChildren(), 1) << "the layers come from the preset";
    // With the lock on, the three live bands and the -33 dB threshold survive the load, while the
    // layers still change.
    EXPECT_EQ(processor.eqTree.getChildWithName(idFilters).getNumChildren(), 3);
    EXPECT_DOUBLE_EQ(threshold(processor), -33.0);
    EXPECT_TRUE(static_cast<bool>(processor.paramsTree.getProperty(idDetectionLock))) << "saved with the lock off";
    EXPECT_TRUE(static_cast<bool>(processor.eqTree.getChildWithName(idParams).getProperty(idVisible)));

    // A host state takes the lock from the state, but the live detector still stays.
    juce::MemoryBlock bytes;
    preset.loadFileAsData(bytes);
    processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
    // The lock value now comes from the state, but the live -33 dB threshold is still kept.
    EXPECT_FALSE(static_cast<bool>(processor.paramsTree.getProperty(idDetectionLock)));
    EXPECT_DOUBLE_EQ(threshold(processor), -33.0);
}
TEST_F(StateHooks, TrimmedBandsKeepWhatOnlyTheLiveBandHad)
{
    Thudra3AudioProcessor processor;
    const auto preset = writeSmallPreset(processor);
    setBandCount(processor, 5, -3.0f);
    const juce::Identifier liveOnly("liveonly");
    // A key that only band 1 of the five live bands carries; the preset's bands lack it.
    processor.eqTree.getChildWithName(idFilters).getChild(1).setProperty(liveOnly, 7, nullptr);

    sendCommand(processor, idLoadProgram, idFilePath, preset.getFullPathName());

    const auto bands = processor.eqTree.getChildWithName(idFilters);
    ASSERT_EQ(bands.getNumChildren(), 2);
    // Band 1 is one of the two bands kept by the trim, so the key set before the load is still on
    // it.
    EXPECT_EQ(static_cast<int>(bands.getChild(1).getProperty(liveOnly)), 7) << "overwritten, not replaced";
}

/** Records whether the generator was blocked at every change of the layer list. */
struct LayerListWatch : juce::ValueTree::Listener
{
    // Counts layer-list changes and notes the gate's state at each one. The gate is held by
    // reference, so it must outlive the watcher.
    explicit LayerListWatch(plvq::StateAssignmentGate& g) : gate(g) {}
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree&) override { note(parent); }
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree&, int) override { note(parent); }
    // Only changes whose parent is the slist node count. A change counts as open if the gate is
    // unblocked or already allows a rebuild, because either would let the generator run on a
    // half-built list.
    void note(const juce::ValueTree& parent)
    {
        if (! parent.hasType(idSList))
            return; // the completion of a loaded layer
        ++changes;
        if (! gate.isBlocked() || gate.mayRebuild())
            ++changesWhileOpen;
    }

    plvq::StateAssignmentGate& gate;
    int changes = 0;
    int changesWhileOpen = 0;
};

TEST_F(StateHooks, GeneratorIsBlockedWhileTheLayerListIsRebuilt)
{
    Thudra3AudioProcessor processor;
    const auto preset = writeSmallPreset(processor);
    addLayers(layerList(processor), 3, "live");
    auto& gate = processor.getAssignmentGate();
    // Clears any blocking left from construction or from writing the preset, so the load starts
    // with an open gate.
    gate.rebuildDone();
    ASSERT_FALSE(gate.isBlocked());

    auto list = layerList(processor);
    LayerListWatch watch(gate);
    // Attached only around the load, so changes made during setup are not counted.
    list.addListener(&watch);
    sendCommand(processor, idLoadProgram, idFilePath, preset.getFullPathName());
    list.removeListener(&watch);

    EXPECT_EQ(watch.changes, 4) << "three live layers removed, one added";
    // Each of the four changes happened while the gate was blocked and did not yet allow a
    // rebuild.
    EXPECT_EQ(watch.changesWhileOpen, 0);

    // Done: still blocked for hits, but the next rebuild may run, and it opens the gate.
    EXPECT_TRUE(gate.isBlocked());
    EXPECT_TRUE(gate.mayRebuild());
    gate.rebuildDone();
    EXPECT_FALSE(gate.isBlocked());
}

TEST_F(StateHooks, PresetSwitchTailsRingOutAtTheWetGainBeforeTheSwitch)
{
    Thudra3AudioProcessor processor;
    const auto preset = writeSmallPreset(processor); // saved with "levelwet" 0 dB
    juce::MemoryBlock presetBytes;
    ASSERT_TRUE(preset.loadFileAsData(presetBytes));
    // The expected tail gain, computed with the same fast exp2 from the -6 dB wet level that each
    // case sets before the load, not from the preset's 0 dB.
    const float wetGainBefore = plvq::fastExp2(-6.0f * 0.1660964f); // 0.50119

    struct Case
    {
        bool tailsOn;
        bool presetFile;
        float expectedTailGain;
    };
    const Case cases[] = {
        { true, true, wetGainBefore },
        { false, true, 0.0f },
        { true, false, 0.0f }, // a host state never rings out
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String("tails ") + (c.tailsOn ? "on" : "off") + (c.presetFile ? ", preset file" : ", host state"));
        // Each case resets tails, dry/wet mode 0 and a -6 dB wet level. It then drains any pending
        // tail gain so a value left by the previous case cannot pass.
        processor.globalParamsTree.setProperty(idPresetSwitchTails, c.tailsOn, nullptr);
        processor.paramsTree.setProperty(idDryWetMode, 0, nullptr);
        processor.paramsTree.setProperty(idLevelWet, -6.0, nullptr);
        processor.getAssignmentGate().takeTailGain();

        if (c.presetFile)
            sendCommand(processor, idLoadProgram, idFilePath, preset.getFullPathName());
        else
            processor.setStateInformation(presetBytes.getData(), static_cast<int>(presetBytes.getSize()));

        // A wet level back at the preset's 0 dB proves the load ran, so a zero tail gain means no
        // ring-out rather than no load.
        EXPECT_DOUBLE_EQ(static_cast<double>(processor.paramsTree.getProperty(idLevelWet)), 0.0) << "the load happened";
        // Only tails on with a preset file yields the gain from before the switch; the other two
        // cases yield zero.
        EXPECT_NEAR(processor.getAssignmentGate().takeTailGain(), c.expectedTailGain, 1.0e-6f);
    }
}
TEST_F(StateHooks, OlderStatesAreUpgradedOnTheWayIn)
{
    Thudra3AudioProcessor processor;
    auto old = treeOf(chunkOf(processor));
    // Marks the tree as an older version, which the load is expected to upgrade.
    old.setProperty(idVersion, "3.2.0", nullptr);
    old.getChildWithName(idTrig).getChildWithName(idParams).setProperty(idPlaybackMode, 1, nullptr);
    // Older layout: the level modulation sits on the shared sampler params, and poly is missing.
    auto shared = old.getChildWithName(idSampler).getChildWithName(idParams);
    shared.setProperty(idLevelMod, 70.0, nullptr);
    shared.removeProperty(idPoly, nullptr);
    // A synth1 layer with only a label; after the load it is expected to carry a storage key.
    juce::ValueTree layer(idSynth1);
    layer.setProperty(idLabel, "Old synth", nullptr);
    old.getChildWithName(idSampler).getChildWithName(idSList).appendChild(layer, nullptr);
    auto band = old.getChildWithName(idEq).getChildWithName(idFilters).getChild(0);
    // A type-2 band without poles; the upgrade is expected to give it 4 poles.
    band.setProperty(idType, 2, nullptr);
    band.removeProperty(idPoles, nullptr);

    const auto bytes = streamOf(old);
    processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));

    const auto liveShared = processor.stateTree.getChildWithName(idSampler).getChildWithName(idParams);
    EXPECT_EQ(static_cast<int>(liveShared.getProperty(idPoly)), 1) << "one voice";
    const auto liveLayer = layerList(processor).getChild(0);
    // The level modulation of 70 is expected to move from the shared params into the layer's
    // modlist node.
    EXPECT_DOUBLE_EQ(static_cast<double>(liveLayer.getChildWithName(idModList).getProperty(idLevelMod)), 70.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(processor.eqTree.getChildWithName(idFilters).getChild(0).getProperty(idPoles)), 4.0);
    EXPECT_EQ(static_cast<int>(trigParams(processor).getProperty(idPlaybackMode)), 1) << "older keys stay";
    EXPECT_TRUE(liveLayer.hasProperty(idStorage)) << "the upgraded layer has its sound";
}
} // namespace
