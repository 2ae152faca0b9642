#include "ProcessorBlockRig.h"

#include "frame/FilterTree.h"
#include "frame/HostParam.h"
#include "support/AllocationCounter.h"

namespace
{
using namespace plvq;

using RealTime = ProcessorBlockRig;

// Everything the block routine can do at once: stereo clicks through two input bands, both
// analysers running, the energy algorithm, MIDI notes, controllers and pitch bend, knob ramps,
// a test hit, the beat grid, sum and blend mix and listen; host blocks of changing sizes, so
// that some are cut into chunks. The message thread edits settings between blocks (its own heap
// calls are not counted); the block routine may allocate in its first block only.
TEST_F(RealTime, BlockProcessingMakesNoHeapCallsAfterTheFirstBlock)
{
    makeProcessor();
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

    long worstBlock = -1;
    long heapCalls = 0;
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
        processor->processBlock(buffer, midi);
        if (block > 0 && counter.getCount() > 0)
        {
            heapCalls += counter.getCount();
            if (worstBlock < 0)
                worstBlock = block;
        }
    }
    processor->setPlayHead(nullptr);

    EXPECT_EQ(heapCalls, 0) << "first block with heap calls: " << worstBlock;
    EXPECT_GT(processor->getEventRecord().getNumRecorded(), 400) << "the blocks did produce events";
}
} // namespace
