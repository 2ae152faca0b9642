/*
 * Places and runs a borderless modal popup inside a parent component. show hands the content to a
 * new BorderlessPopupCallback, which owns both the content and the popup, and makes the popup
 * modal with that callback. place computes the popup's bounds from the stored anchor and available
 * area with placeCentred or placeBeside, and runs again whenever the content changes size. Every
 * way of closing ends in close, which leaves the modal state; the modal manager then deletes the
 * callback, and with it the popup and the content.
 */
#include "ui/toolkit/popups/BorderlessPopup.h"

#include "ui/toolkit/popups/BorderlessPopupCallback.h"

#include <cmath>

BorderlessPopup* BorderlessPopup::show(juce::Component* content, const juce::Rectangle<int>& anchor,
                                       juce::Component* parent, BorderlessPopupListener* listener, bool centred)
{
    // The content is wrapped at once, so it is deleted on the early return as well.
    std::unique_ptr<juce::Component> owned(content);
    if (owned == nullptr || parent == nullptr)
        return nullptr;

    auto* callback = new BorderlessPopupCallback(std::move(owned));
    auto& popup = callback->getPopup();
    popup.centred = centred;
    content->setVisible(true);
    popup.content = content;
    popup.addChildComponent(content);
    parent->addChildComponent(popup);
    popup.anchor = anchor;
    popup.availableArea = parent->getLocalBounds();
    // Placed before it is made visible, and only after anchor and availableArea are set, which
    // place reads.
    popup.place();
    popup.setVisible(true);
    callback->setListener(listener);
    // The last argument is false because the popup is a member of the callback and is destroyed
    // with it.
    popup.enterModalState(true, callback, false);
    callback->startForegroundWatch();
    return &popup;
}

juce::Rectangle<int> BorderlessPopup::placeCentred(juce::Rectangle<int> anchor, juce::Rectangle<int> area, int cw,
                                                   int ch)
{
    // Worked example: anchor (100,50,40,20) and content 60 x 30 give x = 100+20-30 = 90 and y =
    // 50+10-15 = 45. In area (0,0,200,100), x is limited to 0..140 and y to 0..70, so the position
    // stays. Content wider than the area is pinned to the area's left edge and given the area's
    // width.
    const int x = anchor.getX() + anchor.getWidth() / 2 - cw / 2;
    const int y = anchor.getY() + anchor.getHeight() / 2 - ch / 2;
    return { juce::jlimit(area.getX(), area.getX() + juce::jmax(0, area.getWidth() - cw), x),
             juce::jlimit(area.getY(), area.getY() + juce::jmax(0, area.getHeight() - ch), y),
             juce::jmin(cw, area.getWidth()), juce::jmin(ch, area.getHeight()) };
}

namespace
{
using Point = juce::Point<float>;

Point clampInto(Point p, const juce::Rectangle<float>& r)
{
    return { juce::jlimit(r.getX(), r.getRight(), p.x), juce::jlimit(r.getY(), r.getBottom(), p.y) };
}

/** The point of the segment a..b nearest to p (a when the segment has no length). */
Point nearestOnSegment(Point a, Point b, Point p)
{
    const auto d = b - a;
    const float lengthSquared = d.x * d.x + d.y * d.y;
    if (lengthSquared <= 0.0f)
        return a;
    // t is the projection of p onto the segment, clamped to 0..1 so the result stays between a and
    // b.
    const float t = juce::jlimit(0.0f, 1.0f, ((p - a).x * d.x + (p - a).y * d.y) / lengthSquared);
    return a + d * t;
}

/** Whether the axis-aligned segment a..b touches or crosses r (edges included). */
bool touches(Point a, Point b, const juce::Rectangle<float>& r)
{
    // This is a bounding-box overlap test, which is exact for an axis-aligned segment.
    return juce::jmax(a.x, b.x) >= r.getX() && juce::jmin(a.x, b.x) <= r.getRight()
           && juce::jmax(a.y, b.y) >= r.getY() && juce::jmin(a.y, b.y) <= r.getBottom();
}
} // namespace

