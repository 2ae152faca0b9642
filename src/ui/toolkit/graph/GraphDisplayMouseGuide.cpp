/*
 * Moves a guide tag, which is owned here and added to the display, to follow the mouse over a
 * graph display, and hides it when the mouse leaves. Mouse events, including those of the
 * display's children, only record the value and visibility and set pending. applyPendingChange
 * then pushes them to the marker: at once when deferred is false, otherwise when the owner calls
 * it. The marker's other axis is ownAxis, so only one axis comes from the display.
 */
#include "ui/toolkit/graph/GraphDisplayMouseGuide.h"

GraphDisplayMouseGuide::GraphDisplayMouseGuide(GraphDisplay* displayToFollow, plvq::DisplayAxis* valueAxis,
                                               bool vertical)
    : display(displayToFollow)
{
    // Vertical uses shape 5, a tag following y with x not draggable. Horizontal uses shape 6,
    // following x.
    if (vertical)
    {
        marker = std::make_unique<plvq::GraphDragHandle>(&ownAxis, valueAxis, 5);
        marker->xDraggable = false;
        marker->setSize(16, 12);
        marker->pixelOffset = { 0.0f, 5.0f };
    }
    else
    {
        marker = std::make_unique<plvq::GraphDragHandle>(valueAxis, &ownAxis, 6);
        marker->yDraggable = false;
        marker->setSize(28, 16);
        marker->pixelOffset = { 13.0f, 0.0f };
    }
    // The marker lets mouse clicks pass through to the display beneath.
    marker->setInterceptsMouseClicks(false, false);
    if (display != nullptr)
    {
        display->addAndMakeVisible(*marker);
        // true: mouse events of the display's child components are heard too.
        display->addMouseListener(this, true);
        listenedTo = display;
    }
    marker->setVisible(false);
}

GraphDisplayMouseGuide::~GraphDisplayMouseGuide()
{
    // A guide that goes before its display must not stay behind as a dangling listener.
    if (auto* d = listenedTo.getComponent())
        d->removeMouseListener(this);
    marker.reset();
}

void GraphDisplayMouseGuide::follow(const juce::MouseEvent& e)
{
    if (display == nullptr)
        return;
    const auto p = e.getEventRelativeTo(display).position;
    const juce::Point<float> v { marker->xAxis->toValue(p.x), marker->yAxis->toValue(p.y) };
    // An unchanged value records nothing and leaves pending as it was.
    if (v == value)
        return;
    value = v;
    pending = true;
    if (!deferred)
        applyPendingChange();
}

void GraphDisplayMouseGuide::mouseMove(const juce::MouseEvent& e)
{
    follow(e);
}

void GraphDisplayMouseGuide::mouseDrag(const juce::MouseEvent& e)
{
    follow(e);
}

void GraphDisplayMouseGuide::enterOrExit(bool inside)
{
    // Repeated enter or exit events change nothing.
    if (mouseInside == inside)
        return;
    mouseInside = inside;
    pending = true;
    if (!deferred)
        applyPendingChange();
}

void GraphDisplayMouseGuide::mouseEnter(const juce::MouseEvent&)
{
    enterOrExit(true);
}

void GraphDisplayMouseGuide::mouseExit(const juce::MouseEvent&)
{
    enterOrExit(false);
}

void GraphDisplayMouseGuide::applyPendingChange()
{
    if (!pending)
        return;
    pending = false;
    marker->setVisible(mouseInside);
    marker->value = value;
    marker->updatePosition();
    marker->repaint();
}
