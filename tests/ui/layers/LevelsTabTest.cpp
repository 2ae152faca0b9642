/*
 * Tests the levels page of the sound editor against the layer tree held by the LayerListTest
 * fixture. Each test builds a LevelsTab over a list given as text and drives its knobs, buttons
 * and voice-limit box, either directly or through mouse and key input. It then checks what the
 * page shows and what it writes to the parameter trees and the undo manager. Most undo checks rely
 * on the order makePage keeps: fill the list, build the page, clear the history. After that,
 * canUndo reflects only the step under test, and several tests assert that merely showing a stored
 * value leaves no step.
 */
#include "frame/ProductKeys.h"
#include "ui/layers/LayerListFixture.h"
#include "ui/layers/LevelsTab.h"
#include "ui/sound/SoundEditor.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/MouseInput.h"

#include <cmath>
#include <limits>

using testing_support::LayerListTest;

namespace
{
// Adds one page to the layer-list fixture, rebuilt by each makePage call and owned by the fixture.
class LevelsTabTest : public LayerListTest
{
protected:
    // The derived destructor body runs before the base members are destroyed, so the page goes
    // while the editor it was added to still exists.
    ~LevelsTabTest() override { page.reset(); }

    /** A page over the layer list given as text, inside the editor. */
    LevelsTab& makePage(const juce::String& listText = {})
    {
        // The old page is destroyed before the list is refilled, so at most one page sits under
        // the editor at a time.
        page.reset();
        testing_support::fillList(list(), listText);
        page = std::make_unique<LevelsTab>(editor.get());
        editor->addAndMakeVisible(*page);
        // Filling the list and building the page may leave undo steps; clearing them here means
        // later canUndo checks see only what the test itself does.
        undoManager().clearUndoHistory();
        return *page;
    }

    // Sampler properties such as poly, crossfade and the user knobs live in this tree, apart from
    // params(), which holds the output levels and the dry/wet mode.
    juce::ValueTree samplerParams() const
    {
        return root().getChildWithName(idSampler).getChildWithName(plvq::idParams);
    }

    /** Closes the open transaction as the editor's timer would, then undoes it. */
    bool undoOneStep()
    {
        // Closing the open transaction first makes undo revert everything written since the last
        // close as one step; the result is false when there is nothing to undo.
        undoManager().beginNewTransaction();
        return undoManager().undo();
    }

    /** The stored value the knob's thumb shows. */
    static float shownValue(const plvq::vqKnobVT& knob, const plvq::ParameterRange& range)
    {
        // Maps the knob's 0..1 position back through its range, so a stored 40 in rangePercent
        // reads back as about 40.
        return range.convertFrom0to1(static_cast<float>(knob.getValue()));
    }

