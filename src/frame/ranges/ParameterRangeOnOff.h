#pragma once

#include "frame/ranges/ParameterRange.h"

namespace plvq
{
/** Two states over 0..1: every non-zero value is "on" at position 1. Empty unit.

    Value labels are not used. Threads as ParameterRange.
*/
class ParameterRangeOnOff : public ParameterRange
{
public:
    ParameterRangeOnOff();

    float convertTo0to1(float value) const override;
    float convertFrom0to1(float position) const override;
    /** "on" for values above 0, else "off". */
    juce::String getTextForValue(float value) const override;
    /** Words such as "on", "true", "yes" give 1 and "off", "false", "no", "none" give 0; otherwise the
        leading number (a decimal comma counts as a point), which is not limited to 0 and 1. */
    float getValueForText(const juce::String& text) const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
};
} // namespace plvq
