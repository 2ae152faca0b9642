/*
 * Checks the modulation page in two ways. The pure functions in modulationpage (filter bounds
 * across the hertz/octave switch, arc origins, the middle values of rule targets) are run against
 * tables of cases. The whole page is then tested inside a sound editor built by
 * ModulationPageTest: writes into the layers' "modlist" trees must show up in the controls, and
 * actions on the controls must come back as writes. Many page tests act, let the message loop run
 * so that late notifications arrive, and then compare the list's XML or a single undo, so that no
 * action leaves a stray write.
 */
#include "frame/ColourKeys.h"
#include "frame/ProductRanges.h"
#include "frame/StandardRanges.h"
#include "ui/modulation/ModulationPageFixture.h"
#include "ui/modulation/ModulationPageMaths.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/UndoSnapshot.h"

#include <cmath>
#include <limits>

using namespace plvq;
using testing_support::ModulationPageTest;

namespace
{
TEST(ModulationPageMaths, FilterBoundsKeepTheirPositionsAcrossTheUnitSwitch)
{
    // The log range spans 10 to 30000 Hz. Its geometric middle, the square root of 300000, is
    // about 547.72, which is where an octave bound of 0 lands in the cases below; -4 and 4 land on
    // the two ends.
    const ParameterRangeLog hertz("Hz", { 10.0f, 30000.0f });
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // converts says whether any result is expected; newMin, newMax and tolerance are read only
    // when it is.
    struct Case
    {
        int oldMode, newMode;
        double min, max;
        bool converts;
        double newMin, newMax, tolerance;
    };
    // In these cases mode 0 is hertz and a non-zero mode is read as octaves. A switch between two
    // modes of the same kind gives no result, and so does a bound that is not finite.
    const Case cases[] = {
        { 1, 0, -1.0, 2.0, true, 74.01, 9287.7, 0.1 },
        { 1, 0, 0.0, 0.0, true, 547.72, 547.72, 0.01 },
        { 1, 0, -4.0, 4.0, true, 10.0, 30000.0, 0.05 },
        { 0, 1, 1000.0, 10.0, true, 0.0905, -4.0, 0.001 },
        { 7, 0, 0.0, 4.0, true, 547.72, 30000.0, 0.05 }, // any non-zero mode counts as octaves
        { 1, 0, -6.0, 0.0, true, 4.067, 547.72, 0.01 },   // outside the range: not limited
        { 1, 1, -1.0, 2.0, false, 0, 0, 0 },
        { 0, 0, 100.0, 200.0, false, 0, 0, 0 },
        { 1, 0, nan, 2.0, false, 0, 0, 0 },
        { 1, 0, 0.0, inf, false, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.oldMode) + ">" + juce::String(c.newMode) + " " + juce::String(c.min) + " "
                     + juce::String(c.max));
        const auto result = modulationpage::convertFilterBounds({ c.min, c.max }, c.oldMode, c.newMode, hertz);
        ASSERT_EQ(result.has_value(), c.converts);
        if (! c.converts)
            continue;
        EXPECT_NEAR(result->min, c.newMin, c.tolerance);
        EXPECT_NEAR(result->max, c.newMax, c.tolerance);
        // And back again, within single precision.
        const auto back = modulationpage::convertFilterBounds(*result, c.newMode, c.oldMode == 0 ? 0 : 1, hertz);
        ASSERT_TRUE(back.has_value());
        // The way back passes 1 for any octave mode, so the mode-7 case returns through mode 1.
        // The tolerance is relative: 1e-3 of the bound once the bound is larger than 1 in size.
        EXPECT_NEAR(back->min, c.min, 1e-3 * std::max(1.0, std::abs(c.min)));
        EXPECT_NEAR(back->max, c.max, 1e-3 * std::max(1.0, std::abs(c.max)));
    }
}