    std::unique_ptr<LevelsTab> page;
};

// The right column has a fixed width and is anchored to the right edge, while the trigger pane
// takes the rest. At 600 wide, the pane is 486 wide and the crossfade knob starts at x 488.
TEST_F(LevelsTabTest, ChildrenKeepTheirPlacesAtAnyPageSize)
{
    using R = juce::Rectangle<int>;
    auto& p = makePage();
    // Checked before any setSize, so this is the size the page gives itself.
    EXPECT_EQ(p.getBounds(), R(0, 0, 428, 240));
    for (const auto size : { juce::Point<int>(428, 240), juce::Point<int>(600, 300) })
    {
        p.setSize(size.x, size.y);
        const int w = size.x;
        const int h = size.y;
        const struct
        {
            juce::Component& child;
            R bounds;
        } places[] = {
            { p.triggerPane, R(0, 0, w - 114, h) },           { p.crossfadeKnob, R(w - 112, 4, 50, 50) },
            { p.voiceLimitCaption, R(w - 67, 8, 50, 14) },    { p.voiceLimitBox, R(w - 62, 25, 42, 14) },
            { p.dynamicsKnob, R(w - 112, 56, 50, 50) },       { p.tuningKnob, R(w - 65, 56, 50, 50) },
            { p.playbackCaption, R(w - 16, 2, 16, 103) },     { p.firstUserName, R(w - 112, 112, 50, 16) },
            { p.secondUserName, R(w - 65, 112, 50, 16) },     { p.firstUserKnob, R(w - 112, 123, 50, 41) },
            { p.secondUserKnob, R(w - 65, 123, 50, 41) },     { p.modCaption, R(w - 16, 113, 16, 51) },
            { p.volumeKnob, R(w - 112, 172, 50, 50) },        { p.dryKnob, R(w - 65, 172, 50, 50) },
            { p.sumButton, R(w - 69, h - 18, 26, 16) },       { p.blendButton, R(w - 43, h - 18, 34, 16) },
            { p.outputCaption, R(w - 16, 172, 16, 47) },
        };
        for (const auto& place : places)
        {
            EXPECT_EQ(place.child.getBounds(), place.bounds) << place.child.getName() << " at width " << w;
            EXPECT_TRUE(place.child.isVisible());
        }

        // Three panels, 2 pixels apart and 2 pixels from the trigger pane; the last one's lower
        // right corner rounded.
        const auto image = testing_support::paintToImage(p);
        const auto panel = p.getSchemeColour(plvq::idBackgroundTop);
        // The column x = w - 100 crosses all three panels: rows 106 and 165 lie just above the
        // gaps at 108-109 and 167-168, and 170 and h - 20 lie in the last panel.
        const int x = w - 100;
        for (const int y : { 106, 165, 170, h - 20 })
            EXPECT_EQ(image.getPixelAt(x, y), panel) << "panel at " << x << "," << y;
        for (const int y : { 108, 109, 167, 168 })
            EXPECT_EQ(image.getPixelAt(x, y).getAlpha(), 0) << "gap at " << x << "," << y;
        // x = w - 113 lies between the trigger pane's right edge at w - 114 and the panels
        // starting at w - 112.
        EXPECT_EQ(image.getPixelAt(w - 113, 50).getAlpha(), 0) << "gap beside the trigger pane";
        EXPECT_EQ(image.getPixelAt(w - 1, h - 1).getAlpha(), 0) << "rounded corner";
        EXPECT_EQ(image.getPixelAt(w - 112, h - 1), panel) << "square corner";
    }
}

// Only the number 0, or the string "0", gives the dry level, and only exactly 1 lights blend. Any
// other mode, such as 2, -1 or 1e300, shows the mix with neither button lit.
TEST_F(LevelsTabTest, DryKnobAndButtonsFollowTheOutputMode)
{
    struct Case
    {
        juce::var mode;
        const char* title;
        const juce::Identifier* property;
        float zeroPosition;
        bool sumOn;
        bool blendOn;
    };
    const Case cases[] = {
        { 0, "dry lev:", &plvq::idLevelDry, 0.0f, true, false },
        { 1, "out mix:", &plvq::idDryWet, 0.0f, false, true },
        { 2, "out mix:", &plvq::idDryWet, 0.0f, false, false },
        { -1, "out mix:", &plvq::idDryWet, 0.0f, false, false },
        { "0", "dry lev:", &plvq::idLevelDry, 0.0f, true, false },
        { 1.0e300, "out mix:", &plvq::idDryWet, 0.0f, false, false },
    };
    // Both properties hold distinct values, so the knob's text shows which one it is bound to.
    // They are written without an undo manager, so no step is recorded.
    params().setProperty(plvq::idLevelDry, -20.0, nullptr);
    params().setProperty(plvq::idDryWet, 40.0, nullptr);
    // With rebuild, the page reads the mode when it is built; without it, one page built before
    // the writes must follow each property change.
    for (const bool rebuild : { true, false })
    {
        makePage();
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.mode.toString() + (rebuild ? " on a new page" : " on a page built before"));
            params().setProperty(idDryWetMode, c.mode, nullptr);
            if (rebuild)
                makePage();
            auto& dry = page->dryKnob;
            EXPECT_EQ(dry.titleText, c.title);
            EXPECT_EQ(dry.valueText, *c.property == plvq::idLevelDry ? "-20.0" : "40.0");
            EXPECT_EQ(dry.getTooltip().startsWith("The level of the plugin input"), *c.property == plvq::idLevelDry);
            EXPECT_FLOAT_EQ(dry.zeroPosition, c.zeroPosition);
            EXPECT_EQ(page->sumButton.getToggleState(), c.sumOn);
            EXPECT_EQ(page->blendButton.getToggleState(), c.blendOn);
            // The mode is written with no undo manager, so any step here could only come from the
            // page reacting to it.
            EXPECT_FALSE(undoManager().canUndo()) << "showing the mode writes nothing";
        }
    }
}

