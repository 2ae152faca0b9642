#pragma once

#include "frame/MultiValueTree.h"
#include "frame/ranges/ParameterRange.h"

#include <optional>

/*  The arithmetic of the modulation page, free of components: where a knob's value arc starts, the
    filter bounds carried across a change of the filter modulation unit, the length of the longest
    rule list and the values a new rule starts with. Message thread (they read data trees). */
namespace modulationpage
{
/** "filtermodmode": the filter range is given in hertz (0) or in octaves (1). */
constexpr int filterModeHertz = 0;
constexpr int filterModeOctaves = 1;

/** Where the value arc of a knob on the range starts (a position 0..1): at 0 for a range that
    runs from below 0 to above it and is wider than 0.0001, otherwise at the range's start. */
float arcOrigin(const plvq::ParameterRange& range);

/** A pair of filter bounds. */
struct FilterBounds
{
    double min = 0.0;
    double max = 0.0;
};

/** The filter bounds after a switch of the mode from oldMode to newMode, each kept at its
    normalised position: read through the old range (octaves for any non-zero mode, else hertz),
    in single precision and not limited to 0..1, and mapped through the new one. Nothing when the
    modes are equal, and nothing when a bound is not a finite number or would not become one (the
    layer then keeps what it has). */
std::optional<FilterBounds> convertFilterBounds(const FilterBounds& bounds, int oldMode, int newMode,
                                                const plvq::ParameterRange& hertz);

/** The range of the filter bounds in a mode: octaves for any non-zero mode, else hertz. */
const plvq::ParameterRange& filterBoundsRange(int mode, const plvq::ParameterRange& hertz);

/** The largest child count of the present trees of the set; 0 when none is present. */
int longestList(const MultiValueTree& lists);

/** The "min" and "max" a rule added with this target starts with: the middle (position 0.5) of
    the rule value range of the target's value class; nothing for a class without range. */
std::optional<double> middleRuleValue(int targetCode);
} // namespace modulationpage
