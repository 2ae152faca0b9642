/*
 * A small component on a graph whose bounds and drawing follow a two-dimensional value mapped
 * through an x and a y axis. The shape number chooses both its bounds rule and its look.
 * updatePosition maps the value to pixels, clamps it into the axes' ranges when clampToAxes is
 * set, and sets bounds from boundsForShape. A drag moves an unclamped anchor by the mouse's pixel
 * steps and proposes the anchor's value. A proposal goes to onValueChange, else to the listener,
 * else it is applied here. Other mouse events go to the listener or to callbacks.
 */
#include "ui/toolkit/graph/GraphDragHandle.h"

#include "frame/ColourKeys.h"
#include "ui/toolkit/SchemeColour.h"
#include "ui/toolkit/VectorIcons.h"
#include "ui/toolkit/graph/GraphMaths.h"
#include "ui/toolkit/TextFit.h"

namespace plvq
{
namespace
{
/** v + 0.5 truncated toward zero, saturated to the int range. */
int r(float v)
{
    // For example, 3.4 gives 3 and 3.6 gives 4, but -3.6 gives -3.
    return (int) juce::jlimit(-2.0e9f, 2.0e9f, v + 0.5f);
}

int truncated(float v)
{
    return (int) juce::jlimit(-2.0e9f, 2.0e9f, v);
}

float clampToRange(float v, const DisplayAxis& axis)
{
    // A NaN value fails both tests and comes back unchanged.
    return v < axis.minValue ? axis.minValue : (v > axis.maxValue ? axis.maxValue : v);
}

juce::Font handleFont(bool bold = false)
{
    return juce::Font("NQBook", 10.0f, bold ? juce::Font::bold : juce::Font::plain);
}
} // namespace

GraphDragHandle::GraphDragHandle(DisplayAxis* xAxisToUse, DisplayAxis* yAxisToUse, int shapeNumber)
    : shape(shapeNumber), xAxis(xAxisToUse), yAxis(yAxisToUse)
{
    updatePosition();
}

GraphDragHandle::~GraphDragHandle() = default;

juce::Rectangle<int> GraphDragHandle::boundsForShape(int shape, juce::Point<float> point, juce::Rectangle<int> current,
                                                     bool flagLeft)
{
    const auto [x, y, w, h] = std::tuple { current.getX(), current.getY(), current.getWidth(), current.getHeight() };
    const auto X = point.x;
    const auto Y = point.y;
    switch (shape)
    {
        // Shape 0 centres its current size on the point. Shapes 1 and 10 to 13 are a 14 px square
        // centred on it.
        case 0: return { r(X) - w / 2, r(Y) - h / 2, w, h };
        case 1:
        case 10:
        case 11:
        case 12:
        case 13: return { r(X) - 7, r(Y) - 7, 14, 14 };
        case 2:
        // Shapes 2 and 7 keep x and width and centre a 12 px band on y. Shape 3 is the upright
        // version.
        case 7: return { x, r(Y) - 6, w, 12 };
        case 3: return { r(X) - 6, y, 12, h };
        // The flag is 13 px wide, either ending 1 px past the point on the left or starting at it.
        case 4: return { flagLeft ? r(X) - 12 : r(X), y, 13, h };
        case 5: return { x, r(Y) - h / 2, w, h };
        case 6: return { r(X) - w / 2, y, w, h };
        // Shape 8 sits above the point and shape 9 below it. For example, h = 16 and Y = 100 give
        // y = 84 for 8 and y = 100 for 9.
        case 8: return { x, truncated(Y + 0.5f - (float) h * 0.5f) - h / 2, w, h };
        case 9: return { x, truncated(Y + 0.5f + (float) h * 0.5f) - h / 2, w, h };
        case 14: return { r(X) - 8, r(Y) - 8, 16, 16 };
        // Unknown shapes keep their bounds.
        default: return current;
    }
}

bool GraphDragHandle::flagIsOnLeft(float x) const
{
    // With flipping, a left flag stays left unless x is within 12 px of the left edge. A right
    // flag turns left within 12 px of the x axis's end, for example x = 390 when the end is 400.
    if (!flipFlagNearEdges)
        return flagOnLeft;
    if (flagOnLeft)
        return !(x <= 12.0f);
    const auto end = xAxis != nullptr ? xAxis->endPosition : 0.0f;
    return x >= end - 12.0f;
}

void GraphDragHandle::updatePosition()
{
    const auto px = [this](float v) { return xAxis != nullptr ? xAxis->toPosition(v) : 0.0f; };
    const auto py = [this](float v) { return yAxis != nullptr ? yAxis->toPosition(v) : 0.0f; };
    // A missing axis maps its coordinate to 0.
    position = { px(value.x), py(value.y) };
    if (clampToAxes && xAxis != nullptr && yAxis != nullptr)
    {
        // isInRange is judged on the unclamped value. Shapes 1 and 11 draw a hollow disc when it
        // is false.
        isInRange = xAxis->minValue <= value.x && value.x <= xAxis->maxValue && yAxis->minValue <= value.y
                    && value.y <= yAxis->maxValue;
        clampedPosition = { px(clampToRange(value.x, *xAxis)), py(clampToRange(value.y, *yAxis)) };
    }
    else
    {
        isInRange = true;
        clampedPosition = position;
    }
    position += pixelOffset;
    clampedPosition += pixelOffset;
    // The fixed coordinates replace only position. The bounds below come from clampedPosition.
    if (useFixedPositions)
    {
        if (!xDraggable)
            position.x = fixedPosition.x;
        if (!yDraggable)
            position.y = fixedPosition.y;
    }
    // Bounds follow the clamped point, so a handle whose value is out of range stays at the edge
    // of the range.
    setBounds(boundsForShape(shape, clampedPosition, getBounds(), flagIsOnLeft(clampedPosition.x)));
}

void GraphDragHandle::resized()
{
    updatePosition();
}

juce::Point<int> GraphDragHandle::mouseInParent(const juce::MouseEvent& e) const
{
    // Parent coordinates stay steady while the handle moves under the mouse, unlike the event's
    // local ones.
    return { e.x + getX(), e.y + getY() };
}

void GraphDragHandle::mouseEnter(const juce::MouseEvent& e)
{
    isHovered = true;
    if (listener != nullptr)
        listener->handleMouseEnter(this, e);
    repaint();
}

void GraphDragHandle::mouseExit(const juce::MouseEvent& e)
{
    isHovered = false;
    if (listener != nullptr)
        listener->handleMouseExit(this, e);
    repaint();
}

void GraphDragHandle::mouseMove(const juce::MouseEvent& e)
{
    if (shape == 2 || shape == 3)
        repaint();
    if (listener != nullptr)
        listener->handleMouseMove(this, e);
}

void GraphDragHandle::mouseDown(const juce::MouseEvent& e)
{
    lastMousePosition = mouseInParent(e);
    pressPosition = lastMousePosition;
    isPressed = true;
    // onMouseDown, when set, replaces the listener's drag start.
    if (onMouseDown)
        onMouseDown(e);
    else if (listener != nullptr)
        listener->handleDragStarted(this);
    // Alt-click proposes the default value.
    if (hasDefaultValue && e.mods.isAltDown())
        propose(defaultValue);
    dragAnchor = position - pixelOffset; // the unclamped point: a drag starts from the value itself
    repaint();
}

void GraphDragHandle::mouseDrag(const juce::MouseEvent& e)
{
    if (shape == 2 || shape == 3)
        repaint();
    if (listener != nullptr)
    {
        // With a listener, each drag event starts drag auto-repeat and asks the listener to scroll
        // around the handle's position.
        juce::Desktop::getInstance().beginDragAutoRepeat(autoRepeatMs);
        listener->handleAutoScroll(this, truncated(position.x), truncated(position.y), 16, 10);
    }
    const auto m = mouseInParent(e);
    // Steps along a non-draggable axis are ignored. When both steps are zero, nothing changes,
    // including lastMousePosition.
    const auto dx = xDraggable ? m.x - lastMousePosition.x : 0;
    const auto dy = yDraggable ? m.y - lastMousePosition.y : 0;
    if (dx == 0 && dy == 0)
        return;
    // Ctrl scales each pixel step by fineFactor, and the anchor keeps the fractional sum. For
    // example, with 0.1, five 1 px steps move it 0.5 px.
    const auto f = e.mods.isCtrlDown() ? fineFactor : 1.0f;
    dragAnchor += juce::Point<float>((float) dx * f, (float) dy * f);
    if (e.mods.isAltDown() && hasDefaultValue)
        propose(defaultValue);
    else
        propose({ xAxis != nullptr ? xAxis->toValue(dragAnchor.x) : value.x,
                  yAxis != nullptr ? yAxis->toValue(dragAnchor.y) : value.y });
    lastMousePosition = m;
}

void GraphDragHandle::propose(juce::Point<float> proposal)
{
    if (onValueChange)
        onValueChange(proposal);
    else if (listener != nullptr)
        listener->handleMoved(this, proposal);
    else
    {
        value = proposal;
        updatePosition();
    }
}

void GraphDragHandle::mouseUp(const juce::MouseEvent& e)
{
    // A drag end is reported only for a press that began on this handle. A right click counts only
    // with no drag and a release at the press point.
    if (isPressed && listener != nullptr)
    {
        listener->handleDragEnded(this, e);
        if (e.mods.isRightButtonDown() && !e.mouseWasDraggedSinceMouseDown() && mouseInParent(e) == pressPosition)
            listener->handleRightClicked(this, e);
    }
    isPressed = false;
}

void GraphDragHandle::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (onDoubleClick)
        onDoubleClick(e);
    else if (listener != nullptr)
        listener->handleDoubleClicked(this, e);
}

