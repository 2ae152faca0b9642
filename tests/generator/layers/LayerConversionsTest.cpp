/*
 * Tables of inputs and expected outputs check the layer conversion helpers, which turn stored tree
 * values into gains, pitch ratios, pans, frequencies, fades, ranges and modulation bounds. Each
 * table includes NaN, infinite or out-of-range inputs. Most tables go through expectNear, which
 * first requires a finite result and then compares either exactly or within the case's tolerance.
 * The cases show a rule the helpers share: non-finite input falls back to a neutral value, and
 * very large input is held to a fixed range, so no stored value yields an infinite result.
 */
#include "generator/layers/LayerConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace plvq::layerconversion;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

struct NumberCase
{
    double input;
    double expected;
    double tolerance; // 0: exact
};

// The finiteness check is an ASSERT, so a NaN or infinite result ends the test before any
// comparison. A tolerance of exactly 0 selects EXPECT_EQ for an exact match.
void expectNear(double actual, const NumberCase& c, const char* what)
{
    ASSERT_TRUE(std::isfinite(actual)) << what << " of " << c.input;
    if (c.tolerance == 0.0)
        EXPECT_EQ(actual, c.expected) << what << " of " << c.input;
    else
        EXPECT_NEAR(actual, c.expected, c.tolerance) << what << " of " << c.input;
}
} // namespace

TEST(LayerConversions, GainFromDecibels)
{
    // Gain is 10^(dB/20): -6 dB gives 0.50119, -60 dB gives 0.001 and +36 dB gives about 63.0957.
    // Any input past either end takes that end's gain.
    const NumberCase cases[] = {
        { -6.0, 0.50119, 2e-5 },
        { 0.0, 1.0, 0.0 },
        { 6.0, 1.99526, 5e-5 },
        { -60.0, 0.001, 1e-7 },
        { 36.0, 63.0957, 2e-3 },
        { notANumber, 1.0, 0.0 },              // reads as 0 dB, like a missing value
        // Held to the gain knob's -60 .. +36 dB whatever the tree holds: a state's "gain" of 600
        // made output peaks of 5.8e29.
        { 600.0, 63.0957, 2e-3 },
        { 1036.0, 63.0957, 2e-3 },
        { infinity, 63.0957, 2e-3 },
        { -1000.0, 0.001, 1e-7 },
        { -infinity, 0.001, 1e-7 },
    };
    for (const auto& c : cases)
        expectNear(gainFromDecibels(c.input), c, "gain");
}

TEST(LayerConversions, PitchRatioFromHalfSteps)
{
    // The ratio is 2^(steps/12), so 12 half steps give exactly 2 and 7 give 1.498307. The limits
    // 1024 and 1/1024 are 2^10 and 2^-10.
    const NumberCase cases[] = {
        { 12.0, 2.0, 0.0 },
        { 0.0, 1.0, 0.0 },
        { -12.0, 0.5, 0.0 },
        { 7.0, 1.498307, 2e-6 },
        { notANumber, 1.0, 0.0 },
        { 1.0e9, 1024.0, 0.0 },      // ten octaves at most
        { -infinity, 1.0 / 1024.0, 0.0 }, // never 0, which would hold a voice at its first sample
    };
    for (const auto& c : cases)
        expectNear(pitchRatioFromHalfSteps(c.input), c, "pitch ratio");
}

TEST(LayerConversions, PanFromPercent)
{
    // Percent is divided by 100 and held to -1 .. 1, and NaN reads as the centre, 0.
    const NumberCase cases[] = {
        { -100.0, -1.0, 0.0 }, { 100.0, 1.0, 0.0 }, { 0.0, 0.0, 0.0 },   { 50.0, 0.5, 1e-7 },
        { 250.0, 1.0, 0.0 },   { -infinity, -1.0, 0.0 }, { notANumber, 0.0, 0.0 },
    };
    for (const auto& c : cases)
        expectNear(panFromPercent(c.input), c, "pan");
}

