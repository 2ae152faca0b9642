/*
 * Checks that undoing or redoing an edit which changes the sampler's layer list schedules a resync
 * pass, and that once the pass has run each layer plays the audio its restored tree node holds.
 * Each test clears the undo history and opens a transaction before the edit, then opens another
 * before undo, so one undo reverts exactly that edit. The settle helper pumps the message loop
 * until the processor's UndoSoundResync is no longer pending. One test instead sends a command
 * straight after undo.
 */
#include "processor/edits/SampleLayerRig.h"

#include "support/MessageLoop.h"

using namespace plvq;

namespace
{
using UndoResync = SampleLayerRig;

// Returns what runMessageLoopUntil returns for the condition "no resync pending", with 5000 as its
// limit; callers wrap it in ASSERT_TRUE so a pass that never finishes fails the test before any
// sound is checked.
bool settle(Thudra3AudioProcessor& processor)
{
    return testing_support::runMessageLoopUntil([&] { return ! processor.getUndoSoundResync().isPending(); }, 5000);
}

TEST_F(UndoResync, LayersBroughtBackByUndoingAPresetLoadPlayAgain)
{
    // The two layers differ in channels, length, rate and bit depth, so a resync that swapped or
    // lost their sounds would show in the frame and channel counts checked after undo.
    auto kick = addInternalSample(ramp(1, 1000), 44100.0, 16);
    auto snare = addInternalSample(ramp(2, 3000), 48000.0, 24);

    // A preset whose only layer is a 500-frame sample.
    auto presetState = treeOf(chunkOf(*processor));
    // The preset starts as a copy of the current state with its sample list emptied, then gets one
    // layer whose audio is embedded as WAV bytes with storage location 0.
    auto presetList = presetState.getChildWithName(idSampler).getChildWithName(idSList);
    presetList.removeAllChildren(nullptr);
    juce::MemoryBlock wav;
    encodeWavToMemory(44100.0, ramp(1, 500), 16, wav);
    juce::ValueTree presetLayer(idSample);
    presetLayer.setProperty(idData, wav, nullptr);
    presetLayer.setProperty(idStorLoc, 0, nullptr);
    presetList.appendChild(presetLayer, nullptr);
    const auto preset = presetsFolder().getChildFile("One layer.thd3preset");
    const auto bytes = streamOf(presetState);
    ASSERT_TRUE(preset.replaceWithData(bytes.getData(), bytes.getSize()));

    // With the history cleared, the load is the only undoable step; the transaction opened before
    // undo closes it, so one undo reverts the whole load.
    processor->undoManager->clearUndoHistory();
    processor->undoManager->beginNewTransaction();
    sendCommand(*processor, plvq::idLoadProgram, plvq::idFilePath, preset.getFullPathName());
    ASSERT_EQ(layerList().getNumChildren(), 1);
    EXPECT_EQ(playing(layerList().getChild(0)).getNumSamples(), 500);

    processor->undoManager->beginNewTransaction();
    ASSERT_TRUE(processor->undoManager->undo());
    ASSERT_EQ(layerList().getNumChildren(), 2);
    // Undo alone only marks the pass as pending; the layers' playing sounds are rebuilt when the
    // message loop runs it.
    EXPECT_TRUE(processor->getUndoSoundResync().isPending());
    ASSERT_TRUE(settle(*processor));

    // After the pass the restored nodes are the original layers: the kick is back at index 0, each
    // layer has its own sound id and plays 1000 or 3000 frames, and the pool resolves the snare's
    // id to its node.
    EXPECT_EQ(layerList().getChild(0), kick);
    EXPECT_NE(soundIdOf(kick), soundIdOf(snare));
    EXPECT_EQ(playing(kick).getNumSamples(), 1000);
    EXPECT_EQ(playing(snare).getNumSamples(), 3000);
    EXPECT_EQ(playing(snare).sampleAudio->getNumChannels(), 2);
    EXPECT_EQ(processor->getSamplePool().findLayerBySoundId(soundIdOf(snare)), snare);

    ASSERT_TRUE(processor->undoManager->canRedo());
    // Redo also schedules a pass, which must end on the preset's single 500-frame layer.
    ASSERT_TRUE(processor->undoManager->redo());
    ASSERT_TRUE(settle(*processor));
    ASSERT_EQ(layerList().getNumChildren(), 1);
    EXPECT_EQ(playing(layerList().getChild(0)).getNumSamples(), 500);
}

TEST_F(UndoResync, AHitAfterUndoingACropPlaysTheRestoredSample)
{
    // 0.25 in the first half, 0.5 in the second, which alone is the active range. Undoing the
    // crop brings back the range 12000 .. 24000; on the cropped sound of 12000 frames it would
    // leave nothing to play.
    juce::AudioBuffer<float> audio(1, 24000);
    for (int i = 0; i < 24000; ++i)
        audio.setSample(0, i, i < 12000 ? 0.25f : 0.5f);
    auto layer = addInternalSample(audio, 48000.0, 32);
    setRange(layer, idActRange, 12000, 24000);
    // Sets the 48 kHz rate and the 512-sample blocks that the loop below feeds.
    processor->prepareToPlay(48000.0, 512);
    processor->undoManager->clearUndoHistory();
    processor->undoManager->beginNewTransaction();
    sendSampleCommand(idCropIntSample, soundIdOf(layer));
    processor->undoManager->beginNewTransaction();
    ASSERT_TRUE(processor->undoManager->undo());
    ASSERT_TRUE(settle(*processor));
    processor->updateGuiData();

    // A hit at sample 1000; the layer sounds for its 12000 frames, then stops.
    juce::AudioBuffer<float> output(2, 24576);
    juce::MidiBuffer midi;
    // 48 blocks of 512 cover 24576 samples; the impulse sits at offset 488 of the block starting
    // at 512, which is absolute sample 1000, on both channels.
    for (int start = 0; start < output.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> block(2, 512);
        block.clear();
        if (start == 512)
            for (int channel = 0; channel < 2; ++channel)
                block.setSample(channel, 1000 - 512, 1.0f);
        processor->processBlock(block, midi);
        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom(channel, start, block, channel, 0, 512);
    }
    // From the hit at 1000, 12000 active frames end near sample 13000, so 2000 .. 12000 must carry
    // sound and 15000 .. 24000 must be silent.
    EXPECT_GT(output.getMagnitude(0, 2000, 10000), 1.0e-3f) << "the restored sample plays";
    EXPECT_LT(output.getMagnitude(0, 15000, 9000), 1.0e-6f) << "its active range has ended";
    EXPECT_EQ(playing(layer).activeStart, 12000);
}

TEST_F(UndoResync, ACommandAfterAnUndoFindsTheRestoredSound)
{
    // The pass runs before the next command even when no message has been dispatched yet.
    auto layer = addInternalSample(ramp(1, 2000), 44100.0, 32);
    setRange(layer, idActRange, 0, 1000);
    processor->undoManager->clearUndoHistory();
    processor->undoManager->beginNewTransaction();
    sendSampleCommand(idCropIntSample, soundIdOf(layer));
    processor->undoManager->beginNewTransaction();
    ASSERT_TRUE(processor->undoManager->undo());

    // No settle before this command, yet the stored and playing sounds have all 2000 frames, not
    // the 1000 a crop to the range 0 .. 1000 would leave.
    sendSampleCommand(idMixdownToMonoSample, soundIdOf(layer));
    EXPECT_FALSE(processor->getUndoSoundResync().isPending());
    EXPECT_EQ(stored(layer).getNumSamples(), 2000) << "the mixdown worked on the restored sample";
    EXPECT_EQ(playing(layer).getNumSamples(), 2000);
}

TEST_F(UndoResync, UndoingOtherEditsRunsNoPass)
{
    addInternalSample(ramp(1, 100), 44100.0, 16);
    processor->undoManager->clearUndoHistory();
    processor->undoManager->beginNewTransaction();
    // A threshold change through the undo manager touches no layer, so undoing it must leave
    // nothing pending.
    trigParams(*processor).setProperty(idThresholdMin, -12.0, processor->undoManager.get());
    processor->undoManager->beginNewTransaction();
    ASSERT_TRUE(processor->undoManager->undo());
    EXPECT_FALSE(processor->getUndoSoundResync().isPending());
}
} // namespace
