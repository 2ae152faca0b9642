#include "ProcessorBlockRig.h"

#include "frame/FilterTree.h"
#include "frame/HostParam.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

namespace
{
using namespace plvq;

using RealTime = ProcessorBlockRig;

// Everything the block routine can do at once: stereo clicks through two input bands, both
// analysers running, the energy algorithm, MIDI notes, controllers and pitch bend, knob ramps,
// a test hit, the beat grid, sum and blend mix and listen, and a resampled file preview streaming
// from disk all along; host blocks of changing sizes, so that some are cut into chunks. The
// message thread edits settings between blocks (its own heap and lock calls are not counted); the
// block routine may allocate in its first block only, and never takes a lock or waits.
TEST_F(RealTime, BlockProcessingMakesNoHeapOrLockCallsAfterTheFirstBlock)
{
    makeProcessor();

    // A 44.1 kHz stereo file longer than the run, so that the preview's reading thread refills
    // its ring while the blocks read it.
    const auto previewFile = plvq::PluginProcessor::getDataFolder().getChildFile("preview.wav");
    {
        const int frames = 44100 * 8;
        juce::AudioBuffer<float> tone(2, frames);
        for (int i = 0; i < frames; ++i)
            for (int channel = 0; channel < 2; ++channel)
                tone.setSample(channel, i, 0.25f * static_cast<float>(std::sin(0.05 * i * (channel + 1))));
        ASSERT_TRUE(previewFile.getParentDirectory().createDirectory());
        std::unique_ptr<juce::AudioFormatWriter> writer(
            juce::WavAudioFormat().createWriterFor(new juce::FileOutputStream(previewFile), 44100.0, 2, 16, {}, 0));
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(tone, 0, frames);
    }
    juce::ValueTree command(idPreviewSample);
    command.setProperty(plvq::idFilePath, previewFile.getFullPathName(), nullptr);
    processor->guiEventsTree.appendChild(command, nullptr);
    ASSERT_TRUE(processor->getPreviewPlayer().isPlaying());
    processor->paramsTree.setProperty(plvq::idEditorsOpen, 1, nullptr);
    node(idEq).setProperty(idVisible, true, nullptr);
    node(idEq).setProperty(idAnalyzerPreEnabled, true, nullptr);
    node(idTrig).setProperty(idTriggerAlgorithm, 1, nullptr);
    node(idTrig).setProperty(idTimeGrid, 4, nullptr);
    node(idTrig).setProperty(idRetrigLev, 6.0, nullptr);
    node(idSampler).setProperty(idPoly, 0, nullptr);
    processor->eqTree.getChildWithName(plvq::idFilters)
        .appendChild(plvq::createFilterTree(1, nullptr, 80.0f, 0.0f, 1.0f, 0.71f, 4.0f, 1.0f), nullptr);

    struct PlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm(128.0);
            info.setPpqPosition(beats);
            return info;
        }
        double beats = 0.0;
    } playHead;
    processor->setPlayHead(&playHead);

    juce::Random random(7);
    const int hostBlocks[] = { 512, 1500, 64, 2048, 1, 333 };
    juce::AudioBuffer<float> buffer(2, 2048);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);

    long worstBlock = -1, worstLockBlock = -1;
    long heapCalls = 0, lockCalls = 0;
    for (int block = 0; block < 400; ++block)
    {
        const int n = hostBlocks[block % 6];
        buffer.setSize(2, n, false, false, true);
        for (int i = 0; i < n; ++i)
        {
            const float value = random.nextInt(400) == 0 ? random.nextFloat() : 0.001f * (random.nextFloat() - 0.5f);
            buffer.setSample(0, i, value);
            buffer.setSample(1, i, value);
        }
        midi.clear();
        if (block % 3 == 0)
        {
            midi.addEvent(juce::MidiMessage::noteOn(1, 40 + block % 20, static_cast<juce::uint8>(100)), 0);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, block % 128), n / 2);
            midi.addEvent(juce::MidiMessage::pitchWheel(1, (block * 97) % 16384), n - 1);
            midi.addEvent(juce::MidiMessage::noteOff(1, 40 + block % 20), n - 1);
        }

        // Message-thread work between blocks, outside the counted scope.
        if (block % 25 == 10)
        {
            processor->manualTriggerLevel.store(0.3f);
            processor->manualTriggerPending.store(true);
            node(plvq::idParams).setProperty(idDryWetMode, block % 2, nullptr);
            node(plvq::idParams).setProperty(plvq::idLevelDry, -10.0 - block % 7, nullptr);
            node(idEq).setProperty(plvq::idListen, block % 50 == 10, nullptr);
            processor->hostParameters[12]->setValue(static_cast<float>(block % 4) / 4.0f); // knob ramp
            processor->hostParameters[7]->setValue(static_cast<float>(block % 5) / 5.0f);  // hold time
            processor->eqTree.getChildWithName(plvq::idFilters).getChild(1).setProperty(plvq::idFreq, 60.0 + block, nullptr);
        }
        playHead.beats += n * 128.0 / 60.0 / sampleRate;

        ScopedAllocationCounter counter;
        ScopedLockCounter locks;
        processor->processBlock(buffer, midi);
        if (block > 0 && counter.getCount() > 0)
        {
            heapCalls += counter.getCount();
            if (worstBlock < 0)
                worstBlock = block;
        }
        if (locks.getCount() > 0)
        {
            lockCalls += locks.getCount();
            if (worstLockBlock < 0)
                worstLockBlock = block;
        }
    }
    processor->setPlayHead(nullptr);

    EXPECT_EQ(heapCalls, 0) << "first block with heap calls: " << worstBlock;
    EXPECT_EQ(lockCalls, 0) << "first block with lock calls: " << worstLockBlock;
    EXPECT_TRUE(processor->getPreviewPlayer().isPlaying()) << "the preview played through every block";
    EXPECT_GT(tap().getNumTapped(), 400) << "the blocks did produce events";
}
} // namespace
