/*
 * Lays out, draws and drives a two-ended slider over the range 0..1. layoutParts turns the bounds,
 * the two values and minimumWidth into five rectangles and a value-per-pixel ratio, and paint and
 * mouseDown lay the parts out again before reading them, because an owner may have changed the
 * values without a resize. mouseDown picks the part under the pointer, or pages the range when the
 * press lands beside it; mouseDrag then moves the chosen part by pixel deltas times valuePerPixel
 * and speedFactor, and mouseUp ends the drag. The wheel works in proportions of length instead and
 * passes each end through snapValue.
 */
#include "ui/toolkit/widgets/GrabRangeSlider.h"

#include <cmath>

namespace
{
/** Control-point distance from the corner for a half-circle end made of two cubics, per unit of
    the end's diameter. */
constexpr float roundEndFactor = 0.22404f;
// Handle length along the slider, per unit of the slider's thickness.
constexpr float handleLengthFactor = 0.8f;
// Share of the current span that a press beside the range moves it by, so the span itself never
// changes.
constexpr double pageFactor = 0.8;
} // namespace

GrabRangeSlider::GrabRangeSlider(const juce::String& name)
    : juce::Slider(name)
{
    // Gives the slider bounds before the owner places it; the size change calls resized, which
    // lays the parts out.
    setSize(600, 400);
    setSliderStyle(juce::Slider::TwoValueHorizontal);
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    // Interval 0: the ends move continuously.
    setRange(0.0, 1.0, 0.0);
    // Silently: a start-up report would reach the owner's listener after it has shown its stored
    // range, as if the user had moved the slider there, and write that range clamped to 0..1.
    setMaxValue(0.75, juce::dontSendNotification, false);
    // Maximum first: with nudging off, setMinValue clamps the minimum to the current maximum, so
    // setting the minimum while the maximum is still below 0.25 would not reach 0.25.
    setMinValue(0.25, juce::dontSendNotification, false);
    minimumWidth = 0.1f;
}

GrabRangeSlider::~GrabRangeSlider() = default;

float GrabRangeSlider::speedFactor(int dx, int dy, double seconds, bool ctrl) noexcept
{
    // The negated test also catches zero and NaN elapsed times. Example: 30 px in 0.1 s is 0.3 px
    // per ms, giving 0.001 + 0.999 x 0.3 ≈ 0.3007; 1 px per ms or faster gives 1.
    if (! ctrl || ! (seconds > 0.0))
        return 1.0f;
    const double speed = std::sqrt(static_cast<double>(dx * dx + dy * dy)) / seconds * 0.001;
    return static_cast<float>(0.001 + 0.999 * juce::jmin(speed, 1.0));
}

void GrabRangeSlider::layoutParts()
{
    thickness = static_cast<float>(horizontal ? getHeight() : getWidth());
    const auto length = static_cast<float>(horizontal ? getWidth() : getHeight());
    doubleThickness = 2.0f * thickness;
    // Room for the two 0.8t handles plus a 1.2t gap. At max = 1 the max handle starts at
    // usableLength + 2t = length - 0.8t and so ends at the slider's end; at max - min =
    // minimumWidth the handles start exactly 2t apart.
    usableLength = length - 2.8f * thickness;
    const float span = 1.0f - minimumWidth;
    // Both ratios fall to 0 instead of dividing by zero when the length or the span is zero.
    // Example: 200 x 10 px gives t 10, usable 172 and 191.1 px per unit, so 0.25..0.75 puts the
    // handles at 47.8 and 144.2.
    valuePerPixel = usableLength != 0.0f ? span / usableLength : 0.0f;
    const float pixelsPerUnit = span != 0.0f ? usableLength / span : 0.0f;

    const float t = thickness;
    const float handleLength = handleLengthFactor * t;
    const float minStart = static_cast<float>(getMinValue()) * pixelsPerUnit;
    const float maxStart = (static_cast<float>(getMaxValue()) - minimumWidth) * pixelsPerUnit + doubleThickness;

    if (horizontal)
    {
        const juce::Rectangle<float> minRect(minStart, 0.0f, handleLength, t);
        const juce::Rectangle<float> maxRect(maxStart, 0.0f, handleLength, t);
        // Filled in the order of the Part enum minus one, so getPartBounds can index by part.
        parts = { juce::Rectangle<float>(0.0f, 0.0f, minRect.getX(), t),
                  minRect,
                  juce::Rectangle<float>::leftTopRightBottom(minRect.getRight(), 0.0f, maxRect.getX(), t),
                  maxRect,
                  juce::Rectangle<float>::leftTopRightBottom(maxRect.getRight(), 0.0f, length, t) };
    }
    else
    {
        // Vertical: positions are measured up from the bottom edge, so a larger value sits higher.
        const juce::Rectangle<float> minRect(0.0f, length - handleLength - minStart, t, handleLength);
        const juce::Rectangle<float> maxRect(0.0f, length - handleLength - maxStart, t, handleLength);
        parts = { juce::Rectangle<float>::leftTopRightBottom(0.0f, minRect.getBottom(), t, length),
                  minRect,
                  juce::Rectangle<float>::leftTopRightBottom(0.0f, maxRect.getBottom(), t, minRect.getY()),
                  maxRect,
                  juce::Rectangle<float>(0.0f, 0.0f, t, maxRect.getY()) };
    }
}

