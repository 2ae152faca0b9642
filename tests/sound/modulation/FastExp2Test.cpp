/*
 * Checks fastExp2 and fastLog2 against the standard library. It covers exact powers of two for
 * whole exponents and relative error under one millionth across −20 to 20. It also checks
 * saturation to 0 and infinity where the float exponent field ends, and a fixed −150 from fastLog2
 * for zero, negative or NaN input.
 */
#include "sound/modulation/FastExp2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using plvq::fastExp2;
using plvq::fastLog2;

TEST(FastExp2, WholeNumbersGiveExactPowersOfTwo)
{
    // The worked values, then every whole number whose power the exponent field can hold
    // (negative ones run through f = 1, so the rational part must be exactly 2 there).
    EXPECT_EQ(fastExp2(0.0f), 1.0f);
    EXPECT_EQ(fastExp2(1.0f), 2.0f);
    EXPECT_EQ(fastExp2(-1.0f), 0.5f);
    EXPECT_EQ(fastExp2(-2.0f), 0.25f);
    EXPECT_EQ(fastExp2(10.0f), 1024.0f);
    EXPECT_EQ(fastExp2(-0.0f), 1.0f);

    // The loop starts at −125 because −126 and below saturate to 0, as the next test checks.
    for (int i = -125; i <= 127; ++i)
        EXPECT_EQ(fastExp2(static_cast<float>(i)), std::ldexp(1.0f, i)) << "2^" << i;
}

TEST(FastExp2, RelativeErrorBelowOneMillionth)
{
    EXPECT_NEAR(fastExp2(0.5f), std::sqrt(2.0f), 1e-6f * std::sqrt(2.0f));

    double worst = 0.0;
    // 800001 points 5e-5 apart span −20 to 20. The ratio to double exp2 minus 1 is the relative
    // error.
    for (int k = -400000; k <= 400000; ++k)
    {
        const float x = static_cast<float>(k) * 5e-5f; // -20 .. 20
        const double error = std::abs(fastExp2(x) / std::exp2(static_cast<double>(x)) - 1.0);
        worst = std::max(worst, error);
    }
    EXPECT_LT(worst, 1e-6);

    // dB to a linear factor as the engine uses it.
    EXPECT_NEAR(fastExp2(-6.0f * 0.1660964f), 0.501187f, 1e-5f);
    EXPECT_NEAR(fastExp2(20.0f * 0.1660964f), 10.0f, 1e-5f);
}

TEST(FastExp2, SaturatesWhereTheExponentFieldEnds)
{
    // A wrapping exponent field would turn -127 into infinity and 129 into 0.
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float x;
        float expected;
    } cases[] = {
        { -125.5f, std::exp2(-125.5f) }, { -126.0f, 0.0f }, { -126.5f, 0.0f }, { -127.0f, 0.0f },
        { -128.0f, 0.0f },               { -1.0e6f, 0.0f }, { -inf, 0.0f },    { 128.0f, inf },
        { 129.0f, inf },                 { 300.0f, inf },   { inf, inf },
    };

    for (const auto& c : cases)
    {
        // Saturated results are compared exactly. −125.5 still has a representable result, so it
        // is compared by ratio.
        if (c.expected == 0.0f || std::isinf(c.expected))
            EXPECT_EQ(fastExp2(c.x), c.expected) << "x " << c.x;
        else
            EXPECT_NEAR(fastExp2(c.x) / c.expected, 1.0f, 1e-6f) << "x " << c.x;
    }

    // NaN passes through instead of saturating.
    EXPECT_TRUE(std::isnan(fastExp2(std::numeric_limits<float>::quiet_NaN())));
}

TEST(FastLog2, FollowsLog2AndRefusesNonPositiveInput)
{
    double worst = 0.0;
    for (int k = 1; k <= 200000; ++k)
    {
        // The error is absolute, not relative, because log2 crosses 0 at 1.
        const float x = static_cast<float>(k) * 0.01f; // 0.01 .. 2000
        worst = std::max(worst, std::abs(static_cast<double>(fastLog2(x)) - std::log2(static_cast<double>(x))));
    }
    EXPECT_LT(worst, 1e-5);

    EXPECT_NEAR(fastLog2(1.0f), 0.0f, 2e-7f);
    EXPECT_NEAR(fastLog2(0.5f), -1.0f, 2e-7f);
    EXPECT_NEAR(fastLog2(1024.0f), 10.0f, 1e-6f);
    // 6.0206 is 20·log10(2), the decibels per doubling, so halving reads as −6.02 dB.
    EXPECT_NEAR(6.0206f * fastLog2(0.5f), -6.0206f, 1e-5f);

    // Zero, negative zero, negative input and NaN all give the fixed floor −150 rather than −inf
    // or NaN.
    EXPECT_EQ(fastLog2(0.0f), -150.0f);
    EXPECT_EQ(fastLog2(-0.0f), -150.0f);
    EXPECT_EQ(fastLog2(-3.0f), -150.0f);
    EXPECT_EQ(fastLog2(std::numeric_limits<float>::quiet_NaN()), -150.0f);
    // Infinity and the smallest denormal must still give finite results.
    EXPECT_TRUE(std::isfinite(fastLog2(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isfinite(fastLog2(std::numeric_limits<float>::denorm_min())));
}
