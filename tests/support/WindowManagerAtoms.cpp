// X11 defines macros (None, Bool, Status) that clash with GoogleTest and JUCE: kept in this file.
#include "support/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace testing_support
{
WindowManagerAtoms::WindowManagerAtoms()
{
    // Xlib's own locks, before any other Xlib call of the process: display tests drive a second
    // X connection from a thread of their own while JUCE uses its connection.
    XInitThreads();
    if (std::getenv("DISPLAY") == nullptr)
        return;
    auto* connection = XOpenDisplay(nullptr);
    if (connection == nullptr)
        return;
    display = connection;

    static const char* const names[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
        "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE",
        "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN",
        "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
        "_MOTIF_WM_HINTS",
    };
    for (const auto* name : names)
        XInternAtom(connection, name, False);
    XSync(connection, False);
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay(static_cast<Display*>(display));
}
} // namespace testing_support
