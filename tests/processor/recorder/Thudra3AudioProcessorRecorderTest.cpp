/*
 * Drives the processor with a drum track the test builds, block by block, and checks how the input
 * recorder turns detected hits into sampler layers. SetUp sets a 250 ms pre-roll and a 500 ms
 * post-roll. drums() writes the track and fills onsets. record() then switches recording on with a
 * take count, feeds whole 480-sample blocks and calls updateGuiData() after every tenth one.
 * blockHeapCalls sums the heap calls made inside processBlock alone, and the tests read layers()
 * and the recorder's counters after a tick. Each test covers one rule: the count limit, MIDI while
 * recording, a count of zero, and a prepare while a take still waits.
 */
#include "processor/ProcessorBlockRig.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerList.h"
#include "support/AllocationCounter.h"

#include <memory>

using namespace plvq;

namespace
{
/** A processor recording a drum track that the test makes: hits of seeded noise with a 30 ms
    exponential decay, 1 s apart. The timer's tick runs every 10 host blocks of 480 samples
    (100 ms, as a 10 Hz timer would). */
class RecordingProcessor : public ProcessorBlockRig
{
protected:
    // At 48 kHz, the rate that 480 samples per 10 ms implies, ten blocks make the 100 ms tick.
    static constexpr int hostBlock = 480;
    // By sample 9600 the envelope has fallen to about 0.8 · e^(−200/30) ≈ 0.001, so each hit fades
    // well before its written end.
    static constexpr int hitLength = 9600; // 200 ms
    // A fixed seed means every run writes the same noise, and the trace below prints it with any
    // failure.
    static constexpr std::uint32_t seed = 20261214;

    void SetUp() override
    {
        makeProcessor();
        // At 48 kHz these are 12000 and 24000 samples, the margins the first test expects around
        // each take.
        processor->paramsTree.setProperty(idRecPreroll, 250.0, nullptr);
        processor->paramsTree.setProperty(idRecPostroll, 500.0, nullptr);
    }

    /** Hits at 0.5 s, 1.5 s, ...; the track ends 1 s after the last one. */
    juce::AudioBuffer<float> drums(int numHits)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        juce::Random random(static_cast<juce::int64>(seed));
        // One second per hit plus one, so four hits give 5 s with 1.5 s after the last onset, more
        // than the post-roll needs.
        juce::AudioBuffer<float> track(2, static_cast<int>(sampleRate) * (numHits + 1));
        // JUCE leaves a new buffer's contents undefined, and clearing gives the silence between
        // hits.
        track.clear();
        onsets.clear();
        for (int hit = 0; hit < numHits; ++hit)
        {
            // Onsets fall half a second in, then one per second: 24000, 72000, 120000 and 168000
            // at 48 kHz.
            const int onset = static_cast<int>(sampleRate) / 2 + hit * static_cast<int>(sampleRate);
            onsets.push_back(onset);
            for (int i = 0; i < hitLength; ++i)
            {
                // The envelope falls by a factor of e every 30 ms (1440 samples at 48 kHz),
                // starting at 0.8.
                const float envelope = 0.8f * std::exp(-static_cast<float>(i) / (0.03f * static_cast<float>(sampleRate)));
                const float noise = random.nextFloat() * 2.0f - 1.0f;
                track.setSample(0, onset + i, envelope * noise);
                // Each channel draws its own noise, and the left-then-right draw order is part of
                // what makes the track reproducible.
                track.setSample(1, onset + i, envelope * (random.nextFloat() * 2.0f - 1.0f));
            }
        }
        return track;
    }

    /** Runs the track with recording switched on, the tick every 10 blocks, and counts the heap
        calls of the blocks after the first (the ticks' own are not counted). */
    void record(const juce::AudioBuffer<float>& track, int countLimit)
    {
        processor->paramsTree.setProperty(idRecCountLim, countLimit, nullptr);
        processor->paramsTree.setProperty(idRecInput, true, nullptr);

        juce::AudioBuffer<float> block(2, hostBlock);
        juce::MidiBuffer midi;
        int blockIndex = 0;
        // Only whole blocks are run, so any tail shorter than 480 samples is skipped; whole-second
        // tracks divide evenly.
        for (int start = 0; start + hostBlock <= track.getNumSamples(); start += hostBlock, ++blockIndex)
        {
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom(channel, 0, track, channel, start, hostBlock);
            {
                // The counter only spans processBlock, so allocations made by the tick below are
                // not counted.
                ScopedAllocationCounter counter;
                processor->processBlock(block, midi);
                // Heap calls of the first block are ignored; every later block, recording
                // included, must make none.
                if (blockIndex > 0)
                    blockHeapCalls += counter.getCount();
            }
            // Blocks 9, 19, 29 and so on end every 4800 samples, which is one tick per 100 ms.
            if (blockIndex % 10 == 9)
                processor->updateGuiData();
        }
    }

