#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
/** Hands the moves, presses, drags, releases and wheel moves that reach the components it listens
    to on to a target, in the target's coordinates, so that a press on a row's label acts on the
    row. Enter, exit, double click and magnify are not passed on. The target is held weakly: once
    it is gone the events go nowhere. Message thread. */
class MouseListenerDetour : public juce::MouseListener
{
public:
    explicit MouseListenerDetour(juce::Component* targetComponent = nullptr);
    ~MouseListenerDetour() override;

    void setTarget(juce::Component* targetComponent) { target = targetComponent; }

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    juce::Component::SafePointer<juce::Component> target;
};
} // namespace plvq