TEST(LayerConversions, SynthFrequency)
{
    struct Case
    {
        float reference;
        double note;
        double cents;
        double expectedHz;
        double tolerance;
    };
    // The frequency follows reference × 2^((note + cents/100 − 69) / 12). Note 57 is 12 below 69,
    // which gives 220 Hz, and -1200 cents halve it the same way. A reference of 1000 is held to
    // 500, and a NaN reference reads as 400.
    const Case cases[] = {
        { 440.0f, 69.0, 0.0, 440.0, 0.0 },
        { 440.0f, 57.0, 0.0, 220.0, 0.0 },
        { 440.0f, 81.0, 0.0, 880.0, 0.0 },
        { 432.0f, 69.0, 0.0, 432.0, 0.0 },
        { 440.0f, 69.0, -1200.0, 220.0, 0.0 },
        { 440.0f, 60.0, 0.0, 261.6256, 1e-3 },
        { 1000.0f, 69.0, 0.0, 500.0, 0.0 },                          // reference kept to 400..500
        { std::numeric_limits<float>::quiet_NaN(), 69.0, 0.0, 400.0, 0.0 },
        { 440.0f, 1.0e30, 0.0, 440.0 * 1024.0, 0.0 },                // ten octaves at most
        { 440.0f, -infinity, 0.0, 440.0 / 1024.0, 0.0 },
        { 440.0f, notANumber, 0.0, 440.0 * std::exp2(-69.0 / 12.0), 1e-3 }, // note reads as 0
    };
    for (const auto& c : cases)
    {
        const double hz = synthFrequencyHz(c.reference, c.note, c.cents);
        ASSERT_TRUE(std::isfinite(hz)) << c.note;
        if (c.tolerance == 0.0)
            EXPECT_EQ(hz, c.expectedHz) << c.reference << " " << c.note << " " << c.cents;
        else
            EXPECT_NEAR(hz, c.expectedHz, c.tolerance) << c.reference << " " << c.note << " " << c.cents;
    }

    EXPECT_EQ(synthFrequencyHz(440.0f, 69.0, 100.0), synthFrequencyHz(440.0f, 70.0, 0.0))
        << "100 cents are one half step";
}

TEST(LayerConversions, SampleFades)
{
    struct Case
    {
        double ms;
        double rate;
        double inLength;
        double outLength;
    };
    // The fade-in length is ms / 1000 × rate as a fractional sample count. The fade-out length is
    // the same count with its fraction dropped, so 44.1 becomes 44 and 0.441 becomes 0. Zero,
    // negative or NaN times give a length of 0.
    const Case cases[] = {
        { 1.0, 44100.0, 44.1, 44.0 },
        { 0.01, 44100.0, 0.441, 0.0 },
        { 3.0, 48000.0, 144.0, 144.0 },
        { 0.0, 44100.0, 0.0, 0.0 },
        { -5.0, 44100.0, 0.0, 0.0 },
        { notANumber, 44100.0, 0.0, 0.0 },
        { 1.0, 0.0, 44.1, 44.0 },  // a rate of 0 reads as 44100
        { 1.0, notANumber, 44.1, 44.0 },
    };
    for (const auto& c : cases)
    {
        const auto in = fadeInFromMs(c.ms, c.rate, 100);
        const auto out = fadeOutFromMs(c.ms, c.rate, 1000);
        EXPECT_NEAR(in.lengthSamples, c.inLength, 1e-4) << c.ms << " ms at " << c.rate;
        EXPECT_EQ(out.lengthSamples, c.outLength) << c.ms << " ms at " << c.rate;
        // The slope is 1 over the length, with any length under 1 treated as 1, so a length of 0
        // gives a slope of 1 and never an infinite value.
        EXPECT_FLOAT_EQ(in.slope, static_cast<float>(1.0 / std::max(in.lengthSamples, 1.0)));
        EXPECT_FLOAT_EQ(out.slope, static_cast<float>(1.0 / std::max(out.lengthSamples, 1.0)));
        // The fade-in ends its length after the given start point (100), and the fade-out begins
        // its length before the given end point (1000).
        EXPECT_EQ(in.position, 100.0 + in.lengthSamples);
        EXPECT_EQ(out.position, 1000.0 - out.lengthSamples);
    }

    // The length in seconds is formed in single precision: 0.001f is 0.0010000000475.
    EXPECT_EQ(fadeInFromMs(1.0, 44100.0, 0).lengthSamples, static_cast<double>(0.001f) * 44100.0);
    // 0.441 samples drop to a length of 0, which by the slope rule gives exactly 1.
    EXPECT_EQ(fadeOutFromMs(0.01, 44100.0, 7).slope, 1.0f);

    // Very long times are held to maxFadeMs. At 192000 Hz that is maxFadeMs × 192 samples, with a
    // margin of one part in a million for rounding.
    for (const double ms : { infinity, 1.0e300 })
    {
        const auto in = fadeInFromMs(ms, 192000.0, 0);
        const auto out = fadeOutFromMs(ms, 192000.0, 0);
        EXPECT_TRUE(std::isfinite(in.position) && std::isfinite(out.position) && in.slope > 0.0f) << ms;
        EXPECT_LE(in.lengthSamples, maxFadeMs * 192.0 * (1.0 + 1e-6)) << "one hour at most";
    }
}

