/*
 * Tests for the global settings page. Each fixture test builds a bare editor with scripted UI
 * services, adds the page as a hidden child and delivers pending messages. The tests then check
 * the layout, whether texts fit, and the binding of boxes, toggles, knobs and the storage group to
 * the global and instance trees, with one undo step per change. They also cover the colour scheme
 * list and its folder, the web and manual buttons, closing, painting, and edits that are still
 * pending when the page goes away. Box and button notifications are asynchronous, so every action
 * is followed by a dispatch before anything is checked. A second fixture runs the page inside the
 * main editor to check that a scheme change rebuilds the editor exactly once.
 */
#include "ui/editor/GlobalSettingsPane.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/XmlFileReader.h"
#include "support/MessageLoop.h"
#include "ui/editor/MainEditorFixture.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/ScriptedUiServices.h"
#include "ui/support/StateText.h"
#include "ui/support/UiTestFixture.h"
#include "ui/support/UndoSnapshot.h"
#include "ui/toolkit/ColourScheme.h"
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/widgets/GUIBlocker.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Four distinct ARGB values written into the "Test" scheme, so each colour can be told apart; the
// paint test compares pixels against the two background values.
constexpr juce::uint32 textMainArgb = 0xff102030;
constexpr juce::uint32 buttonContentArgb = 0xff405060;
constexpr juce::uint32 backgroundTopArgb = 0xff708090;
constexpr juce::uint32 backgroundTopmostArgb = 0xffa0b0c0;

// The plain const char* String constructor is meant for ASCII, so expected box texts that hold
// multibyte UTF-8 sequences go through this before they are compared with what the boxes hold.
juce::String utf8(const char* text)
{
    return juce::String(juce::CharPointer_UTF8(text));
}

/** The editor base that counts how often the page asked it to remove its overlay. */
struct OverlayEditor : testing_support::BareEditor
{
    using BareEditor::BareEditor;
    // Only counts the calls, so the close test can check for exactly one removal, and for none
    // when the page is already detached.
    void hideModalOverlay() override { ++overlayRemovals; }
    int overlayRemovals = 0;
};

// Fixture for the page on its own, with no main editor around it.
class GlobalSettingsPaneTest : public testing_support::ProcessorTest
{
protected:
    // Writes a scheme file named "Test" with four known colours and selects it in the global tree,
    // so every editor built here starts from those colours.
    GlobalSettingsPaneTest()
    {
        testing_support::writeScheme("Test", { { plvq::idTextMain, textMainArgb },
                                               { plvq::idButtonContent, buttonContentArgb },
                                               { plvq::idBackgroundTop, backgroundTopArgb },
                                               { plvq::idBackgroundTopmost, backgroundTopmostArgb } });
        globalParams().setProperty(plvq::idGuiColorScheme, "Test", nullptr);
    }

    // The page is released first because it was built with a pointer to the editor and is one of
    // its children.
    ~GlobalSettingsPaneTest() override
    {
        page.reset();
        editor.reset();
    }

    /** The editor and the page as the main editor holds it: a hidden child. Pending notifications
        of the construction are delivered and the undo history starts empty. */
    void open()
    {
        // The services are handed over before the page is built, so anything the page opens or
        // shows during or after construction reaches the scripted recorder. The raw pointer kept
        // in services stays usable for as long as the editor owns the object.
        editor = std::make_unique<OverlayEditor>(*processor);
        auto scripted = std::make_unique<testing_support::ScriptedUiServices>();
        services = scripted.get();
        editor->setUiServices(std::move(scripted));
        page = std::make_unique<GlobalSettingsPane>(editor.get());
        editor->addChildComponent(*page);
        // Delivers notifications posted during construction, such as a mended value written back.
        // Clearing the history afterwards means each test starts with canUndo false.
        testing_support::dispatchPendingMessages();
        undoManager().clearUndoHistory();
    }

    // Making the page visible is what fills the scheme list, so visibility changes are followed by
    // a dispatch.
    void show()
    {
        page->setVisible(true);
        testing_support::dispatchPendingMessages();
    }

    // triggerClick posts the click rather than running it, so the handler only runs during the
    // dispatch that follows.
    void click(juce::Button& button)
    {
        button.triggerClick();
        testing_support::dispatchPendingMessages();
    }


    std::unique_ptr<OverlayEditor> editor;
    std::unique_ptr<GlobalSettingsPane> page;
    // Not owned: it points at the services object that open() moved into the editor.
    testing_support::ScriptedUiServices* services = nullptr;
};

