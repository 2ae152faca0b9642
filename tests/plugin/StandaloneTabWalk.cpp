// Opens the Standalone on the X server DISPLAY names (a private Xvfb) with a kit of sample and synth
// layers, walks every page of the sound editor as a user would (clicks on its tabs, on a layer of
// the list and on the close button) and saves a screenshot of each page.
//
// The places to click come from a second, windowless editor over the same state in this program,
// which takes every step too: after each step the Standalone's tab row must look as this editor's
// does, so a click that missed or a page that did not follow fails the walk.
//
// usage: standalone-tab-walk <Standalone binary> <screenshot folder>
// Exit codes: 0 passed, 1 failed (the reason on stderr).

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "plugin/StandaloneKit.h"
#include "processor/Thudra3AudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/WindowManagerAtoms.h"
#include "ui/editor/Thudra3GUI.h"
#include "ui/layers/GeneratorPane.h"
#include "ui/layers/SelectableTreeItem.h"
#include "ui/toolkit/ScalablePluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// X11 after JUCE: its macros (None, Bool, Status) would clash with JUCE's names.
#include "support/X11Windows.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>
#include <memory>
#include <string>

namespace
{
int fail(const juce::String& message)
{
    std::fprintf(stderr, "standalone-tab-walk: %s\n", message.toRawUTF8());
    return 1;
}

/** A press and release of the left button at the window position, as the X server sends them,
    with Ctrl held when asked. */
void click(Display* display, Window window, juce::Point<int> at, bool withCtrl)
{
    const unsigned int keys = withCtrl ? ControlMask : 0;
    // The pointer really goes there first: JUCE asks the server where it is, too.
    XWarpPointer(display, 0, window, 0, 0, 0, 0, at.x, at.y);
    XFlush(display);
    juce::Thread::sleep(60);
    for (const auto type : { ButtonPress, ButtonRelease })
    {
        XEvent event {};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.subwindow = 0;
        event.xbutton.time = CurrentTime;
        event.xbutton.x = at.x;
        event.xbutton.y = at.y;
        event.xbutton.same_screen = True;
        event.xbutton.button = Button1;
        event.xbutton.state = keys | (type == ButtonRelease ? Button1Mask : 0);
        XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XFlush(display);
        juce::Thread::sleep(60);
    }
}

/** The pointer moved to the window position, so that nothing stays drawn as hovered. */
void moveTo(Display* display, Window window, juce::Point<int> at)
{
    XWarpPointer(display, 0, window, 0, 0, 0, 0, at.x, at.y);
    XFlush(display);
}

bool near(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) <= 24 && std::abs(a.getGreen() - b.getGreen()) <= 24
           && std::abs(a.getBlue() - b.getBlue()) <= 24;
}

/** The share of the area's pixels (in the reference's coordinates) that look alike in the shot,
    whose content starts at offset. */
double likeness(const juce::Image& shot, juce::Point<int> offset, const juce::Image& reference,
                juce::Rectangle<int> area, int step)
{
    int same = 0, all = 0;
    for (int y = area.getY(); y < area.getBottom(); y += step)
        for (int x = area.getX(); x < area.getRight(); x += step)
        {
            const auto sx = x + offset.x, sy = y + offset.y;
            if (sx < 0 || sy < 0 || sx >= shot.getWidth() || sy >= shot.getHeight())
                continue;
            ++all;
            if (near(shot.getPixelAt(sx, sy), reference.getPixelAt(x, y)))
                ++same;
        }
    return all > 0 ? same / static_cast<double>(all) : 0.0;
}

/** The centre of a component, in the coordinates of the outermost editor. */
juce::Point<int> centreIn(juce::Component& outer, juce::Component& inner, juce::Rectangle<int> area)
{
    return outer.getLocalArea(&inner, area).getCentre();
}