TEST(LayerConversions, ActiveRangeAndPeak)
{
    // Both ends are held to 0 .. length, and an end below the start is raised to the start, so
    // (800, 500) gives (800, 800). A negative length gives an empty range at 0.
    EXPECT_EQ(activeRangeFromValues(-10, 99999, 1000), std::make_pair(0, 1000));
    EXPECT_EQ(activeRangeFromValues(800, 500, 1000), std::make_pair(800, 800));
    EXPECT_EQ(activeRangeFromValues(100, 900, 1000), std::make_pair(100, 900));
    EXPECT_EQ(activeRangeFromValues(5, 10, -3), std::make_pair(0, 0));

    // A peak converts to 20·log10(peak) dB: 0.5 gives -6.0206 and 0.001 gives -60. Zero, negative
    // and NaN peaks give -1000 in place of minus infinity.
    const NumberCase peaks[] = {
        { 0.0, -1000.0, 0.0 }, { -0.5, -1000.0, 0.0 }, { notANumber, -1000.0, 0.0 },
        { 1.0, 0.0, 1e-4 },    { 0.5, -6.0206, 1e-3 }, { 0.001, -60.0, 1e-2 },
    };
    for (const auto& c : peaks)
        expectNear(maxPeakGainFromPeak(static_cast<float>(c.input)), c, "maxpeakgain");
}

TEST(LayerConversions, CodesOutsideTheirTablesReadAsTheFirstEntry)
{
    // Oscillator codes above 6, filter codes above 8, and negative codes all read as 0. finiteOr
    // returns its second argument only when the first is not finite.
    EXPECT_EQ(oscTypeFromValue(6), 6);
    EXPECT_EQ(oscTypeFromValue(7), 0);
    EXPECT_EQ(oscTypeFromValue(-1), 0);
    EXPECT_EQ(filterTypeFromValue(8), 8);
    EXPECT_EQ(filterTypeFromValue(9), 0);
    EXPECT_EQ(finiteOr(notANumber, 1000.0), 1000.0);
    EXPECT_EQ(finiteOr(-infinity, 4.0), 4.0);
    EXPECT_EQ(finiteOr(250.0, 1000.0), 250.0);
}

TEST(LayerConversions, EnvelopeLoop)
{
    // A loop is kept only when its start is 0 or more and lies before its end. Equal, reversed or
    // negative pairs give (-1, -1).
    EXPECT_EQ(envelopeLoopFromValues(3, 3), std::make_pair(-1, -1));
    EXPECT_EQ(envelopeLoopFromValues(4, 2), std::make_pair(-1, -1));
    EXPECT_EQ(envelopeLoopFromValues(-1, 2), std::make_pair(-1, -1));
    EXPECT_EQ(envelopeLoopFromValues(1, 3), std::make_pair(1, 3));
}

