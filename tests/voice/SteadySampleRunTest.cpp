#include "voice/SteadySampleRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

namespace
{
bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }

/** True when start + k * step equals the running sum of k steps, bit for bit, for k = 0 .. n. */
bool formulaMatchesTheRunningSum (double start, double step, int n)
{
    double position = start;
    for (int k = 0; k <= n; ++k)
    {
        if (! sameBits (position, start + (double) k * step))
            return false;
        position += step;
    }
    return true;
}
} // namespace

// The positions of a steady run are formed side by side only when that gives the running sum's
// bits: the usual starts and steps qualify, starts whose low bits make the sums round do not.
TEST (SteadySampleRun, StepsAreExactOnlyWhenTheRunningSumNeverRounds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        double start, step;
        int n;
        bool exact;
    } cases[] = {
        { "a whole start, 44.1 kHz in 48 kHz", 0.0, (double) (44100.0f / 48000.0f), 4096, true },
        { "far into a long sample, pitched up", 1234567.0, (double) 1.0594631f, 512, true },
        { "backwards", 3000.0, (double) -0.75f, 512, true },
        { "a start offset's low bits", 752.0 + 1.0 / 3.0, (double) 1.383f, 512, false },
        { "past 2^52 units of the step", 9.0e9, (double) 0.91875f, 512, false },
        { "a NaN step", 10.0, nan, 512, false },
        { "an infinite start", std::numeric_limits<double>::infinity(), 1.0, 512, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (plvq::SteadySampleRun::stepsAreExact (c.start, c.step, c.n), c.exact) << c.name;
        if (c.exact)
        {
            EXPECT_TRUE (formulaMatchesTheRunningSum (c.start, c.step, c.n)) << c.name;
        }
    }

    // Whenever the test says exact, the formula is the running sum: starts and steps of many
    // magnitudes and low bits, whole and not.
    const unsigned seed = 777;
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    int exact = 0, rounding = 0;
    for (int trial = 0; trial < 4000; ++trial)
    {
        const double magnitude = std::ldexp (1.0, (int) (unit (random) * 40.0) - 8);
        double start = unit (random) * magnitude;
        if (trial % 3 == 0)
            start = std::floor (start);
        const double step = (double) (float) ((unit (random) - 0.2) * 4.0);
        const int n = 1 + (int) (unit (random) * 1000.0);
        const bool matches = formulaMatchesTheRunningSum (start, step, n);
        if (plvq::SteadySampleRun::stepsAreExact (start, step, n))
        {
            ++exact;
            ASSERT_TRUE (matches) << "start " << start << " step " << step << " n " << n << " seed " << seed;
        }
        rounding += matches ? 0 : 1;
    }
    EXPECT_GT (exact, 1000);
    EXPECT_GT (rounding, 500); // the trials do meet sums that round
}
