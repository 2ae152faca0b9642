/*
 * Tests the draggable graph handle and the mouse guide marker by driving real mouse gestures
 * through a fixture whose linear axes map 2 px to one unit. A Recorder stands in for the handle's
 * listener and logs each callback as text. Each test then compares one joined string against the
 * expected order of start, move, end and right-click calls. The cases fix how pixels become
 * proposed values, how modifier keys change that, when the handle stores a value itself rather
 * than leaving it to the listener, where it sits when its value is off the axis, and how each
 * shape sizes its bounds.
 */
#include "ui/support/ComponentImages.h"
#include "ui/support/MouseInput.h"
#include "ui/toolkit/graph/DisplayAxisLinear.h"
#include "ui/toolkit/graph/GraphDisplayMouseGuide.h"
#include "ui/toolkit/graph/GraphDragHandle.h"

#include <gtest/gtest.h>

namespace
{
using juce::ModifierKeys;

struct Recorder : plvq::GraphHandleListener
{
    void handleDragStarted(plvq::GraphDragHandle*) override { log.add("start"); }
    void handleMoved(plvq::GraphDragHandle*, juce::Point<float>& p) override { log.add("move " + p.toString()); }
    void handleDragEnded(plvq::GraphDragHandle*, const juce::MouseEvent&) override { log.add("end"); }
    void handleRightClicked(plvq::GraphDragHandle*, const juce::MouseEvent&) override { log.add("right"); }
    // Counts 1 only for a border of 16 and a speed of 10; any other arguments add 100, so a wrong
    // border or speed shows up as a scroll count far from the expected 0 or 1.
    bool handleAutoScroll(plvq::GraphDragHandle*, int, int, int border, int speed) override
    {
        scrolls += border == 16 && speed == 10 ? 1 : 100;
        return true;
    }
    juce::StringArray log;
    int scrolls = 0;
};

/** A 200 x 200 display area whose axes run 0..100 at 2 px per unit, y upwards, with one handle. */
struct HandleFixture
{
    // The y axis maps 0..100 onto 200..0 px, so dragging up by 10 px raises y by 5.
    HandleFixture(int shape = 1) : handle(&xAxis, &yAxis, shape)
    {
        parent.setSize(200, 200);
        parent.addAndMakeVisible(handle);
    }

    /** Press at the handle's point, drag by (dx, dy) pixels, release, with the keys held. */
    void gesture(int dx, int dy, ModifierKeys keys = {}, ModifierKeys::Flags button = ModifierKeys::leftButtonModifier)
    {
        testing_support::MouseInput mouse(handle);
        // Local coordinates of the handle's drawn point: its clamped position in the parent minus
        // the handle's top-left corner.
        const auto at = handle.clampedPosition - handle.getPosition().toFloat();
        mouse.press(at, keys, button);
        // A still click sends no drag event at all, which the right-click case relies on.
        if (dx != 0 || dy != 0)
            mouse.drag(at + juce::Point<float>((float) dx, (float) dy));
        mouse.release(at + juce::Point<float>((float) dx, (float) dy));
        // Clears the keys held for this gesture so they do not carry over into the next case.
        ModifierKeys::currentModifiers = {};
    }