juce::Rectangle<float> GrabRangeSlider::getPartBounds(Part part) const
{
    switch (part)
    {
        case belowRange: return parts[0];
        case minHandle: return parts[1];
        case middle: return parts[2];
        case maxHandle: return parts[3];
        case aboveRange: return parts[4];
        case none: break;
    }
    // Reached only for none.
    return {};
}

void GrabRangeSlider::resized()
{
    layoutParts();
}

juce::Path GrabRangeSlider::handlePath(const juce::Rectangle<float>& bounds, bool outerIsStart) const
{
    // Built along (u) and across (v) the slider, then mapped to x and y.
    const float t = thickness;
    // Vertical: distance of the rectangle's bottom edge from the slider's bottom, matching the
    // along coordinate of layoutParts.
    const float along0 = horizontal ? bounds.getX() : static_cast<float>(getHeight()) - bounds.getBottom();
    const float along1 = along0 + (horizontal ? bounds.getWidth() : bounds.getHeight());
    // The rounded end sits 0.75 px in from the rectangle and the square end 0.375 px in; middleBar
    // starts a further 0.375 px beyond the rectangle, leaving a 0.75 px gap.
    const float outer = outerIsStart ? along0 + 0.75f : along1 - 0.75f;
    const float inner = outerIsStart ? along1 - 0.375f : along0 + 0.375f;
    const float direction = outerIsStart ? 1.0f : -1.0f; // from the outer end inwards
    // The outline spans t - 2 across, starting 0.75 px in, so the round end has radius (t - 2) /
    // 2.
    const float top = 0.75f, bottom = 0.75f + t - 2.0f, mid = (top + bottom) / 2.0f;
    const float radius = (t - 2.0f) / 2.0f;
    const float k = roundEndFactor * (t - 2.0f);
    const float length = static_cast<float>(getHeight());
    // Vertical maps u to y = height - u, so along values grow upwards.
    auto p = [&](float u, float v)
    { return horizontal ? juce::Point<float>(u, v) : juce::Point<float>(v, length - u); };

    juce::Path path;
    path.startNewSubPath(p(outer + direction * radius, top));
    // Two cubics form the half circle at the outer end; direction makes the same code round either
    // end.
    path.cubicTo(p(outer + direction * k, top), p(outer, top + k), p(outer, mid));
    path.cubicTo(p(outer, bottom - k), p(outer + direction * k, bottom), p(outer + direction * radius, bottom));
    path.lineTo(p(inner, bottom));
    path.lineTo(p(inner, top));
    path.closeSubPath();
    return path;
}

juce::Rectangle<float> GrabRangeSlider::middleBar() const
{
    const auto minRect = getPartBounds(minHandle);
    const auto maxRect = getPartBounds(maxHandle);
    // The bar is 1.5 px narrower on each side than the handle outline, which spans 0.75 to t -
    // 1.25.
    const float across0 = 2.25f, across1 = 2.25f + thickness - 5.0f;
    if (horizontal)
        return juce::Rectangle<float>::leftTopRightBottom(minRect.getRight() + 0.375f, across0,
                                                          maxRect.getX() - 0.375f, across1);
    return juce::Rectangle<float>::leftTopRightBottom(across0, maxRect.getBottom() + 0.375f, across1,
                                                      minRect.getY() - 0.375f);
}

