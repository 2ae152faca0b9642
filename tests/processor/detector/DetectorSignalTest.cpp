/*
 * Checks how DetectorSignal conditions a detector input. The static mixToMono averages any number
 * of channel buffers into one, turns NaN into zero and clamps to plus or minus maxInputLevel. A
 * prepared object's condition rewrites a mono buffer in place, using the algorithm and hold time
 * from Settings. Mixes are compared exactly against the same arithmetic written per sample, so the
 * order of the sum and of the scale matters. Condition is checked on a steady sine and on hold
 * times outside their range.
 */
#include "processor/detector/DetectorSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Sample i is amplitude times sin (2 pi f i / rate); at 1 kHz and 48 kHz one period is 48 samples,
// so the first crest is sample 12.
std::vector<float> sine (double frequencyHz, double sampleRate, float amplitude, int numSamples)
{
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
        out[static_cast<size_t> (i)] =
            amplitude * static_cast<float> (std::sin (2.0 * 3.14159265358979323846 * frequencyHz * i / sampleRate));
    return out;
}
} // namespace

TEST (DetectorSignal, MonoMixIsTheMeanOfTheChannels)
{
    // Traced: two channels at index 0 give (1.0 + 0.5) / 2 = 0.75 and at index 3 (0.0 - 1.0) / 2 =
    // -0.5; one channel is passed through unscaled.
    const std::vector<float> a { 1.0f, -0.5f, 0.25f, 0.0f }, b { 0.5f, 0.5f, 0.25f, -1.0f }, c { 0.3f, 0.3f, 0.3f, 0.3f };
    std::vector<float> out (4);

    const float* one[] = { a.data() };
    DetectorSignal::mixToMono (out.data(), one, 1, 4);
    EXPECT_EQ (out, a);

    const float* two[] = { a.data(), b.data() };
    DetectorSignal::mixToMono (out.data(), two, 2, 4);
    EXPECT_EQ (out, (std::vector<float> { 0.75f, 0.0f, 0.25f, -0.5f }));

    const float* three[] = { a.data(), b.data(), c.data() };
    DetectorSignal::mixToMono (out.data(), three, 3, 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (out[i], ((a[i] + b[i]) + c[i]) * (1.0f / 3.0f));

    // No channels, even with a null array, writes zeros over every sample.
    DetectorSignal::mixToMono (out.data(), nullptr, 0, 4);
    EXPECT_EQ (out, (std::vector<float> (4, 0.0f)));
}

TEST (DetectorSignal, OppositePolarityStereoGivesSilence)
{
    // Each pair sums to exactly x + (-x) = 0, so the mix must be an exact zero, not merely small.
    auto left = sine (200.0, 48000.0, 0.8f, 2048);
    std::vector<float> right (left.size());
    for (size_t i = 0; i < left.size(); ++i)
        right[i] = -left[i];

    const float* channels[] = { left.data(), right.data() };
    std::vector<float> detector (left.size());
    DetectorSignal::mixToMono (detector.data(), channels, 2, 2048);
    for (float x : detector)
        ASSERT_EQ (x, 0.0f);
}

TEST (DetectorSignal, MixMendsNotANumberAndHugeValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<float> in { nan, inf, -inf, 1.0e30f, -3.0e7f, 0.25f };
    std::vector<float> out (in.size());
    const float* one[] = { in.data() };
    DetectorSignal::mixToMono (out.data(), one, 1, static_cast<int> (in.size()));

    // The expected list bounds the limit: 0.25 passes unchanged while -3.0e7 and 1.0e30 are
    // clamped.
    const float limit = DetectorSignal::maxInputLevel;
    EXPECT_EQ (out, (std::vector<float> { 0.0f, limit, -limit, limit, -limit, 0.25f }));

    // Every channel count and length, against the mix written per sample: sum in channel order,
    // scale by 1 / I, NaN to 0, limit (the sign of a zero included).
    const unsigned seed = 5150u;
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f), value (-2.0e6f, 2.0e6f);
    for (int numChannels = 1; numChannels <= 3; ++numChannels)
        for (const int length : { 1, 4, 7, 64, 67 })
        {
            std::vector<std::vector<float>> channels (static_cast<size_t> (numChannels), std::vector<float> (static_cast<size_t> (length)));
            std::vector<const float*> pointers;
            for (auto& channel : channels)
            {
                for (auto& x : channel)
                {
                    const float r = unit (random);
                    // About 5% each of NaN, +inf, -inf and -0.0, 40% finite values scaled into
                    // plus or minus 2, the rest up to plus or minus 2e6; inf and -inf in one
                    // sample sum to NaN, which must come out as 0.
                    x = r < 0.05f ? nan : r < 0.1f ? inf : r < 0.15f ? -inf : r < 0.2f ? -0.0f : value (random) * (r < 0.6f ? 1.0e-6f : 1.0f);
                }
                pointers.push_back (channel.data());
            }

            std::vector<float> mixed (static_cast<size_t> (length));
            DetectorSignal::mixToMono (mixed.data(), pointers.data(), numChannels, length);
            for (size_t i = 0; i < mixed.size(); ++i)
            {
                float x = channels[0][i];
                for (size_t c = 1; c < channels.size(); ++c)
                    x = x + channels[c][i];
                // A single channel is passed through without the scale, as in the first test.
                if (numChannels > 1)
                    x = x * (1.0f / static_cast<float> (numChannels));
                const float expected = std::isnan (x) ? 0.0f : std::clamp (x, -limit, limit);
                ASSERT_EQ (mixed[i], expected) << numChannels << " channels, length " << length << ", sample " << i << ", seed " << seed;
                // ASSERT_EQ treats -0.0 and 0.0 as equal, so the sign bit is compared separately:
                // -0.0 + -0.0 stays -0.0 but -0.0 + 0.0 is +0.0.
                ASSERT_EQ (std::signbit (mixed[i]), std::signbit (expected)) << numChannels << " channels, sample " << i << ", seed " << seed;
            }
        }
}