void GraphDragHandle::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (listener != nullptr)
        listener->handleMouseWheel(this, e, wheel);
}

void GraphDragHandle::paint(juce::Graphics& g)
{
    // The clamped point in this component's own coordinates.
    const auto centre = clampedPosition - getPosition().toFloat();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    switch (shape)
    {
        case 1:
        case 11:
        {
            // The disc grows from 7 to 8 px while pressed. Out of range it becomes a 0.75 px ring.
            const auto diameter = isPressed ? 8.0f : 7.0f;
            const auto disc = juce::Rectangle<float>(diameter, diameter).withCentre(centre);
            g.setColour(colour);
            if (isInRange)
                g.fillEllipse(disc);
            else
                g.drawEllipse(disc, 0.75f);
            if (shape == 11 && selected)
                paintBrackets(g, centre, 5.0f);
            break;
        }
        case 2:
            g.setColour(colour);
            g.drawLine(0.0f, centre.y, w, centre.y, isHovered ? 1.25f : 0.75f);
            break;
        case 3:
            g.setColour(colour);
            g.drawLine(centre.x, 0.0f, centre.x, h, isHovered ? 1.25f : 0.75f);
            break;
        case 4: paintFlag(g); break;
        case 5:
        case 6: paintGuideTag(g, centre); break;
        case 8:
        case 9: paintThresholdTab(g, centre); break;
        case 10:
            g.setColour(colour);
            g.drawEllipse(juce::Rectangle<float>(5.0f, 5.0f).withCentre(centre), 0.5f);
            break;
        case 12:
            g.setColour(colour);
            g.fillRect(juce::Rectangle<float>(4.0f, 4.0f).withCentre(centre));
            break;
        case 13:
        case 14:
            g.setColour(colour);
            drawTextBadge(g, label, fillColour, centre, 5.5f, 0.75f, this);
            if (shape == 14 && selected)
                paintBrackets(g, centre, 7.0f);
            break;
        default: break; // 0 and 7 are invisible
    }
}

