// Opens the Standalone on the X server DISPLAY names (a private Xvfb), waits for its window,
// saves a screenshot of it, checks that the editor painted it, closes the window as a user
// would (WM_DELETE_WINDOW) and expects the program to end cleanly. It starts over two hostile
// files in the private home: the window's settings file nested 150,000 levels deep, and the
// default colour scheme with a document type naming /dev/zero; the first is kept aside, the
// second leaves the built-in colours.
//
// usage: standalone-display-check <Standalone binary> <screenshot.png>
// Exit codes: 0 passed, 1 failed (the reason on stderr).

#include "frame/ColourKeys.h"
#include "frame/ProductIdentity.h"
#include "frame/SettingsFile.h"
#include "support/WindowManagerAtoms.h"
#include "ui/toolkit/ColourScheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// X11 after JUCE: its macros (None, Bool, Status) would clash with JUCE's names.
#include "support/X11Windows.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

namespace
{
int fail(const char* message)
{
    std::fprintf(stderr, "standalone-display-check: %s\n", message);
    return 1;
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

    // Each of these once ended the program before its window appeared.
    const auto windowSettings = juce::File("~/.config/Thudra3.settings");
    const auto nested = juce::String("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"audioSetup\">")
                        + juce::String::repeatedString("<a>", 150000);
    const auto scheme = plvq::product::dataFolderPath().getChildFile("ColorSchemes").getChildFile("Bright.xml");
    const juce::String typeNamingZero = "<?xml version=\"1.0\"?>\n<!DOCTYPE colorscheme SYSTEM \"/dev/zero\">\n"
                                        "<colorscheme><color id=\"&x;\" r=\"1\" a=\"255\"/></colorscheme>";
    for (const auto& [file, text] : { std::pair(windowSettings, nested), std::pair(scheme, typeNamingZero) })
        if (! file.getParentDirectory().createDirectory()
            || ! file.replaceWithData(text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return fail("cannot write the hostile files");

    juce::ChildProcess program;
    if (! program.start(juce::StringArray { argv[1] }, 0))
        return fail("the Standalone did not start");

    Window window = 0;
    for (int waited = 0; window == 0 && waited < 60000 && program.isRunning(); waited += 100)
    {
        juce::Thread::sleep(100);
        window = testing_support::findWindow(display, DefaultRootWindow(display), "Thudra3", 2);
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
        image = testing_support::captureWindow(display, window);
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

    testing_support::sendClose(display, window);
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
    if (plvq::SettingsFile::setAsideFileFor(windowSettings).loadFileAsString() != nested)
        return fail("the damaged settings file was not kept aside as it was");
    return 0;
}
