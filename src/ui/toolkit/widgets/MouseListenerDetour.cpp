/*
 * Forwards mouse events to a weakly held target: each handler looks the target up, converts the
 * event to the target's coordinates and calls the target's own handler directly. Calling the
 * handler directly means the target's own mouse listeners are not told of these events.
 */
#include "ui/toolkit/widgets/MouseListenerDetour.h"

namespace plvq
{
MouseListenerDetour::MouseListenerDetour(juce::Component* targetComponent) : target(targetComponent) {}

MouseListenerDetour::~MouseListenerDetour() = default;

void MouseListenerDetour::mouseMove(const juce::MouseEvent& e)
{
    // getComponent yields null once the target is deleted.
    if (auto* t = target.getComponent())
        t->mouseMove(e.getEventRelativeTo(t));
}

void MouseListenerDetour::mouseDown(const juce::MouseEvent& e)
{
    if (auto* t = target.getComponent())
        t->mouseDown(e.getEventRelativeTo(t));
}

void MouseListenerDetour::mouseDrag(const juce::MouseEvent& e)
{
    if (auto* t = target.getComponent())
        t->mouseDrag(e.getEventRelativeTo(t));
}

void MouseListenerDetour::mouseUp(const juce::MouseEvent& e)
{
    if (auto* t = target.getComponent())
        t->mouseUp(e.getEventRelativeTo(t));
}

void MouseListenerDetour::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (auto* t = target.getComponent())
        t->mouseWheelMove(e.getEventRelativeTo(t), wheel);
}
} // namespace plvq