// The table below is in child order, so a failure reports the index of the child that moved.
TEST_F(GlobalSettingsPaneTest, TwentyTwoChildrenStackedInOrderAtTheirBounds)
{
    open();
    auto& p = *page;
    struct Child
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
        const char* text; // button text, label text or knob title; null: not checked
    };
    // The "GLOBAL SETTINGS" label text keeps its trailing newline. tooltipsToggle (271 to 371) and
    // selectLayersToggle (362 to 485) overlap by 9 pixels, which the next test checks against the
    // drawn text.
    const Child children[] = {
        { &p.closeButton, { 456, 4, 20, 20 }, "X" },
        { &p.infoLabel, { 2, 29, 256, 146 }, nullptr },
        { &p.midiChannelKnob, { 404, 20, 45, 50 }, "channel:" },
        { &p.lowNoteKnob, { 292, 20, 45, 50 }, "lo note:" },
        { &p.highNoteKnob, { 343, 20, 45, 50 }, "hi note:" },
        { &p.midiSettingsLabel, { 268, 1, 188, 17 }, "INSTANCE MIDI SETTINGS" },
        { &p.storageGroup, { 298, 156, 160, 18 }, nullptr },
        { &p.tooltipsToggle, { 271, 97, 100, 18 }, "show tooltips" },
        { &p.updateButton, { 8, 224, 123, 18 }, "check for updates.." },
        { &p.manualButton, { 137, 200, 123, 18 }, "view manual.." },
        { &p.globalSettingsLabel, { 268, 76, 128, 17 }, "GLOBAL SETTINGS\n" },
        { &p.selectLayersToggle, { 362, 97, 123, 18 }, "select new layers" },
        { &p.titleLabel, { 2, 8, 256, 25 }, "Vorquil Thudra3 3.5.4" },
        { &p.homepageButton, { 8, 200, 123, 18 }, "Vorquil homepage.." },
        { &p.storageLabel, { 303, 140, 151, 17 }, "default sample storage" },
        { &p.scaleCombo, { 391, 181, 64, 17 }, nullptr },
        { &p.scaleLabel, { 321, 181, 70, 17 }, "gui scale" },
        { &p.rateCombo, { 391, 203, 64, 17 }, nullptr },
        { &p.rateLabel, { 274, 203, 117, 17 }, "redraw rate" },
        { &p.schemeCombo, { 391, 226, 64, 17 }, nullptr },
        { &p.schemeLabel, { 274, 226, 117, 17 }, "color scheme" },
        { &p.presetTailsToggle, { 271, 118, 186, 18 }, "preset switch tails" },
    };
    // The page is a fixed 480 by 250 and opaque, so it must paint its whole area; the paint test
    // relies on that.
    EXPECT_EQ(p.getBounds(), juce::Rectangle<int>(0, 0, 480, 250));
    EXPECT_TRUE(p.isOpaque());
    // Asserted rather than expected, so the loop over 22 table rows never indexes past the child
    // list.
    ASSERT_EQ(p.getNumChildComponents(), 22);
    for (int i = 0; i < 22; ++i)
    {
        const auto& child = children[i];
        EXPECT_EQ(p.getChildComponent(i), child.component) << i;
        EXPECT_EQ(child.component->getBounds(), child.bounds) << i;
        EXPECT_TRUE(child.component->isVisible()) << i;
        if (child.text == nullptr)
            continue;
        // Toggle buttons are Buttons too, so they are matched here. Knobs have no JUCE text and
        // are compared by their title.
        if (auto* button = dynamic_cast<juce::Button*>(child.component))
        {
            EXPECT_EQ(button->getButtonText(), child.text) << i;
        }
        else if (auto* label = dynamic_cast<juce::Label*>(child.component))
        {
            EXPECT_EQ(label->getText(), child.text) << i;
        }
        else if (auto* knob = dynamic_cast<plvq::vqKnobVT*>(child.component))
        {
            EXPECT_EQ(knob->titleText, child.text) << i;
        }
    }

    // The group hands its tooltip to its buttons first; each button then gets its own.
    ASSERT_EQ(p.storageGroup.getNumButtons(), 2);
    // Only the start of each tooltip is fixed, so the rest of the wording can change without
    // breaking the test.
    EXPECT_TRUE(p.storageGroup.getButton(0)->getTooltip().startsWith("Save the waveform data inside"));
    EXPECT_TRUE(p.storageGroup.getButton(1)->getTooltip().startsWith("Just store the local file system path"));
}