TEST_F(LevelsTabTest, BlendClickIsOneUndoStepAndRebindsTheDryKnob)
{
    auto& p = makePage();
    params().setProperty(plvq::idLevelDry, -20.0, nullptr);
    params().setProperty(plvq::idDryWet, 40.0, nullptr);
    undoManager().clearUndoHistory();

    p.blendButton.triggerClick();
    settle();
    EXPECT_EQ(static_cast<int>(params()[idDryWetMode]), 1);
    EXPECT_TRUE(p.blendButton.getToggleState());
    EXPECT_FALSE(p.sumButton.getToggleState());
    EXPECT_EQ(p.dryKnob.titleText, "out mix:");
    EXPECT_NEAR(shownValue(p.dryKnob, plvq::rangePercent), 40.0f, 1.0e-3f);

    // The knob no longer follows its old property, and turning it writes only the new one.
    params().setProperty(plvq::idLevelDry, 10.0, nullptr);
    EXPECT_NEAR(shownValue(p.dryKnob, plvq::rangePercent), 40.0f, 1.0e-3f);
    EXPECT_EQ(p.dryKnob.valueText, "40.0");
    params().setProperty(plvq::idDryWet, 75.0, nullptr);
    EXPECT_NEAR(shownValue(p.dryKnob, plvq::rangePercent), 75.0f, 1.0e-3f);
    // A synchronous notification makes the write happen inside setValue, and only idDryWet
    // changes.
    p.dryKnob.setValue(plvq::rangePercent.convertTo0to1(20.0f), juce::sendNotificationSync);
    EXPECT_NEAR(static_cast<double>(params()[plvq::idDryWet]), 20.0, 1.0e-3);
    EXPECT_DOUBLE_EQ(static_cast<double>(params()[plvq::idLevelDry]), 10.0);
    // Restores both values and an empty history, so the second half starts as the first did.
    params().setProperty(plvq::idLevelDry, -20.0, nullptr);
    params().setProperty(plvq::idDryWet, 40.0, nullptr);
    undoManager().clearUndoHistory();

    // Back to sum by an undo of the click: the knob reads the level again and ignores the mix.
    params().setProperty(idDryWetMode, 0, nullptr);
    undoManager().clearUndoHistory();
    p.blendButton.triggerClick();
    settle();
    ASSERT_TRUE(undoOneStep());
    // The mode write and whatever the page did on rebinding fell into one transaction.
    EXPECT_FALSE(undoManager().canUndo()) << "the click was one step";
    EXPECT_EQ(static_cast<int>(params()[idDryWetMode]), 0);
    EXPECT_TRUE(p.sumButton.getToggleState());
    EXPECT_FALSE(p.blendButton.getToggleState());
    EXPECT_EQ(p.dryKnob.titleText, "dry lev:");
    EXPECT_EQ(p.dryKnob.valueText, "-20.0");
    // After the undo, the knob is back on idLevelDry, so changing the mix leaves its text at
    // -20.0.
    params().setProperty(plvq::idDryWet, 90.0, nullptr);
    EXPECT_EQ(p.dryKnob.valueText, "-20.0");
}

