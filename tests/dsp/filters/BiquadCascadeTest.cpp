#include "dsp/filters/BiquadCascade.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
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
        const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a2 * y2 - c.a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

/** The block operation written out plainly: each section over the whole block in turn, the
    ramped head sample by sample with the steps added, every channel along the same trajectory.
    Steps and targets are taken from the cascade after each setSections; the present coefficients
    and the signal memory are its own. */
struct ReferenceCascade
{
    std::vector<BiquadCascade::Coefficients> current = std::vector<BiquadCascade::Coefficients>(18);
    std::vector<BiquadCascade::Coefficients> step = current, target = current;
    std::vector<ReferenceBiquad> memory = std::vector<ReferenceBiquad>(2 * 18);
    int numSections = 0;
    int rampStepsLeft = 0;

    void takeNewTargets(const BiquadCascade& cascade)
    {
        numSections = cascade.getNumSections();
        rampStepsLeft = cascade.getRampStepsLeft();
        for (int k = 0; k < numSections; ++k)
        {
            step[(size_t) k] = cascade.getSection(k).step;
            target[(size_t) k] = cascade.getSection(k).target;
        }
    }

    template <typename Sample>
    void process(Sample* const* channels, int n, int numChannels)
    {
        const int m = rampStepsLeft >= 1 ? std::min(n, rampStepsLeft) : 0;

        for (int k = 0; k < numSections; ++k)
        {
            BiquadCascade::Coefficients c = current[(size_t) k];

            for (int ch = 0; ch < numChannels; ++ch)
            {
                c = current[(size_t) k];
                auto& section = memory[(size_t) (ch * 18 + k)];

                for (int i = 0; i < n; ++i)
                {
                    Sample& v = channels[ch][i];
                    v = static_cast<Sample>(section.tick(c, static_cast<double>(v)));

                    if (i < m)
                    {
                        c.a1 += step[(size_t) k].a1;
                        c.a2 += step[(size_t) k].a2;
                        c.b0 += step[(size_t) k].b0;
                        c.b1 += step[(size_t) k].b1;
                        c.b2 += step[(size_t) k].b2;
                    }

                    if (i + 1 == m && m == rampStepsLeft)
                        c = target[(size_t) k];
                }
            }

            current[(size_t) k] = c;
        }

        rampStepsLeft -= m;
    }
};

bool sameCoefficients(const BiquadCascade::Coefficients& a, const BiquadCascade::Coefficients& b)
{
    return a.a1 == b.a1 && a.a2 == b.a2 && a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2;
}

/** Random stable sections; about a third are pass-through (the neutral section), as the
    correction sections of most designs are. */
std::vector<FilterSection> randomSections(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<FilterSection> sections((size_t) n);

    for (auto& section : sections)
    {
        if (unit(rng) < 0.35)
            continue;

        const double radius = 0.98 * unit(rng), angle = 3.14159 * unit(rng);
        section.poles = unit(rng) < 0.7 ? RootPair::complexPair(radius * std::cos(angle), radius * std::sin(angle))
                                        : RootPair::realPair(1.9 * unit(rng) - 0.95, 1.9 * unit(rng) - 0.95);
        section.zeros = unit(rng) < 0.5 ? RootPair::complexPair(2.0 * unit(rng) - 1.0, unit(rng))
                                        : RootPair::realPair(2.0 * unit(rng) - 1.0, 2.0 * unit(rng) - 1.0);
        section.gain = 0.2 + 1.8 * unit(rng);
    }

    return sections;
}

/** The same input block twice, one copy for the cascade and one for the reference: channel by
    channel, sample by sample from next(i). */
template <typename Sample>
struct TwinBlock
{
    template <typename Next>
    TwinBlock(int numChannels, int n, Next&& next)
        : ours((size_t) numChannels), theirs((size_t) numChannels)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            for (int i = 0; i < n; ++i)
                ours[(size_t) ch].push_back(next(i));

            theirs[(size_t) ch] = ours[(size_t) ch];
            ourChannels.push_back(ours[(size_t) ch].data());
            theirChannels.push_back(theirs[(size_t) ch].data());
        }
    }

    std::vector<std::vector<Sample>> ours, theirs;
    std::vector<Sample*> ourChannels, theirChannels;
};

/** Runs a cascade and the reference side by side through blocks of random length, with new
    sections (and now and then a new ramp length) before random blocks, so that ramps are cut at
    random block boundaries and sections switch between pass-through and active mid-stream. */
template <typename Sample>
void compareWithReference(unsigned seed, int numChannels)
{
    SCOPED_TRACE("seed " + std::to_string(seed) + ", channels " + std::to_string(numChannels)
                 + (sizeof(Sample) == sizeof(float) ? ", float" : ", double"));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> sectionCount(1, 18), blockLength(1, 300), rampLength(1, 64), percent(0, 99);
    std::normal_distribution<double> noise(0.0, 0.3);

    BiquadCascade cascade;
    ReferenceCascade reference;
    auto sections = randomSections(rng, sectionCount(rng));
    cascade.setSections(sections.data(), (int) sections.size(), 0);
    reference.takeNewTargets(cascade);

    for (int block = 0; block < 60; ++block)
    {
        if (block > 0 && percent(rng) < 30)
        {
            if (percent(rng) < 20)
                cascade.setRampLength(rampLength(rng));

            sections = randomSections(rng, sectionCount(rng));
            cascade.setSections(sections.data(), (int) sections.size(), 0);
            reference.takeNewTargets(cascade);
        }

        const int n = percent(rng) < 25 ? 1 + percent(rng) % 3 : blockLength(rng);
        TwinBlock<Sample> input(numChannels, n, [&](int) { return static_cast<Sample>(noise(rng)); });
        auto& [ours, theirs, ourChannels, theirChannels] = input;

        cascade.process(ourChannels.data(), n, numChannels);
        reference.process(theirChannels.data(), n, numChannels);

        ASSERT_EQ(cascade.getRampStepsLeft(), reference.rampStepsLeft) << "block " << block;
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(ours[(size_t) ch][(size_t) i], theirs[(size_t) ch][(size_t) i])
                    << "block " << block << " of " << n << " samples, channel " << ch << ", sample " << i;

        for (int k = 0; k < reference.numSections; ++k)
            ASSERT_TRUE(sameCoefficients(cascade.getSection(k).current, reference.current[(size_t) k]))
                << "block " << block << ", section " << k;
    }
}

