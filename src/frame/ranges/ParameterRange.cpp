/*
 * Implements the linear base range: positions come from the start and the span end minus start,
 * which is negative for a downward range. Text conversion looks up the value labels first and
 * falls back to number formatting or number reading. Each label stores the position computed when
 * it was set, so label lookups compare positions with a fixed tolerance. The protected static
 * readers and printer are for subclasses too.
 */
#include "frame/ranges/ParameterRange.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace plvq
{
namespace
{
/** Labels cover values whose positions lie this close to theirs. */
constexpr float labelTolerance = 0.001f;

// NaN becomes 0, and anything beyond the float range, infinities included, becomes the largest
// finite float of that sign; 1e300 gives about 3.4e38.
float toFiniteFloat(double value) noexcept
{
    constexpr double largest = std::numeric_limits<float>::max();
    if (std::isnan(value))
        return 0.0f;
    return static_cast<float>(std::clamp(value, -largest, largest));
}
} // namespace

ParameterRange::ParameterRange(const juce::String& unitText, juce::Range<float> range)
    : ParameterRange(unitText, range.getStart(), range.getEnd())
{
}

ParameterRange::ParameterRange(const juce::String& unitText, float startValue, float endValue) : unit(unitText)
{
    // Stored directly: a virtual call from here would not reach a subclass anyway, and the base
    // step of setRange is exactly this store.
    start = startValue;
    end = endValue;
}

float ParameterRange::convertTo0to1(float value) const
{
    const float span = end - start;
    // Returning here avoids a division that would give NaN (0/0) or an infinity.
    if (span == 0.0f)
        return 0.0f;
    // With start 40 and end 1, value 30 gives (30 - 40) / -39, about 0.256.
    return (nanToStart(value) - start) / span;
}

float ParameterRange::clampValue(double value) const noexcept
{
    if (std::isnan(value))
        return start;
    // Taking min and max lets a downward range clamp too, since std::clamp needs low <= high; with
    // start 40 and end 1, a value of 100 gives 40.
    const auto low = static_cast<double>(std::min(start, end));
    const auto high = static_cast<double>(std::max(start, end));
    return static_cast<float>(std::clamp(value, low, high));
}

float ParameterRange::convertFrom0to1(float position) const
{
    const float span = end - start;
    if (span == 0.0f)
        return start;
    // With start 40 and end 1, position 0.5 gives 40 + 0.5 * -39 = 20.5.
    return start + nanToZero(position) * span;
}

juce::String ParameterRange::getTextForValue(float value) const
{
    const float v = nanToStart(value);
    if (const auto* label = findLabelTextForValue(v))
        return *label;

    const float magnitude = std::abs(v);
    int decimals = 0;
    if (std::isfinite(magnitude))
    {
        // Counts the digits before the point and leaves the rest of significantDigits for
        // decimals. With 3 significant digits, 12.345 gives 2 digits and 1 decimal ("12.3"); 0.05
        // counts as 1 digit and gets 2 decimals; 1234 gets 0. An infinite value skips this step
        // and has no decimals.
        const float integerDigits = std::floor(std::max(std::log10(magnitude), 0.0f)) + 1.0f;
        decimals = std::clamp(significantDigits - static_cast<int>(integerDigits), 0, 30);
    }

    char buffer[64];
    // One byte is held back for the terminating zero. A value like -0.0001 gets 2 decimals and
    // prints "-0.00", which the check below turns into "0".
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, static_cast<double>(v),
                                      std::chars_format::fixed, decimals);
    *result.ptr = '\0';

    // Values that print as a run of zeros read as plain "0", also when they are slightly negative.
    if (magnitude < 0.01f && result.ptr > buffer && result.ptr[-1] == '0')
        return "0";
    return juce::String(buffer);
}

float ParameterRange::getValueForText(const juce::String& text) const
{
    float labelled = 0.0f;
    // A label's text wins over any number it contains.
    if (findLabelValueForText(text, labelled))
        return labelled;
    // Text with no number in front reads as 0.
    return readLeadingNumber(text);
}

int ParameterRange::getNumSteps() const
{
    return 0;
}

juce::String ParameterRange::getUnit() const
{
    return unit;
}

void ParameterRange::setRange(float newStart, float newEnd)
{
    if (newStart == start && newEnd == end)
        return;
    // Label positions are not recomputed, so each label keeps the position it had under the old
    // bounds.
    start = newStart;
    end = newEnd;
}

