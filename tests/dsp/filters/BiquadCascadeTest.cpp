#include "dsp/filters/BiquadCascade.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using plvq::BiquadCascade;
using plvq::FilterSection;
using RootPair = FilterSection::RootPair;

FilterSection digital(RootPair poles, RootPair zeros, double gain)
{
    FilterSection s;
    s.poles = poles;
    s.zeros = zeros;
    s.gain = gain;
    return s;
}

// Three sections of different character: a resonant pair, a real pair, a notch.
std::vector<FilterSection> someSections()
{
    return {
        digital(RootPair::complexPair(0.9, 0.3), RootPair::realPair(-1.0, -1.0), 0.05),
        digital(RootPair::realPair(0.5, -0.2), RootPair::realPair(0.1, 0.0), 0.8),
        digital(RootPair::complexPair(0.7, 0.6), RootPair::complexPair(0.0, 1.0), 1.3),
    };
}

std::vector<double> seededNoise(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v((size_t) n);
    for (auto& x : v)
        x = dist(rng);
    return v;
}

/** Direct form I with explicitly given coefficients: the reference for the ramp. */
struct ReferenceBiquad
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double tick(const BiquadCascade::Coefficients& c, double x)
    {
        const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

TEST(BiquadCascade, NewCascadePassesAudioUnchanged)
{
    BiquadCascade cascade;
    auto input = seededNoise(100, 1);
    auto block = input;
    double* channels[] = { block.data() };
    cascade.process(channels, 100, 1);
    EXPECT_EQ(block, input);

    std::vector<float> floats(input.begin(), input.end());
    float* floatChannels[] = { floats.data() };
    cascade.process(floatChannels, 100, 1);
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ(floats[i], (float) input[i]);

    EXPECT_EQ(cascade.processSample(0, 0.25), 0.25);
}

// The first sample after setSections uses the old coefficients, sample s uses old + s steps,
// and from the 33rd sample on the targets are used.
TEST(BiquadCascade, RampMovesLinearlyOver32SamplesAndEndsOnTheTarget)
{
    BiquadCascade cascade;
    const auto section = digital(RootPair::complexPair(0.6, 0.5), RootPair::realPair(-0.5, 0.3), 0.7);
    cascade.setSections(&section, 1, 0);
    EXPECT_EQ(cascade.getRampStepsLeft(), 32);

    const auto target = cascade.getSection(0).target;
    const BiquadCascade::Coefficients start; // pass-through
    ReferenceBiquad reference;

    auto input = seededNoise(80, 2);
    auto block = input;
    double* first[] = { block.data() };
    double* second[] = { block.data() + 10 };
    cascade.process(first, 10, 1);
    EXPECT_EQ(cascade.getRampStepsLeft(), 22);
    cascade.process(second, 70, 1);
    EXPECT_EQ(cascade.getRampStepsLeft(), 0);

    for (int s = 0; s < 80; ++s)
    {
        const double fraction = std::min(s, 32) / 32.0;
        BiquadCascade::Coefficients c;
        c.a1 = start.a1 + (target.a1 - start.a1) * fraction;
        c.a2 = start.a2 + (target.a2 - start.a2) * fraction;
        c.b0 = start.b0 + (target.b0 - start.b0) * fraction;
        c.b1 = start.b1 + (target.b1 - start.b1) * fraction;
        c.b2 = start.b2 + (target.b2 - start.b2) * fraction;
        EXPECT_NEAR(block[(size_t) s], reference.tick(c, input[(size_t) s]), 1e-12) << "sample " << s;
    }

    // The last step lands exactly on the target, not on a sum of 32 rounded steps.
    const auto& current = cascade.getSection(0).current;
    EXPECT_EQ(current.a1, target.a1);
    EXPECT_EQ(current.a2, target.a2);
    EXPECT_EQ(current.b0, target.b0);
    EXPECT_EQ(current.b1, target.b1);
    EXPECT_EQ(current.b2, target.b2);
}

TEST(BiquadCascade, TargetsFollowTheRootPairs)
{
    BiquadCascade cascade;
    const auto section = digital(RootPair::complexPair(0.6, 0.5), RootPair::realPair(-0.5, 0.3), 2.0);
    cascade.setSections(&section, 1, 0);
    const auto& t = cascade.getSection(0).target;
    EXPECT_DOUBLE_EQ(t.a1, -1.2);
    EXPECT_DOUBLE_EQ(t.a2, 0.61);
    EXPECT_DOUBLE_EQ(t.b0, 2.0);
    EXPECT_DOUBLE_EQ(t.b1, 2.0 * 0.2);
    EXPECT_DOUBLE_EQ(t.b2, 2.0 * -0.15);
}

TEST(BiquadCascade, SectionsAreStoredInReverseOrder)
{
    BiquadCascade cascade;
    const auto sections = someSections();
    cascade.setSections(sections.data(), 3, 0);
    ASSERT_EQ(cascade.getNumSections(), 3);
    EXPECT_EQ(cascade.getSection(2).target.b0, sections[0].gain);
    EXPECT_EQ(cascade.getSection(0).target.b0, sections[2].gain);
}

TEST(BiquadCascade, SetSectionsDuringARampRestartsFromThePresentCoefficients)
{
    BiquadCascade cascade;
    auto sections = someSections();
    cascade.setSections(sections.data(), 1, 0);

    std::vector<double> block(10, 0.0);
    double* channels[] = { block.data() };
    cascade.process(channels, 10, 1);
    const auto midway = cascade.getSection(0).current;

    sections[0].gain = 0.2;
    cascade.setSections(sections.data(), 1, 0);
    EXPECT_EQ(cascade.getRampStepsLeft(), 32);
    const auto& s = cascade.getSection(0);
    EXPECT_EQ(s.current.b0, midway.b0);
    EXPECT_DOUBLE_EQ(s.step.b0, (0.2 - midway.b0) / 32.0);
}

TEST(BiquadCascade, ResetDuringARampJumpsToTheTargetsAndClearsState)
{
    BiquadCascade cascade;
    const auto sections = someSections();
    cascade.setSections(sections.data(), 3, 0);

    auto noise = seededNoise(16, 3);
    double* channels[] = { noise.data() };
    cascade.process(channels, 16, 1);
    cascade.reset(1);

    EXPECT_EQ(cascade.getRampStepsLeft(), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(cascade.getSection(k).current.b1, cascade.getSection(k).target.b1);

    // Silence in, silence out: no memory survives the reset.
    std::vector<double> silence(32, 0.0);
    double* silent[] = { silence.data() };
    cascade.process(silent, 32, 1);
    for (const double y : silence)
        EXPECT_EQ(y, 0.0);
}

TEST(BiquadCascade, EmptyBlockChangesNothing)
{
    BiquadCascade cascade;
    const auto sections = someSections();
    cascade.setSections(sections.data(), 3, 0);
    double dummy = 1.0;
    double* channels[] = { &dummy };
    cascade.process(channels, 0, 1);
    EXPECT_EQ(cascade.getRampStepsLeft(), 32);
    EXPECT_EQ(dummy, 1.0);
}

TEST(BiquadCascade, StereoGivesEachChannelTheMonoResult)
{
    const auto sections = someSections();
    const auto left = seededNoise(300, 4);
    const auto right = seededNoise(300, 5);

    BiquadCascade stereo;
    stereo.setSections(sections.data(), 3, 0);
    auto l = left, r = right;
    double* both[] = { l.data(), r.data() };
    stereo.process(both, 300, 2);

    for (const auto* channel : { &left, &right })
    {
        BiquadCascade mono;
        mono.setSections(sections.data(), 3, 0);
        auto m = *channel;
        double* one[] = { m.data() };
        mono.process(one, 300, 1);
        EXPECT_EQ(m, channel == &left ? l : r);
    }
}

// processSample with advanceRamp equals the block form: exactly the same trajectory for one
// ramping section; for several sections (design order against storage order) the same transfer
// function once the coefficients are fixed.
TEST(BiquadCascade, SampleFormWithAdvanceRampMatchesBlockForm)
{
    const auto sections = someSections();
    const auto input = seededNoise(200, 6);

    for (const int count : { 1, 3 })
    {
        SCOPED_TRACE(count);
        BiquadCascade block, bySample;
        block.setSections(sections.data(), count, 0);
        bySample.setSections(sections.data(), count, 0);

        if (count > 1)
        {
            block.reset(1);
            bySample.reset(1);
        }

        auto blockOut = input;
        double* channels[] = { blockOut.data() };
        block.process(channels, 200, 1);

        for (size_t i = 0; i < input.size(); ++i)
        {
            EXPECT_NEAR(bySample.processSample(0, input[i]), blockOut[i], 1e-12) << "sample " << i;
            bySample.advanceRamp();
        }
    }
}

TEST(BiquadCascade, RampLengthOfOneReachesTheTargetAfterOneSample)
{
    for (const int length : { 1, 0, -7 }) // 0 and below would divide by zero: one sample is the shortest
    {
        SCOPED_TRACE(length);
        BiquadCascade cascade;
        cascade.setRampLength(length);
        EXPECT_EQ(cascade.getRampLength(), 1);

        const auto sections = someSections();
        cascade.setSections(sections.data(), 1, 0);
        cascade.advanceRamp();
        EXPECT_EQ(cascade.getRampStepsLeft(), 0);
        EXPECT_EQ(cascade.getSection(0).current.a1, cascade.getSection(0).target.a1);
    }
}

TEST(BiquadCascade, OutOfRangeSectionsAndChannelsAreIgnored)
{
    BiquadCascade cascade;
    std::vector<FilterSection> many(20, someSections()[1]);
    cascade.setSections(many.data(), 20, 0);
    EXPECT_EQ(cascade.getNumSections(), BiquadCascade::maxSections);

    // A third channel has no state: it passes unchanged, the first two are filtered.
    auto a = seededNoise(64, 7), b = a, c = a;
    double* channels[] = { a.data(), b.data(), c.data() };
    cascade.process(channels, 64, 3);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(c, seededNoise(64, 7));

    EXPECT_EQ(cascade.processSample(2, 0.5), 0.5);
    EXPECT_EQ(cascade.processSample(-1, 0.5), 0.5);
}

TEST(BiquadCascade, AudioThreadOperationsDoNotAllocate)
{
    BiquadCascade cascade;
    const auto sections = someSections();
    auto left = seededNoise(512, 8), right = left;
    std::vector<float> floats(512, 0.5f);
    double* channels[] = { left.data(), right.data() };
    float* floatChannels[] = { floats.data() };

    ScopedAllocationCounter counter;
    cascade.setSections(sections.data(), 3, 0);
    cascade.process(channels, 512, 2);
    cascade.process(floatChannels, 512, 1);
    cascade.setSections(sections.data(), 2, 0);
    cascade.processSample(0, 0.1);
    cascade.advanceRamp();
    cascade.reset(2);
    EXPECT_EQ(counter.getCount(), 0);
}
} // namespace
