#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/TreeUtilities.h"
#include "sound/sample/SampleWavEncoding.h"
#include "support/MessageLoop.h"
#include "ui/editor/Thudra3GUI.h"
#include "ui/layers/GeneratorPane.h"
#include "ui/detector/DetectorPane.h"
#include "ui/detector/TriggerDisplay.h"
#include "ui/detector/eq/EQDisplay.h"
#include "ui/editor/presets/PresetSection.h"
#include "ui/layers/SampleGroupPane.h"
#include "ui/modulation/EnvEditorSection.h"
#include "ui/modulation/EnvelopeEditor.h"
#include "ui/modulation/ModulationUserRuleContent.h"
#include "ui/sound/SamplePane.h"
#include "ui/sound/SampleValueAxis.h"
#include "ui/sound/SampleWaveformDisplay.h"
#include "ui/support/MouseInput.h"
#include "ui/toolkit/widgets/vqKnob.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/ScriptedUiServices.h"
#include "ui/support/StateText.h"
#include "ui/support/UiTestFixture.h"
#include "ui/toolkit/ScalablePluginEditor.h"

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

namespace
{
using testing_support::ScriptedUiServices;

/** Hands every request on to scripted services that the test keeps, so that what was pending
    when the editor closed can still be answered afterwards. */
class OutlivedServices : public plvq::UiServices
{
public:
    explicit OutlivedServices(ScriptedUiServices& target) : to(target) {}

    void showTextInput(const TextInputRequest& r, TextInputCallback done) override { to.showTextInput(r, done); }
    void showOkCancel(const juce::String& t, const juce::String& m, std::function<void(bool)> done) override
    {
        to.showOkCancel(t, m, done);
    }
    void showMessage(const juce::String& t, const juce::String& m, std::function<void()> done) override
    {
        to.showMessage(t, m, done);
    }
    void showWarning(const juce::String& t, const juce::String& m, std::function<void()> done) override
    {
        to.showWarning(t, m, done);
    }
    void chooseFilesToOpen(const FileRequest& r, FilesCallback done) override { to.chooseFilesToOpen(r, done); }
    void chooseFileToSave(const FileRequest& r, FileCallback done) override { to.chooseFileToSave(r, done); }
    void chooseFolder(const FileRequest& r, FileCallback done) override { to.chooseFolder(r, done); }
    bool openWithDefaultApp(const juce::String& target) override { return to.openWithDefaultApp(target); }
    void revealInFileBrowser(const juce::Array<juce::File>& files) override { to.revealInFileBrowser(files); }
    juce::File picturesFolder() override { return to.picturesFolder(); }
    bool isHostInForeground() override { return to.isHostInForeground(); }
    void callAfter(int ms, juce::Component& guard, std::function<void()> fn) override { to.callAfter(ms, guard, fn); }

private:
    ScriptedUiServices& to;
};

/** The first visible component of type T under root, depth first; null when there is none. */
template <typename T>
T* findShown(juce::Component& root)
{
    if (auto* found = dynamic_cast<T*>(&root))
        return found;
    for (auto* child : root.getChildren())
        if (child->isVisible())
            if (auto* found = findShown<T>(*child))
                return found;
    return nullptr;
}

/** Runs the action of the menu item with the text, as choosing it would; false without one. */
bool chooseItem(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (auto& item = it.getItem(); item.text == text && item.customCallback != nullptr)
        {
            item.customCallback->menuItemTriggered();
            return true;
        }
    return false;
}

/** The editor the processor makes, closed and opened again, with every page. The layer list holds
    two sample layers with their sounds, a synth layer and a group of one sample layer, so that
    every tab of the layer editor is offered for some selection. */
class EditorLifetimeTest : public testing_support::ProcessorTest
{
public:
    EditorLifetimeTest()
    {
        juce::AudioBuffer<float> audio(2, 2000);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                audio.setSample(c, i, 0.5f * std::sin(0.05f * (float) (i * (c + 1))));
        juce::MemoryBlock wav;
        encodeWavToMemory(44100.0, audio, 24, wav);

        auto list = layerList();
        for (const auto* name : { "S1", "S2", "Y1", "G1" })
        {
            juce::ValueTree node(name[0] == 'Y' ? idSynth1 : name[0] == 'G' ? idSGroup : idSample);
            node.setProperty(idLabel, name, nullptr);
            auto layer = node;
            if (name[0] == 'G')
            {
                layer = juce::ValueTree(idSample);
                node.appendChild(layer, nullptr);
            }
            if (layer.hasType(idSample))
            {
                layer.setProperty(idData, wav, nullptr);
                layer.setProperty(idStorLoc, 0, nullptr);
            }
            list.appendChild(node, nullptr);
        }
        processor->getSamplePool().syncSounds(false);
    }

