#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
class GraphDragHandle;

/** What a graph display hears from its drag handles: the gesture's start and end, proposed
    values (which the display writes to the data tree; the change comes back as the handle's new
    value), clicks, hovering and the wheel. Every call has an empty default. Message thread. */
class GraphHandleListener
{
public:
    virtual ~GraphHandleListener() = default;

    virtual void handleDragStarted(GraphDragHandle*) {}
    virtual void handleMoved(GraphDragHandle*, juce::Point<float>& proposedValue) { juce::ignoreUnused(proposedValue); }
    virtual void handleDragEnded(GraphDragHandle*, const juce::MouseEvent&) {}
    virtual void handleDoubleClicked(GraphDragHandle*, const juce::MouseEvent&) {}
    virtual void handleRightClicked(GraphDragHandle*, const juce::MouseEvent&) {}
    /** Called on every drag event with a border of 16 and a speed of 10; the result is not used. */
    virtual bool handleAutoScroll(GraphDragHandle*, int x, int y, int borderThickness, int maximumSpeed)
    {
        juce::ignoreUnused(x, y, borderThickness, maximumSpeed);
        return false;
    }
    virtual void handleMouseEnter(GraphDragHandle*, const juce::MouseEvent&) {}
    virtual void handleMouseExit(GraphDragHandle*, const juce::MouseEvent&) {}
    virtual void handleMouseMove(GraphDragHandle*, const juce::MouseEvent&) {}
    virtual void handleMouseWheel(GraphDragHandle*, const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
};
} // namespace plvq
