/*
 * Tests SampleInterpolator's six-point read on one-channel sample settings that makeSettings fills
 * from a formula, marks active over the whole buffer and gives fade lengths. The tests check five
 * things: whole positions return the stored sample, and a degree-five polynomial is reproduced
 * away from the padded ends. The read matches a double-precision Lagrange sum over offsets -2..3.
 * Fades scale the read linearly and multiply where they overlap. The stereo form gives each
 * channel's scalar result bit for bit.
 */
#include "voice/SampleInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace
{
/** Sample settings over length samples of f(i) in one channel, active over all of it. */
plvq::TriggerSample::Settings makeSettings (int length, double (*f) (double), double fadeIn = 0.0, double fadeOut = 0.0)
{
    // Each whole index i holds f(i), so a read at a fractional position can be compared against f
    // at that position.
    juce::AudioBuffer<float> audio (1, length);
    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, (float) f ((double) i));
    plvq::TriggerSample::Settings s;
    s.setAudio (new plvq::SampleData (audio, 44100.0, 32));
    // The active range is the whole buffer, so only the fades decide the gain.
    s.setActiveRange (0, length);
    s.setFadeLengths (fadeIn, fadeOut);
    return s;
}

// Centred on 20, the middle of the 40-sample buffer the polynomial test uses.
double quintic (double x) { return 0.5 - 0.3 * (x - 20.0) + 0.02 * std::pow (x - 20.0, 2) - 0.001 * std::pow (x - 20.0, 3)
                                   + 2.0e-5 * std::pow (x - 20.0, 4) - 3.0e-7 * std::pow (x - 20.0, 5); }
// 0.625 is exact in float, so a fade gain times it can be checked without rounding in the stored
// sample.
double constant (double) { return 0.625; }
// A non-polynomial signal, so the interpolation is not exact between samples.
double noiseLike (double x) { return std::sin (x * 1.7) * std::cos (x * 0.31); }
} // namespace

TEST (SampleInterpolator, WholePositionsReturnTheStoredSample)
{
    const auto s = makeSettings (64, noiseLike);
    const float* d = s.sampleAudio->getChannelData (0);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (plvq::SampleInterpolator::read (s, d, (double) i), d[i]) << i;
}

TEST (SampleInterpolator, ReproducesPolynomialsUpToDegreeFive)
{
    // Away from the zero padding, the six-point polynomial through a sampled quintic is the quintic.
    struct Case
    {
        double (*f) (double);
        const char* name;
        float tolerance;
    };
    // The constant, stored exactly, is held to a far tighter tolerance than the quintic.
    const Case cases[] = { { quintic, "quintic", 2.0e-5f }, { constant, "constant", 1.0e-7f } };
    // A fixed seed repeats the same positions on every run and is printed with any failure.
    const unsigned seed = 1234;
    std::mt19937 random (seed);
    // From 3 up to 36, the six reads i-2..i+3 stay inside 0..39. For example, 35.9 reads 33..38
    // and 3.0 reads 1..6, so no padding zero enters.
    std::uniform_real_distribution<double> position (3.0, 36.0);
    for (const auto& c : cases)
    {
        const auto s = makeSettings (40, c.f);
        const float* d = s.sampleAudio->getChannelData (0);
        for (int n = 0; n < 500; ++n)
        {
            const double p = position (random);
            EXPECT_NEAR (plvq::SampleInterpolator::read (s, d, p), c.f (p), c.tolerance) << c.name << " at " << p << " seed " << seed;
        }
    }
}

