#include "dsp/filters/Comb1Filter.h"

#include "dsp/filters/MeasuredResponse.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
constexpr double pi = 3.14159265358979323846;

double feedbackFor(double gainDb)
{
    const double a = std::pow(10.0, gainDb / 20.0);
    return (1.0 - a) / (1.0 + a);
}

/** A comb designed for frequency and gain at rate, its ramps run to the end. */
std::unique_ptr<plvq::Comb1Filter> settledComb(double frequencyHz, double gainDb, double rate = 44100.0,
                                               int channels = 1)
{
    auto comb = std::make_unique<plvq::Comb1Filter>();
    comb->frequencyHz = frequencyHz;
    comb->gainDb = gainDb;
    comb->prepare(rate, channels);
    comb->calcCoefficients();

    for (int i = 0; i < 100; ++i)
    {
        comb->advanceRamp();
        comb->processSample(0, 0.0); // the delay ramp steps with each processed sample
    }

    comb->reset();
    return comb;
}

/** Lagrange basis polynomial of node k over the nodes -4..5, evaluated straight from its
    definition. */
double lagrangeWeight(int k, double t)
{
    double w = 1.0;
    for (int m = -4; m <= 5; ++m)
        if (m != k)
            w *= (t - m) / static_cast<double>(k - m);
    return w;
}
} // namespace

TEST(Comb1Filter, ConstructionAndIdentity)
{
    plvq::Comb1Filter comb;
    comb.frequencyHz = 250.0;
    comb.typeIndex = 7;

    EXPECT_STREQ(comb.getName(), "Comb");
    EXPECT_EQ(comb.getTypeFlags(), 0x4u);
    EXPECT_EQ(comb.getDefaultPoles(), 2.0f);
    EXPECT_EQ(comb.getCapacity(), 4096);
    EXPECT_EQ(comb.getDelaySamples(), 0.0);
    EXPECT_EQ(comb.getFeedback(), 0.0);

    const auto copy = comb.clone();
    ASSERT_NE(dynamic_cast<plvq::Comb1Filter*>(copy.get()), nullptr);
    EXPECT_EQ(copy->frequencyHz, 1000.0);
    EXPECT_EQ(copy->typeIndex, -1);
    EXPECT_EQ(copy->getSampleRate(), 44100.0);
}