TEST_F(LevelsTabTest, VoiceLimitShowsAndStoresPoly)
{
    struct Shown
    {
        juce::var stored;
        int itemId;
        const char* text;
    };
    // The box reads what the engine plays: limits of 9 to 16 (older states) as their number with
    // no item ticked, 17 and above "inf", and what the engine reads as 0 "gate".
    const Shown shown[] = {
        { 8, 9, "8" },         { 0, 1, "gate" },       { 1, 2, "mono" },  { 2, 3, "2" },   { 12, 0, "12" },
        { 17, 10, "inf" },     { 9, 0, "9" },          { 16, 0, "16" },   { 40, 0, "inf" }, { -1, 1, "gate" },
        { "3", 4, "3" },       { 7.9, 8, "7" },        { 1.0e300, 0, "inf" }, { -1.0e300, 1, "gate" },
        { std::numeric_limits<double>::quiet_NaN(), 1, "gate" },
    };
    auto& p = makePage();
    // Only a stored 17 ticks the inf item (id 10). Values above it, such as 40 or 1e300, show
    // "inf" as the no-selection text with no item ticked. Otherwise items are value + 1, so 7.9
    // reads as 7 on item 8.
    for (const auto& s : shown)
    {
        SCOPED_TRACE(s.stored.toString());
        samplerParams().setProperty(idPoly, s.stored, nullptr);
        settle();
        EXPECT_EQ(p.voiceLimitBox.getSelectedId(), s.itemId);
        // With no item ticked, the box shows its no-selection text, so that text is compared
        // instead.
        EXPECT_EQ(s.itemId != 0 ? p.voiceLimitBox.getText() : p.voiceLimitBox.getTextWhenNothingSelected(), s.text);
        EXPECT_EQ(samplerParams()[idPoly].toString(), s.stored.toString()) << "shown, not rewritten";
        EXPECT_FALSE(undoManager().canUndo());
    }
    // A missing property reads like a stored 0 and shows "gate".
    samplerParams().removeProperty(idPoly, nullptr);
    settle();
    EXPECT_EQ(p.voiceLimitBox.getText(), "gate") << "none stored";

    const struct
    {
        int itemId;
        int stored;
    } choices[] = { { 10, 17 }, { 1, 0 }, { 2, 1 }, { 5, 4 }, { 9, 8 } };
    // Starting from 6 means the first choice changes the stored value.
    samplerParams().setProperty(idPoly, 6, nullptr);
    for (const auto& c : choices)
    {
        SCOPED_TRACE(c.itemId);
        undoManager().clearUndoHistory();
        const auto before = samplerParams()[idPoly];
        // A synchronous notification makes the box write inside setSelectedId.
        p.voiceLimitBox.setSelectedId(c.itemId, juce::sendNotificationSync);
        EXPECT_EQ(static_cast<int>(samplerParams()[idPoly]), c.stored);
        EXPECT_EQ(p.voiceLimitBox.getSelectedId(), c.itemId);
        ASSERT_TRUE(undoOneStep());
        settle();
        EXPECT_EQ(samplerParams()[idPoly], before);
        // Once the box shows the restored value, its reaction must not record a step of its own.
        EXPECT_FALSE(undoManager().canUndo()) << "the box's echo of the undo wrote nothing";
        // The redo leaves the chosen value stored, so the next iteration's before is the previous
        // choice.
        ASSERT_TRUE(undoManager().redo());
    }

    // A change message that finds the stored value equal to the item's, or no item chosen (a
    // stored 12), writes nothing.
    for (const auto stored : { 8, 12 })
    {
        samplerParams().setProperty(idPoly, stored, nullptr);
        undoManager().clearUndoHistory();
        // Calls the listener directly, as if the box had reported a change without the user
        // choosing anything.
        p.comboBoxChanged(&p.voiceLimitBox);
        EXPECT_TRUE(samplerParams()[idPoly].equalsWithSameType(stored));
        EXPECT_FALSE(undoManager().canUndo());
    }

    // Ids of 0 or below give 0, and ids of 10 or more give 17.
    for (const auto& [id, stored] : { std::pair { 0, 0 }, { -3, 0 }, { 11, 17 }, { 10, 17 }, { 3, 2 } })
        EXPECT_EQ(LevelsTab::polyForVoiceLimitItem(id), stored) << id;
}

