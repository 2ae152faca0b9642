#pragma once

#include "ui/toolkit/graph/DisplayAxis.h"
#include "ui/toolkit/graph/GraphHandleListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plvq
{
/** A marker on a graph that stands for one value point: placed and sized around the point's
    pixel position by its shape (0 ... 14), drawn by shape, and turning drags into proposed values
    for its receiver (the callbacks, else the listener). The receiver decides what becomes of a
    proposal; only a handle without any receiver moves itself. With clampToAxes the handle sits at
    the axis range when its value lies outside it, while a drag starts from the unclamped value.
    Alt proposes the default value, Ctrl drags at 1/20 of the speed.

    Owners assign the members and call updatePosition. Message thread. */
class GraphDragHandle : public juce::Component, public juce::SettableTooltipClient
{
public:
    GraphDragHandle(DisplayAxis* xAxisToUse, DisplayAxis* yAxisToUse, int shapeNumber);
    ~GraphDragHandle() override;

    /** Recomputes position, clampedPosition and isInRange from value and the axes, and sets the
        bounds by shape. */
    void updatePosition();

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The bounds a handle of the shape takes around the point (X, Y) from its current bounds;
        flagLeft is the side of a shape 4 flag. Other shape numbers keep the bounds. */
    static juce::Rectangle<int> boundsForShape(int shape, juce::Point<float> point, juce::Rectangle<int> current,
                                               bool flagLeft);
    /** Whether a shape 4 flag stands left of the point at x. */
    bool flagIsOnLeft(float x) const;

    std::function<void(const juce::MouseEvent&)> onMouseDown;
    std::function<void(juce::Point<float>)> onValueChange;
    std::function<void(const juce::MouseEvent&)> onDoubleClick;
    juce::Point<int> lastMousePosition;
    bool isHovered = false;
    bool isPressed = false;
    juce::String label;
    bool flagOnLeft = true;
    bool flipFlagNearEdges = false;
    bool useFixedPositions = false;
    bool clampToAxes = true;
    juce::Point<float> fixedPosition;
    juce::Point<float> pixelOffset;
    bool selected = false;
    juce::Colour colour { 0xff000000 };
    juce::Colour fillColour { 0xffffffff };
    bool isInRange = false;
    int shape = 0;
    GraphHandleListener* listener = nullptr;
    juce::Point<float> dragAnchor;
    juce::Point<float> value;
    bool hasDefaultValue = false;
    juce::Point<float> defaultValue;
    juce::Point<float> position;
    juce::Point<float> clampedPosition;
    bool xDraggable = true;
    bool yDraggable = true;
    DisplayAxis* xAxis = nullptr;
    DisplayAxis* yAxis = nullptr;

    static constexpr int autoRepeatMs = 16;
    static constexpr float fineFactor = 0.05f;

private:
    void propose(juce::Point<float> proposal);
    juce::Point<int> mouseInParent(const juce::MouseEvent& e) const;
    void paintFlag(juce::Graphics& g);
    void paintGuideTag(juce::Graphics& g, juce::Point<float> centre);
    void paintThresholdTab(juce::Graphics& g, juce::Point<float> centre);
    void paintBrackets(juce::Graphics& g, juce::Point<float> centre, float halfSize);

    juce::Point<int> pressPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GraphDragHandle)
};
} // namespace plvq
