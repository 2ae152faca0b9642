/*
 * Turns axis ranges and pixel densities into step choices, grid-line and tick lists, device-pixel
 * rectangles and label texts, keeping no state between calls. linearGridEntries and rulerTicks
 * each pick a GridSteps row from a table by the value span that a fixed pixel distance covers.
 * They then walk upward in minor steps from a major multiple at or below the range, counting down
 * minors to tell majors from medium and minor lines. Labels are printed by formatGeneral or by the
 * fixed-decimal helper. Each float walk stops early when a step no longer changes the value.
 */
#include "ui/toolkit/graph/GraphMaths.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

namespace plvq
{
namespace
{
// Prints the value with a fixed number of decimals and appends the suffix; snprintf cuts the text
// at 63 characters rather than writing past the buffer.
juce::String formatFixed(double value, int decimals, const char* suffix = "")
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.*f%s", decimals, value, suffix);
    return juce::String(buffer);
}

/** floor or ceil of a device coordinate, saturated to the int range. */
int saturate(double v)
{
    // The clamp is needed because casting a double outside the int range to int is undefined; NaN
    // is caught first because it passes through std::clamp unchanged.
    constexpr double low = static_cast<double>(std::numeric_limits<int>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<int>::max());
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, low, high));
}
} // namespace

// Example: a span of 3 per 24 pixels passes the 1 and 2 rows and stops at {5, 1, 5}, giving majors
// every 5 and lines every 1; NaN fails every comparison and falls through to none.
std::optional<GridSteps> linearGridSteps(float spanPer24Pixels)
{
    static constexpr std::array<GridSteps, 6> rows { { { 1.0f, 0.5f, 2 },
                                                       { 2.0f, 0.5f, 4 },
                                                       { 5.0f, 1.0f, 5 },
                                                       { 10.0f, 5.0f, 2 },
                                                       { 20.0f, 5.0f, 4 },
                                                       { 50.0f, 10.0f, 5 } } };
    for (const auto& row : rows)
        if (spanPer24Pixels <= row.major)
            return row;
    return std::nullopt; // above the last row, or not a number
}

std::vector<LinearGridEntry> linearGridEntries(float minValue, float maxValue, float heightPixels, bool majorsOnly)
{
    std::vector<LinearGridEntry> entries;
    // The negated comparisons also reject a NaN height or range bound.
    if (!(heightPixels > 0.0f) || !(maxValue > minValue))
        return entries;
    // Example: 0 ... 100 on 240 pixels covers 10 per 24 pixels, which picks majors every 10 and
    // minors every 5.
    const auto steps = linearGridSteps(24.0f * (maxValue - minValue) / heightPixels);
    if (!steps)
        return entries;

    const auto n = juce::roundToInt(steps->major / steps->minor);
    // The walk starts at the major multiple at or below minValue, so the first entry is always a
    // major; e.g. minValue -7 with majors of 5 starts at -10, so entries can lie below minValue.
    auto v = std::floor(minValue / steps->major) * steps->major;
    // counter is the number of minor steps left until the next major. With n = 4 it runs 0
    // (major), 3 (minor), 2 (medium), 1 (minor), 0 (major).
    for (int counter = 0; v < maxValue; --counter)
    {
        if (counter == 0)
        {
            // The label shows the magnitude only, so -10 reads "10".
            entries.push_back({ v, majorsOnly ? 0.0f : 11.0f, formatGeneral(std::abs(v)) });
            counter = n;
        }
        else if (!majorsOnly)
        {
            entries.push_back({ v, n == 4 && counter == 2 ? 6.0f : 3.0f, {} });
        }
        const auto next = v + steps->minor;
        if (next == v) // far from zero a float step may vanish: stop instead of looping for ever
            break;
        v = next;
    }
    return entries;
}

// Example: at 100 pixels per unit 22 pixels cover 0.22, which first fits the 0.5 limit and picks
// {0.5, 0.1, 5}; spans above 2, and NaN, take the last row.
GridSteps rulerSteps(float spanPer22Pixels)
{
    static constexpr std::array<float, 6> limits { 0.05f, 0.1f, 0.2f, 0.5f, 1.0f, 2.0f };
    static constexpr std::array<GridSteps, 7> rows { { { 0.05f, 0.01f, 5 },
                                                       { 0.1f, 0.05f, 2 },
                                                       { 0.2f, 0.05f, 4 },
                                                       { 0.5f, 0.1f, 5 },
                                                       { 1.0f, 0.5f, 2 },
                                                       { 2.0f, 0.5f, 4 },
                                                       { 5.0f, 1.0f, 5 } } };
    for (size_t i = 0; i < limits.size(); ++i)
        if (spanPer22Pixels <= limits[i])
            return rows[i];
    return rows.back();
}