    juce::ValueTree layerList() const
    {
        return processor->stateTree.getChildWithName(idSampler).getChildWithName(idSList);
    }

    // Collected anew on each call, so a count taken before a run can be compared with one taken
    // after.
    std::vector<juce::ValueTree> layers() const
    {
        std::vector<juce::ValueTree> out;
        collectLayers(layerList(), out, false);
        return out;
    }

    std::vector<int> onsets;
    long blockHeapCalls = 0;
};

TEST_F(RecordingProcessor, ACountOfThreeTurnsThreeOfFourHitsIntoLayersAndEndsRecording)
{
    const auto track = drums(4);
    const auto layersBefore = layers().size();
    // With a count of 3, hits one to three become takes, and the fourth arrives after recording
    // has switched itself off.
    record(track, 3);

    const auto all = layers();
    ASSERT_EQ(all.size(), layersBefore + 3);
    EXPECT_FALSE(static_cast<bool>(processor->paramsTree.getProperty(idRecInput)));
    EXPECT_EQ(blockHeapCalls, 0);
    // While recording, hits go to the recorder, not to the generator; the fourth hit comes after
    // recording has ended and plays.
    const auto hits = recorded(TriggerEventType::hit);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_GE(hits[0].sample, onsets[3]);
    // The fourth hit is detected within 48 samples (1 ms) of its onset.
    EXPECT_LT(hits[0].sample, onsets[3] + 48);

    juce::WavAudioFormat wavFormat;
    for (int take = 0; take < 3; ++take)
    {
        SCOPED_TRACE(testing::Message() << "take " << take + 1);
        const auto layer = all[layersBefore + static_cast<size_t>(take)];
        EXPECT_EQ(layer.getParent(), layerList()) << "appended at the top of the list";
        EXPECT_EQ(layer.getProperty(idLabel).toString(), "Init " + juce::String(take + 1));
        // 0.1 stored as a float and read back as a double is 0.10000000149011612, so the expected
        // value is the widened float.
        EXPECT_EQ(static_cast<double>(layer.getProperty(idFadeInTime)), 0.10000000149011612);
        EXPECT_EQ(static_cast<double>(layer.getProperty(idFadeOutTime)), 3.0);
        EXPECT_FALSE(static_cast<bool>(layer.getProperty(idSelected, false)));
        EXPECT_GE(static_cast<int>(layer.getProperty(idStorage, -1)), 0) << "the pool gave it a sound";

        const auto* data = layer.getProperty(idData).getBinaryData();
        ASSERT_NE(data, nullptr);
        std::unique_ptr<juce::AudioFormatReader> reader(
            wavFormat.createReaderFor(new juce::MemoryInputStream(*data, false), true));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->bitsPerSample, 32u);
        EXPECT_TRUE(reader->usesFloatingPointData);
        EXPECT_EQ(reader->numChannels, 2u);
        EXPECT_EQ(reader->sampleRate, sampleRate);

        const int length = static_cast<int>(reader->lengthInSamples);
        const auto range = layer.getChildWithName(idActRange);
        // 12000 samples is the 250 ms pre-roll; the range ends 24000 samples, the 500 ms
        // post-roll, before the take's end.
        EXPECT_EQ(static_cast<int>(range.getProperty(idMin)), 12000);
        EXPECT_EQ(static_cast<int>(range.getProperty(idMax)), length - 24000);
        // The hit lasts about 160 ms (30 ms decay from 0.8 to the lower threshold less 3 dB,
        // plus the 20 ms hold).
        EXPECT_GT(length - 36000, 4800);
        // length − 36000 is the hit itself, which must be longer than 4800 samples (100 ms) and
        // shorter than the 9600 written.
        EXPECT_LT(length - 36000, hitLength);

        // The audio is the input from 250 ms before the detected hit, which lies within the
        // first millisecond of the onset.
        juce::AudioBuffer<float> audio(2, length);
        reader->read(&audio, 0, length, 0, true, true);
        const int onset = onsets[static_cast<size_t>(take)];
        int matchedAt = -1;
        // Tries each detection point in the first 48 samples after the onset. A point matches when
        // the whole take equals the track from 12000 samples before it, on both channels.
        for (int hitSample = onset; hitSample < onset + 48 && matchedAt < 0; ++hitSample)
        {
            bool same = true;
            for (int i = 0; i < length && same; ++i)
                for (int channel = 0; channel < 2; ++channel)
                    same = same && audio.getSample(channel, i) == track.getSample(channel, hitSample - 12000 + i);
            if (same)
                matchedAt = hitSample;
        }
        // matchedAt stays −1 when no point matched, and that fails this check.
        EXPECT_GE(matchedAt, onset) << "the take is the recorded input around the hit";
    }

    // The three layers are three undo steps; undo takes the last one away.
    processor->undoManager->undo();
    // Three layers added, one undone, leaves layersBefore + 2.
    EXPECT_EQ(layers().size(), layersBefore + 2);
}

