/*
 * Implements the shared gesture rules: drag deltas from pixel moves, Shift-gated snapping to the
 * nearest mark, and the wheel path, where useOfWheel sorts an event into drop, hand on or apply
 * and moveByWheel acts on that through wheelDelta. The state these functions touch belongs to
 * their callers: the control's lastWheelTime, which useOfWheel reads and overwrites, and the
 * enclosing viewport's lastHorizontalWheelTime, which isWheelPausedBySidewaysScroll only reads.
 */
#include "ui/toolkit/widgets/ValueGestures.h"

#include "ui/toolkit/widgets/ViewportHorizontalWheelTimer.h"

#include <cmath>

namespace plvq
{
float ValueGestures::dragDelta(juce::Point<int> from, juce::Point<int> to, bool fine) noexcept
{
    // Screen y grows downward, so subtracting dy makes an upward move positive: 10 px right and 5
    // px up give 10 - (-5) = 15 pixels, that is 0.06, or 0.006 with Ctrl.
    const int pixels = (to.x - from.x) - (to.y - from.y);
    return static_cast<float>(pixels) * dragPerPixel * (fine ? fineDragFactor : 1.0f);
}

double ValueGestures::nearestMark(double value, const std::vector<Mark>& marks) noexcept
{
    if (marks.empty())
        return value;
    double best = value;
    // A start above any distance between positions on 0..1; the strict < below keeps the first of
    // equally near marks.
    double bestDistance = 1e10;
    for (const auto& mark : marks)
    {
        const double distance = std::abs(value - static_cast<double>(mark.value));
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = mark.value;
        }
    }
    return best;
}

double ValueGestures::snapWhileShiftHeld(double value, const std::vector<Mark>& marks) noexcept
{
    if (! juce::ModifierKeys::currentModifiers.isShiftDown())
        return value;
    return nearestMark(value, marks);
}

bool ValueGestures::isWheelPausedBySidewaysScroll(const juce::Component& component)
{
    const auto* viewport = component.findParentComponentOfClass<ViewportHorizontalWheelTimer>();
    if (viewport == nullptr)
        return false;
    // Before any sideways scroll the stored time is 0, so the elapsed time is huge and there is no
    // pause; 200 ms since the scroll gives 0.2 < 0.3, so the wheel is paused.
    const auto sinceMs = juce::Time::currentTimeMillis() - viewport->lastHorizontalWheelTime;
    return static_cast<double>(sinceMs) * 0.001 < wheelPauseSeconds;
}

double ValueGestures::wheelDelta(juce::Slider& slider, const juce::MouseWheelDetails& wheel, bool fine)
{
    const double value = slider.getValue();
    const double position = slider.valueToProportionOfLength(value);
    // Moving in proportion of length rather than in value keeps a wheel unit the same share of the
    // knob on skewed ranges; at position 0.9 a unit up asks for 1.05, limited to 1, so only 0.1 is
    // moved.
    const double moved = juce::jlimit(0.0, 1.0, position + static_cast<double>(wheel.deltaY) * wheelPerUnit);
    double delta = slider.proportionOfLengthToValue(moved) - value;
    if (wheel.isReversed)
        delta = -delta;
    if (fine)
        delta *= fineWheelFactor;
    return delta;
}

ValueGestures::WheelUse ValueGestures::useOfWheel(const juce::Component& component, const juce::MouseEvent& event,
                                                  const juce::MouseWheelDetails& wheel, juce::Time& lastWheelTime)
{
    if (event.eventTime == lastWheelTime)
        return WheelUse::drop; // the same wheel event delivered twice
    lastWheelTime = event.eventTime;
    // A wheel turned while a button is held is neither applied nor passed on.
    if (event.mods.isAnyMouseButtonDown())
        return WheelUse::drop;
    if (! component.isEnabled())
        return WheelUse::handOn;
    if (std::abs(wheel.deltaX) > std::abs(wheel.deltaY))
        return WheelUse::handOn; // sideways movement belongs to enclosing viewports
    if (isWheelPausedBySidewaysScroll(component))
        return WheelUse::handOn; // the row is scrolling: this control only slid under the pointer
    return WheelUse::apply;
}

void ValueGestures::moveByWheel(juce::Slider& slider, const juce::MouseEvent& event,
                                const juce::MouseWheelDetails& wheel, juce::Time& lastWheelTime)
{
    switch (useOfWheel(slider, event, wheel, lastWheelTime))
    {
    case WheelUse::drop:
        return;
    case WheelUse::handOn:
        // Component's handler, not Slider's, so the slider's own wheel handling is skipped and the
        // event goes up to the parent.
        slider.juce::Component::mouseWheelMove(event, wheel);
        return;
    case WheelUse::apply:
        break;
    }
    const double value = slider.getValue();
    const double delta = wheelDelta(slider, wheel, event.mods.isCtrlDown());
    // A zero change, as at the end of the range, sets nothing and so notifies nobody.
    if (delta != 0.0)
        slider.setValue(slider.snapValue(value + delta, juce::Slider::notDragging), juce::sendNotificationSync);
}
} // namespace plvq
