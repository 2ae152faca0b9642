/*
 * Checks the gains that plvq::PanLaw::update sets for a pan value, and checks processStereo and
 * processMono, which mix in place with one pan per sample. The row forms must equal updating and
 * mixing sample by sample, bit for bit, even with NaN pans and infinite samples.
 */
#include "voice/PanLaw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

TEST (PanLaw, CoefficientsFollowTheTable)
{
    struct Case
    {
        float pan, ll, lr, rl, rr, monoLeft, monoRight;
    };
    // Pans beyond -1 or 1 give the end values, though lastPan keeps the raw pan. Each mono gain
    // sums one output's stereo gains: at -0.5, 0.866 + 0.5 = 1.366 and 0 + 0.707 = 0.707.
    const Case cases[] = {
        { -1.5f, 0.70710677f, 0.70710677f, 0.0f, 0.0f, 1.4142135f, 0.0f },
        { -1.0f, 0.70710677f, 0.70710677f, 0.0f, 0.0f, 1.4142135f, 0.0f },
        { -0.5f, 0.8660254f, 0.5f, 0.0f, 0.70710677f, 1.3660254f, 0.70710677f },
        { -0.25f, 0.93541435f, 0.35355339f, 0.0f, 0.8660254f, 1.2889677f, 0.8660254f },
        { 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f },
        { 0.5f, 0.70710677f, 0.0f, 0.5f, 0.8660254f, 0.70710677f, 1.3660254f },
        { 1.0f, 0.0f, 0.0f, 0.70710677f, 0.70710677f, 0.0f, 1.4142135f },
        { 7.0f, 0.0f, 0.0f, 0.70710677f, 0.70710677f, 0.0f, 1.4142135f },
    };
    for (const auto& c : cases)
    {
        plvq::PanLaw law;
        law.update (0.125f); // away from the value under test, so that it is computed
        law.update (c.pan);
        EXPECT_EQ (law.lastPan, c.pan); // kept as read, not clamped
        EXPECT_NEAR (law.leftFromLeft, c.ll, 1.0e-6f) << c.pan;
        EXPECT_NEAR (law.leftFromRight, c.lr, 1.0e-6f) << c.pan;
        EXPECT_NEAR (law.rightFromLeft, c.rl, 1.0e-6f) << c.pan;
        EXPECT_NEAR (law.rightFromRight, c.rr, 1.0e-6f) << c.pan;
        EXPECT_NEAR (law.monoLeft, c.monoLeft, 1.0e-6f) << c.pan;
        EXPECT_NEAR (law.monoRight, c.monoRight, 1.0e-6f) << c.pan;
    }
}

TEST (PanLaw, MixesMonoAndStereoRows)
{
    plvq::PanLaw law;
    // Sample 1, at pan -1, sends both inputs left as (1 + 0.5) * 0.707 and leaves the right
    // channel silent.
    float left[3] = { 1.0f, 1.0f, 0.5f }, right[3] = { 0.5f, 0.5f, 9.0f }, pan[3] = { 0.0f, -1.0f, -0.5f };
    law.processStereo (left, right, pan, 3);
    EXPECT_EQ (left[0], 1.0f);
    EXPECT_EQ (right[0], 0.5f); // centre passes both channels unchanged
    EXPECT_NEAR (left[1], 0.70710677f * 1.5f, 1.0e-6f);
    EXPECT_EQ (right[1], 0.0f);
    EXPECT_NEAR (left[2], 0.8660254f * 0.5f + 0.5f * 9.0f, 1.0e-5f);
    EXPECT_NEAR (right[2], 0.70710677f * 9.0f, 1.0e-5f);

    float mono[2] = { 2.0f, 2.0f }, out[2] = { 123.0f, 123.0f }, monoPan[2] = { 1.0f, 0.0f };
    // The left result overwrites the first array and the right result goes into the second. Pan 1
    // gives 0 and 2 * 1.414, and the centre gives 2 in both, so the 123s are replaced.
    law.processMono (mono, out, monoPan, 2);
    EXPECT_EQ (mono[0], 0.0f);
    EXPECT_NEAR (out[0], 2.0f * 1.4142135f, 1.0e-6f);
    EXPECT_EQ (mono[1], 2.0f);
    EXPECT_EQ (out[1], 2.0f);
}

TEST (PanLaw, ANaNPanGivesTheCentreAndFiniteOutput)
{
    plvq::PanLaw law;
    // Moving away from centre first means the centred result must come from the NaN handling
    // itself.
    law.update (-0.5f);
    float left[1] = { 1.0f }, right[1] = { 1.0f }, pan[1] = { std::numeric_limits<float>::quiet_NaN() };
    law.processStereo (left, right, pan, 1);
    EXPECT_EQ (left[0], 1.0f);
    EXPECT_EQ (right[0], 1.0f);
}

TEST (PanLaw, RowsEqualThePerSampleMixToTheBit)
{
    // Stretches of steady pan, changes every few samples, NaN pans and infinite signal values:
    // the rows must be those of updating and mixing sample by sample.
    const unsigned seed = 77;
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-2.0f, 2.0f);
    constexpr int n = 300;
    float pan[n], left[n], right[n];
    for (int i = 0; i < n; ++i)
    {
        // Gives runs of 0.25, seven samples long, every 35 samples; elsewhere NaN at multiples of
        // 11, and otherwise -0.5, 0 or 0.5, changing every 13 samples.
        pan[i] = (i / 7) % 5 == 0 ? 0.25f : (i % 11 == 0 ? std::numeric_limits<float>::quiet_NaN() : (float) ((i / 13) % 3) * 0.5f - 0.5f);
        left[i] = i % 37 == 0 ? std::numeric_limits<float>::infinity() : value (random);
        right[i] = value (random);
    }

    for (const bool stereo : { true, false })
    {
        plvq::PanLaw law, reference;
        float l[n], r[n], el[n], er[n];
        std::copy (left, left + n, l);
        std::copy (right, right + n, r);
        for (int i = 0; i < n; ++i)
        {
            reference.update (pan[i]);
            el[i] = stereo ? reference.leftFromLeft * left[i] + reference.leftFromRight * right[i] : reference.monoLeft * left[i];
            er[i] = stereo ? reference.rightFromLeft * left[i] + reference.rightFromRight * right[i] : reference.monoRight * left[i];
        }
        if (stereo)
            law.processStereo (l, r, pan, n);
        else
            law.processMono (l, r, pan, n);
        for (int i = 0; i < n; ++i)
        {
            // memcmp compares bits, so NaN results, such as an infinite sample times a zero gain,
            // must match too, where == would fail.
            ASSERT_EQ (std::memcmp (&l[i], &el[i], sizeof (float)), 0) << (stereo ? "stereo " : "mono ") << i << " seed " << seed;
            ASSERT_EQ (std::memcmp (&r[i], &er[i], sizeof (float)), 0) << (stereo ? "stereo " : "mono ") << i << " seed " << seed;
        }
    }
}
