/*
 * Tests HoldMaxFilter, which overwrites each sample with the maximum of the last W samples, its
 * own included. windowLengthFor turns a hold in milliseconds into W, setWindowLength is called
 * before process, restart forgets the history and prepare sizes the history room reported by
 * getCapacity. Results are checked against a brute-force maximum and against ReferenceHold, a
 * queue of local peaks, over random block splits, window changes, restarts, NaN and infinities.
 * The tests also pin down how a changed window treats samples already seen.
 */
#include "processor/detector/HoldMaxFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <random>
#include <vector>

namespace
{
/** max of input[t - W + 1 .. t], samples before 0 absent. */
std::vector<float> bruteForceHold (const std::vector<float>& input, int window)
{
    std::vector<float> out (input.size());
    for (size_t t = 0; t < input.size(); ++t)
    {
        // first = max (0, t + 1 - W): with W = 3, t = 5 covers samples 3 to 5 and t = 1 covers 0
        // to 1.
        const size_t first = t + 1 >= static_cast<size_t> (window) ? t + 1 - static_cast<size_t> (window) : 0;
        out[t] = *std::max_element (input.begin() + (long) first, input.begin() + (long) t + 1);
    }
    return out;
}

// The signal is taken by copy and returned filtered; setting the same window before every block
// must leave the history untouched.
std::vector<float> runInBlocks (HoldMaxFilter& filter, std::vector<float> signal, int window, int blockLength)
{
    for (size_t position = 0; position < signal.size(); position += static_cast<size_t> (blockLength))
    {
        const int length = static_cast<int> (std::min (signal.size() - position, static_cast<size_t> (blockLength)));
        filter.setWindowLength (window);
        filter.process (signal.data() + position, length);
    }
    return signal;
}

/** A new filter run over input in blocks of blockLength gives bruteForceHold (reference, window)
    sample for sample. */
::testing::AssertionResult holdsLikeBruteForce (const std::vector<float>& input, const std::vector<float>& reference,
                                                int window, int blockLength, unsigned seed)
{
    HoldMaxFilter filter;
    filter.prepare (48000.0);
    const auto out = runInBlocks (filter, input, window, blockLength);
    const auto expected = bruteForceHold (reference, window);
    // Written as ! (==) so that a NaN output counts as a mismatch.
    for (size_t t = 0; t < input.size(); ++t)
        if (! (out[t] == expected[t]))
            return ::testing::AssertionFailure() << out[t] << " != " << expected[t] << ": W " << window << ", block "
                                                 << blockLength << ", sample " << t << ", seed " << seed;
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (HoldMaxFilter, WindowLengthIsTheRoundedProductWithTheSinglePrecisionMillisecond)
{
    struct Case
    {
        double sampleRate;
        float holdMs;
        int expected;
    };
    // Each expected W is rate times milliseconds over 1000, rounded and at least 1: 48000 Hz and
    // 20 ms give 960.
    const Case cases[] = {
        { 48000.0, 20.0f, 960 }, { 44100.0, 20.0f, 882 }, { 44100.0, 1.0f, 44 },   // 44.1 rounds down
        { 48000.0, 500.0f, 24000 }, { 1000.0, 2.5f, 3 }, // 2.5000001 rounds up
        { 44100.0, 0.0f, 1 }, // never below one sample
    };
    for (const auto& c : cases)
        EXPECT_EQ (HoldMaxFilter::windowLengthFor (c.sampleRate, c.holdMs), c.expected) << c.sampleRate << " Hz, " << c.holdMs << " ms";
}

TEST (HoldMaxFilter, EqualsTheMaximumOverTheWindowForRandomSignals)
{
    const unsigned seed = 77u;
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);

    // Windows of 1 to 3 cover the smallest cases and 960 is 20 ms at 48 kHz; block lengths below,
    // near and above W split the window across calls.
    for (const int window : { 1, 2, 3, 17, 960 })
        for (const int blockLength : { 1, 7, 64, 1024 })
        {
            // Values are floor (u * 8) / 8, one of the eight levels 0, 0.125, up to 0.875.
            std::vector<float> input (5000);
            // Plateaus and runs as well as noise: quantised values repeat often.
            for (auto& x : input)
                x = std::floor (value (random) * 8.0f) / 8.0f;

            ASSERT_TRUE (holdsLikeBruteForce (input, input, window, blockLength, seed));
        }
}

TEST (HoldMaxFilter, NotANumberCountsAsAbsentAndInfinitiesAsValues)
{
    // NaN never wins a comparison: the output is the maximum of the other samples of the window,
    // or -infinity when every one of them is NaN. Block lengths and windows that are not
    // multiples of four, and a ring that wraps, take every path of the block loops.
    const unsigned seed = 99u;
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f), unit (0.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (const int window : { 1, 3, 5, 13, 960 })
        for (const int blockLength : { 1, 6, 509 })
        {
            std::vector<float> input (150000);
            for (auto& x : input)
            {
                const float r = unit (random);
                // About 5% NaN and 0.2% each of +inf and -inf, the rest uniform in -1 to 1.
                x = r < 0.05f ? nan : r < 0.052f ? inf : r < 0.054f ? -inf : value (random);
            }
            // A stretch of NaN longer than every window.
            std::fill (input.begin() + 2000, input.begin() + 3000, nan);

            // The brute force cannot skip NaN, so its copy holds -inf instead, which loses to
            // every other value and is the result when the window is all NaN.
            std::vector<float> asAbsent (input);
            for (auto& x : asAbsent)
                if (std::isnan (x))
                    x = -inf;

            ASSERT_TRUE (holdsLikeBruteForce (input, asAbsent, window, blockLength, seed));
        }
}

TEST (HoldMaxFilter, SpikeHoldsForTheWindowCountingItsOwnSample)
{
    HoldMaxFilter filter;
    filter.prepare (48000.0);
    std::vector<float> signal (3000, 0.0f);
    signal[100] = 0.7f;
    // W = 960; blocks of 512 make the held spike cross the block edges at 512 and 1024.
    const auto out = runInBlocks (filter, signal, HoldMaxFilter::windowLengthFor (48000.0, 20.0f), 512);

    EXPECT_EQ (out[99], 0.0f);
    EXPECT_EQ (out[100], 0.7f);
    // Sample 100 + 959 is the last whose window of 960 still contains sample 100.
    EXPECT_EQ (out[100 + 959], 0.7f);
    EXPECT_EQ (out[100 + 960], 0.0f);
}

TEST (HoldMaxFilter, FallingSignalIsDelayedByWMinusOneAndRisingSignalPassesUnchanged)
{
    const int window = 50;
    std::vector<float> falling (400), rising (400);
    for (size_t i = 0; i < falling.size(); ++i)
    {
        falling[i] = 1.0f - 0.002f * static_cast<float> (i);
        rising[i] = 0.002f * static_cast<float> (i);
    }

    HoldMaxFilter filter;
    // For a falling ramp the window maximum is its oldest sample, t - 49; before t = 49 the window
    // is still filling and holds sample 0.
    auto out = runInBlocks (filter, falling, window, 64);
    for (size_t t = window - 1; t < falling.size(); ++t)
        ASSERT_EQ (out[t], falling[t - (window - 1)]) << t;

    // Without restart the falling ramp's 1.0 would still be held over the first rising samples.
    filter.restart();
    out = runInBlocks (filter, rising, window, 64);
    EXPECT_EQ (out, rising);
}

TEST (HoldMaxFilter, ShorterWindowDropsOlderPeaksAtOnceAndLongerWindowIsLimitedToTheRoom)
{
    HoldMaxFilter filter;
    filter.prepare (48000.0);
    std::vector<float> signal (200, 0.0f);
    signal[10] = 0.9f;
    signal[150] = 0.3f;
    // A window of 1000 keeps 0.9 from sample 10 up to sample 199.
    filter.setWindowLength (1000);
    filter.process (signal.data(), 200);
    EXPECT_EQ (signal[199], 0.9f);

    std::vector<float> next (1, 0.0f);
    filter.setWindowLength (100); // sample 10 is 190 samples old, sample 150 only 50
    // The next sample is index 200, so a window of 100 covers 101 to 200: 0.9 is dropped at once
    // and 0.3 becomes the maximum.
    filter.process (next.data(), 1);
    EXPECT_EQ (next[0], 0.3f);
    EXPECT_EQ (filter.getWindowLength(), 100);

    // A request beyond the room is cut to getCapacity.
    filter.setWindowLength (filter.getCapacity() * 4);
    EXPECT_EQ (filter.getWindowLength(), filter.getCapacity());
}

TEST (HoldMaxFilter, LongerWindowFillsWithNewSamplesOnly)
{
    HoldMaxFilter filter;
    std::vector<float> signal (300, 0.0f);
    signal[10] = 0.9f;  // left the 100-sample window at sample 110
    signal[250] = 0.2f;
    filter.setWindowLength (100);
    filter.process (signal.data(), 300);

    std::vector<float> next (300, 0.0f);
    // Sample 10 left the history while W was 100, so lengthening to 1000 does not bring it back
    // although its age would now fit; the first output is 0.2, not 0.9.
    filter.setWindowLength (1000);
    filter.process (next.data(), 300);
    EXPECT_EQ (next[0], 0.2f);
    EXPECT_EQ (next[299], 0.2f); // sample 250 is now 349 samples old, inside the longer window
}

/** The hold written as the queue of local peaks it replaces: entries {index, value}, values not
    increasing from front to back, the front dropped once W old. */
class ReferenceHold
{
public:
    // On a change the expired front entries are dropped at once, so a shorter window forgets old
    // peaks immediately; a longer one only stops dropping.
    void setWindowLength (int length)
    {
        if (length != window)
        {
            window = length;
            while (! queue.empty() && queue.front().first + window <= index)
                queue.erase (queue.begin());
        }
    }

