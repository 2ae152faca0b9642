/*
 * Runs one typed suite against both the knob and the drag label, inside a parent that counts the
 * wheel moves handed to it. Drags move 0.004 per pixel, with up and right positive, and track the
 * unclamped value, so an overshoot has to be undone before the value moves back. The wheel moves
 * 0.15 per unit, skips repeats of the same event and hands on what it does not use. Further tests
 * cover the sideways-scrolling viewport: it scrolls its row by either wheel once per event and
 * records the time, and controls inside it hold still for a moment after such a scroll.
 */
#include "ui/toolkit/widgets/DragLabel.h"
#include "ui/toolkit/widgets/ViewportHorizontalWheelTimer.h"
#include "ui/toolkit/widgets/vqKnob.h"
#include "ui/toolkit/widgets/WidgetFixture.h"

#include <vector>

// The knob and the drag label share their feel: each case runs against both.
namespace
{
using testing_support::MouseInput;
using testing_support::ScopedModifiers;

/** A parent that counts the wheel moves handed to it. */
struct WheelCountingHolder : juce::Component
{
    // Counts every wheel move that reaches the holder; this is how the tests see what the control
    // handed on.
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheelMoves; }
    int wheelMoves = 0;
};

template <typename Control>
class ValueGesturesTest : public testing_support::WidgetTest
{
protected:
    ValueGesturesTest()
    {
        editor->addAndMakeVisible(holder);
        holder.setBounds(0, 0, 200, 200);
        holder.addAndMakeVisible(control);
        control.setBounds(10, 10, 50, 60);
        // Each test starts at 0.5 without notifying, so counters only see what the test itself
        // does.
        control.setValue(0.5, juce::dontSendNotification);
    }

    // Detaches the control from the holder before the members are destroyed.
    ~ValueGesturesTest() override { holder.removeAllChildren(); }

    WheelCountingHolder holder;
    Control control { "gain" };
    MouseInput mouse { control };
};

using Controls = ::testing::Types<vqKnob, plvq::DragLabel>;
TYPED_TEST_SUITE(ValueGesturesTest, Controls);

struct Counter : juce::Slider::Listener
{
    void sliderValueChanged(juce::Slider*) override { ++changes; }
    int changes = 0;
};

// Builds wheel details with only the two deltas and the reversed flag set and everything else
// zeroed.
juce::MouseWheelDetails wheelOf(float deltaX, float deltaY, bool reversed = false)
{
    juce::MouseWheelDetails details {};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    return details;
}

