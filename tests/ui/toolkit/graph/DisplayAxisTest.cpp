/*
 * Tests two axes that map values to pixel positions: a linear one and a base-2 logarithmic one for
 * frequencies. Both keep derived terms that only update() refreshes, so the tests change fields
 * directly and then check before and after calling it. The logarithmic axis clips its input to an
 * octave beyond each end and returns 0 for values that are not normal.
 */
#include "ui/toolkit/graph/DisplayAxisLinear.h"
#include "ui/toolkit/graph/DisplayAxisLogarithmic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct AxisCase
{
    float minValue, maxValue, start, end;
    float value, position; // value maps to position (and back, where the round trip holds)
    bool roundTrip;
};

TEST(DisplayAxisLinear, MapsValuesAndPositionsBothWays)
{
    // position = start + (value - min) / (max - min) * (end - start). A start above the end flips
    // the axis, so -40..40 over 200..0 maps 0 to 200 - 40 / 80 * 200 = 100.
    const AxisCase cases[] = {
        { 0.0f, 1.0f, 0.0f, 100.0f, 0.5f, 50.0f, true },
        { 0.0f, 1.0f, 0.0f, 100.0f, 2.0f, 200.0f, true }, // no clamping
        { 0.0f, 1.0f, 0.0f, 100.0f, -0.1f, -10.0f, true },
        { -40.0f, 40.0f, 200.0f, 0.0f, 0.0f, 100.0f, true }, // vertical: larger values higher
        { -40.0f, 40.0f, 200.0f, 0.0f, 40.0f, 0.0f, true },
        { -80.0f, 0.0f, 200.0f, 0.0f, -80.0f, 200.0f, true },
    };
    for (const auto& c : cases)
    {
        plvq::DisplayAxisLinear axis(c.minValue, c.maxValue, c.start, c.end);
        SCOPED_TRACE(testing::Message() << c.minValue << ".." << c.maxValue << " value " << c.value);
        EXPECT_NEAR(axis.toPosition(c.value), c.position, 1e-4f);
        EXPECT_NEAR(axis.toValue(c.position), c.value, 1e-4f);
    }
}

TEST(DisplayAxisLinear, UsesTheRangeOnlyAfterUpdateAndConvertsArraysInPlace)
{
    plvq::DisplayAxisLinear axis(0.0f, 1.0f, 0.0f, 100.0f);
    // Changing the field alone keeps the old mapping, so 0.5 still gives 50 until update runs.
    axis.minValue = 0.5f;
    EXPECT_FLOAT_EQ(axis.toPosition(0.5f), 50.0f);
    axis.update();
    EXPECT_FLOAT_EQ(axis.toPosition(0.5f), 0.0f);

    std::vector<float> values { 0.5f, 0.75f, 1.0f };
    axis.valuesToPositions(values.data(), values.data(), 3);
    EXPECT_EQ(values, (std::vector<float> { 0.0f, 50.0f, 100.0f }));
    // A count of zero or less must leave the array untouched.
    axis.valuesToPositions(values.data(), values.data(), 0);
    axis.valuesToPositions(values.data(), values.data(), -3);
    EXPECT_EQ(values, (std::vector<float> { 0.0f, 50.0f, 100.0f }));
}

TEST(DisplayAxisLinear, AnEmptyRangeIsFlatAndNeverDividesByZero)
{
    // Equal ends, an infinite span or a NaN minimum give no scale. Every value then sits at the
    // start position, 200, and toValue stays finite.
    for (const auto& [minimum, maximum] : { std::pair { 3.0f, 3.0f },
                                           std::pair { 0.0f, std::numeric_limits<float>::infinity() },
                                           std::pair { std::numeric_limits<float>::quiet_NaN(), 1.0f } })
    {
        plvq::DisplayAxisLinear axis(minimum, maximum, 200.0f, 0.0f);
        EXPECT_FALSE(axis.hasScale());
        EXPECT_FLOAT_EQ(axis.toPosition(7.0f), 200.0f);
        EXPECT_TRUE(std::isfinite(axis.toValue(50.0f)));
    }
}

TEST(DisplayAxisLogarithmic, MapsFrequenciesClipsToAnOctaveOutsideAndZeroesNonNormalResults)
{
    // 21000 / 30 = 700, so the axis spans log2(700), about 9.45 octaves, over 400 pixels.
    plvq::DisplayAxisLogarithmic axis(30.0f, 21000.0f, 0.0f, 400.0f);
    EXPECT_NEAR(axis.octaves, std::log2(700.0f), 1e-5f);
    // 15 Hz is one octave below 30, so it sits one octave of pixels before the start: -400 / 9.45,
    // about -42.3.
    const auto at15Hz = -400.0f / std::log2(700.0f);
    const struct
    {
        float value, position;
    } cases[] = {
        { 30.0f, 0.0f },
        { 21000.0f, 400.0f },
        { 15.0f, at15Hz },
        { 0.0f, at15Hz }, // clipped to half the minimum
        { -5.0f, at15Hz },
        { 7.0f, at15Hz },
        { 1.0e6f, 400.0f - at15Hz }, // clipped to twice the maximum
        { 42000.0f, 400.0f - at15Hz },
        { std::numeric_limits<float>::quiet_NaN(), (0.0f - std::log2(30.0f)) * 400.0f / std::log2(700.0f) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(axis.toPosition(c.value), c.position, 1e-3f) << c.value;

    // Half the width is half the octaves: 30 * 2^(log2(700) / 2) = 30 * sqrt(700).
    EXPECT_NEAR(axis.toValue(200.0f), 30.0f * std::sqrt(700.0f), 0.05f);
    EXPECT_NEAR(axis.toValue(400.0f), 21000.0f, 0.1f);
    EXPECT_EQ(axis.toValue(1.0e6f), 0.0f);  // overflows to infinity
    EXPECT_EQ(axis.toValue(-1.0e6f), 0.0f); // underflows to zero
}

TEST(DisplayAxisLogarithmic, UpdateKeepsTheTermsForARangeWithoutOctaves)
{
    plvq::DisplayAxisLogarithmic axis(30.0f, 21000.0f, 0.0f, 400.0f);
    const auto before = std::vector { axis.octaves, axis.pixelsPerOctave, axis.octavesPerPixel, axis.log2Min };
    // A minimum of zero or less, equal ends, or an end equal to the start all leave the cached
    // terms as they were.
    for (const auto& [minimum, maximum, end] : { std::tuple { 0.0f, 100.0f, 400.0f },
                                                std::tuple { -10.0f, 100.0f, 400.0f },
                                                std::tuple { 100.0f, 100.0f, 400.0f },
                                                std::tuple { 10.0f, 100.0f, 0.0f } })
    {
        axis.minValue = minimum;
        axis.maxValue = maximum;
        axis.endPosition = end;
        axis.update();
        EXPECT_EQ(before, (std::vector { axis.octaves, axis.pixelsPerOctave, axis.octavesPerPixel, axis.log2Min }));
    }
}
} // namespace