TEST_F(LevelsTabTest, ChoosingInfStoresSeventeenWhateverWasStored)
{
    // Limits of 9 to 16 come from older states; the box reads their number and ticks no item.
    auto& p = makePage();
    for (const juce::var& stored : { juce::var(8), juce::var(9), juce::var(12), juce::var(16), juce::var(17),
                                    juce::var(40), juce::var(-1), juce::var(1.0e300) })
    {
        SCOPED_TRACE(stored.toString());
        samplerParams().setProperty(idPoly, stored, nullptr);
        settle();
        undoManager().clearUndoHistory();
        // What the box's popup does with the chosen item: select it, its change message follows.
        p.voiceLimitBox.setSelectedId(LevelsTab::infItemId);
        settle();
        EXPECT_TRUE(samplerParams()[idPoly].equalsWithSameType(LevelsTab::infinitePoly));
        EXPECT_EQ(p.voiceLimitBox.getText(), "inf");
        // When 17 was already stored, no step is expected. The && skips the undo in that case and,
        // for the other values, runs it before checking the restore.
        if (! stored.equalsWithSameType(LevelsTab::infinitePoly) && undoOneStep())
        {
            EXPECT_TRUE(samplerParams()[idPoly].equalsWithSameType(stored)) << "one undo step restores it";
        }
    }
}

// A group counts as one top-level entry however many layers it holds, so "G1{L1,L2,L3}" leaves the
// knob disabled.
TEST_F(LevelsTabTest, CrossfadeIsEnabledWithMoreThanOneTopLevelEntry)
{
    const struct
    {
        const char* list;
        bool enabled;
    } cases[] = { { "", false }, { "L1", false }, { "G1{L1,L2,L3}", false }, { "L1,L2", true }, { "G1{L1},L2", true } };
    for (const auto& c : cases)
        EXPECT_EQ(makePage(c.list).crossfadeKnob.isEnabled(), c.enabled) << c.list;

    auto& p = makePage("G1{L1}");
    node("G1").appendChild(juce::ValueTree(idSample), nullptr);
    EXPECT_FALSE(p.crossfadeKnob.isEnabled()) << "a layer inside a group is no new entry";
    // A second top-level entry enables the knob; removing the first one disables it again.
    list().appendChild(juce::ValueTree(idSynth1), nullptr);
    EXPECT_TRUE(p.crossfadeKnob.isEnabled());
    list().removeChild(0, nullptr);
    EXPECT_FALSE(p.crossfadeKnob.isEnabled());
}

TEST_F(LevelsTabTest, UserKnobNamesAreEditedAndShownThroughTheTree)
{
    auto& p = makePage();
    settle();
    // With no names stored, the two user knobs are labelled "a" and "b".
    EXPECT_EQ(p.firstUserName.getText(), "a");
    EXPECT_EQ(p.secondUserName.getText(), "b");

    testing_support::MouseInput mouse(p.firstUserName);
    mouse.click({ 10.0f, 8.0f });
    EXPECT_EQ(p.firstUserName.getCurrentTextEditor(), nullptr) << "a single click does not edit";
    // Only a double-click opens the text editor; Return then commits what was typed.
    mouse.doubleClick({ 10.0f, 8.0f });
    auto* typing = p.firstUserName.getCurrentTextEditor();
    ASSERT_NE(typing, nullptr);
    typing->setText("Filter", false);
    typing->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    settle();
    EXPECT_EQ(samplerParams()[idMod1Name].toString(), "Filter");
    EXPECT_EQ(samplerParams()[idMod2Name].toString(), "b");

    ASSERT_TRUE(undoOneStep());
    EXPECT_FALSE(undoManager().canUndo()) << "the rename was one step";
    settle();
    // After the undo, the label shows the old name once the update has arrived.
    EXPECT_EQ(p.firstUserName.getText(), "a");

    // A name written from elsewhere (a loaded preset) shows once the value's update arrives.
    samplerParams().setProperty(idMod2Name, "Env", nullptr);
    settle();
    EXPECT_EQ(p.secondUserName.getText(), "Env");
    EXPECT_EQ(p.firstUserName.getText(), "a");
}