TYPED_TEST(ValueGesturesTest, DragMovesByFourThousandthsPerPixelAndKeepsOvershoot)
{
    struct Case
    {
        const char* what;
        double start;
        std::vector<juce::Point<float>> path; // positions after a press at (20, 30)
        bool ctrl;
        double expected;
    };
    // At 0.004 per px, 25 px up is +0.1 and 10 px right is +0.04, while Ctrl divides by ten
    // (0.51). An up-left move of 20 px each way cancels out. From 1.0, 100 px up overshoots to
    // 1.4; 50 px back leaves 1.2, still shown as 1.0, while 110 px back nets 10 px down, which
    // gives 0.96. From 0.0, 50 px down and 40 back still nets −0.04, which is clamped to 0.
    const Case cases[] = {
        { "up 25 px", 0.5, { { 20, 5 } }, false, 0.6 },
        { "up 25 px with Ctrl", 0.5, { { 20, 5 } }, true, 0.51 },
        { "right 10 px", 0.5, { { 30, 30 } }, false, 0.54 },
        { "up-left diagonal", 0.5, { { 0, 10 } }, false, 0.5 },
        { "past the top and half back", 1.0, { { 20, -70 }, { 20, -20 } }, false, 1.0 },
        { "past the top and further back", 1.0, { { 20, -70 }, { 20, 40 } }, false, 0.96 },
        { "past the bottom and most of the way back", 0.0, { { 20, 80 }, { 20, 40 } }, false, 0.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        this->control.setValue(c.start, juce::dontSendNotification);
        this->mouse.press({ 20, 30 }, c.ctrl ? juce::ModifierKeys::ctrlModifier : 0);
        for (auto p : c.path)
            this->mouse.drag(p);
        this->mouse.release(c.path.back());
        EXPECT_NEAR(this->control.getValue(), c.expected, 1e-6);
    }
}

TYPED_TEST(ValueGesturesTest, WheelMovesFifteenHundredthsPerUnit)
{
    struct Case
    {
        const char* what;
        double start;
        juce::MouseWheelDetails wheel;
        juce::ModifierKeys keys;
        double expected;
    };
    // 0.1 up moves +0.015, and Ctrl divides that by 20 (0.00075). Reversed turns the sign, but at
    // 1.0 the clamp comes first, so the value stays. A mostly sideways move or a held button
    // leaves the value alone.
    const Case cases[] = {
        { "up 0.1", 0.5, wheelOf(0, 0.1f), {}, 0.515 },
        { "up 0.1 with Ctrl", 0.5, wheelOf(0, 0.1f), juce::ModifierKeys::ctrlModifier, 0.50075 },
        { "down at the bottom", 0.0, wheelOf(0, -0.1f), {}, 0.0 },
        { "reversed", 0.5, wheelOf(0, 0.1f, true), {}, 0.485 },
        { "reversed at the top: clamped before the sign", 1.0, wheelOf(0, 0.1f, true), {}, 1.0 },
        { "mostly sideways", 0.5, wheelOf(0.2f, 0.1f), {}, 0.5 },
        { "button held", 0.5, wheelOf(0, 0.1f), juce::ModifierKeys::leftButtonModifier, 0.5 },
    };
    auto time = juce::Time::getCurrentTime();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        this->control.setValue(c.start, juce::dontSendNotification);
        // Advancing the stamp keeps each case from being taken as a repeat of the one before.
        time += juce::RelativeTime::milliseconds(10);
        this->mouse.wheel({ 20, 20 }, c.wheel, time, c.keys);
        EXPECT_NEAR(this->control.getValue(), c.expected, 1e-9);
    }

    // The same event delivered twice moves once.
    this->control.setValue(0.5, juce::dontSendNotification);
    this->mouse.wheel({ 20, 20 }, wheelOf(0, 0.1f), time + juce::RelativeTime::seconds(1));
    this->mouse.wheel({ 20, 20 }, wheelOf(0, 0.1f), time + juce::RelativeTime::seconds(1));
    // Both deliveries share one time stamp, so the value moves by a single step, to 0.515.
    EXPECT_NEAR(this->control.getValue(), 0.515, 1e-9);
}

// What the control does not take goes to its parent, as JUCE's slider hands it on, so that a
// viewport around the control scrolls when the pointer is over it.
TYPED_TEST(ValueGesturesTest, WheelMovesItDoesNotTakeGoToTheParent)
{
    struct Case
    {
        const char* what;
        std::vector<juce::MouseWheelDetails> moves; // one time stamp for all
        juce::ModifierKeys keys;
        bool enabled;
        double expected;
        int handedOn;
    };
    // Vertical moves are used and not handed on. Sideways and mostly sideways moves go to the
    // parent, a repeated sideways event only once. A disabled control hands on even a vertical
    // move, and with a button held neither the control nor the parent takes the move.
    const Case cases[] = {
        { "vertical", { wheelOf(0, 0.1f) }, {}, true, 0.515, 0 },
        { "sideways", { wheelOf(-0.3f, 0) }, {}, true, 0.5, 1 },
        { "mostly sideways", { wheelOf(0.2f, 0.1f) }, {}, true, 0.5, 1 },
        { "sideways, delivered twice", { wheelOf(-0.3f, 0), wheelOf(-0.3f, 0) }, {}, true, 0.5, 1 },
        { "vertical on a disabled control", { wheelOf(0, 0.1f) }, {}, false, 0.5, 1 },
        { "button held", { wheelOf(0.3f, 0.1f) }, juce::ModifierKeys::leftButtonModifier, true, 0.5, 0 },
    };
    auto time = juce::Time::getCurrentTime();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        this->control.setValue(0.5, juce::dontSendNotification);
        this->holder.wheelMoves = 0;
        this->control.setEnabled(c.enabled);
        time += juce::RelativeTime::milliseconds(10);
        for (const auto& move : c.moves)
            this->mouse.wheel({ 20, 20 }, move, time, c.keys);
        EXPECT_NEAR(this->control.getValue(), c.expected, 1e-9);
        EXPECT_EQ(this->holder.wheelMoves, c.handedOn);
    }
    this->control.setEnabled(true);
}

