/*
 * Tests the fast high-pass and low-pass filters: their names, flags and clone defaults, one biquad
 * per analog section, a design that ignores gain, Q and bandwidth, clamping of bad frequencies,
 * and allocation-free work on the audio path. Each helper-built filter is prepared at a rate,
 * given its pole count and frequency, designed, then reset so its coefficients sit at their
 * targets. The cascade's target coefficients are then evaluated directly on the unit circle. That
 * digital power is compared both with the drawn curve from getMagnitudeResponse and with
 * measured::sineGainDb, which runs real samples through the filter.
 */
#include "dsp/filters/FastFilterDesign.h"
#include "dsp/filters/FastHighpassFilter.h"
#include "dsp/filters/FastLowpassFilter.h"

#include "dsp/filters/MeasuredResponse.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace
{
constexpr double pi = 3.14159265358979323846;

std::unique_ptr<plvq::VariFilter> makeFast(bool highpass)
{
    if (highpass)
        return std::make_unique<plvq::FastHighpassFilter>();
    return std::make_unique<plvq::FastLowpassFilter>();
}

std::unique_ptr<plvq::VariFilter> designedFast(bool highpass, int poles, double frequencyHz, double rate)
{
    auto filter = makeFast(highpass);
    // Preparing comes first so that calcCoefficients designs at this rate for one channel; the
    // pole count and frequency are set only afterwards.
    filter->prepare(rate, 1);
    filter->setPoles(poles);
    filter->frequencyHz = frequencyHz;
    filter->calcCoefficients();
    filter->reset(); // coefficients at their targets
    return filter;
}

/** Power of the cascade's target coefficients at f cycles per sample. */
double cascadePower(const plvq::BiquadCascade& cascade, double f)
{
    // f is in cycles per sample, so z1 is e^(-j2πf). At f = 0.5 (Nyquist) z1 = -1 and z2 = 1, so a
    // section's power is (b0 - b1 + b2)² / (1 - a1 + a2)².
    const std::complex<double> z1 = std::polar(1.0, -2.0 * pi * f);
    const std::complex<double> z2 = z1 * z1;
    double power = 1.0;

    for (int i = 0; i < cascade.getNumSections(); ++i)
    {
        const auto& c = cascade.getSection(i).target;
        // std::norm is the squared magnitude, so multiplying it across sections gives the
        // cascade's power. The denominator takes a0 as 1.
        power *= std::norm((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
    }
    return power;
}

bool cascadeIsStable(const plvq::BiquadCascade& cascade)
{
    for (int i = 0; i < cascade.getNumSections(); ++i)
    {
        const auto& c = cascade.getSection(i).target;
        // Both poles of 1 + a1·z⁻¹ + a2·z⁻² lie inside the unit circle exactly when |a2| < 1 and
        // |a1| < 1 + a2. Writing the test negated makes any NaN coefficient fail, since every
        // comparison with NaN is false.
        if (!(std::abs(c.a2) < 1.0 && std::abs(c.a1) < 1.0 + c.a2))
            return false;
    }
    return true;
}

double analogDb(const plvq::Filter& filter, double frequencyHz)
{
    // getMagnitudeResponse replaces each frequency in the vector with its level in dB, so the
    // single element comes back as the curve's value at frequencyHz.
    std::vector<float> values { static_cast<float>(frequencyHz) };
    filter.getMagnitudeResponse(values);
    return values[0];
}

double digitalDb(const plvq::BiquadCascadeFilter& filter, double frequencyHz)
{
    // Dividing by the rate turns Hz into cycles per sample (1000 Hz at 44100 gives about 0.0227),
    // and 10·log10 turns power into dB.
    return 10.0 * std::log10(cascadePower(filter.getCascade(), frequencyHz / filter.getSampleRate()));
}
} // namespace

TEST(FastVoiceFilter, IdentityAndClone)
{
    for (const bool highpass : { false, true })
    {
        SCOPED_TRACE(highpass ? "high pass" : "low pass");
        auto filter = designedFast(highpass, 5, 300.0, 48000.0);

        EXPECT_STREQ(filter->getName(), highpass ? "fast high pass" : "fast low pass");
        EXPECT_EQ(filter->getTypeFlags(), highpass ? 0x100020u : 0x200020u);
        EXPECT_EQ(filter->getDefaultPoles(), 2.0f);
        EXPECT_EQ(filter->getOrder(), 5); // no even-count flag: odd orders stay odd

        const auto copy = filter->clone();
        const auto* fast = dynamic_cast<plvq::VariFilter*>(copy.get());
        ASSERT_NE(fast, nullptr);
        EXPECT_EQ(std::string(fast->getName()), filter->getName());
        // The clone carries the default state rather than the designed one: order 2, 1000 Hz and
        // 44100 Hz instead of 5 poles, 300 Hz and 48000 Hz.
        EXPECT_EQ(fast->getOrder(), 2);
        EXPECT_EQ(fast->frequencyHz, 1000.0);
        EXPECT_EQ(fast->getSampleRate(), 44100.0);
    }
}

TEST(FastVoiceFilter, OneBiquadPerAnalogSection)
{
    struct Case
    {
        int poles, biquads;
    };
    // The biquad count is poles rounded up to an even number, then halved. For example 9 poles
    // gives four pole pairs plus one single pole, which is 5 biquads, and 0 poles gives none.
    const Case cases[] = { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 2 }, { 9, 5 }, { 16, 8 } };

    for (const bool highpass : { false, true })
        for (const auto& c : cases)
        {
            const auto filter = designedFast(highpass, c.poles, 1000.0, 44100.0);
            EXPECT_EQ(filter->getCascade().getNumSections(), c.biquads) << highpass << ", " << c.poles << " poles";
        }

    // Order 0 passes audio unchanged.
    const auto none = designedFast(true, 0, 1000.0, 44100.0);
    juce::AudioBuffer<float> block(1, 64);
    for (int i = 0; i < 64; ++i)
        block.setSample(0, i, std::sin(0.3f * static_cast<float>(i)));
    const juce::AudioBuffer<float> original(block);
    // With no sections the block must come back bit-identical, which is why ASSERT_EQ is used
    // rather than a tolerance.
    none->process(block, 0.0);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block.getSample(0, i), original.getSample(0, i));
}

