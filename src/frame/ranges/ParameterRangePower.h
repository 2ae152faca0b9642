#pragma once

#include "frame/ranges/ParameterRange.h"

namespace plvq
{
/** A power-law mapping: position x holds start + x^exponent * (end - start).

    An exponent above 1 spends more of the travel on small values ("ms" 1..500 with exponent 3 puts
    63.375 at 0.5). Always built with the start below the end and an exponent above 0. Threads as
    ParameterRange.
*/
class ParameterRangePower : public ParameterRange
{
public:
    ParameterRangePower(const juce::String& unitText, juce::Range<float> range, float exponentValue);

    float convertTo0to1(float value) const override;
    float convertFrom0to1(float position) const override;

    float exponent = 1.0f;
};
} // namespace plvq