TEST(Comb1Filter, DesignTargetsAndClampedParameters)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* name;
        double frequencyHz, gainDb, rate;
        double delay, feedback;
    };

    const Case cases[] = {
        { "+12 dB at 1 kHz", 1000.0, 12.0, 44100.0, 22.05, feedbackFor(12.0) },
        { "-12 dB at 1 kHz", 1000.0, -12.0, 44100.0, 22.05, feedbackFor(-12.0) },
        { "0 dB is no feedback", 440.0, 0.0, 48000.0, 48000.0 / 880.0, 0.0 },
        { "20 Hz fits the first rings", 20.0, 6.0, 44100.0, 1102.5, feedbackFor(6.0) },
        { "0 Hz: longest delay held", 0.0, 6.0, 44100.0, 4091.0, feedbackFor(6.0) },
        { "negative frequency", -50.0, 6.0, 44100.0, 4091.0, feedbackFor(6.0) },
        { "NaN frequency", nan, 6.0, 44100.0, 4091.0, feedbackFor(6.0) },
        { "5 Hz beyond the rings", 5.0, 6.0, 44100.0, 4091.0, feedbackFor(6.0) },
        { "beyond Nyquist: one sample", 30000.0, 6.0, 44100.0, 1.0, feedbackFor(6.0) },
        { "infinite frequency", inf, 6.0, 44100.0, 1.0, feedbackFor(6.0) },
        { "NaN gain: 0 dB", 1000.0, nan, 44100.0, 22.05, 0.0 },
        { "huge gain clamped to +60 dB", 1000.0, 1.0e6, 44100.0, 22.05, feedbackFor(60.0) },
        { "huge cut clamped to -60 dB", 1000.0, -inf, 44100.0, 22.05, feedbackFor(-60.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        plvq::Comb1Filter comb;
        comb.setSampleRate(c.rate);
        comb.frequencyHz = c.frequencyHz;
        comb.gainDb = c.gainDb;
        comb.calcCoefficients();

        EXPECT_NEAR(comb.getDelayTarget(), c.delay, 1e-9);
        // The fast power of two is within 1e-6 relative of 10^(gain / 20).
        EXPECT_NEAR(comb.getFeedbackTarget(), c.feedback, 2e-6);
        EXPECT_EQ(comb.getCapacity(), 4096); // calcCoefficients never allocates
    }
}

TEST(Comb1Filter, RampsTakeOneHundredStepsAndDelayStepsPerChannel)
{
    plvq::Comb1Filter comb;
    comb.prepare(44100.0, 2);
    comb.gainDb = 12.0;
    comb.calcCoefficients();

    const double feedback = comb.getFeedbackTarget();
    const double step = feedback / 100.0;

    for (int k = 1; k <= 100; ++k)
    {
        comb.advanceRamp();
        EXPECT_NEAR(comb.getFeedback(), feedback - (100 - k) * step, 1e-15) << "step " << k;
    }
    EXPECT_EQ(comb.getFeedback(), feedback);
    comb.advanceRamp();
    EXPECT_EQ(comb.getFeedback(), feedback);

    // A stereo block steps the delay ramp once per channel and sample: 50 frames finish it,
    // while the feedback ramp (restarted by a new gain) takes one step per frame.
    comb.gainDb = -6.0;
    comb.calcCoefficients();
    juce::AudioBuffer<float> block(2, 50);
    block.clear();
    comb.process(block, 0.0);

    EXPECT_EQ(comb.getDelaySamples(), 22.05);
    EXPECT_NEAR(comb.getFeedback(), feedback + 0.5 * (comb.getFeedbackTarget() - feedback), 1e-12);
}

TEST(Comb1Filter, FractionalReadMatchesTheLagrangePolynomial)
{
    constexpr unsigned seed = 20261214;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);

    // At 0 dB the comb writes its input into the ring unchanged.
    plvq::Comb1Filter comb;
    comb.gainDb = 0.0;
    comb.calcCoefficients();

    std::vector<double> written(300);
    for (auto& x : written)
    {
        x = uniform(random);
        comb.processSample(0, x);
    }

    const int p = static_cast<int>(written.size()); // next write index (the ring has not wrapped)
    const double delays[] = { 5.0, 5.25, 7.5, 22.05, 100.999, 123.4567, 250.0 };

    for (const double delay : delays)
    {
        const double r = p - delay;
        const int i = static_cast<int>(r);
        const double t = static_cast<float>(r - i);

        double expected = 0.0;
        for (int k = -3; k <= 4; ++k)
            expected += written[static_cast<size_t>(i + k)] * lagrangeWeight(k, t);

        EXPECT_NEAR(comb.readDelayed(0, delay), expected, 1e-12) << "seed " << seed << ", delay " << delay;
    }

    // Whole delays read the sample itself.
    EXPECT_EQ(comb.readDelayed(0, 10.0), written[static_cast<size_t>(p - 10)]);
}

TEST(Comb1Filter, FractionalReadIsTheTenNodePolynomialWithSilentEnds)
{
    // On a sampled sine the read equals the sine minus exactly the two end nodes' terms (nodes
    // -4 and 5 carry no sample), across the ring's wrap and up to its longest delay.
    constexpr double omega = 2.0 * pi * 500.0 / 44100.0;

    plvq::Comb1Filter comb;
    comb.gainDb = 0.0;
    comb.calcCoefficients();

    const int written = 6000; // wraps the 4096-sample ring once
    for (int n = 0; n < written; ++n)
        comb.processSample(0, std::sin(omega * n));

    for (const double delay : { 4.3, 22.05, 1000.5, 4090.75 })
    {
        const double r = written - delay;
        const int i = static_cast<int>(std::floor(r));
        const double t = static_cast<float>(r - i);
        const double missing = lagrangeWeight(-4, t) * std::sin(omega * (i - 4))
                               + lagrangeWeight(5, t) * std::sin(omega * (i + 5));

        EXPECT_NEAR(comb.readDelayed(0, delay), std::sin(omega * (i + t)) - missing, 1e-9) << delay;
    }
}