TEST(FastVoiceFilter, VoiceHighPassIsSecondOrderThreeDecibelsDownAtItsFrequency)
{
    // As the voice renderer drives it: pole count never set.
    plvq::FastHighpassFilter filter;
    // Only channels, rate and parameters are set here, with no prepare or setPoles, so the default
    // order applies and yields the single section checked below.
    filter.setNumChannels(1);
    filter.setSampleRate(44100.0);
    filter.frequencyHz = 1000.0;
    filter.gainDb = 0.0;
    filter.q = 0.71;
    filter.bandwidthOctaves = 1.0;
    filter.dirty = true;
    filter.calcCoefficients();
    filter.reset();

    EXPECT_EQ(filter.getCascade().getNumSections(), 1);
    // -3.0103 dB is 10·log10(0.5), half power at the corner.
    EXPECT_NEAR(measured::sineGainDb(filter, 1000.0), -3.0103, 0.02);
    EXPECT_NEAR(measured::sineGainDb(filter, 10000.0), 0.0, 0.05);

    const auto lowpass = designedFast(false, 2, 1000.0, 44100.0);
    EXPECT_NEAR(measured::sineGainDb(*lowpass, 1000.0), -3.0103, 0.02);
    // At 0 Hz z1 = z2 = 1, so this checks that each section's (b0 + b1 + b2) / (1 + a1 + a2) has
    // magnitude 1.
    EXPECT_NEAR(digitalDb(*lowpass, 0.0), 0.0, 1e-9); // unity at DC
}

TEST(FastVoiceFilter, GainQAndBandwidthDoNotChangeTheDesign)
{
    for (const bool highpass : { false, true })
    {
        const auto reference = designedFast(highpass, 4, 2500.0, 48000.0);
        const auto other = designedFast(highpass, 4, 2500.0, 48000.0);
        // These three parameters change after the reference design and are followed by a fresh
        // calcCoefficients. The checks below then require bit-equal coefficients.
        other->gainDb = -17.0;
        other->q = 5.0;
        other->bandwidthOctaves = 0.1;
        other->calcCoefficients();
        other->reset();

        for (int i = 0; i < 2; ++i)
        {
            const auto& a = reference->getCascade().getSection(i).target;
            const auto& b = other->getCascade().getSection(i).target;
            EXPECT_EQ(a.a1, b.a1);
            EXPECT_EQ(a.a2, b.a2);
            EXPECT_EQ(a.b0, b.b0);
            EXPECT_EQ(a.b1, b.b1);
            EXPECT_EQ(a.b2, b.b2);
        }
    }
}

TEST(FastVoiceFilter, DigitalPowerMatchesTheAnalogAtTheEndsAndStaysClose)
{
    // Every order and a spread of corners up to the Nyquist frequency, both types: stable, equal
    // to the analog power at DC (0.0001 of the rate for the high pass) and at the Nyquist
    // frequency (±0.01 dB per section, the tolerance of a kept matched section), and close to it
    // wherever the curve is above -60 dB. One biquad per section cannot follow the analog curve
    // near the Nyquist frequency exactly; the measured worst case grows with the order (0.72 dB
    // at order 1, 1.09 at 2, 2.15 at 4, 4.1 at 8, 8.0 at 16, all near 0.3 to 0.45 of the rate),
    // and the voices' order-2 high pass stays within 0.61 dB.
    const double rate = 44100.0;
    const double corners[] = { 20.0, 100.0, 1000.0, 4000.0, 8000.0, 12000.0, 16000.0, 20000.0, 22050.0 };

    for (const bool highpass : { false, true })
        for (int poles = 1; poles <= 16; ++poles)
            for (const double corner : corners)
            {
                SCOPED_TRACE(testing::Message() << (highpass ? "HP " : "LP ") << poles << " poles at " << corner);
                const auto filter = designedFast(highpass, poles, corner, rate);
                // Pole pairs plus any odd pole, for example 7 poles gives 4 sections. The
                // end-point tolerance below scales with this count.
                const int sections = (poles + 1) / 2;

                ASSERT_TRUE(cascadeIsStable(filter->getCascade()));

                // The curve floors at -200 dB; compare where it does not.
                for (const double f : { highpass ? 0.0001 * rate : 0.0, 0.5 * rate })
                {
                    if (analogDb(*filter, f) > -190.0)
                    {
                        EXPECT_NEAR(digitalDb(*filter, f), analogDb(*filter, f), 0.0101 * sections) << f;
                    }
                }

                double worst = 0.0;
                // The sweep steps 5% at a time from 10 Hz up to 0.45 of the rate, about 155 points
                // at 44100 Hz. Points where the curve is below -60 dB are skipped.
                for (double f = 10.0; f < 0.45 * rate; f *= 1.05)
                {
                    const double analog = analogDb(*filter, f);
                    if (analog > -60.0)
                        worst = std::max(worst, std::abs(digitalDb(*filter, f) - analog));
                }

                // The bound sits above the worst cases quoted above, for example 0.55·16 + 0.5 =
                // 9.3 dB against 8.0 at order 16. The order-2 high pass gets its own 0.65 bound.
                const double bound = (highpass && poles == 2) ? 0.65 : 0.55 * poles + 0.5;
                EXPECT_LT(worst, bound);
            }
}