bool ParameterRange::isDiscrete() const
{
    return false;
}

void ParameterRange::setScaleMarks(bool mirrored, const std::vector<float>& major, const std::vector<float>& medium,
                                   const std::vector<float>& minor)
{
    scaleMarks.clear();
    for (const float v : major)
        scaleMarks.push_back({ v, 0 });
    for (const float v : medium)
        scaleMarks.push_back({ v, 1 });
    for (const float v : minor)
        scaleMarks.push_back({ v, 2 });

    if (mirrored)
    {
        // The count is taken before appending, so the copies are not mirrored again. A zero mark
        // is skipped, since its negation is itself.
        const size_t declared = scaleMarks.size();
        for (size_t i = 0; i < declared; ++i)
            if (scaleMarks[i].value != 0.0f)
                scaleMarks.push_back({ -scaleMarks[i].value, scaleMarks[i].level });
    }
}

void ParameterRange::setValueLabel(const juce::String& text, float value)
{
    for (auto& label : valueLabels)
    {
        // Exact equality: two values a rounding step apart make two labels.
        if (label.value == value)
        {
            label.normalisedValue = convertTo0to1(value);
            label.text = text;
            return;
        }
    }
    valueLabels.push_back({ value, convertTo0to1(value), text });
}

const juce::String* ParameterRange::findLabelTextForValue(float value) const
{
    if (valueLabels.empty())
        return nullptr;

    const float position = convertTo0to1(value);
    for (const auto& label : valueLabels)
        if (std::abs(label.normalisedValue - position) < labelTolerance)
            return &label.text;
    return nullptr;
}

bool ParameterRange::findLabelValueForText(const juce::String& text, float& valueOut) const
{
    for (const auto& label : valueLabels)
    {
        if (label.text.equalsIgnoreCase(text))
        {
            valueOut = label.value;
            return true;
        }
    }
    return false;
}

float ParameterRange::readLeadingNumber(const juce::String& text)
{
    // Only the plain decimal form is taken: the characters are copied first so that words such as
    // "nan" or "inf" never reach the number reader.
    auto p = text.getCharPointer().findEndOfWhitespace();
    std::string number;

    if (*p == '-' || *p == '+')
        number += static_cast<char>(p.getAndAdvance());

    bool hasDigits = false;
    bool hasPoint = false;
    // A second point ends the number, so "1.2.3" reads as 1.2.
    for (;;)
    {
        const auto c = *p;
        if (c >= '0' && c <= '9')
            hasDigits = true;
        else if (c == '.' && ! hasPoint)
            hasPoint = true;
        else
            break;
        number += static_cast<char>(c);
        ++p;
    }

    // A lone sign or point gives 0.
    if (! hasDigits)
        return 0.0f;

    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        std::string exponent = "e";
        if (*q == '-' || *q == '+')
            exponent += static_cast<char>(q.getAndAdvance());
        // The exponent joins only when digits follow it, so "5e" and "5e-" read as 5.
        if (*q >= '0' && *q <= '9')
        {
            while (*q >= '0' && *q <= '9')
                exponent += static_cast<char>(q.getAndAdvance());
            number += exponent;
        }
    }

    auto reader = juce::CharPointer_ASCII(number.c_str());
    // Whatever double comes back, toFiniteFloat narrows it to a finite float.
    return toFiniteFloat(juce::CharacterFunctions::readDoubleValue(reader));
}

std::int64_t ParameterRange::readLeadingInteger(const juce::String& text)
{
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();

    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = p.getAndAdvance() == '-';

    std::int64_t magnitude = 0;
    while (*p >= '0' && *p <= '9')
    {
        // The magnitude stops growing at limit + 1, so any number of digits stays within 64 bits;
        // "99999999999" holds at 2147483648.
        magnitude = std::min(magnitude * 10 + static_cast<std::int64_t>(p.getAndAdvance() - '0'), limit + 1);
    }
    // A negative number keeps limit + 1, giving -2147483648, the lowest 32-bit value, while a
    // positive one is cut to 2147483647.
    return negative ? -std::min(magnitude, limit + 1) : std::min(magnitude, limit);
}

juce::String ParameterRange::wholeNumberText(double wholeValue)
{
    char buffer[64];
    // Adding +0.0 turns a negative zero into zero, so -0.4 rounds to "0", not "-0".
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer) - 1, wholeValue + 0.0,
                                      std::chars_format::fixed, 0);
    *result.ptr = '\0';
    return juce::String(buffer);
}
} // namespace plvq
