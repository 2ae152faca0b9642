// Xlib's macros (None, Bool, ...) break GoogleTest's headers, and JUCE's X11 declarations (its
// XWindowSystem and its lock) come with them: GoogleTest first, then JUCE, then Xlib.
#include <gtest/gtest.h>

#include "support/MessageLoop.h"
#include "ui/toolkit/services/XEventWake.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <poll.h>

namespace
{
struct ClickTarget : juce::Component
{
    void mouseDown(const juce::MouseEvent&) override { ++presses; }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::grey); }
    int presses = 0;
};

XEvent buttonEvent(Display* display, ::Window window, int type)
{
    XEvent event {};
    event.xbutton.type = type;
    event.xbutton.display = display;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.time = CurrentTime;
    event.xbutton.x = event.xbutton.y = 20;
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    return event;
}
} // namespace

// A click that JUCE's connection read into Xlib's queue (while waiting for the reply to some
// request) comes with no further data on the socket, the only thing that makes JUCE read: without
// a wake-up it waits for whatever the server sends next, such as the next mouse move.
TEST(DisplayXEventWake, AClickWaitingInXlibsQueueReachesItsComponentWithoutFurtherInput)
{
    // As an editor on a window holds it.
    const juce::SharedResourcePointer<plvq::XEventWake> wake;
    ClickTarget target;
    target.setBounds(100, 100, 200, 100);
    target.addToDesktop(0);
    target.setVisible(true);
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return target.isShowing(); }, 5000));
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE(display, nullptr);
    // The window's own first events (mapping, exposure) read and handled: nothing in Xlib's queue
    // and nothing unread on the socket (asked without reading it, which would park events itself).
    ASSERT_TRUE(testing_support::runMessageLoopUntil([display] {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        pollfd socket { ConnectionNumber(display), POLLIN, 0 };
        return XEventsQueued(display, QueuedAlready) == 0 && poll(&socket, 1, 0) == 0;
    }, 5000));
    const auto window = reinterpret_cast<::Window>(target.getWindowHandle());
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // Put back in reverse: the press is read first.
        auto release = buttonEvent(display, window, ButtonRelease);
        auto press = buttonEvent(display, window, ButtonPress);
        XPutBackEvent(display, &release);
        XPutBackEvent(display, &press);
    }

    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return target.presses == 1; }, 5000));
    EXPECT_FALSE(wake->wakeIfEventsWait()) << "nothing left waiting";
}