TEST_F(LevelsTabTest, KnobsEditTheirOwnProperties)
{
    // Two top-level entries keep the crossfade knob enabled, so its value can be turned.
    auto& p = makePage("L1,L2");
    struct Case
    {
        plvq::vqKnobVT& knob;
        juce::ValueTree tree;
        const juce::Identifier& property;
        const plvq::ParameterRange& range;
        double stored;
        const char* text;
        float zeroPosition;
    };
    // Volume is stored in params(), and the others in samplerParams(). Only tuning puts its zero
    // at the middle of the arc (0.5).
    const Case cases[] = {
        { p.volumeKnob, params(), plvq::idLevelWet, rangeOutputLevel, -80.0, "off", 0.0f },
        { p.crossfadeKnob, samplerParams(), idXFade, plvq::rangePercent, 60.0, "60.0", 0.0f },
        { p.tuningKnob, samplerParams(), plvq::idPitch, rangeTuning, -7.0, "-7.00", 0.5f },
        { p.dynamicsKnob, samplerParams(), idDynamics, plvq::rangePercent200, 0.0, "off", 0.0f },
        { p.firstUserKnob, samplerParams(), idMod1, plvq::rangeZeroToOne, 0.25, "0.25", 0.0f },
        { p.secondUserKnob, samplerParams(), idMod2, plvq::rangeZeroToOne, 0.75, "0.75", 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.property.toString());
        EXPECT_FLOAT_EQ(c.knob.zeroPosition, c.zeroPosition);
        EXPECT_EQ(c.knob.titleText.isEmpty(), c.knob.getName().isEmpty()) << "a nameless knob draws no title";
        // A copied ValueTree is a handle to the same node, so writing through the copy changes
        // c.tree too.
        auto tree = c.tree;
        tree.setProperty(c.property, c.stored, nullptr);
        EXPECT_EQ(c.knob.valueText, c.text);
        EXPECT_NEAR(shownValue(c.knob, c.range), c.stored, 1.0e-3);

        undoManager().clearUndoHistory();
        // The stored value at the middle of the knob's range, which setValue(0.5) must write.
        const auto target = c.range.convertFrom0to1(0.5f);
        c.knob.setValue(0.5, juce::sendNotificationSync);
        EXPECT_NEAR(static_cast<double>(c.tree[c.property]), target, 1.0e-3);
        ASSERT_TRUE(undoOneStep());
        // A single undo step restores the value set without undo above.
        EXPECT_NEAR(static_cast<double>(c.tree[c.property]), c.stored, 1.0e-6);
    }
}

// "L1,L2" selects nothing, so the sound editor must open on its levels page and fill its bounds.
// 314 is 428 minus the 114-pixel right column.
TEST_F(LevelsTabTest, IsTheSoundEditorsPageWithNothingSelected)
{
    testing_support::fillList(list(), "L1,L2");
    SoundEditor soundEditor(editor.get());
    editor->addAndMakeVisible(soundEditor);
    soundEditor.setBounds(0, 0, 428, 240);
    soundEditor.updateFromSelection(list());
    auto* levels = dynamic_cast<LevelsTab*>(soundEditor.getPage(SoundEditor::levelsPage));
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(soundEditor.getCurrentPage(), SoundEditor::levelsPage);
    EXPECT_TRUE(levels->isVisible());
    EXPECT_EQ(levels->getBounds(), soundEditor.getLocalBounds());
    EXPECT_EQ(levels->triggerPane.getWidth(), 314);
}
} // namespace
