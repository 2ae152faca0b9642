/*
 * Checks the borderless popup two ways: through the static placement functions, given rectangles
 * and expected results, and through a live popup opened inside the widget fixture's editor. The
 * fixture's open() builds a 100 by 40 panel as the content and shows it modal at an anchor of
 * (100, 100, 40, 20), keeping a SafePointer to the panel. closesSoon() then runs the message loop
 * until that pointer clears, which is how each test sees the popup and its content deleted.
 */
#include "ui/toolkit/popups/BorderlessPopup.h"
#include "ui/toolkit/widgets/WidgetFixture.h"

#include <functional>

namespace
{
using Rect = juce::Rectangle<int>;

// The cases trace centring and then clamping. The first anchor's centre (125, 120), less half of
// 80 by 40, gives (85, 100). Near the right edge, the centred x of 562 is pulled back to 640 - 116
// = 524. A box larger than the area is cut down to the area itself.
TEST(BorderlessPopupPlacement, CentredStaysInsideTheArea)
{
    struct Case
    {
        const char* what;
        Rect anchor, area;
        int cw, ch;
        Rect expected;
    };
    const Case cases[] = {
        { "room all round", { 100, 100, 50, 40 }, { 0, 0, 640, 270 }, 80, 40, { 85, 100, 80, 40 } },
        { "near the right edge", { 600, 100, 40, 20 }, { 0, 0, 640, 270 }, 116, 40, { 524, 90, 116, 40 } },
        { "near the top-left", { 0, 0, 10, 10 }, { 0, 0, 640, 270 }, 80, 40, { 0, 0, 80, 40 } },
        { "parent smaller than the box", { 10, 10, 20, 20 }, { 0, 0, 60, 30 }, 80, 40, { 0, 0, 60, 30 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BorderlessPopup::placeCentred(c.anchor, c.area, c.cw, c.ch), c.expected) << c.what;
}

// The expected rectangles show a 4-pixel gap from the anchor. Below starts at 120 + 4 = 124 and
// right at 340 + 4 = 344. Above ends 4 short of the anchor's top, so it starts at 250 - 4 - 40 =
// 206 when below (y 274) lies outside the 270-high area.
TEST(BorderlessPopupPlacement, BesideTakesTheNearestFittingSide)
{
    const Rect area { 0, 0, 640, 270 };
    const Rect anchor { 300, 100, 40, 20 }; // centre (320, 110)
    struct Case
    {
        const char* what;
        Rect anchor;
        int cw, ch;
        Rect expected;
    };
    const Case cases[] = {
        { "wider than tall: below", anchor, 100, 40, { 270, 124, 100, 40 } },
        { "taller than wide: right", anchor, 40, 100, { 344, 60, 40, 100 } },
        { "square: below (ties keep the earlier side)", anchor, 60, 60, { 290, 124, 60, 60 } },
        { "anchor at the bottom: the line below lies outside, above wins", { 300, 250, 40, 20 }, 100, 40, { 270, 206, 100, 40 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BorderlessPopup::placeBeside(c.anchor, area, c.cw, c.ch), c.expected) << c.what;
}

/** Counts the close reports; can be deleted to show that a gone listener is skipped. */
struct Listener : BorderlessPopupListener
{
    void borderlessPopupClosed(BorderlessPopup*) override { ++closed; }
    int closed = 0;
};

class BorderlessPopupTest : public testing_support::WidgetTest
{
protected:
    // The panel is deleted together with the popup, which is what the SafePointer watches; the
    // returned popup pointer goes stale at the same moment.
    BorderlessPopup* open(Listener* listener, juce::Component::SafePointer<juce::Component>& content)
    {
        auto* panel = new juce::Component();
        panel->setSize(100, 40);
        content = panel;
        return BorderlessPopup::show(panel, { 100, 100, 40, 20 }, editor.get(), listener, true);
    }

    // Returns false if the content is still alive when the timeout ends, so a popup that must stay
    // open is checked with a short timeout.
    bool closesSoon(juce::Component::SafePointer<juce::Component>& content, int timeoutMs = 1000)
    {
        return testing_support::runMessageLoopUntil([&] { return content == nullptr; }, timeoutMs);
    }
};

TEST_F(BorderlessPopupTest, EveryRoadClosesThePopupAndTellsTheListener)
{
    struct Road
    {
        const char* what;
        std::function<void(BorderlessPopup&)> take;
    };
    const Road roads[] = {
        { "Escape", [](BorderlessPopup& p) { EXPECT_TRUE(p.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey))); } },
        { "click outside", [](BorderlessPopup& p) { p.inputAttemptWhenModal(); } },
        { "close command", [](BorderlessPopup& p) { p.postCommandMessage(0x4F83EF4B); } },
    };
    for (const auto& road : roads)
    {
        SCOPED_TRACE(road.what);
        Listener listener;
        juce::Component::SafePointer<juce::Component> content;
        auto* popup = open(&listener, content);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isCurrentlyModal());
        EXPECT_EQ(popup->getParentComponent(), editor.get());
        // A key other than Escape, and a command other than the close command, must both leave the
        // popup open and modal before the road under test is taken.
        EXPECT_FALSE(popup->keyPressed(juce::KeyPress('a')));
        popup->handleCommandMessage(12345); // other commands are ignored
        EXPECT_TRUE(popup->isCurrentlyModal());
        road.take(*popup);
        EXPECT_TRUE(closesSoon(content));
        // Exactly one report per close, and the popup must have removed itself from the editor.
        EXPECT_EQ(listener.closed, 1);
        EXPECT_EQ(editor->getNumChildComponents(), 0);
    }
}

TEST_F(BorderlessPopupTest, ClosesOnlyOnASeenChangeToTheBackground)
{
    // The popup must not treat a host that has never been in the foreground as having gone to the
    // background; only a change from foreground to background that it has seen closes it.
    services->hostInForeground = false; // Linux: not yet focused once
    Listener listener;
    juce::Component::SafePointer<juce::Component> content;
    open(&listener, content);
    EXPECT_FALSE(closesSoon(content, 500));
    services->hostInForeground = true;
    // Gives the popup time to notice the foreground before the host leaves it again.
    testing_support::runMessageLoopFor(300);
    ASSERT_NE(content, nullptr);
    services->hostInForeground = false;
    EXPECT_TRUE(closesSoon(content, 600));
}

TEST_F(BorderlessPopupTest, GoneListenerIsSkippedAndAClosedEditorTakesThePopupAlong)
{
    auto listener = std::make_unique<Listener>();
    juce::Component::SafePointer<juce::Component> content;
    auto* popup = open(listener.get(), content);
    // The listener is deleted while the popup is still open; the close that follows must skip it
    // rather than call it.
    listener.reset();
    popup->inputAttemptWhenModal();
    EXPECT_TRUE(closesSoon(content));

    Listener other;
    open(&other, content);
    // Deleting the editor must delete the popup inside it and leave no modal component behind.
    editor.reset();
    EXPECT_TRUE(closesSoon(content));
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F(BorderlessPopupTest, FollowsItsContentsSize)
{
    Listener listener;
    juce::Component::SafePointer<juce::Component> content;
    auto* popup = open(&listener, content);
    // Centred on the anchor's centre (120, 110): 120 - 50 = 70 and 110 - 20 = 90. The hit tests
    // show the box is hit from its top-left corner, with x 100 already outside it.
    EXPECT_EQ(popup->getBounds(), Rect(70, 90, 100, 40));
    EXPECT_TRUE(popup->hitTest(0, 0));
    EXPECT_FALSE(popup->hitTest(100, 39));
    content->setSize(200, 60);
    // Resizing the content re-centres the popup on the same point, at 120 - 100 = 20 and 110 - 30
    // = 80, with the content kept at the popup's origin.
    EXPECT_EQ(popup->getBounds(), Rect(20, 80, 200, 60));
    EXPECT_EQ(content->getPosition(), juce::Point<int>());
    popup->close();
    EXPECT_TRUE(closesSoon(content));
}
} // namespace
