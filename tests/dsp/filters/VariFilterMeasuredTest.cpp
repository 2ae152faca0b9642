/*
 * Checks the VariFilter types against measurement. build turns each Design row into a filter: it
 * prepares, sets poles, frequency, gain and bandwidth, calculates coefficients, then resets. One
 * test compares steady-state sine gain with the curve from getMagnitudeResponse. Another gives
 * every filter type out-of-range parameters and checks for finite coefficients, output and curve.
 * A third checks that a coefficient ramp ends after 32 samples however the blocks are split. The
 * last runs design and processing under an allocation counter and expects no heap use.
 */
#include "dsp/filters/VariFilterBandpass.h"
#include "dsp/filters/VariFilterBandstop.h"
#include "dsp/filters/VariFilterHighpass.h"
#include "dsp/filters/VariFilterHighshelf.h"
#include "dsp/filters/VariFilterLowpass.h"
#include "dsp/filters/VariFilterLowshelf.h"
#include "dsp/filters/VariFilterPeak.h"

#include "dsp/filters/MeasuredResponse.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using plvq::VariFilter;

// One table row: a label for SCOPED_TRACE, a factory for the filter class, and the values build
// applies in its fixed order.
struct Design
{
    const char* what;
    // A plain function pointer, so the table stays a const aggregate and every row shares one
    // signature whatever the concrete class.
    std::unique_ptr<VariFilter> (*make)();
    double poles, frequencyHz, gainDb, bandwidthOctaves, sampleRate;
};

// Turns each concrete filter class into a function with the common factory signature, so a row
// names its type as make<...>.
template <typename T>
std::unique_ptr<VariFilter> make()
{
    return std::make_unique<T>();
}

// prepare comes first, with one channel and the row's sample rate. The parameters are written as
// public fields and only take effect at calcCoefficients. reset comes last, so it acts on the
// final coefficients.
std::unique_ptr<VariFilter> build(const Design& d)
{
    auto filter = d.make();
    filter->prepare(d.sampleRate, 1);
    filter->setPoles(d.poles);
    filter->frequencyHz = d.frequencyHz;
    filter->gainDb = d.gainDb;
    filter->bandwidthOctaves = d.bandwidthOctaves;
    filter->calcCoefficients();
    filter->reset();
    return filter;
}

// getMagnitudeResponse overwrites the frequencies in the vector with the response in dB. The
// frequency is therefore narrowed to float, and the result is widened back to double.
double computedDb(const VariFilter& filter, double frequencyHz)
{
    std::vector<float> values{ static_cast<float>(frequencyHz) };
    filter.getMagnitudeResponse(values);
    return values[0];
}

// Columns after the factory: poles, frequencyHz, gainDb, bandwidthOctaves, sampleRate. Rows cover
// odd and even pole counts, cuts and boosts, and rates other than 44100.
const Design designs[] = {
    { "low pass 2", make<plvq::VariFilterLowpass>, 2, 1000, 0, 1, 44100 },
    { "low pass 8 resonant", make<plvq::VariFilterLowpass>, 8, 3000, 6, 1, 44100 },
    { "low pass 1 resonant", make<plvq::VariFilterLowpass>, 1, 2000, 12, 1, 44100 },
    { "low pass 4 near Nyquist", make<plvq::VariFilterLowpass>, 4, 15000, 0, 1, 44100 },
    { "high pass 4", make<plvq::VariFilterHighpass>, 4, 500, 0, 1, 44100 },
    { "high pass 3 soft knee", make<plvq::VariFilterHighpass>, 3, 800, -6, 1, 48000 },
    { "band pass 2", make<plvq::VariFilterBandpass>, 2, 1000, 0, 2, 44100 },
    { "band pass 6 narrow", make<plvq::VariFilterBandpass>, 6, 4000, 3, 0.5, 44100 },
    { "band stop 4", make<plvq::VariFilterBandstop>, 4, 1000, 0, 1, 44100 },
    { "peak boost", make<plvq::VariFilterPeak>, 2, 1000, 6.0205999132796, 1, 44100 },
    { "peak cut 4", make<plvq::VariFilterPeak>, 4, 8000, -12, 2, 44100 },
    { "peak high", make<plvq::VariFilterPeak>, 2, 16000, 9, 1, 44100 },
    { "low shelf", make<plvq::VariFilterLowshelf>, 4, 666, 5, 1, 44100 },
    { "high shelf", make<plvq::VariFilterHighshelf>, 4, 1500, 5, 1, 44100 },
    { "high shelf 3 cut", make<plvq::VariFilterHighshelf>, 3, 6000, -10, 1, 96000 },
};

