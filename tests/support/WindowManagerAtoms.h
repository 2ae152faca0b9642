#pragma once

namespace testing_support
{
/** On a bare X server (Xvfb without a window manager) the atoms a window manager would create
    do not exist, and JUCE, which asks for several of them only if they exist, then sends the
    server a property change with atom 0 and dies of the X error. This makes them exist, when
    DISPLAY names a server. The connection stays open for the object's life: the server frees
    its atoms when its last client leaves. It also turns on Xlib's thread support first, so that
    a test may drive an X connection of its own from another thread. */
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    WindowManagerAtoms(const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator=(const WindowManagerAtoms&) = delete;

private:
    void* display = nullptr; // an X11 Display*; X11's macros stay out of the tests
};
} // namespace testing_support
