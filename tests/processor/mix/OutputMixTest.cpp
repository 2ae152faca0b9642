/*
 * Tests the output stage that scales the dry input and a generated signal by two smoothed gains
 * and writes their sum over the input buffers in place. GainSmoother ramps a gain in a straight
 * line to each new target over 2 ms rounded down to whole samples, while the first target after
 * prepare or reset takes effect at once. OutputMix turns a Settings value into two targets through
 * targetGains and feeds them to its dry and wet smoothers. The fixture drives a 48 kHz mix with
 * constant channels, so once a ramp has ended each output sample equals input times dry gain plus
 * generated times wet gain. Further tests cover mono routing, preset loading, blocks longer than
 * the prepared size and non-finite samples.
 */
#include "processor/mix/OutputMix.h"

#include "sound/modulation/FastExp2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
float dbToGain (float db) { return plvq::fastExp2 (db * 0.1660964f); }

/** Stereo input and output at 48 kHz with a constant input and a constant generated signal, so
    every output sample shows the two gains. */
class OutputMixTest : public ::testing::Test
{
protected:
    static constexpr int blockLength = 256;

    OutputMixTest()
    {
        mix.prepare (48000.0, 1024);
    }

    /** One block: input 1.0 on the left and 0.5 on the right (or the one input channel),
        generated 0.25 and 0.125. */
    void process (int numInputs, int numOutputs)
    {
        // The mix writes over left and right, so every call refills them; with one input the right
        // channel is set to 0 and stays there when only one output is written.
        left.assign (blockLength, 1.0f);
        right.assign (blockLength, numInputs > 1 ? 0.5f : 0.0f);
        wetLeft.assign (blockLength, 0.25f);
        wetRight.assign (blockLength, 0.125f);
        float* audio[] = { left.data(), right.data() };
        const float* wet[] = { wetLeft.data(), wetRight.data() };
        mix.process (audio, numInputs, numOutputs, wet, blockLength);
    }

    // Sets the targets and runs one 256-sample block, longer than the 96-sample ramp at 48 kHz, so
    // the next block sees constant gains.
    void settle (const OutputMix::Settings& settings)
    {
        mix.setTargets (settings);
        process (2, 2);
    }

    OutputMix mix;
    std::vector<float> left, right, wetLeft, wetRight;
};
} // namespace

TEST (GainSmoother, LengthIsTwoMillisecondsInWholeSamples)
{
    struct Case
    {
        double sampleRate;
        float length;
    };
    // 44100 × 0.002 is 88.2, which rounds down to 88; at 100 Hz it is 0.2, raised to the
    // one-sample minimum.
    for (const auto& c : { Case { 44100.0, 88.0f }, Case { 48000.0, 96.0f }, Case { 96000.0, 192.0f }, Case { 100.0, 1.0f } })
    {
        GainSmoother smoother;
        smoother.prepare (c.sampleRate);
        EXPECT_EQ (smoother.length, c.length) << c.sampleRate;
    }
}

TEST (GainSmoother, RampIsAStraightLineEndingOnTargetAndANewTargetStartsAFullRamp)
{
    GainSmoother smoother;
    smoother.prepare (48000.0);
    smoother.setTarget (0.0f); // the first target after prepare holds at once
    smoother.setTarget (1.0f);

    std::vector<float> gains (200);
    smoother.fillGains (gains.data(), 200);
    // From 0 toward 1 over 96 samples, sample j holds (j + 1) / 96, so the first sample already
    // moves by 1/96 and sample 95 lands exactly on the target.
    for (int j = 0; j < 96; ++j)
        ASSERT_NEAR (gains[(size_t) j], (j + 1) / 96.0f, 1.0e-6f) << j;
    EXPECT_EQ (gains[95], 1.0f);
    EXPECT_EQ (gains[199], 1.0f);
    EXPECT_EQ (smoother.samplesLeft, 0.0f);

    // Ten samples toward 0.5 leave the ramp part way; the next target's first sample, from −
    // from/96, shows the new ramp divides the whole remaining distance by 96.
    smoother.setTarget (0.5f);
    smoother.fillGains (gains.data(), 10);
    smoother.setTarget (0.0f); // restarts from where the first ramp stood, full length
    const float from = smoother.current;
    smoother.fillGains (gains.data(), 96);
    EXPECT_NEAR (gains[0], from - from / 96.0f, 1.0e-6f);
    EXPECT_EQ (gains[95], 0.0f);

    smoother.setTarget (0.0f); // equal target: nothing starts
    EXPECT_EQ (smoother.samplesLeft, 0.0f);
}