    ~EditorLifetimeTest() override { wrapper.reset(); }

    juce::ValueTree layerList() const { return root().getChildWithName(idSampler).getChildWithName(idSList); }
    juce::ValueTree eqParams() const { return root().getChildWithName(plvq::idEq).getChildWithName(plvq::idParams); }

    /** Selects the top-level entries whose labels start with one of the letters ("SY": the sample
        and synth layers). */
    void select(const juce::String& letters) const
    {
        for (auto node : layerList())
            node.setProperty(plvq::idSelected, letters.containsChar(node[idLabel].toString()[0]), nullptr);
    }

    static std::unique_ptr<plvq::ScalablePluginEditor> open(Thudra3AudioProcessor& owner)
    {
        return std::make_unique<plvq::ScalablePluginEditor>(owner, std::make_unique<Thudra3GUI>(owner));
    }

    Thudra3GUI& editor() const { return *dynamic_cast<Thudra3GUI*>(wrapper->getInnerEditor()); }

    std::unique_ptr<plvq::ScalablePluginEditor> wrapper;
};

/** One page of the editor: the main page, the layer editor's page for a selection, or the
    settings page over either. */
struct View
{
    const char* name;
    bool detector;
    const char* selection;
    int soundPage;
    bool settings;
};

const View views[] = {
    { "detector", true, "", 0, false },
    { "waveform", false, "S", 0, false },
    { "oscillator", false, "Y", 1, false },
    { "filter", false, "S", 2, false },
    { "custom envelope", false, "SY", 3, false },
    { "modulation", false, "S", 4, false },
    { "levels", false, "", 5, false },
    { "sort", false, "SY", 6, false },
    { "recording", false, "S", 7, false },
    { "settings", false, "S", 0, true },
};

TEST_F(EditorLifetimeTest, EveryPageOpensPaintsAndClosesManyTimesBesideASecondInstance)
{
    Thudra3AudioProcessor second;
    std::unique_ptr<plvq::ScalablePluginEditor> other;
    for (int round = 0; round < 3; ++round)
        for (const auto& view : views)
        {
            SCOPED_TRACE(juce::String(view.name) + " round " + juce::String(round));
            globalParams().setProperty(plvq::idGuiScale, round == 1 ? 200.0 : 100.0, nullptr);
            eqParams().setProperty(plvq::idVisible, view.detector, nullptr);
            select(view.selection);
            params().setProperty(idSoundEditTab, view.soundPage, nullptr);
            // The second instance opens before this one in some rounds and after it in others,
            // and closes before it, after it or not at all.
            if (round == 0)
                other = open(second);
            wrapper = open(*processor);
            if (round == 1)
                other = open(second);
            if (view.settings)
                editor().showSettingsPage();

            auto& soundEditor = editor().getGeneratorPane().getSoundEditor();
            EXPECT_EQ(editor().getDetectorPane().isVisible(), view.detector);
            if (! view.detector)
            {
                EXPECT_EQ(soundEditor.getCurrentPage(), view.soundPage);
                EXPECT_TRUE(soundEditor.getPage(view.soundPage)->isVisible());
            }
            const auto image = testing_support::paintToImage(*wrapper);
            EXPECT_EQ(image.getWidth(), wrapper->getWidth());
            testing_support::runMessageLoopFor(30);
            // A change of the page's layers while it shows, as an undo would bring.
            select(juce::String(view.selection) == "S" ? "SY" : "S");
            testing_support::runMessageLoopFor(10);

            if (round == 2)
                other.reset();
            wrapper.reset();
            if (round != 2)
                other.reset();
        }
    testing_support::runMessageLoopFor(20);
    EXPECT_EQ(plvq::PluginEditor::getOpenEditorCount(), 0);
    EXPECT_EQ(plvq::PluginEditor::getSharedLookAndFeel(), nullptr);
    EXPECT_EQ(static_cast<int>(params()[plvq::idEditorsOpen]), 0);
    EXPECT_EQ(static_cast<int>(second.paramsTree[plvq::idEditorsOpen]), 0);
}

/** How many pixels of two pictures of one size differ. */
int differingPixels(const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return count;
}

TEST_F(EditorLifetimeTest, APageMadeWhenFirstShownLooksAsInAnEditorOpenedOnIt)
{
    for (const auto& view : views)
    {
        SCOPED_TRACE(view.name);
        const auto showView = [this, &view]
        {
            eqParams().setProperty(plvq::idVisible, view.detector, nullptr);
            select(view.selection);
            params().setProperty(idSoundEditTab, view.soundPage, nullptr);
        };
        // The picture once what the page posted has come through: alike before and after the
        // messages waiting are handled.
        const auto settledPicture = [this, &view]
        {
            if (view.settings)
                editor().showSettingsPage();
            auto last = testing_support::paintToImage(*wrapper);
            EXPECT_TRUE(testing_support::runMessageLoopUntil([&]
            {
                testing_support::dispatchPendingMessages();
                auto next = testing_support::paintToImage(*wrapper);
                const bool same = differingPixels(next, last) == 0;
                last = next;
                return same;
            }, 5000));
            return last;
        };

        // Opened on the page: the editor makes it with the rest.
        showView();
        wrapper = open(*processor);
        const auto openedOnIt = settledPicture();
        wrapper.reset();

        // Opened on the generator page with nothing selected, then turned to the page.
        eqParams().setProperty(plvq::idVisible, false, nullptr);
        select("");
        params().setProperty(idSoundEditTab, 5, nullptr);
        wrapper = open(*processor);
        testing_support::paintToImage(*wrapper);
        showView();
        const auto turnedToIt = settledPicture();
        testing_support::savePictureIfAsked(openedOnIt, juce::String("opened-on-") + view.name);
        testing_support::savePictureIfAsked(turnedToIt, juce::String("turned-to-") + view.name);
        ASSERT_EQ(turnedToIt.getBounds(), openedOnIt.getBounds());
        EXPECT_EQ(differingPixels(turnedToIt, openedOnIt), 0);
        wrapper.reset();
    }
}

/** The whole data tree as lines of text, without the values the processor's timer refreshes. */
juce::StringArray stateLines(Thudra3AudioProcessor& owner)
{
    return juce::StringArray::fromLines(testing_support::stateTextWithoutDisplayData(owner.stateTree));
}

/** The lines that differ between two states, with the lines the same at both ends left out. */
juce::String changedLines(const juce::StringArray& before, const juce::StringArray& after)
{
    int head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    int tail = 0;
    while (tail < before.size() - head && tail < after.size() - head
           && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    juce::String text;
    for (int i = head; i < before.size() - tail; ++i)
        text << "- " << before[i] << "\n";
    for (int i = head; i < after.size() - tail; ++i)
        text << "+ " << after[i] << "\n";
    return text;
}

TEST_F(EditorLifetimeTest, OpeningOrRebuildingAnyPageWritesNothingAndLeavesNoUndoStep)
{
    // Stored views that start before 0, as the envelope keys make them, taken in turns by the pages.
    const std::pair<double, double> storedViews[] = { { -40.0, 360.0 }, { -100.0, 20000.0 } };
    auto view = root().getChildWithName(idSampler).getChildWithName(plvq::idParams).getOrCreateChildWithName(
        plvq::idVisRange, nullptr);
    // Past the wrapper's size re-assert, and long enough for every notification posted by then.
    const auto settleFrom = [](juce::uint32 openedAtMs)
    {
        testing_support::runMessageLoopFor(
            plvq::ScalablePluginEditor::reassertDelayMs + 20
            - static_cast<int>(juce::Time::getMillisecondCounter() - openedAtMs));
    };
    int turn = 0;
    for (const auto& page : views)
    {
        const auto [viewMin, viewMax] = storedViews[turn++ % 2];
        SCOPED_TRACE(juce::String(page.name) + " view " + juce::String(viewMin) + ".." + juce::String(viewMax));
        eqParams().setProperty(plvq::idVisible, page.detector, nullptr);
        select(page.selection);
        params().setProperty(idSoundEditTab, page.soundPage, nullptr);
        view.setProperty(plvq::idMin, viewMin, nullptr).setProperty(plvq::idMax, viewMax, nullptr);
        undoManager().clearUndoHistory();
        const auto before = stateLines(*processor);

        auto openedAtMs = juce::Time::getMillisecondCounter();
        wrapper = open(*processor);
        if (page.settings)
            editor().showSettingsPage();
        testing_support::paintToImage(*wrapper);
        settleFrom(openedAtMs);
        EXPECT_EQ(changedLines(before, stateLines(*processor)), "") << "opening";
        EXPECT_FALSE(undoManager().canUndo()) << "opening";

        // Rebuilt as a colour-scheme change rebuilds it, on the same page.
        auto* old = wrapper->getInnerEditor();
        openedAtMs = juce::Time::getMillisecondCounter();
        wrapper->replaceInnerEditorSoon([this, &page]
        {
            auto rebuilt = std::make_unique<Thudra3GUI>(*processor);
            if (page.settings)
                rebuilt->showSettingsPage();
            return std::unique_ptr<juce::AudioProcessorEditor>(std::move(rebuilt));
        });
        ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return wrapper->getInnerEditor() != old; }, 5000));
        testing_support::paintToImage(*wrapper);
        settleFrom(openedAtMs);
        EXPECT_EQ(changedLines(before, stateLines(*processor)), "") << "rebuilding";
        EXPECT_FALSE(undoManager().canUndo()) << "rebuilding";
        wrapper.reset();
    }
}