juce::Rectangle<int> BorderlessPopup::placeBeside(juce::Rectangle<int> anchorArea, juce::Rectangle<int> area, int cw,
                                                  int ch)
{
    constexpr float gap = 4.0f;
    // Integer halving, so an odd size loses half a pixel on each side.
    const float hw = static_cast<float>(cw / 2);
    const float hh = static_cast<float>(ch / 2);
    const auto a = anchorArea.toFloat();
    const auto centre = a.getCentre();
    const auto f = area.toFloat();
    // The rectangle of popup centres that keep the whole popup inside area. When the content is
    // larger than area it has zero size, which pins the popup to the area's left or top edge.
    const juce::Rectangle<float> admissible(f.getX() + hw, f.getY() + hh, juce::jmax(0.0f, f.getWidth() - 2.0f * hw),
                                            juce::jmax(0.0f, f.getHeight() - 2.0f * hh));
    struct Candidate
    {
        Point target, start, end;
    };
    // For each side, target is the midpoint of the anchor's side. start..end is the line of popup
    // centres that leave a gap of 4 px to that side, reaching half the popup's size either way.
    const Candidate candidates[] = {
        { { centre.x, a.getBottom() }, { centre.x - hw, a.getBottom() + hh + gap }, { centre.x + hw, a.getBottom() + hh + gap } },
        { { a.getRight(), centre.y }, { a.getRight() + hw + gap, centre.y - hh }, { a.getRight() + hw + gap, centre.y + hh } },
        { { a.getX(), centre.y }, { a.getX() - hw - gap, centre.y - hh }, { a.getX() - hw - gap, centre.y + hh } },
        { { centre.x, a.getY() }, { centre.x - hw, a.getY() - hh - gap }, { centre.x + hw, a.getY() - hh - gap } },
    };

    float bestScore = 1e9f;
    Point best = centre;
    for (const auto& c : candidates)
    {
        // Example: anchor (100,100,20,20), area (0,0,300,300), content 60 x 40. Below gives
        // (110,144), 24 from its target. Right gives (154,110), 34 away. So below wins, with
        // bounds (80,124,60,40).
        const auto point = nearestOnSegment(clampInto(c.start, admissible), clampInto(c.end, admissible), centre);
        float score = point.getDistanceFrom(c.target);
        if (! touches(c.start, c.end, admissible))
            score += 1000.0f;
        if (score < bestScore)
        {
            bestScore = score;
            best = point;
        }
    }
    // static_cast truncates toward zero.
    return { static_cast<int>(best.x - hw), static_cast<int>(best.y - hh), cw, ch };
}

BorderlessPopup::~BorderlessPopup() = default;

bool BorderlessPopup::hitTest(int x, int y)
{
    // Every point inside the bounds is a hit, whatever the children cover.
    return x >= 0 && x < getWidth() && y >= 0 && y < getHeight();
}

bool BorderlessPopup::keyPressed(const juce::KeyPress& key)
{
    // Other keys return false, so they go on to other handlers.
    if (key != juce::KeyPress::escapeKey)
        return false;
    close();
    return true;
}

void BorderlessPopup::resized()
{
    // The content sits at the popup's origin, so its size and the popup's bounds line up.
    if (content != nullptr)
        content->setTopLeftPosition(0, 0);
    repaint();
}

void BorderlessPopup::moved()
{
    repaint();
}

void BorderlessPopup::childBoundsChanged(juce::Component*)
{
    // A resize of the content re-places the popup at its new size.
    place();
}

void BorderlessPopup::handleCommandMessage(int commandId)
{
    // A posted command arrives later from the message queue, so a closeCommand posted by the
    // content takes effect only after the poster's own call has returned.
    if (commandId == closeCommand)
        close();
}

void BorderlessPopup::inputAttemptWhenModal()
{
    // A click or key anywhere outside the modal popup closes it.
    close();
}

void BorderlessPopup::parentHierarchyChanged()
{
    // Taken out of its parent (the editor closed): a modal popup left behind would block the
    // input of every other component.
    if (getParentComponent() == nullptr && isCurrentlyModal(false))
        close();
}

void BorderlessPopup::close()
{
    exitModalState(0);
    setVisible(false);
}

void BorderlessPopup::place()
{
    // Until show sets the content there is nothing to size the popup from.
    if (content == nullptr)
        return;
    const int cw = content->getWidth();
    const int ch = content->getHeight();
    setBounds(centred ? placeCentred(anchor, availableArea, cw, ch) : placeBeside(anchor, availableArea, cw, ch));
}
