#include "ProcessorBlockRig.h"

#include "dsp/analysis/SpectrumAnalyzer.h"
#include "dsp/chain/FilterListAudioProcessor.h"

namespace
{
using namespace plvq;

using BlockRouting = ProcessorBlockRig;

// 1500-sample host blocks arrive as chunks of 1024 and 476 samples, so chunks start at 0, 1024,
// 1500, 2524, 3000 ... Clicks one sample before a chunk start give hits at offset 0 of the next
// chunk; the others fall inside chunks.
TEST_F(BlockRouting, EachClickGivesOneHitAtTheSampleAfterItsPeakAcrossChunkEdges)
{
    makeProcessor();
    const std::vector<std::pair<long, float>> at { { 1023, 0.5f }, { 4499, 0.25f }, { 8999, 0.8f },
                                                   { 13523, 0.1f }, { 20000, 0.3f } };
    const auto noteOn = juce::MidiMessage::noteOn(10, 36, static_cast<juce::uint8>(127));
    const auto noteOff = juce::MidiMessage::noteOff(10, 36);
    run(clicks(24000, at), 1500, { { 17000, noteOn }, { 17100, noteOff } });

    const auto hits = recorded(TriggerEventType::hit);
    // The MIDI note is a hit too, at its own sample, at the upper threshold (0 dB).
    ASSERT_EQ(hits.size(), at.size() + 1);
    size_t click = 0;
    for (const auto& hit : hits)
    {
        if (hit.sample == 17000)
        {
            EXPECT_FLOAT_EQ(hit.event.value, 1.0f);
            continue;
        }
        ASSERT_LT(click, at.size());
        EXPECT_EQ(hit.sample, at[click].first + 1);
        EXPECT_NEAR(hit.event.value, at[click].second, 1.0e-6f * at[click].second);
        ++click;
    }

    const auto notes = recorded(TriggerEventType::midiNoteOn);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].sample, 17000);
    EXPECT_EQ(notes[0].event.value, 36.0f);

    // Every chunk's list is ordered by offset and closed by the end-of-block entry at its length.
    const auto& told = tap();
    EXPECT_EQ(told.getNumChunks(), 32); // 16 host blocks of two chunks each
    EXPECT_EQ(told.getDroppedCount(), 0);
    long blockStart = 0;
    int previousOffset = 0;
    int ends = 0;
    for (int i = 0; i < told.getNumTapped(); ++i)
    {
        const auto& entry = told.getTapped(i);
        EXPECT_GE(entry.event.offset, previousOffset) << i;
        EXPECT_EQ(entry.sample, blockStart + entry.event.offset) << i;
        previousOffset = entry.event.offset;
        if (entry.event.type == TriggerEventType::endOfBlock)
        {
            EXPECT_EQ(entry.event.offset, ends % 2 == 0 ? 1024 : 476) << "chunk " << ends;
            EXPECT_DOUBLE_EQ(entry.blockStartSeconds, static_cast<double>(blockStart) / sampleRate);
            blockStart += entry.event.offset;
            previousOffset = 0;
            ++ends;
        }
    }
    EXPECT_EQ(ends, 32);
    EXPECT_DOUBLE_EQ(processor->getRunningTime(), 24000.0 / sampleRate);
}

TEST_F(BlockRouting, PendingTestHitGivesOneHitInTheNextBlockAndHeldOneLasts)
{
    makeProcessor();
    processor->manualTriggerLevel.store(0.5f);
    processor->manualTriggerPending.store(true);
    run(clicks(512, {}), 512);

    auto hits = recorded(TriggerEventType::hit);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].sample, 1);
    EXPECT_EQ(hits[0].event.value, 0.5f);
    EXPECT_FALSE(processor->manualTriggerPending.load());

    // Held: the hit stays in progress for as long as the flag is set, then ends once released
    // and the hold window has passed.
    processor->manualTriggerHeld.store(true);
    run(clicks(4096, {}), 512);
    EXPECT_EQ(recorded(TriggerEventType::hit).size(), 1u + 1u);
    EXPECT_GT(processor->getTriggerDecision().getHitLevel(), 0.0f);
    processor->manualTriggerHeld.store(false);
    run(clicks(4096, {}), 512);
    EXPECT_EQ(processor->getTriggerDecision().getHitLevel(), 0.0f);
}

TEST_F(BlockRouting, ListenSendsTheFilteredMonoDetectorSignalToBothOutputs)
{
    makeProcessor();
    node(idEq).setProperty(idListen, true, nullptr);

    juce::AudioBuffer<float> input(2, 2048);
    for (int i = 0; i < 2048; ++i)
    {
        input.setSample(0, i, 0.4f * std::sin(0.01f * static_cast<float>(i)));
        input.setSample(1, i, 0.2f);
    }
    const auto output = run(input, 512);
    for (int i = 0; i < 2048; ++i)
    {
        const float mono = 0.5f * (input.getSample(0, i) + input.getSample(1, i));
        ASSERT_NEAR(output.getSample(0, i), mono, 1.0e-6f) << i;
        ASSERT_EQ(output.getSample(1, i), output.getSample(0, i)) << i;
    }
    // Hits are still detected while listening.
    EXPECT_EQ(recorded(TriggerEventType::hit).size(), 1u);
}

/** A play head at 120 beats per minute whose beat 0 lies at host sample 1200. */
struct FixedTempoPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(120.0);
        info.setPpqPosition(static_cast<double>(position - 1200) / 24000.0);
        return info;
    }
    long position = 0;
};

TEST_F(BlockRouting, BeatGridLinesUseTheChunkOffsetOfLongHostBlocks)
{
    makeProcessor();
    FixedTempoPlayHead playHead;
    processor->setPlayHead(&playHead);
    node(idTrig).setProperty(idTimeGrid, 4, nullptr);

    // Four lines per beat: one every 6000 samples, at host samples 1200 + 6000 k. Host blocks of
    // 1500 samples put each of them into a second chunk (1024 .. 1499), whose musical position
    // is only right when corrected by the chunk offset; the processor shows the latest chunk's
    // lines.
    juce::AudioBuffer<float> block(2, 1500);
    juce::MidiBuffer midi;
    std::vector<long> lines;
    std::vector<float> levels;
    for (long start = 0; start < 48000; start += 1500)
    {
        playHead.position = start;
        block.clear();
        processor->processBlock(block, midi);
        for (int k = 0; k < processor->getNumBeatGridLines(); ++k)
        {
            lines.push_back(std::lround(processor->getBeatGridLine(k).timeSeconds * sampleRate));
            levels.push_back(processor->getBeatGridLine(k).level);
        }
    }
    processor->setPlayHead(nullptr);

    ASSERT_EQ(lines.size(), 8u);
    for (size_t k = 0; k < lines.size(); ++k)
    {
        const long expected = 1200 + 6000 * static_cast<long>(k);
        EXPECT_GE(lines[k], expected - 1) << k;
        EXPECT_LE(lines[k], expected) << k;
        EXPECT_EQ(levels[k], k % 4 == 0 ? 1.0f : 0.0f) << k;
    }

    // "timegrid" 0 forgets the grid.
    node(idTrig).setProperty(idTimeGrid, 0, nullptr);
    processor->processBlock(block, midi);
    EXPECT_EQ(processor->getNumBeatGridLines(), 0);
    EXPECT_EQ(processor->getBeatGrid().getGridPosition(), -1.0);
}
} // namespace
