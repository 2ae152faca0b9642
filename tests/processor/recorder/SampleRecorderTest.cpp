#include "processor/recorder/SampleRecorder.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int L = SampleRecorder::ringSamples;

/** A recorder fed with a signal whose sample at position p on channel c is value(p, c), so that
    every cut can be checked sample by sample against the position it came from. */
class RecorderRig : public ::testing::Test
{
protected:
    static float value(std::int64_t position, int channel)
    {
        return static_cast<float>(position % 100003) * 1.0e-5f + (channel == 0 ? 0.0f : 0.5f);
    }

    /** Captures numSamples more samples (in blocks of up to 1024) of numChannels channels. */
    void feed(std::int64_t numSamples, int numChannels = 2, double prerollMs = 0.0, double postrollMs = 0.0)
    {
        juce::AudioBuffer<float> block(numChannels, 1024);
        while (numSamples > 0)
        {
            const int n = static_cast<int>(std::min<std::int64_t>(1024, numSamples));
            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < n; ++i)
                    block.setSample(channel, i, value(fed + i, channel));
            recorder->capture(block, numChannels, n, prerollMs, postrollMs, rate);
            fed += n;
            numSamples -= n;
        }
    }

    /** Captures one block and places a take start and end at the given offsets in it. */
    void hit(int startOffset, int endOffset, int blockLength = 1024)
    {
        juce::AudioBuffer<float> block(2, blockLength);
        block.clear();
        recorder->capture(block, 2, blockLength, 0.0, 0.0, rate);
        fed += blockLength;
        recorder->startTake(startOffset);
        if (endOffset >= 0)
            recorder->endTake(endOffset);
    }

    void expectSamplesFrom(const juce::AudioBuffer<float>& audio, std::int64_t firstPosition)
    {
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (audio.getSample(channel, i) != value(firstPosition + i, channel))
                {
                    ADD_FAILURE() << "channel " << channel << " sample " << i << " is not position "
                                  << firstPosition + i;
                    return;
                }
    }

    std::unique_ptr<SampleRecorder> recorder = std::make_unique<SampleRecorder>();
    std::int64_t fed = 0;
};

TEST(SampleRecorderRolls, MillisecondsBecomeSamplesWithinTheRecordingRanges)
{
    struct Case
    {
        double ms;
        double sampleRate;
        int preroll;
        int postroll;
    };
    const Case cases[] = {
        { 250.0, 48000.0, 12000, 12000 },
        { 500.0, 48000.0, 24000, 24000 },
        { 1000.0, 48000.0, 24000, 48000 }, // pre-roll ends at 500 ms
        { 5000.0, 48000.0, 24000, 96000 }, // post-roll ends at 2000 ms
        { -20.0, 48000.0, 0, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 48000.0, 0, 0 },
        { std::numeric_limits<double>::infinity(), 48000.0, 0, 0 },
        { 0.1, 44100.0, 4, 4 },      // 4.41 rounds down
        { 250.0, 0.0, 0, 0 },        // no rate, no roll
        { 250.0, -48000.0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SampleRecorder::prerollToSamples(c.ms, c.sampleRate), c.preroll) << c.ms << " ms at " << c.sampleRate;
        EXPECT_EQ(SampleRecorder::postrollToSamples(c.ms, c.sampleRate), c.postroll) << c.ms << " ms at " << c.sampleRate;
    }
}

TEST_F(RecorderRig, NothingIsRecordedBeforeArming)
{
    feed(4096);
    EXPECT_FALSE(recorder->isArmed());
    EXPECT_EQ(recorder->getSamplesWritten(), 0);
    recorder->startTake(10);
    EXPECT_FALSE(recorder->hasOpenTake()); // no count: no take opens
}

TEST_F(RecorderRig, ACountOfThreeRecordsThreeTakesAndTheFourthHitOpensNone)
{
    recorder->arm(3);
    for (int i = 0; i < 4; ++i)
        hit(100, 900);
    EXPECT_EQ(recorder->getNumPendingTakes(), 3);
    EXPECT_EQ(recorder->getTakesLeft(), 0);
    EXPECT_FALSE(recorder->hasOpenTake());

    // Each take spans its hit: 800 samples at the hit's position in its block.
    SampleRecorder::CutTake take;
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(recorder->cutNextTake(take), SampleRecorder::CutResult::cut);
        EXPECT_EQ(take.audio.getNumSamples(), 800);
        EXPECT_EQ(take.activeStart, 0);
        EXPECT_EQ(take.activeEnd, 800);
    }
    EXPECT_EQ(recorder->cutNextTake(take), SampleRecorder::CutResult::none);

    // Arming again restores the count.
    recorder->arm(2);
    EXPECT_EQ(recorder->getTakesLeft(), 2);
}

