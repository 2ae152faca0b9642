#pragma once

// Include after JUCE's headers: X11's macros (None, Bool, Status) would clash with JUCE's names.
#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>

namespace testing_support
{
/** The first viewable window larger than 100 x 100 pixels below parent named name, looked for
    breadth first and depth levels further down; 0 when there is none. The name is read as the
    window holds it (JUCE writes it as UTF-8, which XFetchName does not read). */
Window findWindow(Display* display, Window parent, const char* name, int depth);

/** The window's pixels as an RGB image; an invalid image when the server gives none. */
juce::Image captureWindow(Display* display, Window window);

/** Moves the pointer to the screen position as a pointing device would (the XTEST extension),
    so the server sends the windows under it the crossing and motion events of a user's move;
    false where the server lacks the extension. */
bool movePointer(Display* display, juce::Point<int> screenPosition);

/** Whether the server shows the window (mapped, with every ancestor mapped). */
bool isViewable(Display* display, Window window);

/** Moves the pointer to the screen position and presses and releases the left button there, as
    a user's click (the XTEST extension); false where the server lacks the extension. */
bool clickAt(Display* display, juce::Point<int> screenPosition);

/** Presses and releases the key as a user's keyboard would (the XTEST extension): the server
    sends both events to the window with the keyboard focus. False where the server lacks the
    extension or has no key for the symbol. */
bool typeKey(Display* display, KeySym key);

/** Asks the window to close, as a window manager would (WM_DELETE_WINDOW). */
void sendClose(Display* display, Window window);
} // namespace testing_support
