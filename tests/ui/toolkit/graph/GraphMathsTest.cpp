/*
 * Tests the pure grid and label arithmetic that graph displays use. It covers step sizes for
 * linear and ruler grids, the grid entries walked between an axis's limits, device-pixel snapping,
 * text formats and logarithmic frequency grids at several densities. Each test is a table of
 * inputs and expected outputs, and the comments beside the rows trace how the expected values
 * follow. Degenerate input is expected to give no steps or an empty result rather than an error:
 * zero, negative, reversed, infinite or NaN ranges.
 */
#include "ui/toolkit/graph/GraphMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST(GraphMaths, LinearGridStepsByRowAndNoneAboveFifty)
{
    const struct
    {
        float span, major, minor;
        int perMajor;
    } rows[] = { { 0.0f, 1, 0.5f, 2 }, { 1.0f, 1, 0.5f, 2 },  { 1.5f, 2, 0.5f, 4 }, { 5.0f, 5, 1, 5 },
                 { 9.6f, 10, 5, 2 },   { 19.2f, 20, 5, 4 },   { 50.0f, 50, 10, 5 } };
    // Spans up to 50 pick from fixed rows: 1.5 rounds up to major 2 with four minors of 0.5, and
    // 9.6 up to 10 with two minors of 5.
    for (const auto& row : rows)
    {
        const auto steps = plvq::linearGridSteps(row.span);
        ASSERT_TRUE(steps.has_value()) << row.span;
        EXPECT_EQ(steps->major, row.major);
        EXPECT_EQ(steps->minor, row.minor);
        EXPECT_EQ(steps->minorsPerMajor, row.perMajor);
    }
    // Above 50, and for infinity or NaN, no row fits and the result is empty.
    for (const auto span : { 50.01f, 1.0e9f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN() })
        EXPECT_FALSE(plvq::linearGridSteps(span).has_value()) << span;
}

// Renders each entry as value:tickLength, plus the label in quotes when there is one, so a whole
// grid compares as one string.
juce::String describe(const std::vector<plvq::LinearGridEntry>& entries)
{
    juce::StringArray parts;
    for (const auto& e : entries)
        parts.add(plvq::formatGeneral(e.value) + ":" + plvq::formatGeneral(e.tickLength)
                  + (e.label.isEmpty() ? "" : "'" + e.label + "'"));
    return parts.joinIntoString(" ");
}

