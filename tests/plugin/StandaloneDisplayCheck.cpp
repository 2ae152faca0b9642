// Opens the Standalone on the X server DISPLAY names (a private Xvfb), waits for its window,
// saves a screenshot of it, checks that the editor painted it, closes the window as a user
// would (WM_DELETE_WINDOW) and expects the program to end cleanly.
//
// usage: standalone-display-check <Standalone binary> <screenshot.png>
// Exit codes: 0 passed, 1 failed (the reason on stderr).

#include "frame/ColourKeys.h"
#include "support/WindowManagerAtoms.h"
#include "ui/toolkit/ColourScheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// X11 after JUCE: its macros (None, Bool, Status) would clash with JUCE's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace
{
int fail(const char* message)
{
    std::fprintf(stderr, "standalone-display-check: %s\n", message);
    return 1;
}

/** The first viewable window below parent named name (breadth first, two levels). */
Window findWindow(Display* display, Window parent, const char* name, int depth)
{
    Window rootReturn = 0, parentReturn = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        // The name as the window holds it (JUCE writes it as UTF-8, which XFetchName does not read).
        XTextProperty property {};
        XWindowAttributes attributes;
        if (XGetWMName(display, children[i], &property) != 0 && property.value != nullptr)
        {
            const std::string windowName(reinterpret_cast<const char*>(property.value), property.nitems);
            if (windowName == name && XGetWindowAttributes(display, children[i], &attributes) != 0
                && attributes.map_state == IsViewable && attributes.width > 100 && attributes.height > 100)
                found = children[i];
            XFree(property.value);
        }
    }
    for (unsigned int i = 0; i < count && found == 0 && depth > 0; ++i)
        found = findWindow(display, children[i], name, depth - 1);
    if (children != nullptr)
        XFree(children);
    return found;
}

juce::Image capture(Display* display, Window window)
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
            image.setPixelAt(x, y, juce::Colour(static_cast<juce::uint8>((pixel & shot->red_mask) >> 16),
                                                static_cast<juce::uint8>((pixel & shot->green_mask) >> 8),
                                                static_cast<juce::uint8>(pixel & shot->blue_mask)));
        }
    XDestroyImage(shot);
    return image;
}

void sendClose(Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: standalone-display-check <Standalone binary> <screenshot.png>");
    const testing_support::WindowManagerAtoms atoms; // before the program's first window
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return fail("no X display");

    juce::ChildProcess program;
    if (! program.start(juce::StringArray { argv[1] }, 0))
        return fail("the Standalone did not start");

    Window window = 0;
    for (int waited = 0; window == 0 && waited < 60000 && program.isRunning(); waited += 100)
    {
        juce::Thread::sleep(100);
        window = findWindow(display, DefaultRootWindow(display), "Thudra3", 2);
    }
    if (window == 0)
    {
        program.kill();
        return fail("no window named Thudra3 appeared within 60 s");
    }

    // Whatever page the editor opens on, its backgrounds and panels are painted in the colours of
    // the built-in scheme: most of the window shows them once the editor has painted, none while
    // the window is blank or shows something else. A blank window is one colour, which may be one
    // of the scheme's too, so several of them must show.
    std::set<juce::uint32> schemeColours;
    for (const auto* key : plvq::colourKeys)
    {
        const auto colour = plvq::ColourScheme::getBuiltInColour(key->toString());
        if (colour.isOpaque())
            schemeColours.insert(colour.getARGB());
    }
    juce::Image image;
    double share = 0.0;
    std::set<juce::uint32> seen;
    const auto painted = [&] { return share >= 0.3 && seen.size() >= 3; };
    for (int attempt = 0; attempt < 50 && ! painted(); ++attempt)
    {
        juce::Thread::sleep(200);
        image = capture(display, window);
        int matching = 0;
        seen.clear();
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto argb = image.getPixelAt(x, y).withAlpha(1.0f).getARGB();
                if (schemeColours.count(argb) > 0)
                {
                    ++matching;
                    seen.insert(argb);
                }
            }
        share = image.isValid() ? matching / static_cast<double>(image.getWidth() * image.getHeight()) : 0.0;
    }

    juce::File shotFile(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    shotFile.getParentDirectory().createDirectory();
    shotFile.deleteFile();
    {
        juce::FileOutputStream stream(shotFile);
        if (! image.isValid() || ! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream(image, stream))
        {
            program.kill();
            return fail("could not save the screenshot");
        }
    }
    std::printf("screenshot %s (%d x %d), %.0f %% in the editor's scheme colours\n",
                shotFile.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight(), share * 100.0);

    sendClose(display, window);
    if (! program.waitForProcessToFinish(30000))
    {
        program.kill();
        return fail("the Standalone did not end within 30 s of closing its window");
    }
    const auto exitCode = program.getExitCode();
    XCloseDisplay(display);
    if (! painted())
        return fail("the window does not show the editor (too little of its scheme colours)");
    if (exitCode != 0)
    {
        std::fprintf(stderr, "standalone-display-check: the Standalone ended with code %u\n", exitCode);
        return 1;
    }
    return 0;
}
