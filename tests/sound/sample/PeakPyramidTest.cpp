/*
 * Tests PeakPyramid, which keeps the audio itself as level 0 and builds further levels of
 * per-channel minima and maxima, each value covering 8 values of the level below. It answers
 * peak-level queries and waveform overviews from these levels. The helpers directRange, directPeak
 * and referenceOverview compute the same answers straight from the samples, and the tests require
 * exact equality against them. Seeded random audio is used across many lengths.
 */
#include "sound/sample/PeakPyramid.h"

#include "SampleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using plvq::PeakPyramid;

namespace
{
// Each sample is uniform in -1 to 1.
juce::AudioBuffer<float> randomAudio (int numChannels, int numSamples, juce::Random& random)
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
    return audio;
}

/** Smallest and largest value of one channel in first .. last - 1 (last clipped to the audio). */
juce::Range<float> directRange (const juce::AudioBuffer<float>& audio, int channel, juce::int64 first, juce::int64 last)
{
    last = std::min (last, (juce::int64) audio.getNumSamples());
    // first is read before the loop, so callers pass a first index inside the audio.
    float low = audio.getSample (channel, (int) first), high = low;
    for (auto i = first + 1; i < last; ++i)
    {
        low = std::min (low, audio.getSample (channel, (int) i));
        high = std::max (high, audio.getSample (channel, (int) i));
    }
    return { low, high };
}

float directPeak (const juce::AudioBuffer<float>& audio, int start, int end)
{
    // Both ends are clamped into the audio; an empty or reversed range leaves the loop unrun and
    // gives 0.
    start = juce::jlimit (0, audio.getNumSamples(), start);
    end = juce::jlimit (0, audio.getNumSamples(), end);
    float peak = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = start; i < end; ++i)
            peak = std::max (peak, std::abs (audio.getSample (channel, i)));
    return peak;
}

/** The overview as the waveform display defines it, with every minimum and maximum taken from the
    samples themselves instead of the pyramid. */
std::vector<WaveformPoint> referenceOverview (const juce::AudioBuffer<float>& audio, int numLevels, int channel,
                                              int numPoints, juce::int64 s, juce::int64 e)
{
    std::vector<WaveformPoint> points;
    const juce::int64 length = audio.getNumSamples();
    // With no more samples than points, one point per sample runs from s to e + 1, clipped to the
    // length, and indices before 0 read 0. For example, 200 to 250 with 100 points gives 52
    // points.
    if (e - s <= numPoints)
    {
        for (auto i = s; i < std::min (e + 2, length); ++i)
        {
            const float v = i >= 0 ? audio.getSample (channel, (int) i) : 0.0f;
            points.push_back ({ (double) i, v, v });
        }
        return points;
    }

    // This picks the highest level whose block of 8^level samples still fits in one point, capped
    // at the top level. For example, 5120 samples over 40 points is 128 per point, giving block 64
    // on level 2.
    const auto samplesPerPoint = (e - s) / numPoints;
    int level = 0;
    juce::int64 block = 1;
    while (level + 1 < numLevels && block * 8 <= samplesPerPoint)
    {
        block *= 8;
        ++level;
    }

    // Each level holds the level below divided by 8, rounded up, matching the pyramid's sizes.
    juce::int64 levelSize = length;
    for (int k = 0; k < level; ++k)
        levelSize = (levelSize + 7) / 8;

    // Floor division keeps negative starts correct: floorDiv(-3, 8) is -1, while -3 / 8 is 0.
    const auto floorDiv = [] (juce::int64 a, juce::int64 b) { return (a - ((a % b) + b) % b) / b; };
    const auto first = floorDiv (s, block), last = floorDiv (e, block);
    juce::int64 group = 1;
    // The group doubles while more than 2 * numPoints level values remain; 80 values for 40 points
    // stays at group 1.
    for (auto count = last - first; count > 2 * numPoints; count /= 2)
        group *= 2;

    // Positions scale a level index back to samples: with 5120 samples and 80 values the ratio is
    // 64.
    const float ratio = (float) length / (float) levelSize;
    const auto add = [&] (juce::int64 i, juce::int64 count)
    {
        // Groups before the start or reaching past the level's end give a zero point.
        if (i < 0 || i + count > levelSize)
            points.push_back ({ (double) i * (double) ratio, 0.0f, 0.0f });
        else
        {
            const auto range = directRange (audio, channel, i * block, (i + count) * block);
            points.push_back ({ (double) i * (double) ratio, range.getStart(), range.getEnd() });
        }
    };

    // The first group is aligned down to a multiple of group, and a partial group at the end takes
    // the remaining count.
    auto i = floorDiv (first, group) * group;
    for (; i + group <= last; i += group)
        add (i, group);
    if (i < last)
        add (i, last - i);
    return points;
}

