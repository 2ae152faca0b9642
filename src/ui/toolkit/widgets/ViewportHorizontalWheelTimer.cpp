#include "ui/toolkit/widgets/ViewportHorizontalWheelTimer.h"

namespace plvq
{
ViewportHorizontalWheelTimer::ViewportHorizontalWheelTimer(const juce::String& name) : juce::Viewport(name) {}

ViewportHorizontalWheelTimer::~ViewportHorizontalWheelTimer() = default;

void ViewportHorizontalWheelTimer::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (event.eventTime == lastWheelEventTime)
        return; // the same move again, by another path
    lastWheelEventTime = event.eventTime;

    if (auto* viewed = getViewedComponent())
        if (viewed->getX() >= 0 && viewed->getRight() <= getWidth())
            return; // the whole row is in view: nothing to scroll

    lastHorizontalWheelTime = juce::Time::currentTimeMillis();

    if (! useMouseWheelMoveIfNeeded(event, wheel))
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove(event.getEventRelativeTo(parent), wheel);
}
} // namespace plvq
