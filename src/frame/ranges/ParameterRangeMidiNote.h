#pragma once

#include "frame/ranges/ParameterRangeInt.h"

namespace plvq
{
/** MIDI note numbers shown and read as note names: 60 is "C4", 0 is "C-1", 127 is "G9".

    Threads as ParameterRange.
*/
class ParameterRangeMidiNote : public ParameterRangeInt
{
public:
    ParameterRangeMidiNote(juce::Range<int> range, const juce::String& unitText);

    /** The note name of the rounded value; empty outside 0..127. */
    juce::String getTextForValue(float value) const override;
    /** A note name such as "C4", "c#4" or "Bb3", limited to 0..127; anything else gives 0. */
    float getValueForText(const juce::String& text) const override;
};
} // namespace plvq
