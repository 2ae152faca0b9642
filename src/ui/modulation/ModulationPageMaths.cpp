/*
 * Pure arithmetic on ParameterRange positions, with no component state. Each function maps between
 * values and normalised 0..1 positions. convertFilterBounds picks both of its ranges through
 * filterBoundsRange, so hertz and octave bounds keep their knob positions across a mode switch.
 * middleRuleValue checks the target's value class against the table size before it indexes
 * ruleValueRanges.
 */
#include "ui/modulation/ModulationPageMaths.h"

#include "frame/ModulationRanges.h"
#include "frame/ProductRanges.h"
#include "sound/modulation/ModulationTargetValueClass.h"

#include <algorithm>
#include <cmath>

namespace modulationpage
{
float arcOrigin(const plvq::ParameterRange& range)
{
    // For a range such as -12..24, the arc starts at the position of 0 rather than at -12. The
    // width test keeps a range whose ends almost meet on its start.
    if (range.start < 0.0f && range.end > 0.0f && std::abs(range.end - range.start) > 0.0001f)
        return range.convertTo0to1(0.0f);
    return range.convertTo0to1(range.start);
}

const plvq::ParameterRange& filterBoundsRange(int mode, const plvq::ParameterRange& hertz)
{
    // The cast gives both branches of the conditional the same reference type, so no copy of
    // either range is made.
    return mode != filterModeHertz ? static_cast<const plvq::ParameterRange&>(rangeModOctaves) : hertz;
}

std::optional<FilterBounds> convertFilterBounds(const FilterBounds& bounds, int oldMode, int newMode,
                                                const plvq::ParameterRange& hertz)
{
    // Equal modes yield nothing, so the caller writes no bounds and adds no undo entry for them.
    if (oldMode == newMode || ! std::isfinite(bounds.min) || ! std::isfinite(bounds.max))
        return std::nullopt;
    const auto& from = filterBoundsRange(oldMode, hertz);
    const auto& to = filterBoundsRange(newMode, hertz);
    const FilterBounds result { static_cast<double>(to.convertFrom0to1(from.convertTo0to1(static_cast<float>(bounds.min)))),
                                static_cast<double>(to.convertFrom0to1(from.convertTo0to1(static_cast<float>(bounds.max)))) };
    // A finite input can still map to infinity or NaN through a logarithmic range, so the result
    // is checked again before it is returned.
    if (! std::isfinite(result.min) || ! std::isfinite(result.max))
        return std::nullopt;
    return result;
}

int longestList(const MultiValueTree& lists)
{
    int longest = 0;
    // Invalid trees in the set are skipped, so an empty or fully invalid set gives 0.
    for (int i = 0; i < lists.getNumTrees(); ++i)
        if (const auto tree = lists.getTree(i); tree.isValid())
            longest = std::max(longest, tree.getNumChildren());
    return longest;
}

std::optional<double> middleRuleValue(int targetCode)
{
    const auto valueClass = plvq::modulationTargetValueClass(targetCode);
    // A code outside the table's classes must not index ruleValueRanges.
    if (valueClass < 0 || valueClass >= numModulationValueClasses)
        return std::nullopt;
    const auto* range = ruleValueRanges[static_cast<size_t>(valueClass)];
    if (range == nullptr)
        return std::nullopt;
    // Position 0.5 is the middle of the knob's travel, which is not the arithmetic mean on a
    // non-linear range.
    return static_cast<double>(range->convertFrom0to1(0.5f));
}
} // namespace modulationpage