TEST_F(RecorderRig, AHitThatNeverEndsIsFinishedByTheNextHit)
{
    recorder->arm(5);
    hit(100, -1);
    EXPECT_TRUE(recorder->hasOpenTake());
    hit(300, -1);
    EXPECT_EQ(recorder->getNumPendingTakes(), 1);
    EXPECT_EQ(recorder->getTakesLeft(), 4);

    SampleRecorder::CutTake take;
    ASSERT_EQ(recorder->cutNextTake(take), SampleRecorder::CutResult::cut);
    EXPECT_EQ(take.audio.getNumSamples(), 1024 - 100 + 300);
}

TEST_F(RecorderRig, ANegativeCountNeverRunsOut)
{
    recorder->arm(-1);
    for (int i = 0; i < 100; ++i)
        hit(10, 20);
    EXPECT_EQ(recorder->getNumPendingTakes(), 100);
    EXPECT_NE(recorder->getTakesLeft(), 0);
}

TEST_F(RecorderRig, ACountOfZeroOpensNoTake)
{
    recorder->arm(0);
    hit(10, 20);
    EXPECT_EQ(recorder->getNumPendingTakes(), 0);
    EXPECT_FALSE(recorder->hasOpenTake());
}

TEST_F(RecorderRig, AFullQueueDropsAndCountsTakes)
{
    recorder->arm(-1);
    for (int i = 0; i < SampleRecorder::maxPendingTakes + 5; ++i)
        hit(1, 2, 4);
    EXPECT_EQ(recorder->getNumPendingTakes(), SampleRecorder::maxPendingTakes);
    EXPECT_EQ(recorder->getNumLostTakes(), 5);
}

TEST_F(RecorderRig, ATakeCarriesItsRollsAndWaitsForItsPostroll)
{
    recorder->arm(4);
    feed(29 * 1024, 2, 250.0, 500.0); // pre-roll 12000, post-roll 24000
    recorder->startTake(0);           // at the latest block's first sample
    const std::int64_t start = fed - 1024;
    feed(1024, 2, 250.0, 500.0);
    recorder->endTake(500);
    const std::int64_t end = fed - 1024 + 500;
    recorder->startTake(600); // a second take behind the first
    recorder->endTake(700);

    SampleRecorder::CutTake take;
    feed(end + 24000 - fed - 1, 2, 250.0, 500.0);
    EXPECT_EQ(recorder->cutNextTake(take), SampleRecorder::CutResult::waiting);
    EXPECT_EQ(recorder->getNumPendingTakes(), 2); // the later take does not overtake

    feed(1, 2, 250.0, 500.0);
    ASSERT_EQ(recorder->cutNextTake(take), SampleRecorder::CutResult::cut);
    EXPECT_EQ(take.audio.getNumChannels(), 2);
    EXPECT_EQ(take.audio.getNumSamples(), static_cast<int>(end - start) + 12000 + 24000);
    EXPECT_EQ(take.activeStart, 12000);
    EXPECT_EQ(take.activeEnd, take.audio.getNumSamples() - 24000);
    expectSamplesFrom(take.audio, start - 12000);
}

TEST_F(RecorderRig, AMonoInputGivesOneChannelTakes)
{
    recorder->arm(1);
    feed(2048, 1);
    recorder->startTake(0);
    recorder->endTake(1000);
    SampleRecorder::CutTake take;
    ASSERT_EQ(recorder->cutNextTake(take), SampleRecorder::CutResult::cut);
    EXPECT_EQ(take.audio.getNumChannels(), 1);
    expectSamplesFrom(take.audio, 1024);
}

TEST_F(RecorderRig, ATakeAcrossTheRingsEndComesOutInOnePieceAndInOrder)
{
    recorder->arm(1);
    feed(2581 * 1024); // 3056 samples before the ring's end
    recorder->startTake(0);
    const std::int64_t start = fed - 1024;
    feed(6144);
    recorder->endTake(0);
    const std::int64_t end = fed - 1024;
    EXPECT_GT(end % L, 0);
    EXPECT_LT(end % L, start % L); // the positions count on past the ring's length

    SampleRecorder::CutTake take;
    ASSERT_EQ(recorder->cutNextTake(take), SampleRecorder::CutResult::cut);
    EXPECT_EQ(take.audio.getNumSamples(), static_cast<int>(end - start));
    expectSamplesFrom(take.audio, start);
}

TEST_F(RecorderRig, APrerollBeyondTheRingStartsAtTheOldestSafeSample)
{
    recorder->arm(1);
    feed(2048, 2, 500.0, 0.0); // pre-roll 24000
    recorder->startTake(0);
    const std::int64_t start = fed - 1024;
    // Longer than the ring less its margin: the take's beginning is lost.
    feed(2584 * 1024, 2, 500.0, 0.0);
    recorder->endTake(0);

    SampleRecorder::CutTake take;
    ASSERT_EQ(recorder->cutNextTake(take), SampleRecorder::CutResult::cut);
    const std::int64_t oldestSafe = fed - L + SampleRecorder::safetyMarginSamples;
    EXPECT_GT(oldestSafe, start);
    EXPECT_EQ(take.audio.getNumSamples(), static_cast<int>(fed - 1024 - oldestSafe));
    EXPECT_EQ(take.activeStart, 24000); // still the nominal pre-roll
    expectSamplesFrom(take.audio, oldestSafe);
}

