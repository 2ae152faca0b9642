#pragma once

#include "ui/toolkit/graph/DisplayAxisLinear.h"
#include "ui/toolkit/graph/GraphDragHandle.h"
#include "ui/toolkit/graph/GraphDisplay.h"

#include <memory>

/** Makes a marker tag on a graph display follow the mouse along one axis, showing the value
    under the mouse with a dashed line across the display. Changes are only recorded (deferred);
    the owner applies them with applyPendingChange on each tick of the editor timer, so a burst of
    mouse events costs one marker update per tick.

    The guide listens to the display for its whole life and stops listening when it goes before
    the display. Message thread. */
class GraphDisplayMouseGuide : public juce::MouseListener
{
public:
    /** vertical: the tag follows the mouse up and down (valueAxis is the display's y axis). */
    GraphDisplayMouseGuide(GraphDisplay* displayToFollow, plvq::DisplayAxis* valueAxis, bool vertical);
    ~GraphDisplayMouseGuide() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    /** Shows or hides the marker and moves it to the recorded value, when a change is pending. */
    void applyPendingChange();

    bool deferred = true;
    bool pending = false;
    juce::Point<float> value { -1.0f, -1.0f };
    bool mouseInside = false;
    GraphDisplay* display = nullptr;
    plvq::DisplayAxisLinear ownAxis { 0.0f, 1.0f, 0.0f, 100.0f };
    std::unique_ptr<plvq::GraphDragHandle> marker;

private:
    void follow(const juce::MouseEvent& e);
    void enterOrExit(bool inside);

    juce::Component::SafePointer<GraphDisplay> listenedTo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GraphDisplayMouseGuide)
};