void expectSamePoints (const std::vector<WaveformPoint>& actual, const std::vector<WaveformPoint>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ (actual[i].position, expected[i].position) << "point " << i;
        EXPECT_EQ (actual[i].minimum, expected[i].minimum) << "point " << i;
        EXPECT_EQ (actual[i].maximum, expected[i].maximum) << "point " << i;
    }
}

class PeakPyramidLengths : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (PeakPyramidLengths, EveryLevelHoldsTheMinimaAndMaximaOfItsSamples)
{
    const int length = GetParam();
    const auto seed = (juce::int64) 0x9e4a + length;
    SCOPED_TRACE (testing::Message() << "seed " << seed << ", length " << length);
    juce::Random random (seed);
    const auto audio = randomAudio (2, length, random);
    const PeakPyramid pyramid (audio);

    // Level 0 is the audio buffer itself, at the same address.
    EXPECT_EQ (&pyramid.getMinLevel (0), &audio);
    EXPECT_EQ (&pyramid.getMaxLevel (0), &audio);

    int size = length;
    juce::int64 block = 1;
    for (int level = 1; level < pyramid.getNumLevels(); ++level)
    {
        size = (size + 7) / 8;
        block *= 8;
        const auto& minima = pyramid.getMinLevel (level);
        const auto& maxima = pyramid.getMaxLevel (level);
        ASSERT_EQ (minima.getNumSamples(), size) << "level " << level;
        ASSERT_EQ (maxima.getNumSamples(), size) << "level " << level;
        ASSERT_EQ (minima.getNumChannels(), 2);

        for (int channel = 0; channel < 2; ++channel)
            for (int j = 0; j < size; ++j)
            {
                // Level value j covers samples j * block to (j + 1) * block; the last block is
                // clipped to the audio.
                const auto range = directRange (audio, channel, j * block, (j + 1) * block);
                ASSERT_EQ (minima.getSample (channel, j), range.getStart()) << "level " << level << " value " << j;
                ASSERT_EQ (maxima.getSample (channel, j), range.getEnd()) << "level " << level << " value " << j;
            }
    }

    const int top = pyramid.getNumLevels() - 1;
    EXPECT_LT (pyramid.getMinLevel (top).getNumSamples(), 8);
    // A new level is built while the previous one holds at least 8 values, so the top level holds
    // fewer than 8.
    if (length >= 8)
        EXPECT_GE (pyramid.getMinLevel (top - 1).getNumSamples(), 8) << "a level is added while the previous holds 8";
    else
        EXPECT_EQ (pyramid.getNumLevels(), 1);
}

TEST_P (PeakPyramidLengths, PeakLevelEqualsTheLargestAbsoluteSampleOfAnyRange)
{
    const int length = GetParam();
    const auto seed = (juce::int64) 0x9ea4 + length;
    SCOPED_TRACE (testing::Message() << "seed " << seed << ", length " << length);
    juce::Random random (seed);
    const auto audio = randomAudio (2, length, random);
    const PeakPyramid pyramid (audio);

    EXPECT_EQ (pyramid.getPeakLevel (0, length), directPeak (audio, 0, length));
    // Empty and reversed ranges give 0, and out-of-range ends clamp to the audio.
    EXPECT_EQ (pyramid.getPeakLevel (5, 5), 0.0f);
    EXPECT_EQ (pyramid.getPeakLevel (9, 3), 0.0f);
    EXPECT_EQ (pyramid.getPeakLevel (-100, 100000000), directPeak (audio, 0, length));

    for (int n = 0; n < 400; ++n)
    {
        // Ends from -20 to length + 19 cover clipped, empty and reversed queries.
        const int start = random.nextInt (length + 40) - 20;
        const int end = random.nextInt (length + 40) - 20;
        ASSERT_EQ (pyramid.getPeakLevel (start, end), directPeak (audio, start, end)) << start << " .. " << end;
    }
}

// Lengths sit around powers of 8, so levels end both on and just past block boundaries.
INSTANTIATE_TEST_SUITE_P (Lengths, PeakPyramidLengths, ::testing::Values (0, 1, 7, 8, 9, 16, 17, 64, 65, 513, 4097, 40000));

