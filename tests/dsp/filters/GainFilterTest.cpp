/*
 * Checks GainFilter, the "Master" filter that scales every channel by a factor derived from
 * gainDb. calcCoefficients sets a target factor, whose displayed gain is held to -200..100 dB with
 * NaN as 0 dB. The current factor moves linearly toward the target by one advanceRamp per sample,
 * over 32 steps unless setRampLength changes that. Steady blocks are multiplied through without
 * heap allocation, and repeating calcCoefficients at an unchanged gain lets a running ramp
 * continue.
 */
#include "dsp/filters/GainFilter.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(GainFilter, IdentityAndClone)
{
    plvq::GainFilter gain;
    gain.gainDb = -3.0;
    gain.typeIndex = 0;

    EXPECT_STREQ(gain.getName(), "Master");
    EXPECT_EQ(gain.getTypeFlags(), 0x8014u);
    EXPECT_EQ(gain.getDefaultPoles(), 2.0f);
    // The factor stays 1 until calcCoefficients runs, even with gainDb already at -3.
    EXPECT_EQ(gain.getGainFactor(), 1.0);

    const auto copy = gain.clone();
    ASSERT_NE(dynamic_cast<plvq::GainFilter*>(copy.get()), nullptr);
    EXPECT_EQ(copy->gainDb, plvq::Filter::defaultGainDb);
    EXPECT_EQ(copy->typeIndex, -1);
}

TEST(GainFilter, HalvingRampsLinearlyOverThirtyTwoSamples)
{
    plvq::GainFilter gain;
    gain.gainDb = 0.0;
    // At 0 dB the factor is already 1; the new gain with dirty set makes process recalculate and
    // ramp from 1 to 0.5.
    gain.calcCoefficients();
    gain.gainDb = -6.0205999132796; // 0.5
    gain.dirty = true;

    juce::AudioBuffer<float> block(2, 64);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(block.getWritePointer(c), 1.0f, 64);

    gain.process(block, 0.0);

    const double target = gain.getTargetGainFactor();
    EXPECT_NEAR(target, 0.5, 1e-8);

    // Sample 0 expects 1 + (0.5 - 1)*1/32 = 0.984375; sample 31 reaches 0.5, and later samples
    // stay there.
    for (int i = 0; i < 64; ++i)
    {
        // One ramp step comes before each sample, so the first sample already moved.
        const double expected = i < 32 ? 1.0 + (target - 1.0) * (i + 1) / 32.0 : target;
        EXPECT_NEAR(block.getSample(0, i), expected, 1e-6) << i;
        // Both channels follow one shared ramp, so they must match bit for bit.
        EXPECT_EQ(block.getSample(1, i), block.getSample(0, i)) << i;
    }

    EXPECT_FALSE(gain.isRamping());
    EXPECT_EQ(gain.getGainFactor(), target);
}

TEST(GainFilter, SteadyBlocksAreOneMultiplyWithoutAllocation)
{
    plvq::GainFilter gain;
    gain.gainDb = 12.0;
    // A ramp length of one makes the factor reach its target after a single advanceRamp.
    gain.setRampLength(1);
    gain.calcCoefficients();
    gain.advanceRamp(); // a ramp of one step lands at once
    EXPECT_FALSE(gain.isRamping());

    const double factor = gain.getGainFactor();
    // 12 dB is 10^(12/20), a factor of about 3.981.
    EXPECT_NEAR(factor, std::pow(10.0, 12.0 / 20.0), 1e-6);

    juce::AudioBuffer<float> floats(2, 37); // an odd length exercises the vector tail
    juce::AudioBuffer<double> doubles(1, 37);
    for (int i = 0; i < 37; ++i)
    {
        floats.setSample(0, i, 0.01f * static_cast<float>(i));
        floats.setSample(1, i, -0.02f * static_cast<float>(i));
        doubles.setSample(0, i, 0.001 * i);
    }
    const juce::AudioBuffer<float> original(floats);

    {
        // The counter spans both process calls, requiring zero heap allocations for steady float
        // and double blocks.
        ScopedAllocationCounter counter;
        gain.process(floats, 0.0);
        gain.process(doubles);
        EXPECT_EQ(counter.getCount(), 0);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 37; ++i)
            ASSERT_EQ(floats.getSample(c, i), original.getSample(c, i) * static_cast<float>(factor));
    for (int i = 0; i < 37; ++i)
        ASSERT_EQ(doubles.getSample(0, i), 0.001 * i * factor);

    EXPECT_EQ(gain.processSample(0, 0.5f), 0.5f * static_cast<float>(factor));
    EXPECT_EQ(gain.processSample(1, 0.5), 0.5 * factor);
}

TEST(GainFilter, ResponseIsFlatAtTheClampedGain)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        double gainDb, shownDb;
    };
    // NaN shows as 0 dB, plus and minus 1e6 clamp to 100 and -200 dB, and in-range gains pass
    // unchanged.
    const Case cases[] = { { -6.0, -6.0 }, { 24.0, 24.0 }, { nan, 0.0 }, { 1.0e6, 100.0 }, { -1.0e6, -200.0 } };

    for (const auto& c : cases)
    {
        plvq::GainFilter gain;
        gain.gainDb = c.gainDb;
        gain.calcCoefficients();

        std::vector<float> values { 20.0f, 1000.0f, 20000.0f };
        gain.getMagnitudeResponse(values);
        for (const float v : values)
            EXPECT_FLOAT_EQ(v, static_cast<float>(c.shownDb)) << c.gainDb;

        // Even at the clamps the target factor stays finite, and its dB value matches the curve
        // within 1e-5.
        EXPECT_TRUE(std::isfinite(gain.getTargetGainFactor())) << c.gainDb;
        EXPECT_NEAR(20.0 * std::log10(gain.getTargetGainFactor()), c.shownDb, 1e-5) << c.gainDb;
    }
}

TEST(GainFilter, UnchangedGainStartsNoNewRamp)
{
    plvq::GainFilter gain;
    gain.gainDb = -12.0;
    gain.calcCoefficients();
    // Ten of the 32 steps leave the factor part of the way from 1 toward 10^(-12/20).
    for (int i = 0; i < 10; ++i)
        gain.advanceRamp();
    const double midway = gain.getGainFactor();

    // The same gain again: the running ramp continues where it is.
    gain.calcCoefficients();
    // An unchanged factor proves the repeated call did not restart or retarget the ramp.
    EXPECT_EQ(gain.getGainFactor(), midway);
    // 10 plus 22 makes the original 32 steps, so the ramp ends exactly on target.
    for (int i = 0; i < 22; ++i)
        gain.advanceRamp();
    EXPECT_EQ(gain.getGainFactor(), gain.getTargetGainFactor());
    EXPECT_FALSE(gain.isRamping());

    // reset has no state to clear and leaves the factor.
    gain.reset();
    EXPECT_EQ(gain.getGainFactor(), gain.getTargetGainFactor());
}
