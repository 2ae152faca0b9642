#pragma once

#include "frame/ranges/ParameterRange.h"

namespace plvq
{
/** Two power-law halves about a centre value, which sits at position 0.5 (modulation depths in
    semitones or octaves, fine near zero and coarse at the ends).

    Always built with start < centre < end. Threads as ParameterRange.
*/
class ParameterRangePowerSym : public ParameterRange
{
public:
    ParameterRangePowerSym(const juce::String& unitText, juce::Range<float> range, float centreValue,
                           float exponentValue);

    float convertTo0to1(float value) const override;
    float convertFrom0to1(float position) const override;

    float centre = 0.0f;
    float exponent = 1.0f;
};
} // namespace plvq
