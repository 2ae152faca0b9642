/*
 * Tests the range slider on a 200 x 20 fixture. Part bounds are derived from the low and high
 * values, and handle and middle drags are clamped to 0..1 and to the minimum width. It also covers
 * paging when a press lands beside the range, the Ctrl slow-drag factor, wheel scrolling, disabled
 * and handle-less cases, the vertical layout, deferred notification and the painted colours.
 * layoutParts is called after the values are set so that getPartBounds reflects them, yet a press
 * on an unlaid-out slider still finds the min handle.
 */
#include "ui/toolkit/widgets/GrabRangeSlider.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/MouseInput.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using testing_support::MouseInput;

/** A horizontal slider 200 x 20 with minimum width 0.1: 144 usable pixels, 0.00625 per pixel,
    160 pixels per unit; the handles are 16 pixels long. */
struct Fixture
{
    Fixture(double low, double high)
    {
        // Bounds come first, then values, then layoutParts, which computes the part rectangles
        // from both.
        slider.setBounds(0, 0, 200, 20);
        slider.setMinAndMaxValues(low, high, juce::dontSendNotification);
        slider.layoutParts();
    }

    GrabRangeSlider slider { "range" };
    MouseInput mouse { slider };
};

TEST(GrabRangeSlider, PartsFollowTheValues)
{
    Fixture f(0.25, 0.75);
    EXPECT_FLOAT_EQ(f.slider.getValuePerPixel(), 0.00625f);
    // At 160 px per unit the min handle starts at 0.25 × 160 = 40, and the max handle ends at 40 +
    // 0.75 × 160 = 160, so it spans 144..160. The middle fills the 88 px between the two handles.
    EXPECT_EQ(f.slider.getPartBounds(GrabRangeSlider::minHandle), juce::Rectangle<float>(40, 0, 16, 20));
    EXPECT_EQ(f.slider.getPartBounds(GrabRangeSlider::maxHandle), juce::Rectangle<float>(144, 0, 16, 20));
    EXPECT_EQ(f.slider.getPartBounds(GrabRangeSlider::middle), juce::Rectangle<float>(56, 0, 88, 20));
    EXPECT_EQ(f.slider.getPartBounds(GrabRangeSlider::belowRange), juce::Rectangle<float>(0, 0, 40, 20));
    EXPECT_EQ(f.slider.getPartBounds(GrabRangeSlider::aboveRange), juce::Rectangle<float>(160, 0, 40, 20));

    Fixture ends(0.0, 1.0); // flush with both ends
    EXPECT_EQ(ends.slider.getPartBounds(GrabRangeSlider::minHandle).getX(), 0.0f);
    EXPECT_EQ(ends.slider.getPartBounds(GrabRangeSlider::maxHandle).getRight(), 200.0f);
}