// The block loops skip pass-through sections and run the others together; the outputs, the
// ramp and the coefficients must stay exactly those of the plain loop (== also takes 0 and -0
// as equal: a skipped section hands -0 on where its arithmetic would have given +0).
TEST(BiquadCascade, BlockMatchesAPlainSectionBySectionLoopBitForBit)
{
    for (unsigned seed = 100; seed < 140; ++seed)
        for (const int numChannels : { 1, 2 })
        {
            compareWithReference<float>(seed, numChannels);
            compareWithReference<double>(seed, numChannels);
        }
}

/** Bit patterns equal: unlike ==, tells -0 from +0 (a gliding section never skips its arithmetic). */
template <typename Sample>
bool sameBits(Sample a, Sample b)
{
    return std::memcmp(&a, &b, sizeof(Sample)) == 0;
}

/** Glides almost all the time, as a filter redesigned at every control tick: new sections before
    nearly every block, odd and even section counts (the stereo glide runs sections in pairs, a
    last odd one alone), short and odd block lengths, ramps of 1 to 40 samples that end inside a
    block or run on into the next, silence now and then (signed zeros must come out as the plain
    loop gives them). */
template <typename Sample>
void compareGlidesWithReference(unsigned seed, int numChannels)
{
    SCOPED_TRACE("seed " + std::to_string(seed) + ", channels " + std::to_string(numChannels)
                 + (sizeof(Sample) == sizeof(float) ? ", float" : ", double"));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> sectionCount(1, 9), blockLength(1, 67), rampLength(1, 40), percent(0, 99);
    std::normal_distribution<double> noise(0.0, 0.3);

    BiquadCascade cascade;
    ReferenceCascade reference;

    for (int block = 0; block < 80; ++block)
    {
        if (percent(rng) < 85)
        {
            if (percent(rng) < 30)
                cascade.setRampLength(rampLength(rng));

            const int count = sectionCount(rng);
            const auto sections = randomSections(rng, count);
            cascade.setSections(sections.data(), count, percent(rng) < 20 ? 1 : 0);
            reference.takeNewTargets(cascade);
        }

        const int n = blockLength(rng);
        const bool silent = percent(rng) < 5;
        TwinBlock<Sample> input(numChannels, n, [&](int i)
                               { return silent ? Sample(i % 2 == 0 ? -0.0 : 0.0) : static_cast<Sample>(noise(rng)); });
        auto& [ours, theirs, ourChannels, theirChannels] = input;

        const bool glidesThroughBlock = cascade.getRampStepsLeft() >= n;
        cascade.process(ourChannels.data(), n, numChannels);
        reference.process(theirChannels.data(), n, numChannels);

        ASSERT_EQ(cascade.getRampStepsLeft(), reference.rampStepsLeft) << "block " << block;
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const Sample a = ours[(size_t) ch][(size_t) i], b = theirs[(size_t) ch][(size_t) i];
                // Only the steady tail skips pass-through sections (and so may keep a zero's sign).
                ASSERT_TRUE(glidesThroughBlock ? sameBits(a, b) : a == b)
                    << "block " << block << " of " << n << " samples, channel " << ch << ", sample " << i << ": "
                    << a << " against " << b;
            }

        for (int k = 0; k < reference.numSections; ++k)
            ASSERT_TRUE(sameCoefficients(cascade.getSection(k).current, reference.current[(size_t) k]))
                << "block " << block << ", section " << k;
    }
}

TEST(BiquadCascade, GlidingBlocksMatchThePlainPerSampleGlideBitForBit)
{
    for (unsigned seed = 500; seed < 540; ++seed)
        for (const int numChannels : { 1, 2 })
        {
            compareGlidesWithReference<float>(seed, numChannels);
            compareGlidesWithReference<double>(seed, numChannels);
        }
}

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

// Slots below the offset keep their design; a new ramp must not step them on with the steps of
// an earlier ramp (calls faster than the ramp would carry them off without bound).
TEST(BiquadCascade, SetSectionsWithAnOffsetLeavesTheSlotsBelowOnTheirTargets)
{
    BiquadCascade cascade;
    const auto sections = someSections();
    cascade.setSections(&sections[0], 1, 0);
    const auto held = cascade.getSection(0).target;
    std::vector<double> block(40, 0.1);
    double* channels[] = { block.data() };
    cascade.process(channels, 40, 1);

    for (int call = 0; call < 20; ++call)
    {
        cascade.setSections(&sections[(size_t) (1 + call % 2)], 1, 1);
        cascade.process(channels, 10, 1);
        ASSERT_TRUE(sameCoefficients(cascade.getSection(0).current, held)) << "call " << call;
    }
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