    void restart()
    {
        // A window of -1 makes the next setWindowLength count as a change; previous at -1000 lies
        // below every input here, so the first sample pushes no peak.
        window = -1;
        previous = -1000.0f;
        index = 0;
        queue.clear();
    }

    // A local peak is queued only when the signal falls: the previous sample, index - 1, goes on
    // the back if it exceeds x; otherwise every back entry not above x is popped, since x is newer
    // and at least as large. Every remaining entry is then above x, and the front is the largest.
    // Trace with W = 3 over 0.5, 0.2, 0.1, 0.1: outputs 0.5, 0.5, 0.5, then the entry from index 0
    // expires at index 3 and the output is 0.2.
    float next (float x)
    {
        if (previous > x)
            queue.push_back ({ index - 1, previous });
        else
            while (! queue.empty() && queue.back().second <= x)
                queue.pop_back();

        float out = x;
        if (! queue.empty())
        {
            // An entry expires once it is W samples old; one removal per sample is enough because
            // entry indices differ and the window advances by one.
            if (queue.front().first + window <= index)
                queue.erase (queue.begin());
            if (! queue.empty())
                out = queue.front().second;
        }
        previous = x;
        ++index;
        return out;
    }

private:
    // Pairs of sample index since restart and value, values not increasing from front to back.
    std::vector<std::pair<long, float>> queue;
    int window = -1;
    float previous = -1000.0f;
    long index = 0;
};

TEST (HoldMaxFilter, MatchesTheQueueOfPeaksAcrossWindowChangesAndRestarts)
{
    const unsigned seed = 4242u;
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    // Zero-length blocks are included; one block in ten restarts and two in ten draw a new window
    // from 1 to 700.
    std::uniform_int_distribution<int> blockLength (0, 300), window (1, 700), action (0, 9);

    HoldMaxFilter filter;
    ReferenceHold reference;
    int w = window (random);
    long sample = 0;
    for (int block = 0; block < 3000; ++block)
    {
        const int a = action (random);
        if (a == 0)
        {
            filter.restart();
            reference.restart();
        }
        else if (a <= 2)
        {
            w = window (random);
        }

        // Set on every block, changed or not, in both the filter and the reference.
        filter.setWindowLength (w);
        reference.setWindowLength (w);

        // Products of two uniforms lean toward small values, giving many falls and local peaks.
        std::vector<float> signal (static_cast<size_t> (blockLength (random)));
        for (auto& x : signal)
            x = value (random) * value (random);
        std::vector<float> expected;
        for (float x : signal)
            expected.push_back (reference.next (x));

        filter.process (signal.data(), static_cast<int> (signal.size()));
        for (size_t i = 0; i < signal.size(); ++i)
            ASSERT_EQ (signal[i], expected[i]) << "block " << block << ", sample " << sample + (long) i << ", W " << w
                                               << ", seed " << seed;
        sample += (long) signal.size();
    }
}

TEST (HoldMaxFilter, RoomCoversTheLongestHoldAtHighRates)
{
    HoldMaxFilter filter;
    EXPECT_GE (filter.getCapacity(), HoldMaxFilter::defaultCapacity);
    // At 768 kHz the longest hold needs its window plus one sample of room.
    filter.prepare (768000.0);
    const int room = filter.getCapacity();
    EXPECT_GE (room, HoldMaxFilter::windowLengthFor (768000.0, HoldMaxFilter::maxHoldMs) + 1);

    // An absurd host rate does not size the history; its windows are shortened to the room.
    for (const double absurd : { 1.0e12, std::numeric_limits<double>::quiet_NaN(), -1.0 })
    {
        // These rates must not grow the history beyond the room already there.
        filter.prepare (absurd);
        EXPECT_LE (filter.getCapacity(), room);
    }
}
