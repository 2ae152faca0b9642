/*
 * Two-sided power mapping about a centre that sits at position 0.5. Each half raises the fraction
 * of its own half-range to the exponent, so both directions follow the same curve shape even when
 * the halves differ in width.
 */
#include "frame/ranges/ParameterRangePowerSym.h"

namespace plvq
{
ParameterRangePowerSym::ParameterRangePowerSym(const juce::String& unitText, juce::Range<float> range,
                                               float centreValue, float exponentValue)
    : ParameterRange(unitText, range), centre(centreValue), exponent(exponentValue)
{
    jassert(exponentValue > 0.0f);
}

float ParameterRangePowerSym::convertTo0to1(float value) const
{
    const float v = nanToStart(value);
    const float edge = v >= centre ? end : start;
    // A half with no width would divide by zero, so the value is placed at the midpoint.
    if (edge == centre || exponent <= 0.0f)
        return 0.5f;

    // The ratio is never negative: v and the edge lie on the same side of the centre.
    const float half = 0.5f * std::pow((v - centre) / (edge - centre), 1.0f / exponent);
    return v >= centre ? 0.5f + half : 0.5f - half;
}

float ParameterRangePowerSym::convertFrom0to1(float position) const
{
    // y runs from -1 at position 0 to +1 at position 1. With start -12, centre 0, end 12 and
    // exponent 2, position 0.75 gives y = 0.5, then 0.25 * 12 = 3.
    const float y = 2.0f * nanToZero(position) - 1.0f;
    const float edge = y < 0.0f ? start : end;
    return centre + std::pow(std::abs(y), exponent) * (edge - centre);
}
} // namespace plvq