TYPED_TEST(ValueGesturesTest, WheelNotifiesAtOnceADragOnlyThroughTheMessageLoop)
{
    Counter counter;
    this->control.addListener(&counter);
    this->mouse.wheel({ 20, 20 }, wheelOf(0, 0.1f), juce::Time::getCurrentTime());
    // The wheel notifies synchronously, so the count is 1 straight away.
    EXPECT_EQ(counter.changes, 1);

    this->mouse.press({ 20, 30 });
    this->mouse.drag({ 20, 20 });
    this->mouse.release({ 20, 20 });
    // The drag's change is counted only once the message loop runs.
    EXPECT_EQ(counter.changes, 1);
    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return counter.changes == 2; }, 1000));
    this->control.removeListener(&counter);
}

TYPED_TEST(ValueGesturesTest, ShiftSnapsToTheNearestMarkOfAnyLevel)
{
    // The marks have three levels at 0, 0.5, 0.55 and 1. The knob keeps them in scaleMarks, the
    // drag label in snapMarks.
    const std::vector<typename TypeParam::Mark> marks { { 0.0f, 0 }, { 0.5f, 1 }, { 0.55f, 2 }, { 1.0f, 0 } };
    if constexpr (std::is_same_v<TypeParam, vqKnob>)
        this->control.scaleMarks = marks;
    else
        this->control.snapMarks = marks;

    {
        // Read from the global modifier state, whatever the drag mode.
        const ScopedModifiers shift(juce::ModifierKeys::shiftModifier);
        // The nearest mark wins whatever its level: 0.56 → 0.55, 0.3 → 0.5 (0.2 away, against 0.3
        // from 0), and 0.9 → 1.0.
        EXPECT_FLOAT_EQ(this->control.snapValue(0.56, juce::Slider::notDragging), 0.55f);
        EXPECT_FLOAT_EQ(this->control.snapValue(0.3, juce::Slider::absoluteDrag), 0.5f);
        EXPECT_FLOAT_EQ(this->control.snapValue(0.9, juce::Slider::velocityDrag), 1.0f);
    }
    // Without Shift held the value passes through unchanged.
    EXPECT_DOUBLE_EQ(this->control.snapValue(0.56, juce::Slider::notDragging), 0.56);

    // A drag with Shift up by 14 px (0.556) lands on the minor mark.
    this->mouse.press({ 20, 30 }, juce::ModifierKeys::shiftModifier);
    this->mouse.drag({ 20, 16 });
    this->mouse.release({ 20, 16 });
    // 14 × 0.004 = 0.056 takes the value to 0.556, and the nearest mark to that is 0.55.
    EXPECT_FLOAT_EQ(static_cast<float>(this->control.getValue()), 0.55f);
}

TYPED_TEST(ValueGesturesTest, NothingMovesInsideADisabledAncestor)
{
    // A disabled holder disables the control as well, so drag, wheel and double-click must all do
    // nothing.
    this->holder.setEnabled(false);
    this->mouse.press({ 20, 30 });
    this->mouse.drag({ 20, 0 });
    this->mouse.release({ 20, 0 });
    this->mouse.wheel({ 20, 20 }, wheelOf(0, 0.5f), juce::Time::getCurrentTime());
    this->mouse.doubleClick({ 20, 20 });
    EXPECT_DOUBLE_EQ(this->control.getValue(), 0.5);
    EXPECT_EQ(this->editor->getNumChildComponents(), 1); // no value box opened

    this->holder.setEnabled(true);
    this->mouse.press({ 20, 30 });
    this->mouse.drag({ 20, 5 });
    // Re-enabling the holder restores drags: 25 px up gives 0.6.
    EXPECT_NEAR(this->control.getValue(), 0.6, 1e-6);
}