void GraphDragHandle::paintBrackets(juce::Graphics& g, juce::Point<float> c, float s)
{
    g.setColour(colour);
    // Each corner, s from the centre, gets two 4 px strokes running back toward the centre, one
    // horizontal and one vertical.
    for (const auto& [sx, sy] : { std::pair { -1.0f, -1.0f }, { 1.0f, -1.0f }, { -1.0f, 1.0f }, { 1.0f, 1.0f } })
    {
        const auto corner = c + juce::Point<float>(sx * s, sy * s);
        g.drawLine(corner.x, corner.y, corner.x - sx * 4.0f, corner.y, 0.7f);
        g.drawLine(corner.x, corner.y, corner.x, corner.y - sy * 4.0f, 0.7f);
    }
}

void GraphDragHandle::paintFlag(juce::Graphics& g)
{
    // An "S" flag whose value lies below the x range is not drawn.
    if (label == "S" && xAxis != nullptr && value.x < xAxis->minValue)
        return;
    const bool left = flagIsOnLeft(clampedPosition.x);
    const auto px = clampedPosition.x - (float) getX();
    const auto ty = (float) getY();
    g.setColour(getSchemeColour(this, idSelectionMain).withAlpha((juce::uint8) (isHovered ? 0xff : 0x99)));
    juce::Path flag;
    constexpr auto pi = juce::MathConstants<float>::pi;
    // A quarter circle of radius 12 on the chosen side, closed back to the point.
    if (left)
    {
        flag.startNewSubPath(px, ty + 12.0f);
        flag.addCentredArc(px, ty, 12.0f, 12.0f, 0.0f, pi, 1.5f * pi);
    }
    else
    {
        flag.startNewSubPath(px + 12.0f, ty);
        flag.addCentredArc(px, ty, 12.0f, 12.0f, 0.0f, 0.5f * pi, pi);
    }
    flag.lineTo(px, ty);
    flag.closeSubPath();
    g.fillPath(flag);

    g.setColour(getSchemeColour(this, idTextMain));
    g.setFont(handleFont(true));
    if (left)
        TextFit::drawText(g, *this, label, { px - 10.0f, ty, 8.0f, 12.0f }, juce::Justification::topRight, false);
    else
        TextFit::drawText(g, *this, label, { px + 2.0f, ty, 8.0f, 12.0f }, juce::Justification::topLeft, false);
}

