#pragma once

#include "frame/ranges/ParameterRangeInt.h"

#include <vector>

namespace plvq
{
/** A list of choice names over the values 0..n-1; empty unit. Value labels are not used.

    Threads as ParameterRange.
*/
class ParameterRangeStrings : public ParameterRangeInt
{
public:
    explicit ParameterRangeStrings(const std::vector<juce::String>& choiceNames);

    /** The name at the rounded index; an index outside the list shows as the index in decimal. */
    juce::String getTextForValue(float value) const override;
    /** The index of a name equal to the text, else of the first name containing it (ignoring case),
        else the integer at the start of the text. */
    float getValueForText(const juce::String& text) const override;
    int getNumSteps() const override;

    std::vector<juce::String> choices;
};
} // namespace plvq