TEST(LayerConversions, FixedModulationBounds)
{
    // The minimum falls by 0.6 dB per percent, so 50 gives -30 and 100 gives -60. Larger values
    // hold at -60, and negative or NaN values give 0.
    const NumberCase levels[] = {
        { 100.0, -60.0, 1e-5 }, { 50.0, -30.0, 1e-5 }, { 0.0, 0.0, 0.0 },
        { 1.0e9, -60.0, 1e-5 }, { -50.0, 0.0, 0.0 },   { notANumber, 0.0, 0.0 },
    };
    for (const auto& c : levels)
        expectNear(levelRuleMinFromPercent(c.input), c, "level rule min");

    // The pitch bound is held to ±48 and reads NaN as 0, and the filter octave bound holds minus
    // infinity at -4.
    EXPECT_EQ(pitchRuleBound(7.5), 7.5f);
    EXPECT_EQ(pitchRuleBound(1000.0), 48.0f);
    EXPECT_EQ(pitchRuleBound(notANumber), 0.0f);
    EXPECT_EQ(filterRuleBoundOctaves(-infinity), -4.0f);

    struct BoundCase
    {
        double value;
        int mode;
        double filterHz;
        double expectedOctaves;
        double tolerance;
    };
    // In hertz mode, the bound is log2(value / filter frequency), so 2000 over 1000 is +1 octave.
    // A filter frequency of 0 reads as 10 Hz, giving log2(200), and a value of 0 also reads as 10
    // Hz, giving log2(0.01). A NaN filter frequency reads as 1000, and a NaN value gives 0.
    const BoundCase bounds[] = {
        { 2000.0, 0, 1000.0, 1.0, 1e-3 },
        { 500.0, 0, 1000.0, -1.0, 1e-3 },
        { 1000.0, 0, 1000.0, 0.0, 1e-5 },
        { 2.5, 1, 1000.0, 2.5, 0.0 },              // octave mode: the value itself
        { 10.0, 1, 1000.0, 4.0, 0.0 },             // limited to the octave rule range
        { 2000.0, 7, 1000.0, 1.0, 1e-3 },          // any mode but 1 is hertz
        { 2000.0, 0, 0.0, std::log2(200.0), 1e-3 }, // no filter frequency: 10 Hz, not an infinite ratio
        { 0.0, 0, 1000.0, std::log2(0.01), 1e-3 },
        { notANumber, 0, 1000.0, 0.0, 0.0 },
        { 2000.0, 0, notANumber, 1.0, 1e-3 },
    };
    for (const auto& c : bounds)
    {
        const float octaves = filterModBound(c.value, c.mode, c.filterHz);
        ASSERT_TRUE(std::isfinite(octaves)) << c.value << " " << c.mode << " " << c.filterHz;
        EXPECT_NEAR(octaves, c.expectedOctaves, c.tolerance) << c.value << " " << c.mode << " " << c.filterHz;
    }
}

TEST(LayerConversions, ReadingStoredValues)
{
    // readNumber gives 0 for a void var, parses strings, maps true to 1 and keeps a 2^40 integer
    // exact.
    EXPECT_EQ(readNumber(juce::var()), 0.0);
    EXPECT_EQ(readNumber(juce::var("2.5")), 2.5);
    EXPECT_EQ(readNumber(juce::var(true)), 1.0);
    EXPECT_EQ(readNumber(juce::var(static_cast<juce::int64>(1) << 40)), 1099511627776.0);

    // readInt returns its fallback for NaN, saturates at the int limits for huge or infinite
    // values, drops the fraction (12.9 gives 12) and parses strings.
    EXPECT_EQ(readInt(juce::var(notANumber), -1), -1);
    EXPECT_EQ(readInt(juce::var(1.0e20)), std::numeric_limits<int>::max());
    EXPECT_EQ(readInt(juce::var(-infinity)), std::numeric_limits<int>::min());
    EXPECT_EQ(readInt(juce::var(12.9)), 12);
    EXPECT_EQ(readInt(juce::var("17")), 17);
    EXPECT_EQ(readInt(juce::var()), 0);

    // readBool is false for void and NaN, and true for a nonzero number or the string "true".
    EXPECT_FALSE(readBool(juce::var()));
    EXPECT_FALSE(readBool(juce::var(notANumber)));
    EXPECT_TRUE(readBool(juce::var(2)));
    EXPECT_TRUE(readBool(juce::var("true")));
}