// The response curve is computed from the analog design; the digital biquads (matched poles plus
// the correction biquad) must realise it. Steady-state gain of sine tones through the running
// filter against the curve: within 0.03 dB below 10 kHz and 0.05 dB up to 18 kHz, where the
// correction biquad only approximates the analog curve. Points below -60 dB are left out (the
// curve's slopes there make the measurement sensitive to frequency, not to the design).
TEST(VariFilterMeasured, SineResponseAgreesWithTheComputedCurve)
{
    // The list straddles 10 kHz, where the tolerance changes. For example, 8000 is held to 0.03 dB
    // and 12000 to 0.05 dB.
    const double frequencies[] = { 60, 250, 707.1, 1000, 1414.2, 3000, 5000, 8000, 12000, 16000, 18000 };

    for (const auto& d : designs)
    {
        SCOPED_TRACE(d.what);
        // One filter per design serves every frequency in turn.
        const auto filter = build(d);

        for (const double f : frequencies)
        {
            const double expected = computedDb(*filter, f);
            if (expected < -60.0)
                continue;

            const double measured = measured::sineGainDb(*filter, f, 44100, 32768);
            // The tolerance is picked per point by the 10 kHz boundary described above.
            EXPECT_NEAR(measured, expected, f < 10000.0 ? 0.03 : 0.05) << "at " << f << " Hz";
        }
    }
}

// Parameters from states and presets that lie beyond the design's tables give a clamped filter:
// finite coefficients, a finite response curve and bounded output, never NaN.
TEST(VariFilterMeasured, BadParametersGiveAClampedFilterNeverNaN)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    // No sample rate column: every case runs at 44100 with two channels.
    const struct
    {
        const char* what;
        double poles, frequencyHz, gainDb, bandwidthOctaves;
    } badValues[] = {
        { "frequency 0", 4, 0, 6, 1 },
        { "negative frequency", 4, -100, 6, 1 },
        { "frequency at Nyquist", 4, 22050, 6, 1 },
        { "frequency above Nyquist", 4, 30000, 6, 1 },
        { "huge frequency", 4, 1e12, 6, 1 },
        { "infinite frequency", 4, inf, 6, 1 },
        { "NaN frequency", 4, nan, 6, 1 },
        { "bandwidth 0", 4, 1000, 6, 0 },
        { "negative bandwidth", 4, 1000, 6, -2 },
        { "huge bandwidth", 4, 1000, 6, 1e6 },
        { "NaN bandwidth", 4, 1000, 6, nan },
        { "gain +1000 dB", 4, 1000, 1000, 1 },
        { "gain -1000 dB", 4, 1000, -1000, 1 },
        { "gain -200 dB", 4, 1000, -200, 1 },
        { "gain +200 dB", 4, 1000, 200, 1 },
        { "NaN gain", 4, 1000, nan, 1 },
        { "infinite gain", 4, 1000, -inf, 1 },
        { "poles 1000", 1000, 1000, 6, 1 },
        { "poles -3", -3, 1000, 6, 1 },
        { "NaN poles", nan, 1000, 6, 1 },
        { "first order, -1000 dB", 1, 1000, -1000, 1 },
        { "everything at once", 99, 0, 1e9, 0 },
    };

    // Each of the 22 bad rows runs through all seven types, so 154 filters are built in all.
    std::unique_ptr<VariFilter> (*const types[])() = {
        make<plvq::VariFilterLowpass>,   make<plvq::VariFilterHighpass>, make<plvq::VariFilterBandpass>,
        make<plvq::VariFilterBandstop>,  make<plvq::VariFilterPeak>,     make<plvq::VariFilterLowshelf>,
        make<plvq::VariFilterHighshelf>,
    };

    // The seed goes into every trace, so a failing noise sequence can be replayed.
    const unsigned seed = 20240611;
    // Created once, outside both loops. Each filter sees different noise, yet the whole run is
    // repeatable.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);

    for (const auto& bad : badValues)
    {
        for (const auto makeType : types)
        {
            auto filter = makeType();
            SCOPED_TRACE(std::string(filter->getName()) + ", " + bad.what + ", seed " + std::to_string(seed));
            filter->prepare(44100.0, 2);
            filter->setPoles(bad.poles);
            filter->frequencyHz = bad.frequencyHz;
            filter->gainDb = bad.gainDb;
            filter->bandwidthOctaves = bad.bandwidthOctaves;
            // Setting dirty instead of calling calcCoefficients sends the bad values through the
            // coefficient update inside process. The ramp test shows process clears this flag.
            filter->dirty = true;

            juce::AudioBuffer<float> buffer(2, 4096);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample(ch, i, noise(rng));

            filter->process(buffer, 0.0);

            // Folded into one flag, so a bad buffer gives one failure, not one per sample.
            bool finite = true;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    finite = finite && std::isfinite(buffer.getSample(ch, i));
            EXPECT_TRUE(finite);

            const auto& cascade = filter->getCascade();
            for (int k = 0; k < cascade.getNumSections(); ++k)
            {
                // The target coefficients are checked, since those are what the ramp converges to.
                const auto& c = cascade.getSection(k).target;
                EXPECT_TRUE(std::isfinite(c.a1) && std::isfinite(c.a2) && std::isfinite(c.b0) && std::isfinite(c.b1)
                            && std::isfinite(c.b2))
                    << "section " << k;
                // For a real biquad, |a2| is the product of the pole radii of a complex pair. The
                // 1e-12 allows for rounding.
                EXPECT_LT(std::abs(c.a2), 1.0 + 1e-12) << "section " << k; // poles inside the unit circle
            }

            std::vector<float> curve{ 20.0f, 1000.0f, 5000.0f, 20000.0f };
            filter->getMagnitudeResponse(curve);
            for (const float v : curve)
                EXPECT_FALSE(std::isnan(v));
        }
    }
}

