#pragma once

#include "frame/ranges/ParameterRange.h"

namespace plvq
{
/** Whole numbers: positions map to the nearest integer, text is the integer in decimal.

    Always built with the start below the end. Threads as ParameterRange.
*/
class ParameterRangeInt : public ParameterRange
{
public:
    ParameterRangeInt(juce::Range<int> range, const juce::String& unitText);

    float convertTo0to1(float value) const override;
    float convertFrom0to1(float position) const override;
    /** A label within 0.001 of the value's position, else the value rounded half to even. */
    juce::String getTextForValue(float value) const override;
    /** A label equal to the text ignoring case, else the integer at the start of the text. */
    float getValueForText(const juce::String& text) const override;
    bool isDiscrete() const override;

protected:
    /** For subclasses whose bounds are not a juce::Range<int> (a choice list of n names ends at n - 1). */
    ParameterRangeInt(const juce::String& unitText, float startValue, float endValue);

    /** The distance between the bounds, whichever way round they are. */
    float absoluteSpan() const noexcept { return std::abs(end - start); }
    /** Rounds to the nearest whole number, a value exactly halfway going to the even neighbour. */
    static double roundHalfToEven(double value) noexcept;
};
} // namespace plvq