void GrabRangeSlider::drawHandle(juce::Graphics& g, Part part, bool outerIsStart)
{
    // A switched-off handle keeps its rectangle for hit testing but is not drawn.
    if ((part == minHandle && ! hasMinHandle) || (part == maxHandle && ! hasMaxHandle))
        return;
    g.setColour(dragPart == part ? selectedColour : handleColour);
    g.fillPath(handlePath(getPartBounds(part), outerIsStart));
}

void GrabRangeSlider::paint(juce::Graphics& g)
{
    layoutParts();
    const float t = thickness;
    const auto length = static_cast<float>(horizontal ? getWidth() : getHeight());
    // The rail stops a handle radius short of each end, under the centres of the rounded handle
    // ends.
    const float inset = (t - 2.0f) / 2.0f;
    g.setColour(railColour);
    if (horizontal)
        g.fillRoundedRectangle(inset, t / 2.0f - 1.0f, length - 2.0f * inset, 2.0f, 1.0f);
    else
        g.fillRoundedRectangle(t / 2.0f - 1.0f, inset, 2.0f, length - 2.0f * inset, 1.0f);

    const auto bar = middleBar();
    auto drawMiddle = [&]
    {
        // Empty when the handles touch or overlap, as at the minimum width.
        if (bar.isEmpty())
            return;
        g.setColour(dragPart == middle ? selectedColour : handleColour);
        g.fillRect(bar);
    };
    // The handle drawn last lies on top where the two overlap: max when horizontal, min when
    // vertical.
    if (horizontal)
    {
        drawHandle(g, minHandle, true);
        drawMiddle();
        drawHandle(g, maxHandle, false);
    }
    else
    {
        drawHandle(g, maxHandle, false);
        drawMiddle();
        drawHandle(g, minHandle, true);
    }
}

void GrabRangeSlider::mouseDown(const juce::MouseEvent& event)
{
    dragPart = none;
    lastMousePosition = event.getPosition();
    lastEventTime = juce::Time::getMillisecondCounterHiRes();
    layoutParts();

    const auto point = event.position;
    // Half-open test, so a point on an edge shared by two parts belongs to only one of them.
    auto contains = [&](const juce::Rectangle<float>& r)
    { return r.getX() <= point.x && point.x < r.getRight() && r.getY() <= point.y && point.y < r.getBottom(); };
    // Handles come first so they win over the middle or the areas beside the range where they
    // overlap.
    for (const auto part : { minHandle, maxHandle, middle, belowRange, aboveRange })
        if (contains(getPartBounds(part)))
        {
            dragPart = part;
            break;
        }
    // With one handle off, any hit other than the remaining handle's own is turned into that
    // handle, so the areas beside the range never page then.
    if (! hasMaxHandle && dragPart != minHandle && dragPart != none)
        dragPart = minHandle;
    else if (! hasMinHandle && dragPart != maxHandle && dragPart != none)
        dragPart = maxHandle;

    const double low = getMinValue(), high = getMaxValue(), span = high - low;
    if (dragPart == belowRange)
    {
        // Example: 0.25..0.75 (span 0.5) pages down by 0.4 to 0..0.5, stopping at 0 and keeping
        // the span. dragPart stays on the area, so a following drag moves nothing, and mouseUp
        // still ends the drag.
        const double newMin = juce::jmax(0.0, low - pageFactor * span);
        setMinAndMaxValues(newMin, newMin + span, juce::sendNotificationAsync);
    }
    else if (dragPart == aboveRange)
    {
        const double newMax = juce::jmin(1.0, high + pageFactor * span);
        setMinAndMaxValues(newMax - span, newMax, juce::sendNotificationAsync);
    }
    repaint();
}

void GrabRangeSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (! isEnabled()) // false also when an ancestor is disabled
        return;
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double seconds = (now - lastEventTime) * 0.001;
    lastEventTime = now;

    const auto position = event.getPosition();
    const int dx = position.x - lastMousePosition.x;
    const int dy = position.y - lastMousePosition.y;
    // Vertical: moving up (negative dy) raises the values.
    const int d = horizontal ? dx : -dy;
    // An across-only move returns before the position is stored, so the next along move is
    // measured from the last stored point; the time was already taken, though.
    if (d == 0)
        return;

    // Example: 10 px without Ctrl at 0.9 / 172 values per pixel moves by about 0.052.
    const double delta = speedFactor(dx, dy, seconds, event.mods.isCtrlDown()) * static_cast<float>(d) * valuePerPixel;
    const double low = getMinValue(), high = getMaxValue(), w = minimumWidth;
    switch (dragPart)
    {
        case minHandle:
        {
            double newMin = low + delta;
            // The minimum stays in 0..max - minimumWidth.
            newMin = newMin < 0.0 ? 0.0 : juce::jmin(newMin, high - w);
            setMinValue(newMin, juce::sendNotificationAsync, false);
            break;
        }
        case maxHandle:
        {
            double newMax = juce::jmin(1.0, high + delta);
            // The lower bound is applied last, so the minimum width wins over the cap at 1.
            newMax = juce::jmax(newMax, low + w);
            setMaxValue(newMax, juce::sendNotificationAsync, false);
            break;
        }
        case middle:
        {
            // The range moves as a whole; hitting either end shifts it back so the span is kept.
            const double span = high - low;
            double newMin = low + delta, newMax = high + delta;
            if (newMin < 0.0)
                newMin = 0.0, newMax = span;
            if (newMax > 1.0)
                newMin = 1.0 - span, newMax = 1.0;
            setMinAndMaxValues(newMin, newMax, juce::sendNotificationAsync);
            break;
        }
        // Pages and presses on nothing leave the values alone.
        default:
            break;
    }
    lastMousePosition = position;
    repaint();
}

void GrabRangeSlider::mouseUp(const juce::MouseEvent&)
{
    if (dragPart == none)
        return;
    // Slider hook that reports the end of a gesture; only reached after a press that hit a part.
    stoppedDragging();
    dragPart = none;
    repaint();
}

void GrabRangeSlider::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // An event carrying the previous event's time is handled once.
    if (event.eventTime == lastWheelTime)
        return;
    lastWheelTime = event.eventTime;
    // Ignored for an empty range and while a button is held.
    if (getMaximum() <= getMinimum() || event.mods.isAnyMouseButtonDown())
        return;

    // The larger axis wins; a horizontal wheel is negated so that moving right counts as positive.
    double amount = std::abs(wheel.deltaX) > std::abs(wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    if (wheel.isReversed)
        amount = -amount;
    // 0.15 of the slider's length per wheel unit.
    const double pd = amount * 0.15;

    const double low = getMinValue(), high = getMaxValue();
    const double p0 = valueToProportionOfLength(low), p1 = valueToProportionOfLength(high);
    // The move is limited so the low end stops at 0 and the high end at 1. Example: 0.1..0.9 with
    // pd 0.15 would put the high end at 1.05, so the low end goes to 0.25 - 0.05 = 0.2 and both
    // move by 0.1.
    const double effective = p0 + pd < 0.0 ? -p0 : pd;
    double newMinPosition = juce::jmax(0.0, p0 + pd);
    if (p1 + effective > 1.0)
        newMinPosition = newMinPosition + 1.0 - (p1 + effective);
    const double dv = proportionOfLengthToValue(newMinPosition) - low;
    if (dv == 0.0)
        return;

    // At least one interval in the wheel's direction.
    const double step = std::copysign(juce::jmax(std::abs(dv), getInterval()), dv);
    // The end in the direction of travel moves first: setMinValue clamps to the current maximum
    // and setMaxValue to the current minimum, so the other order would stop the first end at the
    // old value of the other.
    if (step > 0.0)
    {
        setMaxValue(snapValue(high + step, notDragging), juce::sendNotificationSync, false);
        setMinValue(snapValue(low + step, notDragging), juce::sendNotificationSync, false);
    }
    else
    {
        setMinValue(snapValue(low + step, notDragging), juce::sendNotificationSync, false);
        setMaxValue(snapValue(high + step, notDragging), juce::sendNotificationSync, false);
    }
}