void GraphDragHandle::paintGuideTag(juce::Graphics& g, juce::Point<float> centre)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Shape 5 shows the y value, and shape 6 the x value.
    const auto text = guideTagText(shape == 5 ? value.y : value.x);
    auto box = shape == 5 ? juce::Rectangle<float>(0.0f, 2.0f, juce::jmax(w, 0.0f), juce::jmax(h - 4.0f, 0.0f))
                          : juce::Rectangle<float>(3.0f, 0.0f, juce::jmax(w - 3.0f, 0.0f), 8.0f);
    // A vertical tag less than 32 px from the parent's left edge aligns its box and text to the
    // right.
    const bool rightAligned = shape == 5 && getX() < 32;
    const auto font = handleFont();
    const auto tw = font.getStringWidthFloat(text) + 1.0f;
    box = rightAligned ? box.withX(box.getRight() - tw).withWidth(juce::jmax(0.0f, tw)) : box.withWidth(tw);

    g.setColour(getSchemeColour(this, idMouseGuideBackground));
    g.fillRoundedRectangle(box, 2.0f);
    g.setColour(getSchemeColour(this, idMouseGuideForeground));
    g.setFont(font);
    const float dashes[] = { 2.8f, 1.4f };
    // The dashed line runs through the tracked point. pixelOffset is taken off because
    // clampedPosition includes it.
    const auto line = shape == 5 ? juce::Line<float>(0.0f, centre.y - pixelOffset.y, w, centre.y - pixelOffset.y)
                                 : juce::Line<float>(centre.x - pixelOffset.x, 0.0f, centre.x - pixelOffset.x, h);
    if (line.getLength() >= 0.1f)
        g.drawDashedLine(line, dashes, 2, 0.5f);
    TextFit::drawText(g, *this, text, box,
                      rightAligned ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
}

void GraphDragHandle::paintThresholdTab(juce::Graphics& g, juce::Point<float> centre)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const bool top = shape == 8;
    juce::Path tab;
    // Shape 8 rounds its top corners, and shape 9 its bottom ones.
    tab.addRoundedRectangle(0.0f, 0.0f, w, h, 5.0f, 5.0f, top, top, !top, !top);
    g.setColour(getSchemeColour(this, idThresholdFlag));
    g.fillPath(tab);
    g.setColour(getSchemeColour(this, idThresholdText));
    g.setFont(handleFont());
    // This puts the text box about 1 px from the top of the tab. For example, shape 8 with h = 16
    // and centre.y = 16 gives y = 1.
    const auto t = top ? h - 1.0f : 0.0f;
    TextFit::drawText(g, *this, thresholdTabText(value.y), juce::Rectangle<float>(0.0f, centre.y - t, w, h - 1.0f),
                      juce::Justification::centred, true);
}
} // namespace plvq
