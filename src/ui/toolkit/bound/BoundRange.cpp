/*
 * Converts a ParameterRange and tree properties into the plain values the bound widgets use. Start
 * and end are treated as unordered wherever the bounds are compared.
 */
#include "ui/toolkit/bound/BoundRange.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cmath>

namespace plvq
{
std::vector<ParameterRange::ScaleMark> BoundRange::normalisedMarks(const ParameterRange& range)
{
    std::vector<ParameterRange::ScaleMark> marks;
    marks.reserve(range.scaleMarks.size());
    for (const auto& mark : range.scaleMarks)
        marks.push_back({ range.convertTo0to1(mark.value), mark.level });
    return marks;
}

float BoundRange::clamp(const ParameterRange& range, float value) noexcept
{
    const auto low = std::min(range.start, range.end);
    const auto high = std::max(range.start, range.end);
    // NaN fails every comparison and std::clamp would pass it through, so it is caught first. For
    // example, with start 10 and end −5, 12 gives 10 and −8 gives −5.
    if (std::isnan(value))
        return low;
    return std::clamp(value, low, high);
}

bool BoundRange::containsZero(const ParameterRange& range) noexcept
{
    return std::min(range.start, range.end) <= 0.0f && 0.0f <= std::max(range.start, range.end);
}

float BoundRange::readFloat(const juce::ValueTree& tree, const juce::Identifier& property)
{
    // The var default of 0.0 covers a missing property or an invalid node.
    return static_cast<float>(static_cast<double>(tree.getProperty(property, 0.0)));
}
} // namespace plvq
