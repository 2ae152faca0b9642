/*
 * Choice-list mapping over indices 0..n-1 that shows and reads choice names, falling back to plain
 * integers outside the list.
 */
#include "frame/ranges/ParameterRangeStrings.h"

namespace plvq
{
// n names end at n - 1, so an empty list gives the bounds 0 and -1.
ParameterRangeStrings::ParameterRangeStrings(const std::vector<juce::String>& choiceNames)
    : ParameterRangeInt({}, 0.0f, static_cast<float>(choiceNames.size()) - 1.0f), choices(choiceNames)
{
}

juce::String ParameterRangeStrings::getTextForValue(float value) const
{
    // Ties round to the even index, so 2.5 picks index 2 and 1.5 picks index 2.
    const double index = roundHalfToEven(static_cast<double>(nanToStart(value)) - start);
    if (index >= 0.0 && index < static_cast<double>(choices.size()))
        return choices[static_cast<size_t>(index)];
    return wholeNumberText(index);
}

float ParameterRangeStrings::getValueForText(const juce::String& text) const
{
    // Exact matches are tried over the whole list first, so with "Low Cut" before "Cut", the text
    // "cut" gives 1 rather than 0.
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].equalsIgnoreCase(text))
            return static_cast<float>(i);

    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].containsIgnoreCase(text))
            return static_cast<float>(i);

    return static_cast<float>(readLeadingInteger(text));
}

int ParameterRangeStrings::getNumSteps() const
{
    return static_cast<int>(absoluteSpan() + 1.5f);
}
} // namespace plvq