// Checks the toggle texts against the text area LookNFeel gives a toggle of that size.
TEST_F(GlobalSettingsPaneTest, ToggleTextsShowWholeOnOneLineInsideThePage)
{
    open();
    juce::ToggleButton* toggles[] = { &page->tooltipsToggle, &page->selectLayersToggle, &page->presetTailsToggle };
    float textHeight = 0.0f;
    for (auto* toggle : toggles)
    {
        SCOPED_TRACE(toggle->getButtonText());
        const auto bounds = toggle->getBounds();
        // All three toggles are 18 pixels high, so a single text height is expected. The first one
        // seen becomes the reference.
        const auto height = plvq::LookNFeel::getToggleTextHeight(bounds.getHeight());
        if (textHeight == 0.0f)
            textHeight = height;
        EXPECT_EQ(height, textHeight); // one size for all three
        const auto area = plvq::LookNFeel::getToggleTextArea(bounds.getWidth(), bounds.getHeight());
        // The width is measured with a default font of the computed height.
        const auto textWidth = juce::Font(height).getStringWidthFloat(toggle->getButtonText());
        EXPECT_LE(textWidth, static_cast<float>(area.getWidth()));
        // The last toggle reaches past the page; its text stays inside.
        EXPECT_LE(static_cast<float>(bounds.getX() + area.getX()) + textWidth, static_cast<float>(page->getWidth()));
    }
    // The first text ends before the second toggle's tick box begins (4 pixels into it).
    const auto& first = page->tooltipsToggle;
    const auto firstTextEnd = static_cast<float>(first.getX())
                              + static_cast<float>(plvq::LookNFeel::getToggleTextArea(first.getWidth(), first.getHeight()).getX())
                              + juce::Font(textHeight).getStringWidthFloat(first.getButtonText());
    // Worked numbers: tooltipsToggle starts at x 271, and selectLayersToggle's tick box begins 4
    // pixels into 362, at 366. The first text's end plus a 2-pixel margin must fall before 366.
    EXPECT_LT(firstTextEnd + 2.0f, static_cast<float>(page->selectLayersToggle.getX() + 4));
}

// Typed scale values are clamped to 25 to 500 and rate values to 1 to 250. Fractions are cut to
// whole numbers, and every case must undo in a single step.
TEST_F(GlobalSettingsPaneTest, TypedScaleAndRateAreStoredClampedAsOneUndoStep)
{
    open();
    struct Case
    {
        juce::ComboBox* box;
        const char* typed;
        juce::Identifier property;
        double stored;
        const char* shown;
    };
    const Case cases[] = {
        { &page->scaleCombo, "7", plvq::idGuiScale, 25.0, "25\xe2\x80\x89%" },
        { &page->scaleCombo, "1000%", plvq::idGuiScale, 500.0, "500\xe2\x80\x89%" },
        { &page->scaleCombo, "130", plvq::idGuiScale, 130.0, "130\xe2\x80\x89%" },
        // Stored as 33.29999923706055 at first; the box shows 33 and writes that back.
        { &page->scaleCombo, "33.3", plvq::idGuiScale, 33.0, "33\xe2\x80\x89%" },
        { &page->rateCombo, "0", plvq::idGuiRate, 1.0, "1" },
        { &page->rateCombo, "300", plvq::idGuiRate, 250.0, "250" },
        { &page->rateCombo, "45", plvq::idGuiRate, 45.0, "45" },
    };
    // Each case starts from the tree the previous case's undo restored.
    for (const auto& c : cases)
    {
        // The snapshot is taken before typing. oneUndoRestores is expected to be true, so the
        // clamped write and any write-back of the shown number count as one undoable step.
        testing_support::UndoSnapshot snapshot(globalParams(), undoManager());
        c.box->setText(c.typed, juce::sendNotificationAsync); // as typing into the box does
        testing_support::dispatchPendingMessages();
        EXPECT_EQ(static_cast<double>(globalParams()[c.property]), c.stored) << c.typed;
        EXPECT_EQ(c.box->getText(), utf8(c.shown)) << c.typed;
        EXPECT_TRUE(snapshot.oneUndoRestores()) << c.typed;
        // Delivers whatever the undo posted before the next case begins.
        testing_support::dispatchPendingMessages();
    }
}

