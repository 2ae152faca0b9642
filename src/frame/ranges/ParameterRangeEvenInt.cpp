/*
 * Maps even-only whole numbers: positions go through the integer mapping and odd results step up
 * by one, text is rounded to an even number, and the step count comes from the span.
 */
#include "frame/ranges/ParameterRangeEvenInt.h"

namespace plvq
{
ParameterRangeEvenInt::ParameterRangeEvenInt(juce::Range<int> range, const juce::String& unitText)
    : ParameterRangeInt(range, unitText)
{
}

float ParameterRangeEvenInt::convertFrom0to1(float position) const
{
    const float value = ParameterRangeInt::convertFrom0to1(position);
    // fmod keeps the sign of its first argument, so -3 gives -1, which is non-zero, and the value
    // becomes -2.
    if (std::isfinite(value) && std::fmod(value, 2.0f) != 0.0f)
        return value + 1.0f;
    return value;
}

juce::String ParameterRangeEvenInt::getTextForValue(float value) const
{
    const float v = nanToStart(value);
    if (const auto* label = findLabelTextForValue(v))
        return *label;
    // The 0.0001 bias sends odd values up: v = 3 gives 2 * trunc(2.0001) = 4, while v = 4 gives 2
    // * trunc(2.5001) = 4 as well.
    return wholeNumberText(2.0 * std::trunc(static_cast<double>(v) * 0.5 + 0.5001));
}

float ParameterRangeEvenInt::getValueForText(const juce::String& text) const
{
    float labelled = 0.0f;
    if (findLabelValueForText(text, labelled))
        return labelled;
    return static_cast<float>(2.0 * std::round(static_cast<double>(readLeadingInteger(text)) * 0.5));
}

int ParameterRangeEvenInt::getNumSteps() const
{
    return static_cast<int>(absoluteSpan() + 1.5f);
}
} // namespace plvq