/** A menu item whose work waits for a deferred call (so that the menu is gone first). */
struct DeferringItem
{
    const char* name;
    const char* selection;
    int soundPage;
    std::function<juce::PopupMenu(Thudra3GUI&)> menu;
    const char* item;
};

TEST_F(EditorLifetimeTest, DeferredCallsPendingWhenTheEditorClosesNeverRun)
{
    const DeferringItem items[] = {
        { "layer list", "", 5, [](Thudra3GUI& e) { return e.getGeneratorPane().getLayerList().createLayerMenu(); },
          "add sample layer.." },
        { "sort page", "SY", 6,
          [](Thudra3GUI& e) { return findShown<SampleGroupPane>(e.getGeneratorPane())->createActionsMenu(); },
          "group builder.." },
        { "waveform page", "S", 0,
          [](Thudra3GUI& e) { return findShown<SamplePane>(e.getGeneratorPane())->createActionsMenu(); },
          "export to disk.." },
    };
    eqParams().setProperty(plvq::idVisible, false, nullptr);
    for (const auto& c : items)
    {
        SCOPED_TRACE(c.name);
        select(c.selection);
        params().setProperty(idSoundEditTab, c.soundPage, nullptr);
        ScriptedUiServices services;
        wrapper = open(*processor);
        editor().setUiServices(std::make_unique<OutlivedServices>(services));
        editor().getGeneratorPane().rebindNow();

        const auto pending = services.deferred.size();
        ASSERT_TRUE(chooseItem(c.menu(editor()), c.item));
        ASSERT_EQ(services.deferred.size(), pending + 1);
        const auto before = layerList().toXmlString();
        wrapper.reset();

        EXPECT_EQ(services.runDeferred(), 0);
        EXPECT_TRUE(services.textInputs.empty() && services.saveChoosers.empty() && services.openChoosers.empty()
                    && services.folderChoosers.empty() && services.messages.empty());
        EXPECT_EQ(layerList().toXmlString(), before);
    }
}

