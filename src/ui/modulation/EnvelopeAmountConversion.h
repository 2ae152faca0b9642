#pragma once

#include "frame/ranges/ParameterRange.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

/*  How an envelope's modulation amount ("modfactn") follows a change of its target: the amount is
    taken through the old target's amount range to a normalised position, held within 0..1 (a NaN
    counts as 0), and read back through the new target's range, so that the amount knob keeps its
    place. Pure functions; any thread.
*/
namespace envelopeamounts
{
/** The envelope amount range of a target code; null for a target without one (code 13). */
const plvq::ParameterRange* rangeOfTarget(int target) noexcept;

/** The amount's normalised position in the range, held within 0..1; 0 for NaN or below. */
float positionIn(const plvq::ParameterRange& range, double amount) noexcept;

/** The amount for the new target, or nothing when it stays as it is: the old or the new target
    has no range, or both share one range. */
std::optional<double> convert(int oldTarget, double amount, int newTarget) noexcept;

/** Converts the "modfactn" of one envelope node from its own stored "target" (0 when missing;
    an amount missing counts as 1.0) to newTarget, writing only when the amount changes range.
    Returns whether it wrote. */
bool convertNode(juce::ValueTree& envelope, int newTarget, juce::UndoManager* undoManager);
} // namespace envelopeamounts