TYPED_TEST(ValueGesturesTest, WheelRestsForAMomentAfterASidewaysScrollOfTheRow)
{
    plvq::ViewportHorizontalWheelTimer viewport("rules");
    juce::Component row;
    viewport.setBounds(0, 0, 100, 100);
    viewport.setScrollBarsShown(false, true, false, false); // as the modulation page's rule row
    row.setSize(300, 90);
    viewport.setViewedComponent(&row, false);
    row.addAndMakeVisible(this->control);

    // Within the pause the move scrolls the row on, as over any other part of it.
    auto time = juce::Time::getCurrentTime();
    // With the last sideways scroll 200 ms ago the pause is still on: the vertical move scrolls
    // the row and the value stays. At 350 ms the control takes the move and the row stays put.
    for (auto [sinceMs, moves] : { std::pair { 200, false }, std::pair { 350, true } })
    {
        SCOPED_TRACE(sinceMs);
        this->control.setValue(0.5, juce::dontSendNotification);
        viewport.setViewPosition(0, 0);
        // Setting the time directly stands for a sideways scroll made that many milliseconds
        // earlier.
        viewport.lastHorizontalWheelTime = juce::Time::currentTimeMillis() - sinceMs;
        time += juce::RelativeTime::milliseconds(10);
        this->mouse.wheel({ 20, 20 }, wheelOf(0, -0.1f), time);
        EXPECT_EQ(this->control.getValue() != 0.5, moves);
        EXPECT_EQ(viewport.getViewPositionX() != 0, ! moves);
    }
    row.removeAllChildren();
    viewport.setViewedComponent(nullptr, false);
}

// The viewport scrolls its row sideways by either wheel, once per move however many paths bring
// it, and notes the moves it takes as scrolls of a row wider than itself.
TEST(ViewportHorizontalWheelTimer, ScrollsSidewaysByEitherWheelOncePerMove)
{
    plvq::ViewportHorizontalWheelTimer viewport("rules");
    juce::Component row;
    viewport.setBounds(0, 0, 100, 100);
    viewport.setScrollBarsShown(false, true, false, false);
    viewport.setViewedComponent(&row, false);
    MouseInput mouse(viewport);
    auto time = juce::Time::getCurrentTime();
    const auto next = [&time]
    {
        time += juce::RelativeTime::milliseconds(10);
        return time;
    };

    row.setSize(80, 90); // fits: nothing to scroll
    mouse.wheel({ 10, 10 }, wheelOf(0.5f, 0), next());
    // No scroll took place, so no time was recorded.
    EXPECT_EQ(viewport.lastHorizontalWheelTime, 0);

    row.setSize(300, 90);
    struct Case
    {
        const char* what;
        juce::MouseWheelDetails wheel;
        int deliveries;
    };
    const Case cases[] = {
        { "sideways", wheelOf(-0.1f, 0), 1 },
        { "vertical", wheelOf(0, -0.1f), 1 },
        { "sideways, delivered twice", wheelOf(-0.1f, 0), 2 },
        { "vertical, delivered three times", wheelOf(0, -0.1f), 3 },
    };
    // As JUCE's viewport: 14 × 16 px per wheel unit.
    const int step = juce::roundToInt(0.1f * 14.0f * 16.0f);
    // The step is round(0.1 × 224) = round(22.4) = 22 px, the same for every case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        viewport.setViewPosition(0, 0);
        viewport.lastHorizontalWheelTime = 0;
        const auto before = juce::Time::currentTimeMillis();
        const auto stamp = next();
        for (int i = 0; i < c.deliveries; ++i)
            mouse.wheel({ 10, 10 }, c.wheel, stamp);
        // Repeats of one event scroll only once, so the position is one step whatever the delivery
        // count, and a vertical wheel scrolls sideways too.
        EXPECT_EQ(viewport.getViewPositionX(), step);
        EXPECT_GE(viewport.lastHorizontalWheelTime, before);
    }
    // Unhooks the row from the viewport before the row goes out of scope.
    viewport.setViewedComponent(nullptr, false);
}
} // namespace