TEST_F(RecorderRig, ATakeTheRingHasOverwrittenIsDroppedNotCutFromNewerAudio)
{
    recorder->arm(1);
    feed(2048);
    recorder->startTake(0);
    recorder->endTake(100);
    // The timer did not run for longer than the ring lasts (an offline render).
    feed(L + 10000);

    SampleRecorder::CutTake take;
    EXPECT_EQ(recorder->cutNextTake(take), SampleRecorder::CutResult::overwritten);
    EXPECT_EQ(recorder->getNumPendingTakes(), 0);
    EXPECT_EQ(recorder->getNumLostTakes(), 1);
}

TEST_F(RecorderRig, ResetForgetsTakesAndPositionsButKeepsTheRing)
{
    recorder->arm(3);
    feed(4096, 2, 250.0, 500.0);
    recorder->startTake(10);
    recorder->endTake(20);
    recorder->startTake(30);
    recorder->reset();

    EXPECT_TRUE(recorder->isArmed());
    EXPECT_EQ(recorder->getTakesLeft(), 0);
    EXPECT_FALSE(recorder->hasOpenTake());
    EXPECT_EQ(recorder->getNumPendingTakes(), 0);
    EXPECT_EQ(recorder->getSamplesWritten(), 0);
    EXPECT_EQ(recorder->getPrerollSamples(), 0);
    EXPECT_EQ(recorder->getPostrollSamples(), 0);
    recorder->startTake(5);
    EXPECT_FALSE(recorder->hasOpenTake()); // no take opens until recording is switched on again
}

// An offline render: the audio thread records as fast as it can, laps the ring several times and
// finishes a take every few blocks while the message thread cuts them. Every take that comes out
// must be exactly the audio of its positions; one whose audio was overwritten must be dropped.
TEST_F(RecorderRig, TakesCutWhileTheWriterLapsTheRingAreExactOrDropped)
{
    recorder->arm(-1);
    constexpr int blocks = 9000; // 3.5 laps of the ring in blocks of 1024
    std::atomic<bool> done { false };

    std::thread audio([this, &done] {
        juce::AudioBuffer<float> block(2, 1024);
        std::int64_t position = 0;
        for (int b = 0; b < blocks; ++b)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 1024; ++i)
                    block.setSample(channel, i, value(position + i, channel));
            recorder->capture(block, 2, 1024, 500.0, 100.0, rate);
            if (b % 7 == 0)
                recorder->startTake(100);
            else if (b % 7 == 6)
                recorder->endTake(900);
            position += 1024;
        }
        done.store(true);
    });

    int cut = 0, overwritten = 0;
    SampleRecorder::CutTake take;
    while (! done.load() || recorder->getNumPendingTakes() > 0)
    {
        const auto result = recorder->cutNextTake(take);
        if (result == SampleRecorder::CutResult::cut)
        {
            ++cut;
            // The take's first sample tells its position; the rest must follow it.
            const auto first = take.audio.getSample(0, 0);
            std::int64_t position = -1;
            for (std::int64_t p = recorder->getSamplesWritten() - SampleRecorder::ringSamples - 200000;
                 p < recorder->getSamplesWritten() && position < 0; ++p)
                if (p >= 0 && value(p, 0) == first && value(p + 1, 0) == take.audio.getSample(0, 1))
                    position = p;
            ASSERT_GE(position, 0) << "take " << cut << " holds audio of no known position";
            expectSamplesFrom(take.audio, position);
            if (HasFailure())
                break;
        }
        else if (result == SampleRecorder::CutResult::overwritten)
        {
            ++overwritten;
        }
        else if (result == SampleRecorder::CutResult::waiting && done.load())
        {
            break; // the last take's post-roll never comes
        }
    }
    audio.join();
    EXPECT_GT(cut, 0);
    EXPECT_EQ(recorder->getNumLostTakes(), overwritten);
}

TEST_F(RecorderRig, CaptureAndTakesMakeNoHeapCalls)
{
    recorder->arm(-1);
    juce::AudioBuffer<float> block(2, 1024);
    block.clear();
    block.setSample(0, 3, 0.5f);
    DecisionNoteList notes;
    notes.prepare(8);
    DecisionNote note;
    note.kind = DecisionNote::Kind::startTake;
    note.offset = 10;
    notes.push(note);
    note.kind = DecisionNote::Kind::endTake;
    note.offset = 900;
    notes.push(note);

    ScopedAllocationCounter counter;
    for (int i = 0; i < 3000; ++i) // more than one lap of the ring, and a full queue
    {
        recorder->capture(block, 2, 1024, 250.0, 500.0, rate);
        recorder->applyTakeNotes(notes);
    }
    EXPECT_EQ(counter.getCount(), 0);
    EXPECT_EQ(recorder->getNumPendingTakes(), SampleRecorder::maxPendingTakes);
}
} // namespace