TEST(ModulationPageMaths, ArcOriginsAndMiddleRuleValues)
{
    const ParameterRangeLog hertz("Hz", { 10.0f, 30000.0f });
    // The origin is the normalised knob position that the value arc starts from: 0.5 for the pitch
    // and octave ranges, and 0 for the percent and hertz ranges.
    EXPECT_FLOAT_EQ(modulationpage::arcOrigin(rangeModPitch), 0.5f);
    EXPECT_FLOAT_EQ(modulationpage::arcOrigin(rangeModOctaves), 0.5f);
    EXPECT_FLOAT_EQ(modulationpage::arcOrigin(rangePercent200), 0.0f);
    EXPECT_FLOAT_EQ(modulationpage::arcOrigin(hertz), 0.0f);

    struct Case
    {
        int target;
        bool has;
        double value;
    };
    // Each target code maps to the value a new rule starts with, 0 for some codes and 1 for
    // others. Target 13 has no range and so no middle value.
    const Case cases[] = { { 1, true, 0.0 },   { 2, true, 0.0 },   { 3, true, 0.0 },   { 9, true, 0.0 },
                           { 100, true, 1.0 }, { 300, true, 1.0 }, { 400, true, 0.0 }, { 0, true, 0.0 },
                           { 13, false, 0.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        const auto value = modulationpage::middleRuleValue(c.target);
        ASSERT_EQ(value.has_value(), c.has);
        if (c.has)
        {
            EXPECT_NEAR(*value, c.value, 1e-6);
        }
    }
}

TEST_F(ModulationPageTest, ControlsShowTheLayersAndTheirDisagreement)
{
    // Two layers with empty rule lists that agree on every property, so each control shows one
    // value rather than the mixed marker.
    makePage({ 0, 0 });
    modList(0).setProperty(idLevelMod, 50.0, nullptr);
    modList(1).setProperty(idLevelMod, 50.0, nullptr);
    EXPECT_EQ(page().getLevelKnob().getValueLabel().getText(), "50.0");
    // Source code 4, written by makeModList, shows as "level rel".
    EXPECT_EQ(page().getPitchSourceCombo().getText(), "level rel");
    EXPECT_EQ(page().getFilterSourceCombo().getText(), "level rel");
    EXPECT_TRUE(page().getOctButton().getToggleState());
    EXPECT_FALSE(page().getHzButton().getToggleState());
    // The level curve button is hidden once the page is bound to layers; on a page that has never
    // been bound it is visible, as the layout test shows.
    EXPECT_FALSE(page().getLevelCurveButton().isVisible());

    // A single layer that differs is enough for "..." to show; putting its value back shows the
    // shared value again.
    modList(1).setProperty(idPitchModSource, 10, nullptr);
    EXPECT_EQ(page().getPitchSourceCombo().getText(), "...");
    modList(1).setProperty(idPitchModSource, 4, nullptr);
    EXPECT_EQ(page().getPitchSourceCombo().getText(), "level rel");
    modList(0).setProperty(idFilterModSource, 99, nullptr);
    modList(1).setProperty(idFilterModSource, 99, nullptr);
    EXPECT_EQ(page().getFilterSourceCombo().getSelectedId(), 0); // no item: the box shows "Level abs"
    EXPECT_EQ(page().getFilterSourceCombo().getText(), "");

    // Modes that differ: the range knobs are off and mixed, both buttons off and tinted.
    modList(1).setProperty(idFilterModMode, 0, nullptr);
    EXPECT_FALSE(page().getFilterMinKnob().isEnabled());
    EXPECT_FALSE(page().getFilterMaxKnob().isEnabled());
    EXPECT_EQ(page().getFilterMinKnob().getValueLabel().getText(), "...");
    EXPECT_FALSE(page().getHzButton().getToggleState());
    EXPECT_FALSE(page().getOctButton().getToggleState());
    // The tint is the topmost background blended halfway toward the selection colour; it marks the
    // unit buttons while the layers disagree on the mode.
    const auto tint = page().getSchemeColour(idBackgroundTopmost).interpolatedWith(page().getSchemeColour(idSelectionMain), 0.5f);
    EXPECT_EQ(page().getHzButton().findColour(juce::TextButton::buttonColourId), tint);

    // Both in hertz: bound to the frequency range, arc from the left end.
    modList(0).setProperty(idFilterModMode, 0, nullptr);
    modList(0).setProperty(idFiltModMin, 1000.0, nullptr);
    modList(1).setProperty(idFiltModMin, 1000.0, nullptr);
    // With both layers in hertz the range knobs use the log frequency range, and zeroPosition 0
    // matches arcOrigin of a hertz range.
    EXPECT_TRUE(page().getFilterMinKnob().isEnabled());
    EXPECT_EQ(page().getFilterMinKnob().unitText, "Hz");
    EXPECT_FLOAT_EQ(page().getFilterMinKnob().zeroPosition, 0.0f);
    EXPECT_TRUE(page().getHzButton().getToggleState());
    EXPECT_EQ(page().getHzButton().findColour(juce::TextButton::buttonColourId), page().getSchemeColour(idBackgroundTopmost));

    // A mode that is neither keeps the bindings and turns both buttons off.
    modList(0).setProperty(idFilterModMode, 5, nullptr);
    modList(1).setProperty(idFilterModMode, 5, nullptr);
    EXPECT_EQ(page().getFilterMinKnob().unitText, "Hz");
    EXPECT_FALSE(page().getHzButton().getToggleState());
    EXPECT_FALSE(page().getOctButton().getToggleState());
}

TEST_F(ModulationPageTest, LayerWithoutModulationNodeReadsAsMixedAndIsNotWritten)
{
    // The second layer has no "modlist". The page reads it as disagreeing, so the pitch box shows
    // "..." and the filter knobs are off.
    makePage({ 0, -1 });
    EXPECT_EQ(page().getPitchSourceCombo().getText(), "...");
    EXPECT_FALSE(page().getFilterMinKnob().isEnabled());
    // Combo ids are the source code plus 1000, so id 1010 writes code 10, here into the first
    // layer only.
    page().getPitchSourceCombo().setSelectedId(1010, juce::sendNotificationSync);
    EXPECT_EQ(static_cast<int>(modList(0)[idPitchModSource]), 10);
    EXPECT_FALSE(list().getChild(1).getChildWithName(idModList).isValid());

    // The node arriving later binds the page to it.
    list().getChild(1).appendChild(makeModList(0), nullptr);
    modList(1).setProperty(idPitchModSource, 10, nullptr);
    // Code 10 shows as "random/event", so the box now takes the second layer's value from the node
    // that arrived after binding.
    EXPECT_EQ(page().getPitchSourceCombo().getText(), "random/event");
}

TEST_F(ModulationPageTest, SourceChoiceWritesTheCodeAndNothingWhileNothingIsChosen)
{
    makePage({ 0, 0 });
    testing_support::UndoSnapshot snapshot(list(), undoManager());
    page().getFilterSourceCombo().setSelectedId(1010, juce::sendNotificationSync);
    EXPECT_EQ(page().getFilterSourceCombo().getText(), "random/event"); // its own write, shown unmixed
    // Id 1107 writes code 107 into both layers.
    page().getFilterSourceCombo().setSelectedId(1107, juce::sendNotificationSync);
    EXPECT_EQ(static_cast<int>(modList(0)[idFilterModSource]), 107);
    EXPECT_EQ(static_cast<int>(modList(1)[idFilterModSource]), 107);
    EXPECT_TRUE(snapshot.oneUndoRestores());

    // A box showing "..." notifies late (the rebinding's own change); that must write nothing.
    modList(1).setProperty(idPitchModSource, 11, nullptr);
    testing_support::runMessageLoopFor(20); // the sound generator completes the nodes meanwhile
    // This XML is taken after the loop has run, so it already holds the generator's completions;
    // the comparison then catches only writes caused by setting "...".
    const auto before = list().toXmlString();
    page().getPitchSourceCombo().setText("...", juce::sendNotificationSync);
    testing_support::runMessageLoopFor(20);
    EXPECT_EQ(list().toXmlString(), before);
}

TEST_F(ModulationPageTest, UnitSwitchConvertsEachLayerFromItsOwnModeAsOneStep)
{
    makePage({ 0, 0 });
    // Layer 0 stays in octaves with bounds -1 and 2, the same as the first conversion case, hence
    // the 74.01 and 9287.7 expected below. Layer 1 is put in hertz.
    modList(0).setProperty(idFiltModMin, -1.0, nullptr);
    modList(0).setProperty(idFiltModMax, 2.0, nullptr);
    modList(1).setProperty(idFilterModMode, 0, nullptr);
    modList(1).setProperty(idFiltModMin, 200.0, nullptr);
    modList(1).setProperty(idFiltModMax, 5000.0, nullptr);

    testing_support::UndoSnapshot snapshot(list(), undoManager());
    // The hertz button converts each layer from its own mode; the loop then lets the late updates
    // reach the controls.
    page().getHzButton().triggerClick();
    testing_support::runMessageLoopFor(20);
    EXPECT_NEAR(static_cast<double>(modList(0)[idFiltModMin]), 74.01, 0.1);
    EXPECT_NEAR(static_cast<double>(modList(0)[idFiltModMax]), 9287.7, 0.1);
    EXPECT_DOUBLE_EQ(static_cast<double>(modList(1)[idFiltModMin]), 200.0); // already in hertz: left alone
    EXPECT_DOUBLE_EQ(static_cast<double>(modList(1)[idFiltModMax]), 5000.0);
    EXPECT_EQ(static_cast<int>(modList(0)[idFilterModMode]), 0);
    EXPECT_TRUE(page().getHzButton().getToggleState());
    EXPECT_FALSE(page().getOctButton().getToggleState());
    EXPECT_EQ(page().getFilterMaxKnob().unitText, "Hz");
    EXPECT_TRUE(snapshot.oneUndoRestores());

    // The button already on stays on and writes nothing.
    page().getOctButton().triggerClick();
    testing_support::runMessageLoopFor(20);
    // The first click above switched back to octaves. This XML is what the repeated click must
    // leave unchanged.
    const auto before = list().toXmlString();
    page().getOctButton().triggerClick();
    testing_support::runMessageLoopFor(20);
    EXPECT_EQ(list().toXmlString(), before);
    EXPECT_TRUE(page().getOctButton().getToggleState());
}

TEST_F(ModulationPageTest, AModeWrittenOverEveryLayerIsShownOnceNotOncePerLayer)
{
    // Each show attaches the bound knobs to every layer again: shown once per layer, a switch over
    // a large selection costs the square of its size.
    makePage({ 0, 0, 0, 0, 0, 0 });
    // getFilterModeShows counts how often the page has shown the filter mode; the difference
    // across the switch is what one switch costs.
    auto shows = page().getFilterModeShows();
    page().getHzButton().triggerClick();
    testing_support::runMessageLoopFor(20);
    EXPECT_EQ(page().getFilterModeShows() - shows, 1);
    EXPECT_EQ(page().getFilterMinKnob().unitText, "Hz");

    // The undo restores the layers one at a time: shown when the mode turns mixed and when it
    // agrees again.
    closeTransaction();
    shows = page().getFilterModeShows();
    // closeTransaction above ends the switch's transaction, so this undo takes the whole switch
    // back.
    undoManager().undo();
    EXPECT_EQ(page().getFilterModeShows() - shows, 2);
    EXPECT_TRUE(page().getOctButton().getToggleState());
}

TEST_F(ModulationPageTest, DuringUndoOrRedoOnlyTheModeIsWritten)
{
    makePage({ 0 });
    modList(0).setProperty(idFiltModMin, -1.0, nullptr);
    // While undoRedoRunning is set, setFilterModMode writes the mode without converting the
    // bounds, so -1 stays as it was; the buttons still follow the new mode.
    processor->undoRedoRunning = true;
    page().setFilterModMode(0);
    processor->undoRedoRunning = false;
    EXPECT_EQ(static_cast<int>(modList(0)[idFilterModMode]), 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(modList(0)[idFiltModMin]), -1.0);
    EXPECT_TRUE(page().getHzButton().getToggleState());
}

TEST_F(ModulationPageTest, LayoutFollowsTheWidthAndTheRowScrollsInItsViewport)
{
    makePage({ 0 });
    // A page of its own, outside the sound editor, to check its default size of 428 by 216 and its
    // layout at that size.
    ModulationTab alone(editor.get());
    EXPECT_EQ(alone.getBounds(), juce::Rectangle<int>(0, 0, 428, 216));
    EXPECT_EQ(alone.getHzButton().getBounds(), juce::Rectangle<int>(244, 41, 22, 14));
    EXPECT_EQ(alone.getOctButton().getBounds(), juce::Rectangle<int>(244, 55, 22, 14));
    EXPECT_EQ(alone.getRuleViewport().getBounds(), juce::Rectangle<int>(0, 94, 428, 122));
    EXPECT_EQ(alone.getPitchMinKnob().getBounds(), juce::Rectangle<int>(82, 30, 42, 51));
    EXPECT_TRUE(alone.getLevelCurveButton().isVisible()); // until the first binding
    // Growing by 72 in width and 24 in height moves the unit buttons right by 72 and the rule
    // viewport down by 24. The viewport keeps its height of 122 at the bottom, so its top goes
    // from 216 - 122 = 94 to 240 - 122 = 118.
    alone.setSize(500, 240);
    EXPECT_EQ(alone.getHzButton().getBounds(), juce::Rectangle<int>(316, 41, 22, 14));
    EXPECT_EQ(alone.getRuleViewport().getBounds(), juce::Rectangle<int>(0, 118, 500, 122));
    EXPECT_EQ(alone.getRuleViewport().getViewedComponent(), &alone.getRuleContent());
    EXPECT_FALSE(alone.getRuleViewport().isVerticalScrollBarShown());

    // The row follows the viewport's width both ways: no bare strip beside it when wider, no
    // scroll bar for room it does not need when narrower than it was made.
    for (const int width : { 500, 400, 428 })
    {
        alone.setSize(width, 216);
        EXPECT_EQ(alone.getRuleContent().getWidth(), width);
        EXPECT_FALSE(alone.getRuleViewport().getHorizontalScrollBar().isVisible()) << width;
    }
}

TEST_F(ModulationPageTest, PaintsBandSeparatorsAndArrows)
{
    makePage({ 0 });
    // Painted at scale 2, so each page coordinate is doubled in the image.
    const auto image = testing_support::paintToImage(page(), 2.0f);
    const auto top = page().getSchemeColour(idBackgroundTop);
    const auto bottom = page().getSchemeColour(idBackgroundBottommost);
    EXPECT_EQ(image.getPixelAt(2 * 20, 2 * 88), top);
    EXPECT_EQ(image.getPixelAt(2 * 70 - 1, 2 * 50), bottom); // the separators, 1 pixel wide
    EXPECT_EQ(image.getPixelAt(2 * 236, 2 * 50), bottom);
    // Two page pixels to the right of the separator, the top background shows again.
    EXPECT_EQ(image.getPixelAt(2 * 72, 2 * 50), top);
    EXPECT_EQ(image.getPixelAt(2 * 300, 2 * 96), bottom);
    // The arrow's head at the left end of its line is wider than the line.
    EXPECT_NE(image.getPixelAt(2 * 107, 2 * 9), top);
    EXPECT_EQ(image.getPixelAt(2 * 113, 2 * 8), top);
}
} // namespace