    plvq::DisplayAxisLinear xAxis { 0.0f, 100.0f, 0.0f, 200.0f };
    plvq::DisplayAxisLinear yAxis { 0.0f, 100.0f, 200.0f, 0.0f };
    juce::Component parent;
    plvq::GraphDragHandle handle;
};

TEST(GraphDragHandle, ProposesValuesAndSitsAtTheClampedPosition)
{
    const struct
    {
        const char* name;
        juce::Point<float> value;
        bool withListener;
        int dx, dy;
        ModifierKeys keys;
        const char* expectedLog;
        juce::Point<float> valueAfter;
        int xAfter; // the handle's left edge after the gesture
    } cases[] = {
        { "plain", { 50, 50 }, true, 10, -10, {}, "start, move 55, 55, end", { 50, 50 }, 93 },
        { "Ctrl", { 50, 50 }, true, 20, 0, ModifierKeys::ctrlModifier, "start, move 50.5, 50, end", { 50, 50 }, 93 },
        { "Alt", { 50, 50 }, true, 10, 0, ModifierKeys::altModifier, "start, move 10, 20, move 10, 20, end",
          { 50, 50 }, 93 },
        { "no movement", { 50, 50 }, true, 0, 0, {}, "start, end", { 50, 50 }, 93 },
        { "out of range", { 150, 50 }, true, 10, 0, {}, "start, move 155, 50, end", { 150, 50 }, 193 },
        { "below range", { -20, 50 }, true, -4, 0, {}, "start, move -22, 50, end", { -20, 50 }, -7 },
        { "no receiver", { 50, 50 }, false, 10, -10, {}, "", { 55, 55 }, 103 },
        { "no receiver, out of range", { 150, 50 }, false, -10, 0, {}, "", { 145, 50 }, 193 },
    };
    // With a listener the handle only proposes values: plain 10, -10 px gives 55, 55, but the
    // value stays 50, 50. The left edge is the x pixel minus half the 14 px width: 50 gives 100 -
    // 7 = 93, and 150 clamps to the 200 px edge, 193. Ctrl turns 20 px into 0.5 units instead of
    // 10, and Alt proposes the default 10, 20, reported twice. Without a listener the handle
    // stores the value itself: 150 - 5 = 145 is kept, but the edge stays clamped at 193.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HandleFixture f;
        Recorder recorder;
        if (c.withListener)
            f.handle.listener = &recorder;
        f.handle.hasDefaultValue = true;
        f.handle.defaultValue = { 10, 20 };
        f.handle.value = c.value;
        f.handle.updatePosition();
        // Only x decides whether the handle is in range here, over 0..100 inclusive.
        EXPECT_EQ(f.handle.isInRange, c.value.x >= 0 && c.value.x <= 100);
        f.gesture(c.dx, c.dy, c.keys);
        EXPECT_EQ(recorder.log.joinIntoString(", "), c.expectedLog);
        EXPECT_EQ(f.handle.value, c.valueAfter);
        EXPECT_EQ(f.handle.getX(), c.xAfter);
        EXPECT_EQ(f.handle.getWidth(), 14);
        // Exactly one auto-scroll request per gesture that moved, and none for a still click or
        // when there is no listener.
        EXPECT_EQ(recorder.scrolls, c.withListener && (c.dx != 0 || c.dy != 0) ? 1 : 0);
    }
}

TEST(GraphDragHandle, CallbacksTakeThePlaceOfTheListenerAndRightClicksNeedAStillMouse)
{
    HandleFixture f;
    Recorder recorder;
    f.handle.listener = &recorder;
    juce::StringArray callbacks;
    // With onMouseDown and onValueChange set, the listener gets neither start nor move, only end;
    // dragging up 20 px turns 50, 50 into 50, 60.
    f.handle.onMouseDown = [&](const juce::MouseEvent&) { callbacks.add("down"); };
    f.handle.onValueChange = [&](juce::Point<float> p) { callbacks.add(p.toString()); };
    f.handle.value = { 50, 50 };
    f.handle.updatePosition();
    f.gesture(0, -20);
    EXPECT_EQ(callbacks.joinIntoString(", "), "down, 50, 60");
    EXPECT_EQ(recorder.log.joinIntoString(", "), "end");

    HandleFixture still;
    Recorder stillRecorder;
    still.handle.listener = &stillRecorder;
    // A still right press logs start, end, then right. Moving 6 px (3 units) makes it an ordinary
    // drag with no right-click.
    still.gesture(0, 0, {}, ModifierKeys::rightButtonModifier);
    still.gesture(6, 0, {}, ModifierKeys::rightButtonModifier);
    EXPECT_EQ(stillRecorder.log.joinIntoString(", "), "start, end, right, start, move 3, 0, end");
}

TEST(GraphDragHandle, ShapesTakeTheirBounds)
{
    const juce::Rectangle<int> current { 5, 6, 20, 30 };
    const juce::Point<float> p { 50.4f, 80.6f }; // r(X) = 50, r(Y) = 81
    const std::pair<int, juce::Rectangle<int>> shapes[] = {
        { 0, { 40, 66, 20, 30 } },  { 1, { 43, 74, 14, 14 } },  { 2, { 5, 75, 20, 12 } },
        { 3, { 44, 6, 12, 30 } },   { 5, { 5, 66, 20, 30 } },   { 6, { 40, 6, 20, 30 } },
        { 7, { 5, 75, 20, 12 } },   { 8, { 5, 51, 20, 30 } },   { 9, { 5, 81, 20, 30 } },
        { 10, { 43, 74, 14, 14 } }, { 11, { 43, 74, 14, 14 } }, { 12, { 43, 74, 14, 14 } },
        { 13, { 43, 74, 14, 14 } }, { 14, { 42, 73, 16, 16 } }, { 15, current },
    };
    // The expected rectangles read as follows. Shape 0 centres the current 20 x 30 on (50, 81).
    // Shapes 1 and 10 to 13 give a 14 px square, and 14 a 16 px square. Shapes 2 and 7 keep x and
    // width with a 12 px band centred on y, and 3 keeps y and height with a 12 px band centred on
    // x. Shapes 5 and 6 centre only y or only x. Shape 8 puts its bottom at y, 9 its top, and 15
    // keeps the current bounds.
    for (const auto& [shape, bounds] : shapes)
        EXPECT_EQ(plvq::GraphDragHandle::boundsForShape(shape, p, current, true), bounds) << "shape " << shape;
    // Shape 4 is 13 px wide: drawn on the left it ends one past x, at 51; otherwise it starts at
    // x.
    EXPECT_EQ(plvq::GraphDragHandle::boundsForShape(4, p, current, true), juce::Rectangle<int>(38, 6, 13, 30));
    EXPECT_EQ(plvq::GraphDragHandle::boundsForShape(4, p, current, false), juce::Rectangle<int>(50, 6, 13, 30));

    HandleFixture f(4);
    f.handle.flipFlagNearEdges = true;
    f.handle.value = { 5, 50 }; // X = 10: a left flag moves to the right
    f.handle.updatePosition();
    // At X = 10 a left flag would start at -3, off the display, so it flips and starts at 10.
    EXPECT_EQ(f.handle.getX(), 10);
}