TEST(Comb1Filter, ResponseCurveShowsTeethAtTheirGain)
{
    struct Case
    {
        double gainDb;
        double frequencyHz;
        double expectedDb;
    };

    // +12 dB: peaks at the odd multiples of 1 kHz, 0 dB at DC and the even ones; -12 dB: notches.
    const Case cases[] = {
        { 12.0, 0.0, 0.0 },      { 12.0, 1000.0, 12.0 },   { 12.0, 2000.0, 0.0 },
        { 12.0, 3000.0, 12.0 },  { 12.0, 4000.0, 0.0 },    { 12.0, 5000.0, 12.0 },
        { -12.0, 1000.0, -12.0 }, { -12.0, 2000.0, 0.0 },  { -12.0, 3000.0, -12.0 },
    };

    const std::vector<float> grid = [] {
        std::vector<float> g;
        for (int f = 0; f <= 6000; f += 50)
            g.push_back(static_cast<float>(f));
        return g;
    }();

    for (const double gain : { 12.0, -12.0 })
    {
        const auto comb = settledComb(1000.0, gain);
        const auto curve = measured::computedDb(*comb, grid);

        for (const auto& c : cases)
        {
            if (c.gainDb != gain)
                continue;
            const auto index = static_cast<size_t>(c.frequencyHz / 50.0);
            EXPECT_NEAR(curve[index], c.expectedDb, 1e-4) << gain << " dB at " << c.frequencyHz << " Hz";
        }

        // Between the teeth the curve is the exact comb response.
        for (const float f : { 550.0f, 1250.0f, 2600.0f })
        {
            const double phi = static_cast<float>(2.0 * pi * f * 22.05 / 44100.0);
            EXPECT_NEAR(curve[static_cast<size_t>(f / 50.0f)],
                        plvq::Comb1Filter::exactResponseDb(phi, comb->getFeedbackTarget()), 1e-4);
        }

        // The last point always shows the gain.
        EXPECT_FLOAT_EQ(curve.back(), static_cast<float>(gain));
    }
}

TEST(Comb1Filter, SparsePointsShowTheGainAndRangesTheEnvelope)
{
    const auto comb = settledComb(1000.0, 9.0);

    // Phase step 2π·f·D/rate with D = 22.05: 200 Hz steps are 0.2π apart (teeth resolved),
    // then 0.6π and 0.5π (past the π/2 limit of the curve, within the 3π/4 of the ranges),
    // then 0.8π (past both).
    std::vector<float> frequencies;
    for (float f = 0.0f; f < 4000.0f; f += 200.0f)
        frequencies.push_back(f);
    const size_t denseCount = frequencies.size();
    for (float f = 4400.0f; f < 6000.0f; f += 500.0f)
        frequencies.push_back(f);
    const size_t mediumEnd = frequencies.size();
    for (float f = 6700.0f; f < 12000.0f; f += 800.0f)
        frequencies.push_back(f);

    std::vector<std::pair<float, float>> ranges(frequencies.size());
    auto values = frequencies;
    comb->getMagnitudeResponseRange(values, ranges);

    const auto plain = measured::computedDb(*comb, frequencies);
    EXPECT_EQ(values, plain);

    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        SCOPED_TRACE(frequencies[i]);
        const bool plainSparse = i >= denseCount || i + 1 == frequencies.size();
        const bool rangeSparse = i >= mediumEnd || i + 1 == frequencies.size();

        if (plainSparse)
        {
            EXPECT_FLOAT_EQ(plain[i], 9.0f);
        }

        if (rangeSparse)
        {
            EXPECT_FLOAT_EQ(ranges[i].first, 0.0f);
            EXPECT_FLOAT_EQ(ranges[i].second, 9.0f);
        }
        else
        {
            EXPECT_EQ(ranges[i].first, ranges[i].second);
            if (!plainSparse)
            {
                EXPECT_FLOAT_EQ(ranges[i].first, plain[i]);
            }
        }
    }
}

TEST(Comb1Filter, MeasuredSineResponseMatchesTheCurve)
{
    struct Case
    {
        double combHz, gainDb, rate, toleranceDb;
    };

    // The interpolator's DC gain is 1 - w(-4) - w(5) (0.9989 at t = 0.5), which shifts a deep
    // notch a little: 0.07 dB at -30 dB.
    const Case cases[] = { { 1000.0, 12.0, 44100.0, 0.02 },
                           { 1000.0, -12.0, 44100.0, 0.02 },
                           { 333.0, 20.0, 48000.0, 0.02 },
                           { 2500.0, -30.0, 96000.0, 0.1 } };

    for (const auto& c : cases)
    {
        const auto comb = settledComb(c.combHz, c.gainDb, c.rate);

        for (const double ratio : { 0.25, 0.6, 1.0, 1.37, 2.0, 3.0 })
        {
            const double f = c.combHz * ratio;
            const double phi = 2.0 * pi * f * comb->getDelayTarget() / c.rate;
            const double expected = plvq::Comb1Filter::exactResponseDb(phi, comb->getFeedbackTarget());

            EXPECT_NEAR(measured::sineGainDb(*comb, f), expected, c.toleranceDb)
                << c.combHz << " Hz comb, " << c.gainDb << " dB, sine " << f << " Hz";
        }
    }
}