TEST (SampleInterpolator, MatchesTheLagrangeFormulaInDoublePrecision)
{
    const auto s = makeSettings (32, noiseLike);
    const float* d = s.sampleAudio->getChannelData (0);
    // 0.25 reads d[-2..3] and 31.5 reads d[29..34], so both padded ends of the 32 samples are
    // covered.
    for (double p : { 0.25, 0.5, 1.75, 10.125, 30.9, 31.5 })
    {
        const int i = (int) p;
        const double f = p - i;
        double expected = 0.0;
        // Lagrange weight of node j at fraction f: the product of (f - m) / (j - m) over the other
        // nodes. At f = 0 it is 1 for j = 0 and 0 for every other j.
        for (int j = -2; j <= 3; ++j)
        {
            double weight = 1.0;
            for (int m = -2; m <= 3; ++m)
                if (m != j)
                    weight *= (f - m) / (double) (j - m);
            expected += weight * (double) d[i + j]; // the padding's zeros outside the data
        }
        EXPECT_NEAR (plvq::SampleInterpolator::read (s, d, p), expected, 1.0e-6) << p;
    }
}

TEST (SampleInterpolator, FadesAreLinearFromTheActiveStartAndToTheActiveEnd)
{
    // Fade-in 10 samples, fade-out 20 samples, on a constant 0.625 over 100 samples.
    const auto s = makeSettings (100, constant, 10.0, 20.0);
    const float* d = s.sampleAudio->getChannelData (0);
    struct Case
    {
        double position;
        double gain;
    };
    // The in-gain is p / 10 and the out-gain (100 - p) / 20, for example 85 gives 15 / 20 = 0.75
    // and 99 gives 0.05.
    const Case cases[] = { { 0.0, 0.0 }, { 2.0, 0.2 }, { 5.5, 0.55 }, { 10.0, 1.0 }, { 50.0, 1.0 },
                           { 80.0, 1.0 }, { 85.0, 0.75 }, { 98.0, 0.1 }, { 99.0, 0.05 } };
    for (const auto& c : cases)
        EXPECT_NEAR (plvq::SampleInterpolator::read (s, d, c.position), 0.625 * c.gain, 1.0e-6) << c.position;
}

TEST (SampleInterpolator, FadeShorterThanASampleGivesSlopeOneAndOverlappingFadesMultiply)
{
    {
        const auto s = makeSettings (100, constant, 0.0, 0.0);
        // With both lengths 0, position 0 reads the full sample exactly instead of a gain of 0.
        EXPECT_EQ (plvq::SampleInterpolator::read (s, s.sampleAudio->getChannelData (0), 0.0), 0.625f);
    }
    {
        // Both fades over the whole 10 samples: at 4 the in-gain is 0.4 and the out-gain 0.6.
        const auto s = makeSettings (10, constant, 10.0, 10.0);
        EXPECT_NEAR (plvq::SampleInterpolator::read (s, s.sampleAudio->getChannelData (0), 4.0), 0.625 * 0.4 * 0.6, 1.0e-7);
    }
}

TEST (SampleInterpolator, StereoReadEqualsTwoChannelReadsToTheBit)
{
    // Two different channels, positions over the whole data including the padded ends and whole
    // positions; the vector form must give exactly the scalar polynomial of each channel.
    const auto a = makeSettings (48, noiseLike);
    const auto b = makeSettings (48, quintic);
    const float* d0 = a.sampleAudio->getChannelData (0);
    const float* d1 = b.sampleAudio->getChannelData (0);
    const unsigned seed = 4321;
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> position (0.0, 48.0);
    for (int n = 0; n < 2000; ++n)
    {
        // Every 50th trial uses the whole position n / 50, from 0 to 39, so whole positions are
        // always exercised.
        const double p = n % 50 == 0 ? (double) (n / 50) : position (random);
        float v0 = 0.0f, v1 = 0.0f;
        plvq::SampleInterpolator::interpolateStereo (d0, d1, p, v0, v1);
        const float e0 = plvq::SampleInterpolator::interpolate (d0, p);
        const float e1 = plvq::SampleInterpolator::interpolate (d1, p);
        // memcmp compares the bits, so a -0 against +0 or a different NaN would fail where ==
        // would not.
        ASSERT_EQ (std::memcmp (&v0, &e0, sizeof (float)), 0) << p << " seed " << seed;
        ASSERT_EQ (std::memcmp (&v1, &e1, sizeof (float)), 0) << p << " seed " << seed;
    }
}
