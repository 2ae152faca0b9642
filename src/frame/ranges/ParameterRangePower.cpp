#include "frame/ranges/ParameterRangePower.h"

namespace plvq
{
namespace
{
/** pow(|base|, power) with the sign of base: values and positions outside the bounds keep their side
    of the range instead of turning into NaN (odd roots of negatives) or folding back (even powers). */
float signedPow(float base, float power) noexcept
{
    return base < 0.0f ? -std::pow(-base, power) : std::pow(base, power);
}
} // namespace

ParameterRangePower::ParameterRangePower(const juce::String& unitText, juce::Range<float> range, float exponentValue)
    : ParameterRange(unitText, range), exponent(exponentValue)
{
    jassert(exponentValue > 0.0f);
}

float ParameterRangePower::convertTo0to1(float value) const
{
    const float span = std::abs(end - start);
    if (span == 0.0f || exponent <= 0.0f)
        return 0.0f;
    return signedPow((nanToStart(value) - start) / span, 1.0f / exponent);
}

float ParameterRangePower::convertFrom0to1(float position) const
{
    return start + signedPow(nanToZero(position), exponent) * (end - start);
}
} // namespace plvq