int walk(const char* standalone, const juce::File& folder)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return fail("no X display");

    // The kit: three sample layers and a synth; the generator page shows the sound editor on its
    // recording page. A saved state keeps no selection: the walk selects in the list.
    Thudra3AudioProcessor processor;
    auto list = processor.stateTree.getChildWithName(idSampler).getChildWithName(idSList);
    list.removeAllChildren(nullptr);
    list.appendChild(testing_support::standaloneKitLayer("Kick", 60.0), nullptr);
    list.appendChild(testing_support::standaloneKitLayer("Snare", 180.0), nullptr);
    list.appendChild(testing_support::standaloneKitLayer("Synth", 0.0), nullptr);
    list.appendChild(testing_support::standaloneKitLayer("Hat", 3000.0), nullptr);
    processor.getSamplePool().syncSounds(false);
    processor.paramsTree.setProperty(idSoundEditTab, SoundEditor::recordingPage, nullptr);
    processor.stateTree.getChildWithName(plvq::idEq).getChildWithName(plvq::idParams).setProperty(plvq::idVisible, false, nullptr);

    // The Standalone starts from the state its settings file holds.
    if (! testing_support::writeStandaloneStartState(processor))
        return fail("cannot write the Standalone's settings file");

    plvq::ScalablePluginEditor model(processor, std::make_unique<Thudra3GUI>(processor));
    auto& inner = *dynamic_cast<Thudra3GUI*>(model.getInnerEditor());
    auto& page = inner.getGeneratorPane();
    auto& soundEditor = page.getSoundEditor();
    testing_support::runMessageLoopFor(300);

    juce::ChildProcess program;
    if (! program.start(juce::StringArray { standalone }, 0))
        return fail("the Standalone did not start");
    const auto stop = [&program](const juce::String& message)
    {
        program.kill();
        return fail(message);
    };

    Window window = 0;
    for (int waited = 0; window == 0 && waited < 60000 && program.isRunning(); waited += 100)
    {
        juce::Thread::sleep(100);
        window = testing_support::findWindow(display, DefaultRootWindow(display), "Thudra3", 2);
    }
    if (window == 0)
        return stop("no window named Thudra3 appeared within 60 s");

    // Where the editor lies in the window: the offset at which the shot looks most like the model.
    juce::Point<int> offset;
    double best = 0.0;
    for (int attempt = 0; attempt < 50 && best < 0.9; ++attempt)
    {
        juce::Thread::sleep(200);
        const auto shot = testing_support::captureWindow(display, window);
        const auto reference = model.createComponentSnapshot(model.getLocalBounds(), true, 1.0f);
        for (int dy = 0; dy + reference.getHeight() <= shot.getHeight(); ++dy)
            for (int dx = 0; dx + reference.getWidth() <= shot.getWidth(); ++dx)
                if (const auto l = likeness(shot, { dx, dy }, reference, reference.getBounds(), 7); l > best)
                {
                    best = l;
                    offset = { dx, dy };
                }
    }
    if (best < 0.9)
        return stop("the window does not show the editor over the kit (" + juce::String(best, 2) + " alike at best)");

    struct Step
    {
        const char* name;
        std::function<juce::Point<int>()> target; // where to click; none for the first picture
        std::function<void()> modelAction;
        bool withCtrl = false;
    };
    /** A click on the row of the layer, which selects it (with Ctrl: adds it to the selection). */
    const auto rowStep = [&](const char* name, const juce::String& label, bool withCtrl) {
        return Step { name,
                      [&, label]
                      {
                          auto& view = page.getLayerList().getTreeView();
                          for (int row = 0; row < view.getNumRowsInTree(); ++row)
                              if (auto* item = dynamic_cast<plvq::SelectableTreeItem*>(view.getItemOnRow(row)))
                                  if (item->getNode().getProperty(idLabel).toString() == label)
                                      return centreIn(model, *view.getViewport()->getViewedComponent(),
                                                      item->getItemPosition(false).withWidth(80));
                          return juce::Point<int>();
                      },
                      [&, label, withCtrl]
                      {
                          for (auto layer : list)
                              if (! withCtrl || layer.getProperty(idLabel).toString() == label)
                                  layer.setProperty(plvq::idSelected, layer.getProperty(idLabel).toString() == label, nullptr);
                      },
                      withCtrl };
    };
    const auto tabStep = [&](const char* name, int index) {
        return Step { name,
                      [&, index]
                      {
                          // Left of the filter tab's type box, which takes its right part.
                          auto& tab = *soundEditor.getTab(index);
                          return centreIn(model, tab, tab.getLocalBounds().withTrimmedRight(index == 2 ? 48 : 0));
                      },
                      [&, index] { soundEditor.getTab(index)->triggerClick(); } };
    };
    const Step steps[] = {
        { "7-record-samples", {}, {} },
        rowStep("7-record-samples-one-layer", "Kick", false),
        rowStep("7-record-samples-two-layers", "Snare", true),
        tabStep("0-waveform", 0),
        tabStep("1-vol-env", 1),
        tabStep("2-filter", 2),
        tabStep("3-custom-env", 3),
        tabStep("4-modulation", 4),
        tabStep("6-sort", 6),
        rowStep("1-synth-oscillator", "Synth", false),
        { "5-levels",
          [&] { return centreIn(model, soundEditor.getCloseButton(), soundEditor.getCloseButton().getLocalBounds()); },
          [&] { soundEditor.getCloseButton().triggerClick(); } },
    };

    folder.createDirectory();
    for (const auto& step : steps)
    {
        if (step.target)
        {
            const auto at = step.target() + offset;
            click(display, window, at, step.withCtrl);
            step.modelAction();
        }
        testing_support::runMessageLoopFor(200);

        // The Standalone must show the page the model shows: each tab of the row in the model's
        // colour (the shown page's tab lighter) a little inside its top left corner, above its text
        // (a squeezed caption may start near the left end) and inside the inset of a tab the mouse
        // has been over; without tabs (the levels page),
        // the top of the page as the model's.
        const auto reference = model.createComponentSnapshot(model.getLocalBounds(), true, 1.0f);
        std::vector<juce::Point<int>> probes;
        for (int i = 0; i < SoundEditor::numPages; ++i)
            if (auto* tab = soundEditor.getTab(i); tab->isVisible() && tab->getWidth() > 8)
                probes.push_back(model.getLocalPoint(tab, juce::Point<int>(4, 3)));
        const auto row = model.getLocalArea(&soundEditor, soundEditor.getLocalBounds().withHeight(SoundEditor::tabRowHeight));
        const auto shown = [&](const juce::Image& shot)
        {
            if (probes.empty())
                return likeness(shot, offset, reference, row, 1);
            int same = 0;
            for (const auto& p : probes)
                if (near(shot.getPixelAt(p.x + offset.x, p.y + offset.y), reference.getPixelAt(p.x, p.y)))
                    ++same;
            return same / static_cast<double>(probes.size());
        };
        juce::Image shot;
        double alike = 0.0;
        const auto started = juce::Time::getMillisecondCounter();
        const auto waitUntilShown = [&](int limitMs)
        {
            alike = 0.0;
            for (const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(limitMs);
                 alike < 0.95 && juce::Time::getMillisecondCounter() < end;)
            {
                juce::Thread::sleep(100);
                shot = testing_support::captureWindow(display, window);
                alike = shown(shot);
            }
        };
        // The pointer stays on what was clicked until the Standalone has followed: JUCE asks the
        // server where the pointer is when the button is released, so a pointer moved on before a
        // busy Standalone reads the release would turn the click into a press dragged off the tab.
        // Building a page for the first time may take seconds on a loaded machine.
        if (step.target)
        {
            waitUntilShown(60000);
            moveTo(display, window, offset + juce::Point<int>(5, model.getHeight() - 5));
        }
        waitUntilShown(30000);
        const auto file = folder.getChildFile(juce::String("sound-editor-") + step.name + ".png");
        file.deleteFile();
        juce::FileOutputStream stream(file);
        if (! shot.isValid() || ! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream(shot, stream))
            return stop("could not save " + file.getFullPathName());
        std::printf("%s: %.0f %% as expected after %u ms\n", file.getFullPathName().toRawUTF8(), alike * 100.0,
                    juce::Time::getMillisecondCounter() - started);
        if (alike < 0.95)
        {
            const auto expected = folder.getChildFile(juce::String("expected-") + step.name + ".png");
            expected.deleteFile();
            juce::FileOutputStream out(expected);
            if (out.openedOk())
                juce::PNGImageFormat().writeImageToStream(reference, out);
            return stop(juce::String("after step ") + step.name + " the shown page is not the expected one (the model's "
                        + "picture: " + expected.getFullPathName() + ")");
        }
    }

    testing_support::sendClose(display, window);
    if (! program.waitForProcessToFinish(30000))
        return stop("the Standalone did not end within 30 s of closing its window");
    XCloseDisplay(display);
    if (program.getExitCode() != 0)
        return fail("the Standalone ended with code " + juce::String(program.getExitCode()));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: standalone-tab-walk <Standalone binary> <screenshot folder>");
    const testing_support::WindowManagerAtoms atoms; // before the first window of either program
    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        result = walk(argv[1], juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    }
    return result;
}
