/*
 * Two-state mapping over 0..1: any non-zero value or position collapses to 1, and text is read as
 * on/off words or as a number.
 */
#include "frame/ranges/ParameterRangeOnOff.h"

namespace plvq
{
ParameterRangeOnOff::ParameterRangeOnOff() : ParameterRange({}, 0.0f, 1.0f)
{
}

float ParameterRangeOnOff::convertTo0to1(float value) const
{
    return nanToStart(value) == 0.0f ? 0.0f : 1.0f;
}

float ParameterRangeOnOff::convertFrom0to1(float position) const
{
    return nanToZero(position) == 0.0f ? 0.0f : 1.0f;
}

juce::String ParameterRangeOnOff::getTextForValue(float value) const
{
    return nanToStart(value) > 0.0f ? "on" : "off";
}

float ParameterRangeOnOff::getValueForText(const juce::String& text) const
{
    // The comma is swapped for a point first, so "0,5" reads as 0.5.
    float result = readLeadingNumber(text.replace(",", "."));

    if (text.containsIgnoreCase("on") || text.containsIgnoreCase("tr") || text.startsWithChar('y'))
        result = 1.0f;

    // The off words are checked after the on words so they win: "none" contains "on" but still
    // gives 0.
    if (text.containsIgnoreCase("of") || text.containsIgnoreCase("fa") || text.startsWithChar('n'))
        return 0.0f;
    return result;
}

int ParameterRangeOnOff::getNumSteps() const
{
    return 2;
}

bool ParameterRangeOnOff::isDiscrete() const
{
    return true;
}
} // namespace plvq
