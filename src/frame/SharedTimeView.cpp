#include "frame/SharedTimeView.h"

#include "frame/LibraryKeys.h"

#include <algorithm>
#include <optional>

namespace sharedtimeview
{
namespace
{
/** The ends write() stores for the ones a page computed; none where it stores nothing. */
std::optional<juce::Range<double>> held(double minMs, double maxMs) noexcept
{
    // std::clamp passes NaN through, and NaN fails the comparison below.
    const double min = std::clamp(minMs, -reachMs, reachMs);
    const double max = std::clamp(maxMs, -reachMs, reachMs);
    if (! (min < max))
        return std::nullopt;
    return juce::Range<double>(min, max);
}
} // namespace

bool isWritable(double minMs, double maxMs) noexcept
{
    // Derived from what write() does, so that a state keeps exactly the views the pages can make.
    const auto ends = held(minMs, maxMs);
    return ends.has_value() && ends->getStart() == minMs && ends->getEnd() == maxMs;
}

void write(juce::ValueTree view, double minMs, double maxMs, juce::UndoManager* undoManager)
{
    const auto ends = held(minMs, maxMs);
    if (! view.isValid() || ! ends.has_value())
        return;
    view.setProperty(plvq::idMin, ends->getStart(), undoManager);
    view.setProperty(plvq::idMax, ends->getEnd(), undoManager);
}
} // namespace sharedtimeview