// Builds the page over stored values, without open(), to check what it shows at once and what it
// writes back later.
TEST_F(GlobalSettingsPaneTest, StoredScaleAndRateAreShownAndMendedValuesWrittenBackWithUndo)
{
    struct Case
    {
        juce::Identifier property;
        juce::var stored;
        const char* shown;
        int selectedId;
        double writtenBack; // the stored value when nothing is to be mended
    };
    // IDs follow the preset lists: 100 % is item 3, 150 % item 5 and 60 item 3 of the rate list.
    // Values not in a list select id 0. Shown text is cut to a whole number but not clamped (600
    // shows as 600); the write-back is clamped to 500.
    const Case cases[] = {
        { plvq::idGuiScale, 100.0, "100\xe2\x80\x89%", 3, 100.0 },
        { plvq::idGuiScale, 150, "150\xe2\x80\x89%", 5, 150.0 },
        { plvq::idGuiScale, 112.7, "112\xe2\x80\x89%", 0, 112.0 },
        { plvq::idGuiScale, 600.0, "600\xe2\x80\x89%", 0, 500.0 },
        { plvq::idGuiScale, 1.0e30, "1000000\xe2\x80\x89%", 0, 500.0 },
        { plvq::idGuiRate, 60.0, "60", 3, 60.0 },
        { plvq::idGuiRate, 33.9, "33", 0, 33.0 },
    };
    for (const auto& c : cases)
    {
        // Stored without the undo manager, so only the page's own write-back can make canUndo
        // true.
        globalParams().setProperty(c.property, c.stored, nullptr);
        undoManager().clearUndoHistory();
        editor = std::make_unique<OverlayEditor>(*processor);
        page = std::make_unique<GlobalSettingsPane>(editor.get());
        auto& box = c.property == plvq::idGuiScale ? page->scaleCombo : page->rateCombo;
        // Checked before any dispatch: the box text is set during construction, while the
        // write-back arrives only through the message loop.
        EXPECT_EQ(box.getText(), utf8(c.shown)) << c.stored.toString();
        EXPECT_EQ(box.getSelectedId(), c.selectedId) << c.stored.toString();

        testing_support::dispatchPendingMessages();
        // Worked example: 112.7 against 112 counts as mended, so an undo step is expected. The
        // integer var 150 converts to 150.0, equals its written-back value, and leaves no step.
        const bool mended = static_cast<double>(c.stored) != c.writtenBack;
        EXPECT_EQ(static_cast<double>(globalParams()[c.property]), c.writtenBack) << c.stored.toString();
        EXPECT_EQ(undoManager().canUndo(), mended) << c.stored.toString();
        // The page goes before the editor it was built with, the same order as the destructor.
        page.reset();
        editor.reset();
    }

    // Without an editor there is no tree: the page shows its defaults and writes nothing.
    globalParams().setProperty(plvq::idGuiScale, 600.0, nullptr);
    undoManager().clearUndoHistory();
    {
        // A page built with no editor has no tree. Typing "7" would otherwise store 25, yet 600
        // must survive, with no undo step. The inner scope destroys the page only after the
        // dispatch.
        GlobalSettingsPane detached(nullptr);
        detached.scaleCombo.setText("7", juce::sendNotificationAsync);
        testing_support::dispatchPendingMessages();
    }
    EXPECT_EQ(static_cast<double>(globalParams()[plvq::idGuiScale]), 600.0);
    EXPECT_FALSE(undoManager().canUndo());
}

// Each control is set away from its target without undo first, so a single click or value change
// is the only recorded step.
TEST_F(GlobalSettingsPaneTest, TogglesKnobsAndStorageAreBoundWithUndo)
{
    open();
    struct Toggle
    {
        juce::Button* button;
        juce::Identifier property;
    };
    const Toggle toggles[] = {
        { &page->tooltipsToggle, plvq::idTooltips },
        { &page->selectLayersToggle, idSelectSamplesOnLoad },
        { &page->presetTailsToggle, idPresetSwitchTails },
    };
    for (const auto& t : toggles)
    {
        // Written with a null undo manager. The dispatch lets the toggle follow the tree before
        // its state is checked.
        globalParams().setProperty(t.property, false, nullptr);
        testing_support::dispatchPendingMessages();
        EXPECT_FALSE(t.button->getToggleState()) << t.property.toString();

        testing_support::UndoSnapshot snapshot(globalParams(), undoManager());
        click(*t.button);
        EXPECT_TRUE(static_cast<bool>(globalParams()[t.property])) << t.property.toString();
        EXPECT_TRUE(snapshot.oneUndoRestores()) << t.property.toString();
        testing_support::dispatchPendingMessages();
        // After the undo inside oneUndoRestores, this dispatch must bring the toggle back, showing
        // that the page follows tree changes and not only its own clicks.
        EXPECT_FALSE(t.button->getToggleState()) << "the undone value moves the toggle back";
    }

    globalParams().setProperty(idDefaultStorage, 0, nullptr);
    {
        testing_support::UndoSnapshot snapshot(globalParams(), undoManager());
        // The second radio button writes storage index 1.
        click(*page->storageGroup.getButton(1));
        EXPECT_EQ(static_cast<int>(globalParams()[idDefaultStorage]), 1);
        EXPECT_TRUE(snapshot.oneUndoRestores());
    }

    struct Knob
    {
        plvq::vqKnobVT* knob;
        juce::Identifier property;
        int atTop;
    };
    const Knob knobs[] = {
        { &page->midiChannelKnob, plvq::idMidiCh, 16 },
        { &page->lowNoteKnob, idMidiNoteLow, 127 },
        { &page->highNoteKnob, idMidiNoteHigh, 127 },
    };
    // The knobs are bound to the instance tree (params()), not the global one.
    for (const auto& k : knobs)
    {
        params().setProperty(k.property, 0, nullptr);
        testing_support::UndoSnapshot snapshot(params(), undoManager());
        // Sync notification, so no dispatch is needed. Normalised 1.0 is the top of each range:
        // channel 16, notes 127.
        k.knob->setValue(1.0, juce::sendNotificationSync);
        EXPECT_EQ(static_cast<int>(params()[k.property]), k.atTop) << k.property.toString();
        EXPECT_TRUE(snapshot.oneUndoRestores()) << k.property.toString();
    }
}

