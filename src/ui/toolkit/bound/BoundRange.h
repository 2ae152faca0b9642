#pragma once

#include "frame/ranges/ParameterRange.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace plvq
{
/** What the numeric tree-bound widgets take from their parameter range, kept in one place so
    that the knob, the drag field and the range slider agree. Plain functions, any thread. */
struct BoundRange
{
    /** The range's scale marks with each value replaced by its position 0..1, levels kept. */
    static std::vector<ParameterRange::ScaleMark> normalisedMarks(const ParameterRange& range);

    /** The value limited to min(start, end) .. max(start, end); NaN gives the lower end. */
    static float clamp(const ParameterRange& range, float value) noexcept;

    /** True when min(start, end) <= 0 <= max(start, end). */
    static bool containsZero(const ParameterRange& range) noexcept;

    /** A property as float, 0 for a missing property or an invalid node. */
    static float readFloat(const juce::ValueTree& tree, const juce::Identifier& property);
};
} // namespace plvq
