#pragma once

#include "frame/ranges/ParameterRangeInt.h"

namespace plvq
{
/** Whole numbers restricted to even values (pole counts of filters that come in pairs).

    Odd values map up to the next even one in both directions of text and position. Threads as
    ParameterRange.
*/
class ParameterRangeEvenInt : public ParameterRangeInt
{
public:
    ParameterRangeEvenInt(juce::Range<int> range, const juce::String& unitText);

    /** As the integer mapping, then odd results step up by one. */
    float convertFrom0to1(float position) const override;
    /** A label, else 2 * trunc(v / 2 + 0.5001): odd values show the next even number. */
    juce::String getTextForValue(float value) const override;
    /** A label, else the leading integer n as 2 * round(n / 2), halves away from zero. */
    float getValueForText(const juce::String& text) const override;
    int getNumSteps() const override;
};
} // namespace plvq
