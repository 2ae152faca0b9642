/*
 * Checks plvq::AmplitudeCurve::apply against fixed level and amplitude pairs, and checks that
 * applyToRow gives the same values in place, in groups of four.
 */
#include "voice/AmplitudeCurve.h"

#include <gtest/gtest.h>

TEST (AmplitudeCurve, MapsLevelsToAmplitudes)
{
    struct Case
    {
        float level, amplitude, tolerance;
    };
    const Case cases[] = { { 0.0f, 0.0f, 0.0f },        { 1.0f, 1.0f, 1.0e-6f },     { 0.5f, 0.099038f, 1.0e-6f },
                           { 0.25f, 0.0275f, 1.0e-4f }, { 0.75f, 0.3141f, 1.0e-4f }, { 0.8f, 0.3961f, 1.0e-4f } };
    for (const auto& c : cases)
        EXPECT_NEAR (plvq::AmplitudeCurve::apply (c.level), c.amplitude, c.tolerance) << c.level;
}

TEST (AmplitudeCurve, RowFormIsTheSameFunctionInGroupsOfFour)
{
    alignas (16) float row[12] {};
    for (int i = 0; i < 12; ++i)
        row[i] = (float) i / 11.0f;
    // A count of 5 rounds up to 8, so entries 5 to 7 change as well, while entries 8 onwards keep
    // their inputs.
    plvq::AmplitudeCurve::applyToRow (row, 5); // rounds up to 8 entries
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (row[i], plvq::AmplitudeCurve::apply ((float) i / 11.0f)) << i;
    EXPECT_EQ (row[8], 8.0f / 11.0f); // beyond the rounded count nothing is touched
}