TEST(FastVoiceFilter, MeasuredSineResponseMatchesTheCurve)
{
    struct Case
    {
        bool highpass;
        int poles;
        double cornerHz, rate;
    };

    const Case cases[] = {
        { true, 2, 1000.0, 44100.0 }, { true, 2, 80.0, 48000.0 },   { true, 2, 9000.0, 44100.0 },
        { false, 2, 1000.0, 44100.0 }, { false, 2, 6000.0, 96000.0 }, { true, 3, 500.0, 44100.0 },
        { false, 4, 2000.0, 48000.0 }, { true, 8, 3000.0, 44100.0 },  { false, 1, 700.0, 44100.0 },
    };

    for (const auto& c : cases)
    {
        const auto filter = designedFast(c.highpass, c.poles, c.cornerHz, c.rate);

        for (const double ratio : { 0.25, 0.5, 0.8, 1.0, 1.25, 2.0, 4.0 })
        {
            const double f = c.cornerHz * ratio;
            const double computed = analogDb(*filter, f);
            // Frequencies past 0.45 of the rate, or where the curve is under -60 dB, are skipped
            // because there the sine measurement and the curve are not expected to agree.
            if (f > 0.45 * c.rate || computed < -60.0)
                continue;

            SCOPED_TRACE(testing::Message() << (c.highpass ? "HP " : "LP ") << c.poles << " poles at " << c.cornerHz
                                            << " Hz, sine " << f << " Hz");
            const double measuredDb = measured::sineGainDb(*filter, f);

            // The filter runs exactly its design...
            EXPECT_NEAR(measuredDb, digitalDb(*filter, f), 0.02);
            // ...which follows the drawn curve closely low in the band and within a few tenths of
            // a dB higher up (see the test above).
            EXPECT_NEAR(measuredDb, computed, f < 0.05 * c.rate ? 0.05 : 0.3);
        }
    }
}

TEST(FastVoiceFilter, BadFrequenciesGiveStableFilters)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        double frequencyHz, designedHz;
    };
    // A NaN frequency designs at 1000 Hz, and zero or negative ones at 1 Hz. Frequencies above
    // Nyquist, including infinity, design at 22050 Hz, half of 44100.
    const Case cases[] = { { nan, 1000.0 }, { 0.0, 1.0 }, { -300.0, 1.0 }, { 1.0e9, 22050.0 }, { inf, 22050.0 } };

    for (const bool highpass : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.frequencyHz);
            auto filter = designedFast(highpass, 2, c.frequencyHz, 44100.0);
            const auto reference = designedFast(highpass, 2, c.designedHz, 44100.0);

            EXPECT_TRUE(cascadeIsStable(filter->getCascade()));
            // Only a1 and b0 of the first section are compared against the reference; the
            // stability check above covers every section.
            EXPECT_EQ(filter->getCascade().getSection(0).target.a1, reference->getCascade().getSection(0).target.a1);
            EXPECT_EQ(filter->getCascade().getSection(0).target.b0, reference->getCascade().getSection(0).target.b0);
        }
}

TEST(FastVoiceFilter, DesignAndBlocksAllocateNothing)
{
    plvq::FastHighpassFilter filter;
    filter.prepare(48000.0, 2);
    filter.setPoles(7);
    juce::AudioBuffer<float> block(2, 128);
    block.clear();

    ScopedAllocationCounter counter;
    // Each pass sets the dirty flag, runs a block, then calls calcCoefficients directly, so the
    // count covers both a processed block after a frequency change and an explicit redesign at 7
    // poles.
    for (const double f : { 30.0, 400.0, 19000.0 })
    {
        filter.frequencyHz = f;
        filter.dirty = true;
        filter.process(block, 0.0);
        filter.calcCoefficients();
    }
    EXPECT_EQ(counter.getCount(), 0);
}