TEST (DetectorSignal, PeakAlgorithmHoldsTheSineAmplitudeAndEnergyAlgorithmSettlesNearIt)
{
    struct Case
    {
        int algorithm;
        float tolerance;
    };
    // The peak algorithm must hold 0.5 exactly; the energy algorithm may stray by 0.01.
    for (const auto& c : { Case { 0, 0.0f }, Case { 1, 0.01f } })
    {
        DetectorSignal signal;
        signal.prepare (48000.0);
        auto samples = sine (1000.0, 48000.0, 0.5f, 9600);
        // The second field is the hold time in milliseconds, as the range test below shows through
        // the window length.
        const DetectorSignal::Settings settings { c.algorithm, 20.0f };
        // Blocks of 1024 leave a last block of 9600 - 9 * 1024 = 384 samples; condition rewrites
        // the samples in place.
        for (size_t position = 0; position < samples.size(); position += 1024)
            signal.condition (settings, samples.data() + position,
                              static_cast<int> (std::min<size_t> (1024, samples.size() - position)));

        // Peak: the first crest is sample 12, exactly 0.5, and the hold keeps it. Energy: after
        // the envelope has settled.
        const size_t from = c.algorithm == 0 ? 12 : 4800;
        for (size_t i = from; i < samples.size(); ++i)
            ASSERT_NEAR (samples[i], 0.5f, c.tolerance) << "algorithm " << c.algorithm << ", sample " << i;
    }
}

TEST (DetectorSignal, HoldTimeOutsideItsRangeIsLimited)
{
    DetectorSignal signal;
    signal.prepare (48000.0);
    std::vector<float> samples (8, 0.0f);
    // 5000 ms is limited to 24000 samples, 500 ms at 48 kHz, and NaN falls to 48 samples, 1 ms.
    signal.condition ({ 0, 5000.0f }, samples.data(), 8);
    EXPECT_EQ (signal.getHoldMaxFilter().getWindowLength(), 24000);
    signal.condition ({ 0, std::numeric_limits<float>::quiet_NaN() }, samples.data(), 8);
    EXPECT_EQ (signal.getHoldMaxFilter().getWindowLength(), 48);
}