TEST_F (OutputMixTest, ModesGiveTheirGains)
{
    struct Case
    {
        const char* name;
        OutputMix::Settings settings;
        float dry, wet;
    };
    // Settings fields in order: mode, dry level in dB, wet level in dB, blend percentage and the
    // preset-loading flag. In mode 0 each level gives its own gain, and -80 dB gives 0. In mode 1
    // the blend alone sets dry to (100 − blend) / 100 and wet to blend / 100 times the wet level's
    // gain, with -80 dB still giving 1e-4. The blend is clamped to 0 .. 100, and mode 2 gives the
    // blend results here.
    const Case cases[] = {
        { "defaults: generated sound alone", { 0, -80.0f, 0.0f, 100.0f, false }, 0.0f, 1.0f },
        { "sum, both at 0 dB", { 0, 0.0f, 0.0f, 0.0f, false }, 1.0f, 1.0f },
        { "sum, -6 and -80", { 0, -6.0f, -80.0f, 50.0f, false }, dbToGain (-6.0f), 0.0f },
        { "blend 100", { 1, -80.0f, 0.0f, 100.0f, false }, 0.0f, 1.0f },
        { "blend 0", { 1, -80.0f, 0.0f, 0.0f, false }, 1.0f, 0.0f },
        { "blend 50 at -6", { 1, -80.0f, -6.0f, 50.0f, false }, 0.5f, 0.5f * dbToGain (-6.0f) },
        { "blend at the floor still passes 1e-4", { 1, 0.0f, -80.0f, 100.0f, false }, 0.0f, dbToGain (-80.0f) },
        { "blend beyond 100", { 2, 0.0f, 0.0f, 250.0f, false }, 0.0f, 1.0f },
        { "blend below 0", { 1, 0.0f, 0.0f, -20.0f, false }, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        settle (c.settings);
        // This second block runs after settle's ramp has ended, so the first and last samples must
        // match the steady gains exactly.
        process (2, 2);
        EXPECT_EQ (left[0], 1.0f * c.dry + 0.25f * c.wet) << c.name;
        EXPECT_EQ (left[blockLength - 1], 1.0f * c.dry + 0.25f * c.wet) << c.name;
        EXPECT_EQ (right[7], 0.5f * c.dry + 0.125f * c.wet) << c.name;
    }
}

TEST_F (OutputMixTest, DryLevelFromOffToZeroDecibelsRampsOver96Samples)
{
    // Dry goes from 0 to 1 with wet off, so the output is the same (j + 1) / 96 line as the
    // smoother alone, times the input of 1.
    settle ({ 0, -80.0f, -80.0f, 0.0f, false });
    mix.setTargets ({ 0, 0.0f, -80.0f, 0.0f, false });
    process (2, 2);
    for (int j = 0; j < 96; ++j)
        ASSERT_NEAR (left[(size_t) j], (j + 1) / 96.0f, 1.0e-6f) << j;
    EXPECT_EQ (left[95], 1.0f);
    EXPECT_EQ (left[200], 1.0f);
}

TEST_F (OutputMixTest, FirstTargetsAfterPrepareOrResetHoldFromTheFirstSample)
{
    struct Start
    {
        const char* name;
        bool afterAStream; ///< a stream at other gains, mid-ramp, comes first
        void (*restart) (OutputMix&);
    };
    // Reset and a second prepare are each tried after two targets, the second of which leaves a
    // ramp running toward -20 dB; the 200 constant samples below show that ramp is dropped.
    const Start starts[] = {
        { "fresh", false, [] (OutputMix&) {} },
        { "reset", true, [] (OutputMix& m) { m.reset(); } },
        { "prepared again", true, [] (OutputMix& m) { m.prepare (44100.0, 64); } },
    };
    for (const auto& start : starts)
    {
        OutputMix fresh;
        fresh.prepare (48000.0, 64);
        if (start.afterAStream)
        {
            fresh.setTargets ({ 0, 0.0f, 0.0f, 0.0f, false });
            fresh.setTargets ({ 0, -20.0f, -20.0f, 0.0f, false });
        }
        start.restart (fresh);

        // Dry off, wet at -6 dB: the input never reaches the output, and the wet gain is in
        // place from sample 0.
        fresh.setTargets ({ 0, -80.0f, -6.0f, 0.0f, false });
        std::vector<float> in (200, 0.5f), generated (200, 0.25f);
        float* audio[] = { in.data() };
        const float* wet[] = { generated.data() };
        fresh.process (audio, 1, 1, wet, 200);
        // Dry is 0 and wet holds from the start, so each of the 200 samples equals 0.25 ×
        // dbToGain(-6), and the 0.5 input never appears.
        for (size_t j = 0; j < in.size(); ++j)
            ASSERT_EQ (in[j], 0.25f * dbToGain (-6.0f)) << start.name << ", sample " << j;

        // A change after that ramps.
        fresh.setTargets ({ 0, 0.0f, -6.0f, 0.0f, false });
        // samplesLeft equal to length shows a full ramp has started, so only the first targets
        // skip the ramp.
        EXPECT_EQ (fresh.getDrySmoother().samplesLeft, fresh.getDrySmoother().length) << start.name;
    }
}

TEST_F (OutputMixTest, MonoInputIsHeardOnBothSidesOfAStereoOutput)
{
    settle ({ 0, 0.0f, 0.0f, 0.0f, false });
    // With one input and two outputs the single input feeds both sides: right gets the 1.0 input
    // plus its own 0.125 generated.
    process (1, 2);
    EXPECT_EQ (left[10], 1.0f + 0.25f);
    EXPECT_EQ (right[10], 1.0f + 0.125f);

    settle ({ 0, 0.0f, 0.0f, 0.0f, false });
    process (1, 1);
    EXPECT_EQ (left[10], 1.0f + 0.25f);
    EXPECT_EQ (right[10], 0.0f); // not an output: left alone
}

TEST_F (OutputMixTest, TargetsStayWhileAPresetLoads)
{
    // With the loading flag set, setTargets keeps the previous targets: both gains stay at 1,
    // giving 1.0 + 0.25, and the dry target is still 1.
    settle ({ 0, 0.0f, 0.0f, 0.0f, false });
    mix.setTargets ({ 0, -80.0f, -80.0f, 0.0f, true });
    process (2, 2);
    EXPECT_EQ (left[100], 1.25f);
    EXPECT_EQ (mix.getDrySmoother().target, 1.0f);
}

TEST_F (OutputMixTest, LongBlocksAreMixedInPieces)
{
    OutputMix small;
    small.prepare (48000.0, 64);
    small.setTargets ({ 0, 0.0f, 0.0f, 0.0f, false });
    small.setTargets ({ 0, 0.0f, -80.0f, 0.0f, false });
    std::vector<float> in (500, 1.0f), generated (500, 0.5f);
    float* audio[] = { in.data() };
    const float* wet[] = { generated.data() };
    small.process (audio, 1, 1, wet, 500);
    // Both gains start at unity: the dry gain stays at 1, the wet gain falls to 0 over 96 samples,
    // across the 64-sample pieces.
    EXPECT_NEAR (in[0], 1.0f + 0.5f * (1.0f - 1.0f / 96.0f), 1.0e-6f);
    // Sample 64, the first of the second 64-sample piece, sits at step 65 of 96, so the ramp
    // carries on across the boundary instead of restarting.
    EXPECT_NEAR (in[64], 1.0f + 0.5f * (1.0f - 65.0f / 96.0f), 1.0e-6f);
    EXPECT_EQ (in[95], 1.0f);
    EXPECT_EQ (in[499], 1.0f);
    EXPECT_EQ (small.getWetSmoother().current, 0.0f);
    EXPECT_EQ (small.getWetSmoother().samplesLeft, 0.0f);
}

TEST_F (OutputMixTest, SteadyGainsGiveEverySampleTheScaledSumOrZero)
{
    // After the ramps: out = in x dry + wet x wet gain, 0 where that is not finite, for each
    // source alone and both, on lengths that are not multiples of the vector width.
    const unsigned seed = 8088u;
    // The fixed seed makes the values repeatable, and it is printed with any failure.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f), value (-4.0f, 4.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Mode 0 at -6 and +3 dB gives a dry gain near 0.5 and a wet gain near 1.41; the blend of 100
    // plays no part in mode 0.
    settle ({ 0, -6.0f, 3.0f, 100.0f, false });
    const float dry = mix.getDrySmoother().current, wetGain = mix.getWetSmoother().current;
    ASSERT_GT (dry, 0.0f);

    for (const int length : { 3, 64, 67 })
        for (const int sources : { 1, 2, 3 }) // 1 input only, 2 generated only, 3 both
        {
            std::vector<float> in ((size_t) length), generated ((size_t) length);
            for (auto* v : { &in, &generated })
                for (auto& x : *v)
                {
                    const float r = unit (random);
                    // About 5 % NaN, 5 % infinity, 2 % negative zero and 3 % 3e38, whose product
                    // with the 1.41 wet gain passes the float maximum near 3.4e38 and so must come
                    // out as 0; the rest are finite values in -4 .. 4.
                    x = r < 0.05f ? nan : r < 0.1f ? inf : r < 0.12f ? -0.0f : r < 0.15f ? 3.0e38f : value (random);
                }
            std::vector<float> out = in;
            float* audio[] = { out.data() };
            // Bit 1 of sources gives one input channel and bit 2 a generated channel; an absent
            // source is passed as zero inputs or a null pointer, and with sources 2 the expected
            // value ignores the old buffer contents.
            const float* wet[] = { (sources & 2) != 0 ? generated.data() : nullptr };
            mix.process (audio, (sources & 1) != 0 ? 1 : 0, 1, wet, length);

            for (size_t i = 0; i < out.size(); ++i)
            {
                float expected = sources == 3 ? in[i] * dry + generated[i] * wetGain
                                              : sources == 1 ? in[i] * dry : generated[i] * wetGain;
                if (! std::isfinite (expected))
                    expected = 0.0f;
                ASSERT_EQ (out[i], expected) << "sources " << sources << ", sample " << i << ", seed " << seed;
                // The sign is compared as well, since -0.0f and 0.0f are equal under ==.
                ASSERT_EQ (std::signbit (out[i]), std::signbit (expected)) << "sources " << sources << ", sample " << i;
            }
        }
}

TEST_F (OutputMixTest, OutputNeverCarriesNotANumberOrInfinity)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const int mode : { 0, 1 })
    {
        // In mode 1 the gains are still ramping from the mode 0 values, yet NaN, ±infinity and
        // 1e38 on both channels must leave every output finite.
        mix.setTargets ({ mode, 0.0f, 0.0f, 50.0f, false });
        std::vector<float> in { nan, inf, -inf, 1.0e38f, 0.5f, 0.0f }, generated { 0.1f, 0.1f, 0.1f, 1.0e38f, nan, inf };
        std::vector<float> in2 = in, generated2 = generated;
        float* audio[] = { in.data(), in2.data() };
        const float* wet[] = { generated.data(), generated2.data() };
        mix.process (audio, 2, 2, wet, 6);
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (in[i])) << "mode " << mode << ", sample " << i;
            ASSERT_TRUE (std::isfinite (in2[i])) << "mode " << mode << ", sample " << i;
        }
    }

    // Settings that are not numbers give silence or the floor, never NaN gains.
    OutputMix::Settings broken { 1, nan, nan, nan, false };
    float dry = -1.0f, wetGain = -1.0f;
    // With NaN settings, mode 1 yields dry 1 and wet 0, and mode 0 yields 0 for both.
    OutputMix::targetGains (broken, dry, wetGain);
    EXPECT_EQ (dry, 1.0f);
    EXPECT_EQ (wetGain, 0.0f);
    broken.dryWetMode = 0;
    OutputMix::targetGains (broken, dry, wetGain);
    EXPECT_EQ (dry, 0.0f);
    EXPECT_EQ (wetGain, 0.0f);
}
