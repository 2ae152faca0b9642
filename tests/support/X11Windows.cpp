/*
 * Helpers that let display tests find, inspect and drive the program's windows through a separate
 * X connection. findWindow walks the window tree with X errors silenced, since windows may
 * disappear mid-walk; at each level every child is tested by name before any is descended into.
 * captureWindow copies a window's pixels into a JUCE image. movePointer, clickAt and typeKey fake
 * input through XTEST, and sendClose posts the window manager's close request; each flushes so the
 * requests leave before it returns.
 */
#include "support/X11Windows.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <string>

namespace testing_support
{
namespace
{
// Returning 0 makes a failed request count only as an empty answer; findWindow installs it just
// for the walk.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

Window findWindowBelow(Display* display, Window parent, const char* name, int depth)
{
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A zero status means the parent is gone or unreadable, and the branch then holds no match.
    if (XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XTextProperty property {};
        XWindowAttributes attributes;
        if (XGetWMName(display, children[i], &property) != 0 && property.value != nullptr)
        {
            // The property text need not end in a terminator, so its length comes from nitems.
            const std::string windowName(reinterpret_cast<const char*>(property.value), property.nitems);
            // The size test passes over small windows sharing the name, e.g. a 50 x 50 one.
            if (windowName == name && XGetWindowAttributes(display, children[i], &attributes) != 0
                && attributes.map_state == IsViewable && attributes.width > 100 && attributes.height > 100)
                found = children[i];
            XFree(property.value);
        }
    }
    // A depth of 0 stops descent: depth 2 searches the children, grandchildren and
    // great-grandchildren of parent.
    for (unsigned int i = 0; i < count && found == 0 && depth > 0; ++i)
        found = findWindowBelow(display, children[i], name, depth - 1);
    if (children != nullptr)
        XFree(children);
    return found;
}
} // namespace

Window findWindow(Display* display, Window parent, const char* name, int depth)
{
    // The program under test makes and destroys windows of its own while the tree is walked: one
    // listed by a query can be gone at the next request about it. Xlib's default handler would
    // end the check on that error; during the walk it only means "not this window".
    XSync(display, False);
    // The XSync just above sends errors from earlier requests to the previous handler rather than
    // this one.
    const auto previous = XSetErrorHandler(ignoreError);
    const auto found = findWindowBelow(display, parent, name, depth);
    // Flushing again before restoring makes every error of the walk arrive while ignoreError is
    // installed.
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

juce::Image captureWindow(Display* display, Window window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned int>(attributes.width),
                             static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return {};
    juce::Image image(juce::Image::RGB, attributes.width, attributes.height, false);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel(shot, x, y);
            // The shifts take red, green and blue from bits 16, 8 and 0: pixel 0x336699 with masks
            // 0xFF0000, 0x00FF00 and 0x0000FF gives 0x33, 0x66, 0x99.
            image.setPixelAt(x, y, juce::Colour(static_cast<juce::uint8>((pixel & shot->red_mask) >> 16),
                                                static_cast<juce::uint8>((pixel & shot->green_mask) >> 8),
                                                static_cast<juce::uint8>(pixel & shot->blue_mask)));
        }
    XDestroyImage(shot);
    return image;
}

bool movePointer(Display* display, juce::Point<int> screenPosition)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) == 0)
        return false;
    // Screen -1 means the screen the pointer is on now.
    XTestFakeMotionEvent(display, -1, screenPosition.x, screenPosition.y, CurrentTime);
    XFlush(display);
    return true;
}

bool isViewable(Display* display, Window window)
{
    XWindowAttributes attributes {};
    return window != 0 && XGetWindowAttributes(display, window, &attributes) != 0
           && attributes.map_state == IsViewable;
}

bool clickAt(Display* display, juce::Point<int> screenPosition)
{
    if (! movePointer(display, screenPosition))
        return false;
    // Button 1 is the left button; the press and release go out with no delay between them.
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    return true;
}

bool typeKey(Display* display, KeySym key)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const auto code = XKeysymToKeycode(display, key);
    if (XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) == 0 || code == 0)
        return false;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    return true;
}

void sendClose(Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // Passing False creates the atom when missing, so this works without a window manager.
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}
} // namespace testing_support
