/*
 * A round knob drawn as an arc with a dot, whose value a mouse drag sets and reports to one
 * listener. A press stores the start value, each drag recomputes the value from it and the summed
 * movement, a release ends the drag, and wheel events are passed on. Only drawing clamps the
 * value.
 */
#include "ui/detector/eq/GraphRotaryHandle.h"

#include "ui/detector/eq/BandHandleMaths.h"

#include <cmath>

GraphRotaryHandle::GraphRotaryHandle()
{
    setSize(size, size);
}

GraphRotaryHandle::~GraphRotaryHandle() = default;

void GraphRotaryHandle::setCentre(juce::Point<float> centreInParent)
{
    centre = centreInParent;
    setBounds((int) (centre.x - 17.5f), (int) (centre.y - 17.5f), size, size);
    repaint();
}

void GraphRotaryHandle::mouseDown(const juce::MouseEvent& e)
{
    // Parent coordinates, so the measured movement stays right even when the listener moves the
    // knob during the drag.
    lastMousePosition = inParent(e);
    accumulatedDrag = {};
    valueAtDragStart = value;
    dragging = true;
    if (listener != nullptr)
        listener->knobDragStarted(this);
}

void GraphRotaryHandle::mouseDrag(const juce::MouseEvent& e)
{
    const auto p = inParent(e);
    auto d = (p - lastMousePosition).toFloat();
    if (e.mods.isCtrlDown())
        d *= fineFactor;
    accumulatedDrag += d;
    // Recomputed from the start value and the whole offset each time, not stepped from the last
    // value, so pressing or releasing Ctrl mid-drag scales only later movement.
    value = bandhandles::rotaryValue(valueAtDragStart, accumulatedDrag.x, accumulatedDrag.y);
    lastMousePosition = p;
    juce::Point<float> proposed { value, value };
    if (listener != nullptr)
        listener->knobMoved(this, proposed);
    repaint();
}

void GraphRotaryHandle::mouseUp(const juce::MouseEvent& e)
{
    if (listener != nullptr)
        listener->knobDragEnded(this, e);
    dragging = false;
    repaint();
}

void GraphRotaryHandle::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!isEnabled()) // false too while a parent is disabled
        return;
    // A wheel event with the time of the last handled one is dropped, so a repeated delivery
    // reaches the listener once.
    if (e.eventTime == lastWheelTime)
        return;
    lastWheelTime = e.eventTime;
    if (listener != nullptr)
        listener->knobMouseWheel(this, e, wheel);
}

void GraphRotaryHandle::resized()
{
    repaint();
}

void GraphRotaryHandle::paint(juce::Graphics& g)
{
    const auto c = centre - getPosition().toFloat();
    const auto v = juce::jlimit(0.0f, 1.0f, value);
    const auto angle = startAngle + (endAngle - startAngle) * v;
    const juce::PathStrokeType thin(1.5f, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded);
    const juce::PathStrokeType thick(2.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded);
    // Example: value 0.5 gives angle 0, so the dot sits straight above the centre at (c.x, c.y -
    // 11); at 0 only the thin rest arc is drawn, at 1 only the orange one.
    if (v < 1.0f)
    {
        juce::Path rest;
        rest.addCentredArc(c.x, c.y, radius, radius, 0.0f, angle, endAngle, true);
        g.setColour(colour.brighter(1.0f));
        g.strokePath(rest, thin);
    }
    if (v > 0.0f)
    {
        juce::Path done;
        done.addCentredArc(c.x, c.y, radius, radius, 0.0f, startAngle, angle, true);
        g.setColour(juce::Colour(0xffffa500));
        g.strokePath(done, thick);
    }
    const auto diameter = dragging ? 8.0f : 7.0f;
    const juce::Point<float> dot { c.x + radius * std::sin(angle), c.y - radius * std::cos(angle) };
    g.setColour(colour);
    g.fillEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(dot));
}
