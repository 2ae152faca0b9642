/*
 * Searches for the shift, in whole pixels, that moves a grid label's ink to the nearest place
 * inside the room and clear of marks and keep-clear areas. findShift first checks the usual place
 * with isClear. If that fails, it tries candidates that slide along the axis from the usual place
 * and from the place mirrored across the tick, and keeps the nearest one isClear accepts. If no
 * candidate is clear, the ink is constrained within the room instead.
 */
#include "ui/toolkit/graph/GridLabelPlacement.h"

#include <cmath>
#include <limits>

namespace plvq
{
namespace
{
// Only an overlap with positive area counts, so rectangles that merely touch along an edge do not
// cross.
bool crosses(juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    const auto common = a.getIntersection(b);
    return common.getWidth() > 0.0f && common.getHeight() > 0.0f;
}
} // namespace

bool GridLabelPlacement::isClear(juce::Rectangle<float> placedInk, float clearance) const
{
    if (!room.contains(placedInk))
        return false;
    for (const auto& mark : marks)
    {
        // A mark counts as the label's own tick when its position along the label's axis is within
        // 0.01 of tickPosition. Only that mark is widened by clearance, and the usual place is
        // tested with clearance 0.
        const auto isOwnTick = std::abs((movesAlongX ? mark.getX() : mark.getY()) - tickPosition) < 0.01f;
        if (crosses(isOwnTick ? mark.expanded(clearance) : mark, placedInk))
            return false;
    }
    for (const auto& area : keepClear)
        if (crosses(area, placedInk))
            return false;
    return true;
}

juce::Point<float> GridLabelPlacement::findShift() const
{
    if (ink.isEmpty() || isClear(ink))
        return {};

    const auto along = [this](float distance)
    { return movesAlongX ? juce::Point<float>(distance, 0.0f) : juce::Point<float>(0.0f, distance); };

    // The other side of the tick, as far from it as the usual place is.
    const auto near = movesAlongX ? ink.getX() : ink.getY();
    const auto size = movesAlongX ? ink.getWidth() : ink.getHeight();
    // Example: tick at 100 and ink from 104, 20 wide gives round(200 - 208 - 20) = -28, moving the
    // ink to 76 ... 96, 4 pixels on the other side.
    const auto mirrored = along(std::round(2.0f * tickPosition - 2.0f * near - size));

    const auto middle = movesAlongX ? room.getCentreX() : room.getCentreY();
    // The inward direction is tried first at each slide, and only a strictly smaller distance
    // replaces the best, so of two equally near places the one towards the middle wins.
    const auto inward = tickPosition <= middle ? 1.0f : -1.0f;

    auto best = juce::Point<float>();
    auto bestDistance = std::numeric_limits<float>::max();
    for (const auto start : { juce::Point<float>(), mirrored })
    {
        for (float slide = 0.0f; slide <= reachPx; slide += stepPx)
        {
            for (const auto direction : { inward, -inward })
            {
                const auto shift = start + along(direction * slide);
                // The distance is measured from the usual place, so a mirrored candidate starts
                // out as far away as the mirror shift itself.
                const auto distance = std::abs(shift.x) + std::abs(shift.y);
                if (distance < bestDistance && isClear(ink + shift, markClearancePx))
                {
                    best = shift;
                    bestDistance = distance;
                }
                // At slide 0 both directions give the same shift, so it is checked only once.
                if (slide == 0.0f)
                    break;
            }
        }
    }
    if (bestDistance < std::numeric_limits<float>::max())
        return best;

    // Nothing clear within reach: at least whole, just inside the room.
    const auto inside = ink.constrainedWithin(room);
    return inside.getPosition() - ink.getPosition();
}
} // namespace plvq