TEST_F(GlobalSettingsPaneTest, SchemeListRefillsWithoutWritingAndAPickWritesOnce)
{
    // Together with the fixture's "Test", three scheme files exist.
    for (const auto* name : { "Mine", "Dark" })
        testing_support::writeScheme(name, {});
    open();
    show();
    EXPECT_EQ(page->schemeCombo.getNumItems(), 3);
    const juce::StringArray expected { "Dark", "Mine", "Test" };
    // Items are listed in alphabetical order with ids counting from 1, so "Test" is id 3.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(page->schemeCombo.getItemText(i), expected[i]);
        EXPECT_EQ(page->schemeCombo.getItemId(i), i + 1);
    }
    EXPECT_EQ(page->schemeCombo.getText(), "Test");
    EXPECT_EQ(page->schemeCombo.getSelectedId(), 3);

    // A refill (the list cleared, then the stored name shown again) writes nothing: not for a
    // listed name, a name without a file, or no name at all. A passing write would rebuild the
    // editor.
    struct Stored
    {
        juce::var name;
        const char* shown;
    };
    const Stored storedNames[] = { { "Test", "Test" }, { "Gone", "Gone" }, { juce::var(), "" } };
    for (const auto& stored : storedNames)
    {
        // A void name stands for no stored property at all.
        if (stored.name.isVoid())
            globalParams().removeProperty(plvq::idGuiColorScheme, nullptr);
        else
            globalParams().setProperty(plvq::idGuiColorScheme, stored.name, nullptr);
        testing_support::dispatchPendingMessages();
        // Read after the dispatch, so the comparison sees only what the refill itself does.
        const auto before = globalParams()[plvq::idGuiColorScheme];
        // Hiding and showing again clears and refills the list.
        page->setVisible(false);
        show();
        EXPECT_EQ(page->schemeCombo.getText(), stored.shown);
        EXPECT_EQ(page->schemeCombo.getNumItems(), 3);
        // equalsWithSameType also catches a write that keeps the text but changes the var's type.
        EXPECT_TRUE(globalParams()[plvq::idGuiColorScheme].equalsWithSameType(before)) << stored.name.toString();
        EXPECT_FALSE(undoManager().canUndo()) << stored.name.toString();
    }

    globalParams().setProperty(plvq::idGuiColorScheme, "Test", nullptr);
    testing_support::dispatchPendingMessages();
    testing_support::UndoSnapshot snapshot(globalParams(), undoManager());
    // id 2 is "Mine" in the sorted list.
    page->schemeCombo.setSelectedId(2, juce::sendNotificationAsync); // the user picks "Mine"
    testing_support::dispatchPendingMessages();
    EXPECT_EQ(globalParams()[plvq::idGuiColorScheme].toString(), "Mine");
    // A pick must give exactly one action; a second write from the box echo would show up here.
    EXPECT_EQ(undoManager().getNumActionsInCurrentTransaction(), 1) << "written once";
    EXPECT_TRUE(snapshot.oneUndoRestores());
}

TEST_F(GlobalSettingsPaneTest, MissingSchemesFolderLeavesTheStoredNameAsText)
{
    open();
    // The folder is deleted after open() but before show(), so the refill finds nothing. The box
    // stays empty but still shows the stored "Test".
    plvq::PluginProcessor::getDataSubfolder("ColorSchemes").deleteRecursively();
    show();
    EXPECT_EQ(page->schemeCombo.getNumItems(), 0);
    EXPECT_EQ(page->schemeCombo.getText(), "Test");
    EXPECT_FALSE(undoManager().canUndo());
}

