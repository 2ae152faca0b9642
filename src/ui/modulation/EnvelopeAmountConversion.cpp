/*
 * Implements the amount conversion. A target code is mapped to its value class and then to that
 * class's range in the table; positionIn normalises an amount within a range; convert chains one
 * range into the other; and convertNode reads and writes a node's own properties with those steps.
 */
#include "ui/modulation/EnvelopeAmountConversion.h"

#include "frame/LibraryKeys.h"
#include "frame/ModulationRanges.h"
#include "sound/modulation/ModulationTargetValueClass.h"

#include <algorithm>
#include <cmath>

namespace envelopeamounts
{
const plvq::ParameterRange* rangeOfTarget(int target) noexcept
{
    const auto valueClass = plvq::modulationTargetValueClass(target);
    // A class outside the table gives null, the same result as a target without a range.
    return valueClass >= 0 && valueClass < numModulationValueClasses ? envelopeAmountRanges[(size_t) valueClass]
                                                                     : nullptr;
}

float positionIn(const plvq::ParameterRange& range, double amount) noexcept
{
    auto x = range.convertTo0to1(static_cast<float>(amount));
    // NaN fails every comparison, so this one test catches both NaN and negative positions.
    if (!(x >= 0.0f)) // below 0 or NaN
        x = 0.0f;
    return std::min(x, 1.0f);
}

std::optional<double> convert(int oldTarget, double amount, int newTarget) noexcept
{
    const auto* from = rangeOfTarget(oldTarget);
    const auto* to = rangeOfTarget(newTarget);
    // A shared range would give the same amount back, so nothing is returned and no undoable write
    // follows.
    if (from == nullptr || to == nullptr || from == to)
        return std::nullopt;
    // Example: an amount a quarter of the way up the old range becomes the value a quarter of the
    // way up the new range.
    return static_cast<double>(to->convertFrom0to1(positionIn(*from, amount)));
}

bool convertNode(juce::ValueTree& envelope, int newTarget, juce::UndoManager* undoManager)
{
    if (!envelope.isValid())
        return false;
    const int oldTarget = static_cast<int>(envelope.getProperty(plvq::idTarget, 0));
    const double amount = static_cast<double>(envelope.getProperty(plvq::idModFactN, 1.0));
    const auto converted = convert(oldTarget, amount, newTarget);
    if (!converted)
        return false;
    envelope.setProperty(plvq::idModFactN, *converted, undoManager);
    return true;
}
} // namespace envelopeamounts