TEST(GraphMaths, LinearGridEntries)
{
    const struct
    {
        float minValue, maxValue, height;
        bool majorsOnly;
        const char* expected;
    } cases[] = {
        // 200 px, -40..40: span 9.6, major 10, minor 5; labels are magnitudes.
        { -40, 40, 200, false,
          "-40:11'40' -35:3 -30:11'30' -25:3 -20:11'20' -15:3 -10:11'10' -5:3 0:11'0' 5:3 10:11'10' 15:3 "
          "20:11'20' 25:3 30:11'30' 35:3" },
        // 100 px: span 19.2, major 20, minor 5: the line 10 above each major is a medium line.
        { -40, 40, 100, false,
          "-40:11'40' -35:3 -30:6 -25:3 -20:11'20' -15:3 -10:6 -5:3 0:11'0' 5:3 10:6 15:3 20:11'20' 25:3 30:6 35:3" },
        { -40, 40, 100, true, "-40:0'40' -20:0'20' 0:0'0' 20:0'20'" },
        { 0, 2, 96, false, "0:11'0' 0.5:3 1:11'1' 1.5:3" },
        { -0.25f, 0.75f, 48, false, "-1:11'1' -0.5:3 0:11'0' 0.5:3" },
        // A level axis (80 units) on a display below 38.4 px: no step row, no lines.
        { -80, 0, 38, false, "" },
        { -80, 0, 0, false, "" },
        { -80, 0, -5, false, "" },
        { 3, 3, 200, false, "" },
        { 5, -5, 200, false, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(plvq::linearGridEntries(c.minValue, c.maxValue, c.height, c.majorsOnly)), c.expected)
            << c.minValue << ".." << c.maxValue << " over " << c.height;

    // Far from zero a minor step vanishes in float: the walk stops instead of running for ever.
    EXPECT_LE(plvq::linearGridEntries(1.0e9f, 1.0e9f + 128.0f, 4000.0f, false).size(), 2u);
}

TEST(GraphMaths, RulerStepsAndTicks)
{
    const struct
    {
        float span, major, minor;
        int perMajor;
    } rows[] = { { 0.05f, 0.05f, 0.01f, 5 }, { 0.1f, 0.1f, 0.05f, 2 }, { 0.2f, 0.2f, 0.05f, 4 },
                 { 0.3f, 0.5f, 0.1f, 5 },    { 1.0f, 1.0f, 0.5f, 2 },   { 2.0f, 2.0f, 0.5f, 4 },
                 { 2.01f, 5.0f, 1.0f, 5 },   { 1.0e6f, 5.0f, 1.0f, 5 } };
    // Majors come from 1, 2 and 5 times a power of ten, rounded up from the span (0.3 gives 0.5,
    // 2.01 gives 5) and never above 5, even for 1.0e6. Minors divide them by 2, 4 or 5.
    for (const auto& row : rows)
    {
        const auto steps = plvq::rulerSteps(row.span);
        EXPECT_FLOAT_EQ(steps.major, row.major) << row.span;
        EXPECT_FLOAT_EQ(steps.minor, row.minor) << row.span;
        EXPECT_EQ(steps.minorsPerMajor, row.perMajor) << row.span;
    }

    juce::StringArray ticks;
    // -1..1 at 44 px per unit: 0.5 per 22 px -> major 0.5, minor 0.1; -0.5 reads 0.5.
    for (const auto& t : plvq::rulerTicks(-1.0f, 1.0f, 44.0f))
        ticks.add(plvq::formatGeneral(std::round(t.value * 100.0f) / 100.0f) + ":" + plvq::formatGeneral(t.length)
                  + t.label);
    EXPECT_EQ(ticks.joinIntoString(" "), "-1:101 -0.9:3 -0.8:3 -0.7:3 -0.6:3 -0.5:100.5 -0.4:3 -0.3:3 -0.2:3 -0.1:3 "
                                         "0:100 0.1:3 0.2:3 0.3:3 0.4:3 0.5:100.5 0.6:3 0.7:3 0.8:3 0.9:3 1:101");

    // Major 0.2, minor 0.05 (n = 4): a 6-pixel tick half-way between labelled ticks.
    const auto fine = plvq::rulerTicks(0.0f, 0.4f, 22.0f / 0.2f);
    // Unlike the linear grid, the ruler includes its maximum: 0, 0.05, ..., 0.4 is nine ticks.
    ASSERT_EQ(fine.size(), 9u);
    EXPECT_EQ(fine[0].label, "0");
    EXPECT_EQ(fine[2].length, 6.0f);
    EXPECT_EQ(fine[4].label, "0.2");
    EXPECT_EQ(fine[3].length, 3.0f);

    // No ticks for zero or infinite pixels per unit, or for a reversed range.
    EXPECT_TRUE(plvq::rulerTicks(0.0f, 1.0f, 0.0f).empty());
    EXPECT_TRUE(plvq::rulerTicks(0.0f, 1.0f, std::numeric_limits<float>::infinity()).empty());
    EXPECT_TRUE(plvq::rulerTicks(1.0f, 0.0f, 10.0f).empty());
}

TEST(GraphMaths, SnapsToDevicePixelsAndCoversTheDeviceRectangle)
{
    const struct
    {
        float p, k, snapped;
    } snaps[] = { { 10.3f, 1.0f, 10.0f }, { 10.9f, 1.0f, 10.0f }, { 10.3f, 2.0f, 10.0f },
                  { 10.6f, 2.0f, 10.5f }, { 10.3f, 1.5f, 10.3f }, { -0.2f, 1.0f, -1.0f } };
    // Snapping floors p × k to a whole device pixel and divides back, so 10.6 at 2 gives
    // floor(21.2) / 2 = 10.5 and -0.2 at 1 gives -1. At the fractional scale 1.5 the point is left
    // as it is.
    for (const auto& s : snaps)
        EXPECT_FLOAT_EQ(plvq::snapToDevicePixels(s.p, s.k), s.snapped) << s.p << " at " << s.k;

    // The rectangle is scaled, its left and top floored and its right and bottom ceiled: at 2,
    // 10.25 × 2 = 20.5 floors to 20 and 110.25 × 2 = 220.5 ceils to 221, a width of 201.
    EXPECT_EQ(plvq::deviceRectangle({ 10.25f, 5.0f, 100.0f, 50.0f }, 2.0f), juce::Rectangle<int>(20, 10, 201, 100));
    EXPECT_EQ(plvq::deviceRectangle({ 10.25f, 5.5f, 100.0f, 50.0f }, 1.0f), juce::Rectangle<int>(10, 5, 101, 51));
    // A width beyond the range of int saturates at the largest int.
    EXPECT_EQ(plvq::deviceRectangle({ 0.0f, 0.0f, 3.0e9f, 10.0f }, 1.0f).getWidth(),
              std::numeric_limits<int>::max());
}

TEST(GraphMaths, LabelAndTagTexts)
{
    const std::pair<float, const char*> frequencies[] = { { 1500.0f, "1.5k" }, { 2000.0f, "2k" }, { 950.0f, "950" },
                                                          { 30.0f, "30" },     { 10000.0f, "10k" } };
    for (const auto& [hz, text] : frequencies)
        EXPECT_EQ(plvq::frequencyLabel(hz), text) << hz;

    // Tags show magnitudes, so -12 reads 12.0; the kilo forms keep two decimals, giving 21.00k for
    // 21000.
    const std::pair<float, const char*> tags[] = { { 5.0f, "5.00" },       { -12.0f, "12.0" }, { 150.0f, "150" },
                                                   { 1500.0f, "1.50k" },   { 21000.0f, "21.00k" } };
    for (const auto& [value, text] : tags)
        EXPECT_EQ(plvq::guideTagText(value), text) << value;

    EXPECT_EQ(plvq::thresholdTabText(-12.0f), "-12.0dB");
    EXPECT_EQ(plvq::formatGeneral(12.5), "12.5");
}

TEST(GraphMaths, FrequencyGridByDensity)
{
    // Keeps labelled lines up to 1 kHz in the order the entries come, so coarser lines come before
    // finer ones, as in "10 100 1k 50 500".
    const auto labels = [](float d)
    {
        juce::StringArray texts;
        for (const auto& e : plvq::frequencyGridEntries(d))
            if (e.labelled && e.frequencyHz <= 1000.0f)
                texts.add(plvq::frequencyLabel(e.frequencyHz));
        return texts.joinIntoString(" ");
    };
    // Larger densities give sparser grids: 4.5 labels only decades, 2.36 adds the fives, and 0.945
    // also the twos and threes.
    EXPECT_EQ(labels(4.5f), "10 100 1k");
    EXPECT_EQ(labels(2.36f), "10 100 1k 50 500");
    EXPECT_EQ(labels(0.945f), "10 100 1k 20 200 30 300 50 500");
    EXPECT_EQ(plvq::frequencyGridEntries(0.6f).size(), 36u);
    EXPECT_EQ(plvq::frequencyGridEntries(0.3f).size(), 72u);

    // The finest row: 90 lines a decade, 45 of them labelled.
    const auto finest = plvq::frequencyGridEntries(0.1f);
    int inFirstDecade = 0, labelledInFirstDecade = 0;
    // Bounds slightly inside 10 and 100 tolerate float error in the generated frequencies.
    for (const auto& e : finest)
        if (e.frequencyHz >= 9.99f && e.frequencyHz < 99.9f)
        {
            ++inFirstDecade;
            labelledInFirstDecade += e.labelled ? 1 : 0;
        }
    EXPECT_EQ(inFirstDecade, 90);
    EXPECT_EQ(labelledInFirstDecade, 45);

    // Zero or infinite density gives no lines.
    EXPECT_TRUE(plvq::frequencyGridEntries(0.0f).empty());
    EXPECT_TRUE(plvq::frequencyGridEntries(std::numeric_limits<float>::infinity()).empty());
}
} // namespace