// Every case wipes the data folder, prepares the schemes folder, stores "Bright" as the chosen
// scheme and opens the page.
TEST_F(GlobalSettingsPaneTest, AFolderWithoutSchemeFilesGetsTheBuiltInColoursAsBrightAndNoOtherIsTouched)
{
    const auto dataFolder = plvq::PluginProcessor::getDataFolder();
    const auto folder = dataFolder.getChildFile("ColorSchemes");
    const auto bright = folder.getChildFile("Bright.xml");
    const juce::String usersBright = "<colorscheme><color id=\"textmain\" r=\"1\" g=\"2\" b=\"3\" a=\"255\"/>"
                                     "</colorscheme>";
    struct Case
    {
        const char* start;
        std::function<void()> prepare; // the schemes folder as the editor finds it
        juce::StringArray files;       // every file in the folder afterwards, hidden ones included
        juce::StringArray listed;      // the scheme box's items
        bool builtInWritten;
    };
    // Old.xml is made a directory, and findFiles skips directories, so it shows in neither
    // expected list. Only the first two cases expect the built-in file to be written.
    const Case cases[] = {
        { "no folder yet", [] {}, { "Bright.xml" }, { "Bright" }, true },
        { "only other files",
          [&]
          {
              folder.getChildFile("Old.xml").createDirectory();
              folder.getChildFile("notes.txt").replaceWithText("mine");
          },
          { "Bright.xml", "notes.txt" }, { "Bright" }, true },
        { "a scheme of the user's", [] { testing_support::writeScheme("Mine", {}); }, { "Mine.xml" }, { "Mine" },
          false },
        { "the user's own Bright",
          [&]
          {
              folder.createDirectory();
              bright.replaceWithText(usersBright);
          },
          { "Bright.xml" }, { "Bright" }, false },
        { "a file where the folder belongs", [&] { folder.replaceWithText("not a folder"); }, {}, {}, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        page.reset();
        editor.reset();
        // The whole data folder is recreated so that no case sees another case's files.
        dataFolder.deleteRecursively();
        dataFolder.createDirectory();
        c.prepare();
        globalParams().setProperty(plvq::idGuiColorScheme, "Bright", nullptr);

        open();
        show();

        juce::StringArray files;
        if (folder.isDirectory())
            for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*"))
                files.add(file.getFileName());
        // A case-sensitive sort, so "Bright.xml" comes before "notes.txt".
        files.sort(false);
        EXPECT_EQ(files.joinIntoString("|"), c.files.joinIntoString("|"));
        juce::StringArray listed;
        for (int i = 0; i < page->schemeCombo.getNumItems(); ++i)
            listed.add(page->schemeCombo.getItemText(i));
        EXPECT_EQ(listed.joinIntoString("|"), c.listed.joinIntoString("|"));
        // In every case, including an empty list, the box text is the stored "Bright", and nothing
        // is written to the tree.
        EXPECT_EQ(page->schemeCombo.getText(), "Bright");
        EXPECT_FALSE(undoManager().canUndo());

        if (! c.builtInWritten)
        {
            if (bright.existsAsFile())
            {
                // An existing Bright.xml must keep the user's content byte for byte.
                EXPECT_EQ(bright.loadFileAsString(), usersBright) << "never replaced";
            }
            continue;
        }

        // The scheme reader takes the file: every key once, in table order, with exactly its
        // built-in colour, so choosing "Bright" paints as an editor that found no file does.
        const auto written = plvq::XmlFileReader::read(bright, plvq::ColourScheme::maxSchemeFileBytes);
        ASSERT_NE(written, nullptr);
        // One child element per colour key, in the same order as colourKeys.
        ASSERT_EQ(written->getNumChildElements(), static_cast<int>(plvq::colourKeys.size()));
        for (size_t i = 0; i < plvq::colourKeys.size(); ++i)
        {
            const auto& key = *plvq::colourKeys[i];
            const auto& entry = *written->getChildElement(static_cast<int>(i));
            const auto component = [&entry](const juce::Identifier& name)
            { return plvq::ColourScheme::parseComponent(entry.getStringAttribute(name)); };
            const auto builtIn = plvq::ColourScheme::getBuiltInColour(key.toString()).getARGB();
            EXPECT_EQ(entry.getStringAttribute(plvq::idId), key.toString());
            EXPECT_EQ(juce::Colour(component(plvq::idR), component(plvq::idG), component(plvq::idB),
                                   component(plvq::idA)).getARGB(),
                      builtIn)
                << key.toString();
            // The editor's colour for the key must equal the built-in one as well.
            EXPECT_EQ(editor->getSchemeColour(key).getARGB(), builtIn) << key.toString();
        }
    }
}

// Requests go to the scripted services, which only record them, so nothing is opened for real.
TEST_F(GlobalSettingsPaneTest, WebAndManualButtonsOpenThroughTheServices)
{
    open();
    show();
    click(page->updateButton);
    click(page->homepageButton);
    // Recorded in click order: update check first, then homepage.
    ASSERT_EQ(services->opened.size(), 2);
    EXPECT_EQ(services->opened[0], "https://vorquil.com/thudra3/updatecheck.php?v=3.5.4");
    EXPECT_EQ(services->opened[1], "https://vorquil.com");

    // Without the manual every press shows the warning once and opens nothing.
    for (int press = 1; press <= 2; ++press)
    {
        click(page->manualButton);
        ASSERT_EQ(static_cast<int>(services->messages.size()), press);
        const auto& shown = services->messages.back().request;
        EXPECT_EQ(shown.title, "Manual pdf file not found.");
        EXPECT_EQ(shown.message, "Please run the Thudra3 installer again to re-install the manual to right location.");
        EXPECT_TRUE(shown.warning);
    }
    EXPECT_EQ(services->opened.size(), 2);

    // A folder of that name is no manual; a file with the run bit is handed to the opener, which
    // never executes it.
    const auto manual = plvq::PluginProcessor::getDataFolder().getChildFile("Thudra3 Manual.pdf");
    // A directory with the manual's name counts as missing, so another warning is added.
    ASSERT_TRUE(manual.createDirectory().wasOk());
    click(page->manualButton);
    EXPECT_EQ(services->messages.size(), 3u);
    ASSERT_TRUE(manual.deleteRecursively());
    // A real file, now marked executable, is handed to the opener by its full path, and no warning
    // is added.
    ASSERT_TRUE(manual.replaceWithText("%PDF-1.4"));
    ASSERT_TRUE(manual.setExecutePermission(true));
    click(page->manualButton);
    EXPECT_EQ(services->messages.size(), 3u);
    ASSERT_EQ(services->opened.size(), 3);
    EXPECT_EQ(services->opened[2], manual.getFullPathName());
}

TEST_F(GlobalSettingsPaneTest, CloseRemovesOverlayAndDetachesThePageChangingNothing)
{
    open();
    show();
    // The processor's timer may refresh its display data while the clicks run the message loop.
    const auto before = testing_support::stateTextWithoutDisplayData(root());
    // Closing must remove the overlay once, detach the page and hide it, while the tree stays
    // unchanged and no undo step is made.
    click(page->closeButton);
    EXPECT_EQ(editor->overlayRemovals, 1);
    EXPECT_EQ(page->getParentComponent(), nullptr);
    EXPECT_FALSE(page->isVisible()) << "hidden, so a rebuilt editor does not show it again";
    EXPECT_EQ(testing_support::stateTextWithoutDisplayData(root()), before);
    EXPECT_FALSE(undoManager().canUndo());

    click(page->closeButton); // detached: nothing to remove, nothing breaks
    EXPECT_EQ(editor->overlayRemovals, 1);
}

// Three asynchronous edits are queued, then the page is destroyed before they arrive. The editor
// stays alive, but nothing may reach the tree.
TEST_F(GlobalSettingsPaneTest, PageGoneWithNotificationsPendingWritesNothing)
{
    testing_support::writeScheme("Dark", {});
    open();
    show();
    // The XML of the global tree before the edits, compared byte for byte afterwards.
    const auto before = testing_support::UndoSnapshot::xmlOf(globalParams());
    page->scaleCombo.setText("7", juce::sendNotificationAsync);
    page->rateCombo.setText("300", juce::sendNotificationAsync);
    page->schemeCombo.setSelectedId(1, juce::sendNotificationAsync);
    page.reset(); // the editor closes before the notifications arrive
    testing_support::dispatchPendingMessages();
    EXPECT_EQ(testing_support::UndoSnapshot::xmlOf(globalParams()), before);
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(GlobalSettingsPaneTest, InformationTextsNameTheProgramAndItsFormat)
{
    // The wrapper type is stored in the instance tree before open(), so the page reads it while it
    // is built.
    params().setProperty(plvq::idWrapperType, static_cast<int>(juce::AudioProcessor::wrapperType_LV2), nullptr);
    open();
    EXPECT_EQ(page->titleLabel.getText(), "Vorquil Thudra3 3.5.4");
    // Only the start of the info text is fixed; the rest may vary.
    EXPECT_TRUE(page->infoLabel.getText().startsWith("lv2 64 bit linux build ")) << page->infoLabel.getText();
}

TEST_F(GlobalSettingsPaneTest, PaintsThePageAndBothBoxesInSchemeColours)
{
    open();
    show();
    // The same logical points are checked at twice the scale, with the coordinates multiplied and
    // rounded.
    for (const float scale : { 1.0f, 2.0f })
    {
        const auto image = testing_support::paintToImage(*page, scale);
        const auto at = [&](int x, int y) { return testing_support::pixelAt(image, juce::roundToInt(x * scale),
                                                                             juce::roundToInt(y * scale)); };
        // x 264 lies between the left text (2 to 258) and the right controls (from 268), so the
        // page background shows there.
        EXPECT_EQ(at(264, 100), juce::Colour(backgroundTopmostArgb)) << "page, between the halves";
        EXPECT_EQ(at(300, 74), juce::Colour(backgroundTopmostArgb)) << "the gap between the boxes";
        EXPECT_EQ(at(270, 72), juce::Colour(backgroundTopArgb)) << "MIDI box";
        EXPECT_EQ(at(270, 246), juce::Colour(backgroundTopArgb)) << "global box";
        EXPECT_EQ(at(200, 5), juce::Colour(backgroundTopmostArgb));

        // Only when the variable is set are the painted images saved as PNG files for inspection.
        if (const auto folder = juce::SystemStats::getEnvironmentVariable("THUDRA3_SNAPSHOT_DIR", {});
            folder.isNotEmpty())
        {
            juce::FileOutputStream out(juce::File(folder).getChildFile("settings-page-x" + juce::String(scale) + ".png"));
            if (out.openedOk())
            {
                // FileOutputStream appends to an existing file, so it is rewound and truncated to
                // overwrite the last image.
                out.setPosition(0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream(image, out);
            }
        }
    }
}

/** The page as the main editor shows it, inside the scaling wrapper. */
class SettingsPageInEditorTest : public testing_support::MainEditorTest
{
};

// "Night" changes only the topmost background, so the rebuilt page can be told apart by one pixel.
TEST_F(SettingsPageInEditorTest, PickingASchemeRebuildsTheEditorOnceWithThePageShownInTheNewColours)
{
    constexpr juce::uint32 nightPage = 0xff203040;
    testing_support::writeScheme("Night", { { plvq::idBackgroundTopmost, nightPage } });
    auto* old = &editor();
    old->showSettingsPage();
    auto* page = dynamic_cast<GlobalSettingsPane*>(old->getSettingsPage());
    ASSERT_NE(page, nullptr);
    // Lets the page's own notifications settle, so the check below shows that showing the page
    // wrote nothing.
    testing_support::runMessageLoopFor(30);
    ASSERT_FALSE(undoManager().canUndo()) << "showing the page writes nothing";

    int nightId = 0;
    for (int i = 0; i < page->schemeCombo.getNumItems(); ++i)
        if (page->schemeCombo.getItemText(i) == "Night")
            nightId = page->schemeCombo.getItemId(i);
    ASSERT_NE(nightId, 0);

    int built = 0;
    // Counts child changes on the wrapper; each rebuild replaces the inner editor there.
    struct Counter : juce::ComponentListener
    {
        int* count;
        void componentChildrenChanged(juce::Component&) override { ++*count; }
    } counter;
    counter.count = &built;
    wrapper->addComponentListener(&counter);

    page->schemeCombo.setSelectedId(nightId, juce::sendNotificationAsync); // the user's pick
    // Waits up to 2000 ms for a new inner editor.
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return wrapper->getInnerEditor() != old; }, 2000));
    // The new page fills its list and shows the stored name: no write, so no second rebuild.
    testing_support::runMessageLoopFor(200);
    wrapper->removeComponentListener(&counter);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(globalParams()[plvq::idGuiColorScheme].toString(), "Night");

    auto& rebuilt = editor();
    auto* newPage = dynamic_cast<GlobalSettingsPane*>(rebuilt.getSettingsPage());
    ASSERT_NE(newPage, nullptr);
    EXPECT_EQ(newPage->getParentComponent(), &rebuilt);
    EXPECT_TRUE(newPage->isVisible());
    EXPECT_EQ(newPage->schemeCombo.getText(), "Night");
    EXPECT_EQ(newPage->schemeCombo.getSelectedId(), nightId);
    const auto image = testing_support::paintToImage(*newPage);
    // Point (264, 100) is page background, which must now be the Night colour.
    EXPECT_EQ(testing_support::pixelAt(image, 264, 100), juce::Colour(nightPage));
    useScriptedServices();
}