/** The same editor in a real window (under Xvfb only), with the platform's own services, closed
    while something of it is still open or running. A window of the host stays open beside it:
    a mouse button held when the editor closes is released over it. */
class DisplayEditorLifetimeTest : public EditorLifetimeTest
{
public:
    DisplayEditorLifetimeTest()
    {
        host.setBounds(900, 700, 200, 100);
        host.addToDesktop(0);
        host.setVisible(true);
    }

    ~DisplayEditorLifetimeTest() override
    {
        wrapper.reset();
        juce::ModifierKeys::currentModifiers = {};
    }

    void openWindow()
    {
        wrapper = open(*processor);
        wrapper->setTopLeftPosition(0, 0);
        // As the plug-in wrappers put the editor into the host's window: without a native title
        // bar. JUCE closes every popup menu when a window with one is reconfigured (its title bar
        // might be being dragged), and the configure events of a window that has just opened
        // arrive late under load, after a menu opened from it.
        wrapper->addToDesktop(0);
        wrapper->setVisible(true);
        wrapper->toFront(true);
        ASSERT_TRUE(testing_support::runMessageLoopUntil([this] { return editor().isShowing(); }, 5000));
        testing_support::runMessageLoopFor(30);
    }

    /** A mouse event as the window system delivers it, at a point of the target (default: its
        centre) with the buttons given (none: a move, or the release of a held button). */
    static void mouseAt(juce::Component& window, juce::Component& target, juce::ModifierKeys buttons,
                        juce::Point<int> offset = {})
    {
        const auto point = target.getLocalBounds().getCentre() + offset;
        juce::ModifierKeys::currentModifiers = buttons;
        window.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse,
                                           window.getLocalPoint(&target, point).toFloat(), buttons,
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    /** Presses the left button on the target (offset from its centre) and moves 40 pixels down and
        to the right, keeping it held. */
    void dragOn(juce::Component& target, juce::Point<int> offset = {})
    {
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        mouseAt(*wrapper, target, left, offset);
        for (int step = 1; step <= 4; ++step)
        {
            testing_support::runMessageLoopFor(10);
            mouseAt(*wrapper, target, left, offset + juce::Point<int>(10 * step, 10 * step));
        }
        testing_support::runMessageLoopFor(20);
    }

    /** True once a modal component (a menu, popup or dialog) shows and is still showing a moment
        later: a menu that JUCE closes again at once is not open when the editor closes. */
    static bool modalShown()
    {
        const auto modalCount = [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); };
        if (! testing_support::runMessageLoopUntil([&] { return modalCount() > 0; }, 2000))
            return false;
        testing_support::runMessageLoopFor(100);
        return modalCount() > 0;
    }