TEST(GrabRangeSlider, DragsMoveTheirPartWithinTheLimits)
{
    struct Case
    {
        const char* what;
        double low, high;
        float pressX;
        std::vector<float> dragXs;
        double expectedLow, expectedHigh;
    };
    // Each pixel moves 0.00625, so 16 px is 0.1. A handle pushed into the other stops 0.1 away
    // from it (0.65 and 0.35), and a drag past an end stops at 0 or 1. The middle keeps its 0.5
    // span: pushed right it ends at 0.5..1.0, and dragged 90 px left (−0.5625) it ends at 0..0.5.
    const Case cases[] = {
        { "min handle 16 px right", 0.25, 0.75, 45, { 61 }, 0.35, 0.75 },
        { "min handle into the max", 0.25, 0.75, 45, { 195 }, 0.65, 0.75 },
        { "min handle below 0", 0.25, 0.75, 45, { 0, -60 }, 0.0, 0.75 },
        { "max handle into the min", 0.25, 0.75, 150, { 0 }, 0.25, 0.35 },
        { "max handle past 1", 0.25, 0.75, 150, { 199 }, 0.25, 1.0 },
        { "middle 16 px right", 0.25, 0.75, 100, { 116 }, 0.35, 0.85 },
        { "middle against the right end", 0.25, 0.75, 100, { 160, 199 }, 0.5, 1.0 },
        { "middle against the left end", 0.25, 0.75, 100, { 10 }, 0.0, 0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fixture f(c.low, c.high);
        f.mouse.press({ c.pressX, 10 });
        for (float x : c.dragXs)
            f.mouse.drag({ x, 10 });
        // The release comes at the last drag position; after it, no part remains the drag part.
        f.mouse.release({ c.dragXs.back(), 10 });
        EXPECT_NEAR(f.slider.getMinValue(), c.expectedLow, 1e-6);
        EXPECT_NEAR(f.slider.getMaxValue(), c.expectedHigh, 1e-6);
        EXPECT_EQ(f.slider.getDragPart(), GrabRangeSlider::none);
    }
}

TEST(GrabRangeSlider, PressBesideTheRangePagesByEightTenthsOfTheSpan)
{
    struct Case
    {
        double low, high;
        float pressX;
        double expectedLow, expectedHigh;
    };
    // Each page moves the range by 0.8 of its span. 0.5..0.7 steps down by 0.16 to 0.34..0.54.
    // 0.1..0.5 would step to −0.22, so it is clamped at 0 and keeps its 0.4 span. 0.6..0.9 steps
    // up by 0.24 and stops at 0.7..1.0.
    const Case cases[] = {
        { 0.5, 0.7, 5, 0.34, 0.54 },
        { 0.1, 0.5, 5, 0.0, 0.4 },
        { 0.3, 0.5, 195, 0.46, 0.66 },
        { 0.6, 0.9, 195, 0.7, 1.0 },
    };
    for (const auto& c : cases)
    {
        Fixture f(c.low, c.high);
        f.slider.setEnabled(false); // paging does not ask
        f.mouse.click({ c.pressX, 10 });
        EXPECT_NEAR(f.slider.getMinValue(), c.expectedLow, 1e-9) << c.low << ".." << c.high;
        EXPECT_NEAR(f.slider.getMaxValue(), c.expectedHigh, 1e-9) << c.low << ".." << c.high;
    }
}

TEST(GrabRangeSlider, CtrlDragSpeedFactor)
{
    struct Case
    {
        int dx, dy;
        double seconds;
        bool ctrl;
        float expected;
    };
    // The factor grows with the pointer speed in px per ms and is capped at 1. Speed is measured
    // by distance, so a move of 3, 4 counts as 5 px. No elapsed time, or no Ctrl, gives the full
    // rate.
    const Case cases[] = {
        { 1, 0, 0.01, true, 0.1009f },  // 0.1 px per ms
        { 3, 4, 0.01, true, 0.5005f },  // 5 px in 10 ms
        { 20, 0, 0.01, true, 1.0f },    // faster than 1 px per ms: full rate
        { 1, 0, 0.0, true, 1.0f },      // no time has passed
        { 1, 0, 0.01, false, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GrabRangeSlider::speedFactor(c.dx, c.dy, c.seconds, c.ctrl), c.expected, 1e-6)
            << c.dx << "," << c.dy << " in " << c.seconds << " s";

    // A slow Ctrl drag moves much less than a plain one.
    Fixture f(0.25, 0.75);
    f.mouse.press({ 100, 10 }, juce::ModifierKeys::ctrlModifier);
    // The sleep makes the 1 px move take at least 20 ms, at most 0.05 px per ms. The min value
    // should therefore rise by less than a fifth of one pixel's 0.00625.
    juce::Thread::sleep(20);
    f.mouse.drag({ 101, 10 });
    EXPECT_GT(f.slider.getMinValue(), 0.25);
    EXPECT_LT(f.slider.getMinValue(), 0.25 + 0.00625 * 0.2);
}

TEST(GrabRangeSlider, WheelScrollsTheRangeAtOnceAndStopsAtTheEnds)
{
    struct Case
    {
        const char* what;
        double low, high;
        float deltaX, deltaY;
        double expectedLow, expectedHigh;
    };
    // A wheel unit moves the range by 0.15, so 0.1 up gives +0.015. Down 0.5 from 0.05 would reach
    // −0.025, so the range stops at 0 with its span kept. With −0.2 sideways and 0.1 up the move
    // is 0.03, that is 0.2 × 0.15, with left counting as up.
    const Case cases[] = {
        { "up", 0.25, 0.75, 0, 0.1f, 0.265, 0.765 },
        { "up at the top", 0.5, 1.0, 0, 0.1f, 0.5, 1.0 },
        { "down near the bottom", 0.05, 0.55, 0, -0.5f, 0.0, 0.5 },
        { "sideways: left is up", 0.25, 0.75, -0.2f, 0.1f, 0.28, 0.78 },
    };
    auto time = juce::Time::getCurrentTime();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fixture f(c.low, c.high);
        f.slider.setEnabled(false); // the wheel does not ask
        juce::MouseWheelDetails wheel {};
        wheel.deltaX = c.deltaX;
        wheel.deltaY = c.deltaY;
        // Each case gets a fresh time stamp, so only the repeat within a case is taken as the same
        // event.
        time += juce::RelativeTime::milliseconds(10);
        f.mouse.wheel({ 10, 10 }, wheel, time);
        f.mouse.wheel({ 10, 10 }, wheel, time); // the same event again
        EXPECT_NEAR(f.slider.getMinValue(), c.expectedLow, 1e-9);
        EXPECT_NEAR(f.slider.getMaxValue(), c.expectedHigh, 1e-9);
    }
}

TEST(GrabRangeSlider, DisabledSliderIgnoresDragsAndPressesBeforeThePaintHit)
{
    GrabRangeSlider slider("range");
    slider.setBounds(0, 0, 200, 20); // never painted
    slider.setMinAndMaxValues(0.25, 0.75, juce::dontSendNotification);
    MouseInput mouse(slider);
    mouse.press({ 45, 10 });
    // The press hits the min handle although layoutParts never ran, so hit testing does not depend
    // on an earlier layout or paint.
    EXPECT_EQ(slider.getDragPart(), GrabRangeSlider::minHandle);
    slider.setEnabled(false);
    // Disabling the slider mid-drag makes the drag and the release leave the value untouched.
    mouse.drag({ 100, 10 });
    mouse.release({ 100, 10 });
    EXPECT_DOUBLE_EQ(slider.getMinValue(), 0.25);
}

TEST(GrabRangeSlider, WithoutTheUpperHandleEveryPressDragsTheLowerEnd)
{
    // With hasMaxHandle off, every press drags the low end: on the min handle, the middle, the max
    // handle or beyond the range. Each 16 px drag gives 0.35.
    for (const float pressX : { 45.0f, 100.0f, 150.0f, 190.0f })
    {
        Fixture f(0.25, 0.75);
        f.slider.hasMaxHandle = false;
        f.mouse.press({ pressX, 10 });
        f.mouse.drag({ pressX + 16, 10 });
        f.mouse.release({ pressX + 16, 10 });
        EXPECT_NEAR(f.slider.getMinValue(), 0.35, 1e-6) << pressX;
        EXPECT_DOUBLE_EQ(f.slider.getMaxValue(), 0.75) << pressX;
    }
    Fixture f(0.25, 0.75);
    f.slider.hasMinHandle = false;
    // With the min handle hidden, a press below the range drags the high end instead: 0.75 + 0.1.
    f.mouse.press({ 5, 10 });
    f.mouse.drag({ 21, 10 });
    EXPECT_DOUBLE_EQ(f.slider.getMinValue(), 0.25);
    EXPECT_NEAR(f.slider.getMaxValue(), 0.85, 1e-6);
}

TEST(GrabRangeSlider, VerticalSliderFollowsUpwardMovement)
{
    GrabRangeSlider slider("range");
    slider.horizontal = false;
    slider.setBounds(0, 0, 20, 200);
    slider.setMinAndMaxValues(0.25, 0.75, juce::dontSendNotification);
    slider.layoutParts();
    // Vertical values run upward, so the min handle's top is at 200 − 40 − 16 = 144, and moving up
    // 16 px raises the low value by 0.1.
    EXPECT_EQ(slider.getPartBounds(GrabRangeSlider::minHandle), juce::Rectangle<float>(0, 144, 20, 16));
    MouseInput mouse(slider);
    mouse.press({ 10, 150 });
    mouse.drag({ 10, 134 });
    EXPECT_NEAR(slider.getMinValue(), 0.35, 1e-6);
}

TEST(GrabRangeSlider, DragNotifiesThroughTheMessageLoop)
{
    struct Counter : juce::Slider::Listener
    {
        void sliderValueChanged(juce::Slider*) override { ++changes; }
        int changes = 0;
    } counter;
    Fixture f(0.25, 0.75);
    testing_support::runMessageLoopFor(20); // the construction's own notifications
    f.slider.addListener(&counter);
    f.mouse.press({ 100, 10 });
    f.mouse.drag({ 110, 10 });
    // The drag has changed the value, but the listener is not called until the message loop runs.
    EXPECT_EQ(counter.changes, 0);
    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return counter.changes > 0; }, 1000));
    f.slider.removeListener(&counter);
}

TEST(GrabRangeSlider, PaintsTheDraggedPartInTheSelectedColour)
{
    Fixture f(0.25, 0.75);
    auto image = testing_support::paintToImage(f.slider);
    // x 48 lies in the min handle (40..56) and x 100 in the middle bar, both in the handle colour;
    // x 20 lies on the rail.
    EXPECT_EQ(image.getPixelAt(48, 10), f.slider.handleColour);  // min handle
    EXPECT_EQ(image.getPixelAt(100, 10), f.slider.handleColour); // middle bar
    EXPECT_EQ(image.getPixelAt(20, 10), f.slider.railColour);
    // The rail does not fill the full 20 px height, so y 3 stays clear.
    EXPECT_EQ(image.getPixelAt(20, 3).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(41, 1).getAlpha(), 0); // the round outer end leaves the corner free

    // Pressing the middle bar makes it the drag part and paints it in selectedColour, while the
    // min handle keeps the handle colour.
    f.mouse.press({ 100, 10 });
    image = testing_support::paintToImage(f.slider);
    EXPECT_EQ(image.getPixelAt(100, 10), f.slider.selectedColour);
    EXPECT_EQ(image.getPixelAt(48, 10), f.slider.handleColour);
}
} // namespace
