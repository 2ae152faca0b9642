#pragma once

#include "frame/ranges/ParameterRange.h"

namespace plvq
{
/** A linear pan position shown with the side letters: -30 is "30L", 30 is "30R", 0 is "0".

    Value labels are not used. Threads as ParameterRange.
*/
class ParameterRangePan : public ParameterRange
{
public:
    ParameterRangePan(const juce::String& unitText, juce::Range<float> range);

    juce::String getTextForValue(float value) const override;
    /** The leading number; "off" or "centre" give 0, an 'l' makes it left (negative), an 'r' right. */
    float getValueForText(const juce::String& text) const override;
};
} // namespace plvq