TEST_F(SettingsPageInEditorTest, AClosedPageStaysClosedWhenTheSchemeChangesLater)
{
    testing_support::writeScheme("Night", {});
    testing_support::writeScheme("Day", {});
    // Runs a change and waits until the wrapper holds a different inner editor.
    const auto rebuiltAfter = [this](const std::function<void()>& change)
    {
        const auto* old = &editor();
        change();
        EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return wrapper->getInnerEditor() != old; }, 2000));
        useScriptedServices();
    };
    // Two ways the scheme can change after the page was closed: undoing the earlier pick, which
    // goes back to "Bright", or a direct write that sets "Day".
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "the earlier pick undone", [this] { click(editor().getUndoButton()); } },
        { "a pick in another instance", [this] { globalParams().setProperty(plvq::idGuiColorScheme, "Day", nullptr); } },
    };
    for (const auto& [way, change] : changes)
    {
        SCOPED_TRACE(way);
        // Starts from "Bright", then makes an undoable write of "Night" that rebuilds the editor
        // once.
        globalParams().setProperty(plvq::idGuiColorScheme, "Bright", nullptr);
        makeEditor();
        undoManager().clearUndoHistory();
        rebuiltAfter([this] { globalParams().setProperty(plvq::idGuiColorScheme, "Night", &undoManager()); });
        // A new transaction, so the undo button reverts only the "Night" write.
        undoManager().beginNewTransaction();

        click(editor().getSettingsButton());
        auto* page = dynamic_cast<GlobalSettingsPane*>(editor().getSettingsPage());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible());
        ASSERT_EQ(page->getParentComponent(), &editor());
        // Closing detaches both the page and the overlay from the current editor.
        click(page->closeButton);
        ASSERT_EQ(page->getParentComponent(), nullptr);
        ASSERT_EQ(editor().getModalOverlay()->getParentComponent(), nullptr);

        // The change rebuilds the editor again; the closed page must not come back with it.
        rebuiltAfter(change);
        EXPECT_NE(globalParams()[plvq::idGuiColorScheme].toString(), "Night");
        EXPECT_EQ(editor().getSettingsPage(), nullptr) << "the new editor makes no settings page";
        EXPECT_EQ(editor().getModalOverlay(), nullptr) << "no overlay over the new editor";
    }
}
} // namespace
