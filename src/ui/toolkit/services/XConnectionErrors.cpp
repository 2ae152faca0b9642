// JUCE's X11 declarations (its XWindowSystem, which owns the connection) come with Xlib's macros,
// so this file includes JUCE before Xlib's internal header and nothing after them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/toolkit/services/XConnectionErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlibint.h>

namespace plvq
{
namespace
{
/** Xlib asks the connection's table before any handler; False drops the error. */
Bool dropError(Display*, XErrorEvent*, xError*)
{
    return False;
}
} // namespace

void XConnectionErrors::keepVanishedWindowsFromHost()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (windowSystem == nullptr)
        return;
    if (auto* display = windowSystem->getDisplay())
        XESetWireToError(display, BadWindow, dropError);
}
} // namespace plvq
