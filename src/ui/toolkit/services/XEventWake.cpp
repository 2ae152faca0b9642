// JUCE's X11 declarations (its XWindowSystem, which owns the connection, and its lock) come with
// Xlib's macros, so this file includes JUCE first and Xlib's headers after it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/toolkit/services/XEventWake.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace juce
{
// JUCE's hidden window for its own messages; its reader skips every event addressed to it.
extern ::Window juce_messageWindowHandle;
} // namespace juce

namespace plvq
{
XEventWake::XEventWake()
{
    startTimer(intervalMs);
}

XEventWake::~XEventWake()
{
    stopTimer();
}

void XEventWake::timerCallback()
{
    wakeIfEventsWait();
}

bool XEventWake::wakeIfEventsWait()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr || juce::juce_messageWindowHandle == 0)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Only what Xlib holds already: no request, no read from the socket.
    if (XEventsQueued(display, QueuedAlready) == 0)
        return false;

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.display = display;
    wake.xclient.window = juce::juce_messageWindowHandle;
    wake.xclient.message_type = XA_INTEGER;
    wake.xclient.format = 32;
    XSendEvent(display, juce::juce_messageWindowHandle, False, NoEventMask, &wake);
    XFlush(display);
    return true;
}
} // namespace plvq
