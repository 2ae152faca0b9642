#include "ui/toolkit/widgets/ViewportHorizontalWheelTimer.h"

#include <cmath>

namespace plvq
{
ViewportHorizontalWheelTimer::ViewportHorizontalWheelTimer(const juce::String& name) : juce::Viewport(name) {}

ViewportHorizontalWheelTimer::~ViewportHorizontalWheelTimer() = default;

void ViewportHorizontalWheelTimer::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (auto* viewed = getViewedComponent())
        if (viewed->getX() >= 0 && viewed->getRight() <= getWidth())
            return; // the whole row is in view: nothing to scroll

    if (std::abs(wheel.deltaY) >= std::abs(wheel.deltaX))
        return;

    lastHorizontalWheelTime = juce::Time::currentTimeMillis();

    if (! useMouseWheelMoveIfNeeded(event, wheel))
        if (auto* parent = getParentComponent())
            parent->mouseWheelMove(event.getEventRelativeTo(parent), wheel);
}
} // namespace plvq