std::vector<RulerTick> rulerTicks(float minValue, float maxValue, float pixelsPerUnit)
{
    std::vector<RulerTick> ticks;
    // A range whose width overflows to infinity is rejected, but equal min and max are allowed and
    // yield the ticks at that value.
    if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit) || !(maxValue >= minValue)
        || !std::isfinite(maxValue - minValue))
        return ticks;
    const auto steps = rulerSteps(22.0f / pixelsPerUnit);
    const auto n = steps.minorsPerMajor;
    // Starting one major below the floor multiple makes the walk enter the range with c in phase
    // (0 at a major). The 0.0001 tolerance keeps end values that float drift would push just past
    // maxValue.
    for (auto [v, c] = std::pair { (std::floor(minValue / steps.major) - 1.0f) * steps.major, 0 };
         v <= maxValue + 0.0001f;)
    {
        if (v > minValue - 0.0001f)
        {
            if (c == 0)
                ticks.push_back({ v, 10.0f, formatGeneral(std::abs(std::round(v / steps.minor) * steps.minor)) });
            else
                ticks.push_back({ v, n == 4 && c == 2 ? 6.0f : 3.0f, {} });
        }
        // c counts down from n - 1 after each major, also for ticks skipped below the range: with
        // n = 5 it runs 0, 4, 3, 2, 1, 0, so every fifth tick is a major.
        c = c == 0 ? n - 1 : c - 1;
        const auto next = v + steps.minor;
        if (next == v)
            break;
        v = next;
    }
    return ticks;
}

juce::String formatGeneral(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.6g", value);
    return juce::String(buffer);
}

float snapToDevicePixels(float position, float scale)
{
    if (scale == 1.0f)
        return std::floor(position);
    if (scale == 2.0f)
        return std::floor(2.0f * position) / 2.0f;
    return position;
}

// Example: x 0.5, width 2 at scale 2 gives x0 = floor(1) = 1 and x1 = ceil(5) = 5, width 4. Widths
// are taken in 64 bits so x1 - x0 cannot overflow when the two ends saturate at opposite limits; a
// negative extent gives width 0.
juce::Rectangle<int> deviceRectangle(juce::Rectangle<float> area, float scale)
{
    const auto k = static_cast<double>(scale);
    const auto x0 = saturate(std::floor(area.getX() * k));
    const auto y0 = saturate(std::floor(area.getY() * k));
    const auto x1 = saturate(std::ceil(static_cast<double>(area.getRight()) * k));
    const auto y1 = saturate(std::ceil(static_cast<double>(area.getBottom()) * k));
    const auto w = std::max<juce::int64>(0, static_cast<juce::int64>(x1) - x0);
    const auto h = std::max<juce::int64>(0, static_cast<juce::int64>(y1) - y0);
    return { x0, y0, saturate(static_cast<double>(w)), saturate(static_cast<double>(h)) };
}

juce::String frequencyLabel(float frequencyHz)
{
    if (frequencyHz < 1000.0f)
        return formatFixed(frequencyHz, 0);
    const auto q = frequencyHz * 0.001f;
    // The first decimal is rounded; when it rounds to 0 the decimals are dropped, e.g. 2040 Hz
    // gives q = 2.04 and a first decimal of 0, so the text is "2k".
    const auto firstDecimal = std::floor((q - std::floor(q)) * 10.0f + 0.5f);
    return formatFixed(q, firstDecimal == 0.0f ? 0 : 1, "k");
}

std::vector<FrequencyGridEntry> frequencyGridEntries(float d)
{
    std::vector<FrequencyGridEntry> entries;
    if (!(d > 0.0f) || !std::isfinite(d))
        return entries;

    // Each k adds four entries, k times 10, 100, 1000 and 10000, so entries come grouped by k
    // rather than sorted by frequency (k = 2 gives 20, 200, 2000, 20000).
    const auto addSeries = [&entries](float k, bool labelled)
    {
        for (const auto decade : { 10.0f, 100.0f, 1000.0f, 10000.0f })
            entries.push_back({ k * decade, labelled });
    };
    // The rounded tenths digit of k: 2.5 gives 5, 3.0 gives 0.
    const auto firstDecimal = [](float k) { return static_cast<int>(std::floor((k - std::floor(k)) * 10.0f + 0.5f)); };

    if (d > 0.5f)
    {
        for (int k = 1; k <= 9; ++k)
        {
            // A larger density means more octaves share 100 pixels, so fewer series are labelled:
            // above 4 only the 1 series, above 2 the 1 and 5 series.
            const bool labelled = d > 4.0f   ? k == 1
                                  : d > 2.0f ? (k == 1 || k == 5)
                                  : d > 0.8f ? (k == 1 || k == 2 || k == 3 || k == 5)
                                             : true;
            addSeries(static_cast<float>(k), labelled);
        }
    }
    else if (d > 0.2f)
    {
        // Half steps: only whole k are labelled, so 2 is labelled and 2.5 is not.
        for (float k = 1.0f; k < 10.0f; k += 0.5f)
            addSeries(k, firstDecimal(k) == 0);
    }
    else
    {
        // Tenth steps: only even tenths are labelled (1.0, 1.2, 1.4 ...); firstDecimal rounds away
        // the error that repeated 0.1 additions build up.
        for (float k = 1.0f; k < 10.0f; k += 0.1f)
            addSeries(k, firstDecimal(k) % 2 == 0);
    }
    return entries;
}

juce::String guideTagText(float value)
{
    // The sign is dropped; e.g. -1234.5 becomes 1234.5 and prints as "1.23k".
    const auto v = std::abs(static_cast<double>(value));
    if (v < 10.0)
        return formatFixed(v, 2);
    if (v < 100.0)
        return formatFixed(v, 1);
    if (v < 1000.0)
        return formatFixed(v, 0);
    return formatFixed(v * 0.001, 2, "k");
}

juce::String thresholdTabText(float valueDb)
{
    // %.1f keeps a minus sign, so -12 prints as "-12.0dB".
    return formatFixed(valueDb, 1, "dB");
}
} // namespace plvq