TEST_F(RecordingProcessor, EveryDetectedHitBecomesOneLayerWhileTheCountLasts)
{
    record(drums(4), 10);
    const auto all = layers();
    int recordedLayers = 0;
    for (const auto& layer : all)
        recordedLayers += layer.getProperty(idLabel).toString().startsWith("Init ") ? 1 : 0;
    // All four hits fit within a count of 10, so four layers carry the Init label.
    EXPECT_EQ(recordedLayers, 4);
    // 10 − 4 = 6 takes left keeps recording on.
    EXPECT_EQ(processor->getSampleRecorder().getTakesLeft(), 6);
    EXPECT_TRUE(static_cast<bool>(processor->paramsTree.getProperty(idRecInput))) << "six takes are left";
    EXPECT_EQ(processor->getSampleRecorder().getNumLostTakes(), 0);
}

TEST_F(RecordingProcessor, AMidiHitNeitherOpensATakeNorPlaysWhileRecording)
{
    processor->paramsTree.setProperty(idRecCountLim, 5, nullptr);
    processor->paramsTree.setProperty(idRecInput, true, nullptr);
    // One second of input in 480-sample blocks, with a note-on at sample 24000.
    run(clicks(48000, {}), hostBlock, { { 24000, juce::MidiMessage::noteOn(1, 36, static_cast<juce::uint8>(127)) } });

    auto& recorder = processor->getSampleRecorder();
    // All 48000 samples reached the recorder, yet the note opened no take and used none of the 5.
    EXPECT_EQ(recorder.getSamplesWritten(), 48000);
    EXPECT_FALSE(recorder.hasOpenTake());
    EXPECT_EQ(recorder.getNumPendingTakes(), 0);
    EXPECT_EQ(recorder.getTakesLeft(), 5);
    EXPECT_TRUE(recorded(TriggerEventType::hit).empty());
}

TEST_F(RecordingProcessor, ACountOfZeroSwitchesRecordingOffAtTheNextTick)
{
    processor->paramsTree.setProperty(idRecCountLim, 0, nullptr);
    processor->paramsTree.setProperty(idRecInput, true, nullptr);
    // Counted before the tick, so the check below shows whether switching recording off added an
    // undo action.
    const int undoSteps = processor->undoManager->getNumActionsInCurrentTransaction();
    processor->updateGuiData();
    EXPECT_FALSE(static_cast<bool>(processor->paramsTree.getProperty(idRecInput)));
    EXPECT_EQ(processor->undoManager->getNumActionsInCurrentTransaction(), undoSteps) << "not an undo step";
}

TEST_F(RecordingProcessor, APrepareDropsWaitingTakesAndEndsTheRecording)
{
    const auto track = drums(1);
    const auto layersBefore = layers().size();
    processor->paramsTree.setProperty(idRecCountLim, 5, nullptr);
    processor->paramsTree.setProperty(idRecInput, true, nullptr);

    // The hit and its end, but not the post-roll: the take waits in the queue.
    juce::AudioBuffer<float> block(2, hostBlock);
    juce::MidiBuffer midi;
    // Stops at onset + hitLength = 24000 + 9600 = 33600, exactly 70 blocks, which is before the
    // 24000-sample post-roll after the hit's end has passed.
    for (int start = 0; start < onsets[0] + hitLength; start += hostBlock)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom(channel, 0, track, channel, start, hostBlock);
        processor->processBlock(block, midi);
    }
    processor->updateGuiData();
    // After the tick the take has ended but still waits in the queue, and no layer has been added.
    EXPECT_EQ(processor->getSampleRecorder().getNumPendingTakes(), 1);
    EXPECT_EQ(layers().size(), layersBefore);

    // prepareToPlay drops the waiting take, so the next tick adds no layer and leaves recording
    // off.
    processor->prepareToPlay(sampleRate, 512);
    processor->updateGuiData();
    EXPECT_EQ(layers().size(), layersBefore);
    EXPECT_FALSE(static_cast<bool>(processor->paramsTree.getProperty(idRecInput)));
}
} // namespace
