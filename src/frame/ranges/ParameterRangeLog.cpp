#include "frame/ranges/ParameterRangeLog.h"

#include <algorithm>

namespace plvq
{
namespace
{
constexpr float smallestValue = 1e-6f;
}

ParameterRangeLog::ParameterRangeLog(const juce::String& unitText, juce::Range<float> range)
    : ParameterRange(unitText, range)
{
    updateLogFields();
}

float ParameterRangeLog::convertTo0to1(float value) const
{
    return (std::log2(std::max(nanToStart(value), smallestValue)) - logStart) * invLogSpan;
}

float ParameterRangeLog::convertFrom0to1(float position) const
{
    return std::pow(2.0f, nanToZero(position) * logSpan + logStart);
}

void ParameterRangeLog::setRange(float newStart, float newEnd)
{
    ParameterRange::setRange(newStart, newEnd);
    updateLogFields();
}

void ParameterRangeLog::updateLogFields() noexcept
{
    // Bounds at or below zero have no logarithm: they count as the smallest value, as values do, and
    // coinciding bounds map everything to position 0 instead of dividing by zero.
    const float low = std::max(start, smallestValue);
    const float high = std::max(end, smallestValue);
    logStart = std::log2(low);
    logSpan = std::log2(high / low);
    invLogSpan = logSpan != 0.0f ? 1.0f / logSpan : 0.0f;
}
} // namespace plvq