// A parameter change during playback ramps the coefficients; after 32 samples, however the block
// is cut, the targets are in use exactly.
TEST(VariFilterMeasured, ParameterChangesRampToTheirTargetsIn32Samples)
{
    // With 1, 5 and 31 the ramp spans two process calls. With 32 and 64 it ends within the first
    // call.
    for (const int firstBlock : { 1, 5, 31, 32, 64 })
    {
        SCOPED_TRACE(firstBlock);
        plvq::VariFilterPeak filter;
        filter.prepare(44100.0, 1);
        filter.frequencyHz = 500.0;
        filter.dirty = true;

        // Allocated at 64 and zeroed once. The later setSize calls shrink it with
        // avoidReallocating set, so the silent input is reused and only the coefficients matter.
        juce::AudioBuffer<double> buffer(1, 64);
        buffer.clear();
        buffer.setSize(1, firstBlock, false, false, true);
        filter.process(buffer);
        // Even a one-sample block consumes the change.
        EXPECT_FALSE(filter.dirty);

        // For example, 5 leaves 27, and 64 leaves 0, so the second call processes nothing.
        const int secondBlock = std::max(0, 32 - firstBlock);
        buffer.setSize(1, secondBlock, false, false, true);
        filter.process(buffer);

        const auto& cascade = filter.getCascade();
        EXPECT_EQ(cascade.getRampStepsLeft(), 0);
        for (int k = 0; k < cascade.getNumSections(); ++k)
        {
            const auto& s = cascade.getSection(k);
            // Exact equality: the ramp must land on the target values, not just come near them.
            EXPECT_EQ(s.current.a1, s.target.a1);
            EXPECT_EQ(s.current.b2, s.target.b2);
        }

        if (firstBlock < 32)
        {
            // One sample earlier the ramp still runs.
            plvq::VariFilterPeak early;
            early.prepare(44100.0, 1);
            early.frequencyHz = 500.0;
            early.dirty = true;
            buffer.setSize(1, 31, false, false, true);
            early.process(buffer);
            EXPECT_EQ(early.getCascade().getRampStepsLeft(), 1);
        }
    }
}

// Filters and buffers are created and prepared before the counter, so only the calls inside its
// scope are weighed.
TEST(VariFilterMeasured, DesignAndProcessingDoNotAllocate)
{
    plvq::VariFilterPeak peak;
    plvq::VariFilterLowpass lowpass;
    plvq::VariFilterBandstop bandstop;
    juce::AudioBuffer<float> stereo(2, 256);
    juce::AudioBuffer<double> mono(1, 256);
    stereo.clear();
    mono.clear();
    peak.prepare(48000.0, 2);
    lowpass.prepare(48000.0, 1);
    bandstop.prepare(48000.0, 1);

    // The calls below cover the dirty path through process, explicit calcCoefficients, double
    // buffers, single samples, advanceRamp, odd and high pole counts, and a sample-rate change.
    ScopedAllocationCounter counter;
    peak.setPoles(16.0);
    peak.frequencyHz = 3000.0;
    peak.dirty = true;
    peak.process(stereo, 0.0);
    lowpass.setPoles(1.0);
    lowpass.gainDb = 12.0;
    lowpass.calcCoefficients();
    lowpass.process(mono);
    lowpass.processSample(0, 0.5f);
    lowpass.advanceRamp();
    bandstop.setPoles(7.0);
    bandstop.calcCoefficients();
    bandstop.process(mono);
    // A sample-rate change after prepare must not allocate either.
    bandstop.setSampleRate(96000.0);
    EXPECT_EQ(counter.getCount(), 0);
}
} // namespace