    template <typename T>
    T& shown()
    {
        auto* found = findShown<T>(editor());
        if (found == nullptr)
            throw std::runtime_error("not on the page");
        return *found;
    }

    juce::Component host;
};

/** What is open or running when the editor closes, on the page it needs; start reports whether
    it really is open or running. */
struct Pending
{
    const char* name;
    bool detector;
    const char* selection;
    int soundPage;
    std::function<bool(DisplayEditorLifetimeTest&)> start;
};

TEST_F(DisplayEditorLifetimeTest, ClosingWithAMenuADialogADeferredCallOrADragLeavesNothingBehind)
{
    using T = DisplayEditorLifetimeTest;
    const Pending cases[] = {
        { "preset menu", true, "", 0, [](T& t)
          {
              t.editor().showPresetMenu(&t.editor().getPresetSection());
              return modalShown();
          } },
        { "layer menu", false, "S", 0, [](T& t)
          {
              t.editor().getGeneratorPane().getLayerList().getAddButton().triggerClick();
              return modalShown();
          } },
        { "sample actions menu", false, "S", 0, [](T& t)
          {
              t.shown<SamplePane>().actionsMenu();
              return modalShown();
          } },
        { "zoom menu with the button held", false, "S", 0, [](T& t)
          {
              mouseAt(*t.wrapper, t.shown<plvq::SampleValueAxis>(),
                      juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
              return modalShown();
          } },
        { "filter type list", false, "S", 2, [](T& t)
          {
              t.editor().getGeneratorPane().getSoundEditor().getFilterTypeCombo().showPopup();
              return modalShown();
          } },
        { "filter view range menu", true, "", 0, [](T& t)
          {
              t.shown<EQDisplay>().getViewRangeButton().triggerClick();
              return modalShown();
          } },
        { "modulation add menu from a click", false, "S", 4, [](T& t)
          {
              auto& button = t.shown<ModulationUserRuleContent>().getAddButton();
              mouseAt(*t.wrapper, button, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
              mouseAt(*t.wrapper, button, {});
              return modalShown();
          } },
        { "filter chooser with the button held", true, "", 0, [](T& t)
          {
              mouseAt(*t.wrapper, t.shown<EQDisplay>(), juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
              return modalShown();
          } },
        { "knob value editor", false, "", 5, [](T& t)
          {
              auto& knob = t.shown<vqKnob>();
              testing_support::MouseInput(knob).doubleClick(knob.getLocalBounds().getCentre().toFloat());
              return modalShown();
          } },
        { "text input", false, "SY", 6, [](T& t)
          {
              t.shown<SampleGroupPane>().buildGroups();
              return modalShown();
          } },
        { "question", true, "", 0, [](T& t)
          {
              t.editor().makePresetPortable();
              return modalShown();
          } },
        { "file chooser", false, "S", 0, [](T& t)
          {
              t.editor().showLoadSamplesDialog();
              return modalShown();
          } },
        { "deferred call", false, "S", 0, [](T& t)
          {
              return chooseItem(t.editor().getGeneratorPane().getLayerList().createLayerMenu(), "add sample layer..");
          } },
        { "envelope menu", false, "S", 3, [](T& t)
          {
              auto& graph = t.shown<EnvelopeEditor>();
              mouseAt(*t.wrapper, graph, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
              mouseAt(*t.wrapper, graph, {});
              return modalShown();
          } },
        { "envelope actions menu", false, "S", 3, [](T& t)
          {
              t.shown<EnvEditorSection>().showActionsMenu();
              return modalShown();
          } },
        { "envelope click waiting to select layers", false, "SY", 3, [](T& t)
          {
              auto& graph = t.shown<EnvelopeEditor>();
              mouseAt(*t.wrapper, graph, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
              mouseAt(*t.wrapper, graph, {});
              return true;
          } },
        { "envelope drag", false, "S", 3, [](T& t)
          {
              auto& graph = t.shown<EnvelopeEditor>();
              t.dragOn(graph, { -30, -20 });
              return graph.isMouseButtonDown(true);
          } },
        { "knob drag", false, "", 5, [](T& t)
          {
              auto& knob = t.shown<vqKnob>();
              t.dragOn(knob);
              return knob.isMouseButtonDown();
          } },
        { "layer drag", false, "S", 0, [](T& t)
          {
              auto& list = t.editor().getGeneratorPane().getLayerList();
              auto& tree = list.getTreeView();
              auto* row = tree.getItemOnRow(0);
              if (row == nullptr)
                  return false;
              t.dragOn(tree, row->getItemPosition(true).getCentre() - tree.getLocalBounds().getCentre());
              return list.isDragAndDropActive();
          } },
        { "waveform drag", false, "S", 0, [](T& t)
          {
              auto& display = t.shown<SampleWaveformDisplay>();
              t.dragOn(display);
              return display.isMouseButtonDown(true);
          } },
        { "trigger display drag", true, "", 0, [](T& t)
          {
              auto& display = t.shown<TriggerDisplay>();
              t.dragOn(display);
              return display.isMouseButtonDown(true);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        eqParams().setProperty(plvq::idVisible, c.detector, nullptr);
        select(c.selection);
        params().setProperty(idSoundEditTab, c.soundPage, nullptr);
        openWindow();
        ASSERT_TRUE(c.start(*this));

        wrapper.reset();
        testing_support::runMessageLoopFor(50);
        mouseAt(host, host, {});
        testing_support::runMessageLoopFor(400);

        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 1) << "the host's window only";
        EXPECT_EQ(plvq::PluginEditor::getOpenEditorCount(), 0);
        EXPECT_EQ(plvq::PluginEditor::getSharedLookAndFeel(), nullptr);
    }
}
} // namespace
