/*
 * Maps whole-number parameters to and from normalised positions and text, rounding to the nearest
 * integer in each direction. Labels are tried first in both text directions, and decimal digits
 * are the fallback.
 */
#include "frame/ranges/ParameterRangeInt.h"

namespace plvq
{
ParameterRangeInt::ParameterRangeInt(juce::Range<int> range, const juce::String& unitText)
    : ParameterRangeInt(unitText, static_cast<float>(range.getStart()), static_cast<float>(range.getEnd()))
{
}

ParameterRangeInt::ParameterRangeInt(const juce::String& unitText, float startValue, float endValue)
    : ParameterRange(unitText, startValue, endValue)
{
}

float ParameterRangeInt::convertTo0to1(float value) const
{
    const float span = absoluteSpan();
    // Coinciding bounds would divide by zero, so every value then sits at position 0.
    if (span == 0.0f)
        return 0.0f;
    return (std::floor(nanToStart(value) + 0.5f) - start) / span;
}

float ParameterRangeInt::convertFrom0to1(float position) const
{
    // Adding 0.5 before floor rounds to the nearest integer: with start 0 and span 10, position
    // 0.34 gives floor(3.9) = 3.
    return std::floor(start + 0.5f + nanToZero(position) * absoluteSpan());
}

juce::String ParameterRangeInt::getTextForValue(float value) const
{
    const float v = nanToStart(value);
    if (const auto* label = findLabelTextForValue(v))
        return *label;
    return wholeNumberText(roundHalfToEven(static_cast<double>(v)));
}

float ParameterRangeInt::getValueForText(const juce::String& text) const
{
    float labelled = 0.0f;
    if (findLabelValueForText(text, labelled))
        return labelled;
    return static_cast<float>(readLeadingInteger(text));
}

bool ParameterRangeInt::isDiscrete() const
{
    return true;
}

double ParameterRangeInt::roundHalfToEven(double value) noexcept
{
    double rounded = std::floor(value + 0.5);
    // Only an exact tie is corrected: 2.5 floors to 3, 3 - 2.5 is 0.5 and 3 is odd, so the result
    // is 2, while 3.5 keeps 4.
    if (rounded - value == 0.5 && std::fmod(rounded, 2.0) != 0.0)
        rounded -= 1.0;
    return rounded;
}
} // namespace plvq
