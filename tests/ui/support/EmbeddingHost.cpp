// X11's macros (None, Bool, Status) clash with GoogleTest and JUCE: Xlib stays in this file.
#include "ui/support/EmbeddingHost.h"

#include <X11/Xlib.h>

namespace testing_support
{
namespace
{
// XEmbed's messages to the embedded window.
constexpr long xembedFocusIn = 4;
constexpr long xembedFocusOut = 5;
constexpr int windowWidth = 700;
constexpr int windowHeight = 320;
// The frame is 2 × frameBorder wider than the plug-in window and titleHeight + frameBorder taller,
// so a 700 × 320 window gets a 720 × 354 frame, and show() places the window at (10, 24) inside
// it.
constexpr int frameBorder = 10;
constexpr int titleHeight = 24;

Display* asDisplay(void* display)
{
    return static_cast<Display*>(display);
}
} // namespace

EmbeddingHost::EmbeddingHost()
{
    auto* connection = XOpenDisplay(nullptr);
    // Without a server the host stays empty: display stays null and window() returns 0, and
    // hideAndShow and the destructor check display and do nothing.
    if (connection == nullptr)
        return;
    display = connection;
    xembedAtom = XInternAtom(connection, "_XEMBED", False);
    pluginWindow = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, windowWidth, windowHeight, 0,
                                       0, 0);
    // show() reads display, so display has to be set first; embeddedWindow is still 0 here, so
    // this first show sends no focus message.
    show();
    // The round trip makes the windows exist on the server before a test hands window() to the
    // editor.
    XSync(connection, False);
}

EmbeddingHost::~EmbeddingHost()
{
    // The worker is joined before the frame is destroyed and the connection closed, because the
    // worker uses both.
    stop();
    if (display == nullptr)
        return;
    auto* connection = asDisplay(display);
    XDestroyWindow(connection, frame);
    XSync(connection, False);
    XCloseDisplay(connection);
}

void EmbeddingHost::show()
{
    auto* connection = asDisplay(display);
    frame = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, windowWidth + 2 * frameBorder,
                                windowHeight + titleHeight + frameBorder, 0, 0, 0);
    XReparentWindow(connection, pluginWindow, frame, frameBorder, titleHeight);
    XMapWindow(connection, pluginWindow);
    XMapWindow(connection, frame);
    // Placing the frame tells every client watching the root window that it moved.
    XMoveWindow(connection, frame, 40, 40);
    XSync(connection, False);
    // Focus is set only after the round trip above, so the maps and the move have reached the
    // server first.
    XSetInputFocus(connection, pluginWindow, RevertToParent, CurrentTime);
    sendFocusMessage(xembedFocusIn);
    XSync(connection, False);
}

void EmbeddingHost::hide()
{
    auto* connection = asDisplay(display);
    // One round trip a step, as a window manager handles each step's event before the next.
    sendFocusMessage(xembedFocusOut);
    XUnmapWindow(connection, pluginWindow);
    XSync(connection, False);
    // The plug-in window leaves the frame before the frame is destroyed, because destroying a
    // window destroys its subwindows and the plug-in window has to outlive every cycle.
    XReparentWindow(connection, pluginWindow, DefaultRootWindow(connection), 0, 0);
    XSync(connection, False);
    XDestroyWindow(connection, frame);
    frame = 0;
    XSync(connection, False);
}

void EmbeddingHost::sendFocusMessage(long message)
{
    // Nothing is sent until hideAndShow has named an embedded window.
    if (embeddedWindow == 0)
        return;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = embeddedWindow;
    event.xclient.message_type = xembedAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = message;
    // With an empty event mask, X delivers the event to the client that created embeddedWindow.
    XSendEvent(asDisplay(display), embeddedWindow, False, NoEventMask, &event);
}

void EmbeddingHost::hideAndShow(unsigned long embedded, int cycles)
{
    // exchange returns the previous flag, so a call made while cycles are under way returns
    // without starting a second worker.
    if (display == nullptr || running.exchange(true))
        return;
    embeddedWindow = embedded;
    worker = std::thread([this, cycles]
    {
        // running is checked before each cycle, so stop() lets the current hide-then-show finish
        // and the window ends up shown; completed counts only whole cycles.
        for (int i = 0; i < cycles && running.load(); ++i)
        {
            hide();
            show();
            ++completed;
        }
        running = false;
    });
}

void EmbeddingHost::stop()
{
    running = false;
    if (worker.joinable())
        worker.join();
}
} // namespace testing_support