TEST(GraphDragHandle, ADiscOutOfRangeIsDrawnAsAnOutline)
{
    for (const auto shape : { 1, 11 })
        for (const auto inRange : { true, false })
        {
            HandleFixture f(shape);
            f.handle.value = { inRange ? 50.0f : 500.0f, 50.0f };
            f.handle.updatePosition();
            const auto image = testing_support::paintToImage(f.handle);
            // Pixel (7, 7) is the centre of the 14 px disc: filled when in range, empty when the
            // value is off the axis.
            EXPECT_EQ(image.getPixelAt(7, 7).getAlpha(), inRange ? 255 : 0) << shape;
            EXPECT_GT(image.getPixelAt(7, 3).getAlpha(), 0) << shape; // the rim either way
        }
}

TEST(GraphDisplayMouseGuide, AppliesRecordedChangesOnlyWhenTheOwnerTicks)
{
    GraphDisplay display;
    display.setSize(400, 200);
    // Gain -40..40 over 200..0 px, so y = 75 reads 40 - 75 × 80 / 200 = 10.
    plvq::DisplayAxisLinear gain { -40.0f, 40.0f, 200.0f, 0.0f };
    GraphDisplayMouseGuide guide(&display, &gain, true);
    ASSERT_EQ(guide.marker->getParentComponent(), &display);
    EXPECT_FALSE(guide.marker->isVisible());
    bool self = true, children = true;
    guide.marker->getInterceptsMouseClicks(self, children);
    // The marker takes no clicks, so mouse events keep reaching the display beneath it.
    EXPECT_FALSE(self || children);

    testing_support::MouseInput mouse(display);
    guide.mouseEnter(mouse.event({ 50.0f, 100.0f }, {}));
    guide.mouseMove(mouse.event({ 50.0f, 75.0f }, {}));
    EXPECT_TRUE(guide.pending);
    EXPECT_FLOAT_EQ(guide.value.y, 10.0f);
    EXPECT_FALSE(guide.marker->isVisible()); // not before the tick

    guide.applyPendingChange();
    EXPECT_TRUE(guide.marker->isVisible());
    EXPECT_FLOAT_EQ(guide.marker->value.y, 10.0f);
    EXPECT_EQ(guide.marker->getBounds(), juce::Rectangle<int>(0, 74, 16, 12)); // r(75 + 5) - 6

    guide.mouseMove(mouse.event({ 50.0f, 75.0f }, {})); // same value: nothing to record
    EXPECT_FALSE(guide.pending);
    // Leaving the display only records a hide; the marker stays shown until the next tick applies
    // it.
    guide.mouseExit(mouse.event({ 500.0f, 75.0f }, {}));
    EXPECT_TRUE(guide.marker->isVisible());
    guide.applyPendingChange();
    EXPECT_FALSE(guide.marker->isVisible());

    // With deferral off, a change applies at once and nothing is left pending.
    guide.deferred = false;
    guide.mouseEnter(mouse.event({ 50.0f, 100.0f }, {}));
    EXPECT_TRUE(guide.marker->isVisible());
    EXPECT_FALSE(guide.pending);
}

TEST(GraphDisplayMouseGuide, AGuideThatGoesFirstStopsListening)
{
    GraphDisplay display;
    plvq::DisplayAxisLinear axis { 30.0f, 300.0f, 0.0f, 600.0f };
    {
        GraphDisplayMouseGuide guide(&display, &axis, false);
        // Built with false, the marker is 28 px wide and is the display's only child.
        EXPECT_EQ(guide.marker->getWidth(), 28);
        EXPECT_EQ(display.getNumChildComponents(), 1);
    }
    // Destroying the guide removes its marker from the display.
    EXPECT_EQ(display.getNumChildComponents(), 0);
    testing_support::MouseInput mouse(display);
    display.mouseMove(mouse.event({ 5.0f, 5.0f }, {})); // would reach a dangling listener otherwise
}
} // namespace