TEST (PeakPyramid, NegativeSamplesCountByTheirMagnitude)
{
    juce::AudioBuffer<float> audio (1, 100);
    audio.clear();
    audio.setSample (0, 50, -0.75f);
    audio.setSample (0, 60, 0.5f);
    const PeakPyramid pyramid (audio);
    // The peak takes magnitudes, so -0.75 beats 0.5; sample 50 lies outside 0 to 50.
    EXPECT_EQ (pyramid.getPeakLevel (0, 100), 0.75f);
    EXPECT_EQ (pyramid.getPeakLevel (51, 100), 0.5f);
    EXPECT_EQ (pyramid.getPeakLevel (0, 50), 0.0f);
}

TEST (PeakPyramid, OverviewMatchesMinimaAndMaximaTakenFromTheSamples)
{
    const juce::int64 seed = 0x0e4e;
    SCOPED_TRACE (testing::Message() << "seed " << seed);
    juce::Random random (seed);
    const auto audio = randomAudio (2, 50000, random);
    const PeakPyramid pyramid (audio);

    const struct
    {
        juce::int64 start, end;
        int numPoints;
    } cases[] = {
        { 0, 50000, 700 },        // whole sample, several samples per point
        { 0, 50000, 3 },          // few points: the top levels
        { 1234, 9876, 300 },      // unaligned range inside
        { 49000, 52000, 200 },    // past the end: zero points there
        { -3000, 2000, 100 },     // before the start
        { 10, 30, 50 },           // one point per sample
        { 49990, 50010, 40 },     // one point per sample, reaching past the end
        { 0, 50000, 1 },
        { 0, 1000000000000, 500 } // far beyond: limited to the top level
    };

    std::vector<WaveformPoint> points;
    for (const auto& c : cases)
        for (int channel = 0; channel < 2; ++channel)
        {
            SCOPED_TRACE (testing::Message() << c.start << " .. " << c.end << ", " << c.numPoints << " points, channel " << channel);
            // The same vector is reused each time, so the overview must replace its contents.
            pyramid.getWaveformOverview (points, channel, c.numPoints, c.start, c.end);
            expectSamePoints (points, referenceOverview (audio, pyramid.getNumLevels(), channel, c.numPoints, c.start, c.end));
            // Grouping keeps the count at 2 * numPoints + 2 or below.
            EXPECT_LE (points.size(), (size_t) (2 * c.numPoints + 2));
        }
}

TEST (PeakPyramid, OverviewEdgeCases)
{
    juce::Random random (0x0e4f);
    const auto audio = randomAudio (1, 5120, random); // 10 values on level 3, 80 on level 2
    const PeakPyramid pyramid (audio);
    // Starting non-empty shows that each call clears the vector.
    std::vector<WaveformPoint> points { { 1.0, 1.0f, 1.0f } };

    pyramid.getWaveformOverview (points, 0, 0, 0, 5120);
    EXPECT_TRUE (points.empty()) << "no display points";

    pyramid.getWaveformOverview (points, 1, 100, 0, 5120);
    EXPECT_TRUE (points.empty()) << "a channel the audio does not have";

    // 128 samples per point: level 2 (64 samples a value); the last group ends on the level's end.
    pyramid.getWaveformOverview (points, 0, 40, 0, 5120);
    // 80 level values for 40 points keep group 1, so there is one point per level-2 value.
    ASSERT_EQ (points.size(), 80u);
    const auto lastRange = directRange (audio, 0, 79 * 64, 80 * 64);
    EXPECT_EQ (points.back().position, 79.0 * 64.0);
    EXPECT_EQ (points.back().minimum, lastRange.getStart());
    EXPECT_EQ (points.back().maximum, lastRange.getEnd());

    // Per sample: the sample values themselves, two samples past the end of the range.
    pyramid.getWaveformOverview (points, 0, 100, 200, 250);
    ASSERT_EQ (points.size(), 52u);
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_EQ (points[i].position, 200.0 + (double) i);
        EXPECT_EQ (points[i].minimum, audio.getSample (0, 200 + (int) i));
        EXPECT_EQ (points[i].maximum, points[i].minimum);
    }

    // A range reaching past the sample: the points there are 0, 0.
    pyramid.getWaveformOverview (points, 0, 10, 0, 10240);
    ASSERT_FALSE (points.empty());
    EXPECT_GE (points.back().position, 5120.0);
    EXPECT_EQ (points.back().minimum, 0.0f);
    EXPECT_EQ (points.back().maximum, 0.0f);

    // A default pyramid has a single level, gives a peak of 0 and an empty overview.
    const PeakPyramid empty;
    EXPECT_EQ (empty.getNumLevels(), 1);
    EXPECT_EQ (empty.getPeakLevel (0, 10), 0.0f);
    empty.getWaveformOverview (points, 0, 10, 0, 100);
    EXPECT_TRUE (points.empty());
}