TEST(Comb1Filter, ZeroGainPassesAudioUnchanged)
{
    plvq::Comb1Filter comb;
    comb.gainDb = 0.0;
    comb.prepare(44100.0, 2);
    comb.calcCoefficients();

    juce::AudioBuffer<float> block(3, 512); // a third channel has no ring and passes as well
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 512; ++i)
            block.setSample(c, i, uniform(random));

    juce::AudioBuffer<float> original(block);
    comb.process(block, 0.0);

    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(block.getSample(c, i), original.getSample(c, i)) << c << ", " << i;

    EXPECT_EQ(comb.processSample(5, 0.25f), 0.25f);
}

TEST(Comb1Filter, RingsAreSizedInPrepareOnly)
{
    plvq::Comb1Filter comb;

    // A comb below 10 Hz present at prepare: the rings grow to hold it (5 Hz: 4410 + 5).
    comb.frequencyHz = 5.0;
    comb.prepare(44100.0, 1);
    EXPECT_EQ(comb.getCapacity(), 4415);
    comb.calcCoefficients();
    EXPECT_EQ(comb.getDelayTarget(), 4410.0);

    // A higher rate makes room for 10 Hz (and the present 5 Hz): 96000 / 10 + 5.
    plvq::Comb1Filter fast;
    fast.prepare(96000.0, 2);
    EXPECT_EQ(fast.getCapacity(), 4805);

    // The rings never shrink.
    fast.prepare(44100.0, 2);
    EXPECT_EQ(fast.getCapacity(), 4805);

    // On the audio thread nothing allocates: design, channel count, blocks and reset.
    juce::AudioBuffer<float> block(2, 256);
    block.clear();
    {
        ScopedAllocationCounter counter;
        fast.frequencyHz = 0.5;
        fast.gainDb = 18.0;
        fast.dirty = true;
        fast.process(block, 0.0);
        fast.setNumChannels(1);
        fast.setNumChannels(2);
        fast.setSampleRate(192000.0);
        fast.process(block, 0.0);
        fast.reset();
        EXPECT_EQ(counter.getCount(), 0);
    }
    EXPECT_EQ(fast.getDelayTarget(), fast.getMaxDelaySamples());
}

TEST(Comb1Filter, ResetSilencesTheRings)
{
    auto comb = settledComb(1000.0, 12.0);

    for (int i = 0; i < 200; ++i)
        comb->processSample(0, 1.0);
    EXPECT_NE(comb->readDelayed(0, 50.0), 0.0);

    comb->reset();
    for (const double delay : { 1.0, 22.05, 4000.0 })
        EXPECT_EQ(comb->readDelayed(0, delay), 0.0);
    EXPECT_EQ(comb->processSample(0, 0.0), 0.0);
}

TEST(Comb1Filter, StrongestCombStaysBoundedOnNoise)
{
    constexpr unsigned seed = 99;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);

    // Half-sample delays put the interpolator at its largest gain; the clamp to +60 dB keeps
    // the loop gain below 1. A 1e9 dB request is clamped there.
    for (const double frequency : { 44100.0 / 45.0, 44100.0 / 201.0, 2940.0 })
    {
        auto comb = settledComb(frequency, 1.0e9);
        juce::AudioBuffer<float> block(1, 1024);
        float peak = 0.0f;

        for (int b = 0; b < 400; ++b)
        {
            for (int i = 0; i < 1024; ++i)
                block.setSample(0, i, 0.01f * uniform(random));
            comb->process(block, 0.0);
            peak = std::max(peak, block.getMagnitude(0, 0, 1024));
        }

        EXPECT_TRUE(std::isfinite(peak)) << "seed " << seed;
        // Peak gain of the teeth is +60 dB: 0.01 noise cannot exceed a few hundred.
        EXPECT_LT(peak, 1000.0f) << "seed " << seed << ", comb at " << frequency << " Hz";
    }
}
