/*
 * Tests the row of rule columns under the modulation page. The columns follow the longest
 * "modlist" among the selected layers, and edits pad the shorter lists with default rules before
 * writing. The cases also cover how adding and deleting rules change both the trees and the
 * columns, where the row places its parts, and how wheel moves over it are split between scrolling
 * and turning knobs. Each case builds the page with makePage and checks list sizes through counts,
 * the rule counts of the layers joined by commas.
 */
#include "frame/ColourKeys.h"
#include "sound/modulation/ModulationIds.h"
#include "ui/modulation/ModulationPageFixture.h"
#include "ui/modulation/ModulationUserRule.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/UndoSnapshot.h"
#include "support/MessageLoop.h"

using namespace plvq;
using testing_support::ModulationPageTest;

namespace
{
// Adds counts to the page fixture. An invalid "modlist" reports 0 children, so a layer without the
// node reads as 0 here.
class ModulationRowTest : public ModulationPageTest
{
protected:
    juce::String counts() const
    {
        juce::String s;
        for (int i = 0; i < list().getNumChildren(); ++i)
            s << (i > 0 ? "," : "") << modList(i).getNumChildren();
        return s;
    }
};

TEST_F(ModulationRowTest, PaddingFillsShorterListsWithDefaultRules)
{
    struct Case
    {
        std::initializer_list<int> lists;
        int n;
        bool appended;
        const char* after;
    };
    // ensureRuleCount(n) appends default rules to each list shorter than n and returns whether it
    // appended any. For {3, 1} and n 4 both lists grow to 4; with n 1, or with n 0, nothing
    // changes.
    const Case cases[] = {
        { { 2, 0 }, 2, true, "2,2" },
        { { 2, 0 }, 1, true, "2,1" },
        { { 3, 1 }, 4, true, "4,4" },
        { { 3, 1 }, 1, false, "3,1" },
        { { 2, -1 }, 3, true, "3,-" }, // a layer without "modlist" is skipped
        { { 0, 0 }, 0, false, "0,0" },
    };
    for (const auto& c : cases)
    {
        makePage(c.lists);
        SCOPED_TRACE(counts() + " to " + juce::String(c.n));
        EXPECT_EQ(row().ensureRuleCount(c.n), c.appended);
        juce::String after;
        // Unlike counts, this writes "-" for a layer without "modlist".
        for (int i = 0; i < list().getNumChildren(); ++i)
            after << (i > 0 ? "," : "") << (modList(i).isValid() ? juce::String(modList(i).getNumChildren()) : "-");
        EXPECT_EQ(after, c.after);
        // The rebuilds on the way left one column per rule of the longest list.
        EXPECT_EQ(row().getNumColumns(), std::max(c.n, modList(0).getNumChildren()));
        for (int i = 0; i < modList(1).getNumChildren(); ++i)
        {
            EXPECT_EQ(static_cast<int>(rule(1, i)[idTarget]), 0);
            EXPECT_DOUBLE_EQ(static_cast<double>(rule(1, i)[idMax]), 0.0);
        }
        // Destroying the sound editor lets the next makePage build a fresh page over new layers.
        soundEditor.reset();
    }
}

TEST_F(ModulationRowTest, ColumnsFollowTheLongestListAndBindRuleIByIndex)
{
    makePage({ 2, 0 });
    ASSERT_EQ(row().getNumColumns(), 2);
    // Column 1 binds rule 1 of each layer; the second layer has no rule 1, so its slot holds an
    // invalid tree.
    auto& second = *row().getColumn(1);
    EXPECT_EQ(second.getRuleTrees().getNumTrees(), 2);
    EXPECT_EQ(second.getRuleTrees().getTree(0), rule(0, 1));
    EXPECT_FALSE(second.getRuleTrees().getTree(1).isValid());

    // Appending a rule to the second list adds no column, since the first list is still longer,
    // but column 0 now binds the new rule.
    modList(1).appendChild(makeModList(1).getChild(0).createCopy(), nullptr);
    EXPECT_EQ(row().getNumColumns(), 2);
    EXPECT_EQ(row().getColumn(0)->getRuleTrees().getTree(1), rule(1, 0));

    // Shortening the longest list removes its column; emptying both lists leaves no columns.
    modList(0).removeChild(1, nullptr);
    EXPECT_EQ(row().getNumColumns(), 1);
    modList(0).removeAllChildren(nullptr);
    modList(1).removeAllChildren(nullptr);
    EXPECT_EQ(row().getNumColumns(), 0);
}

TEST_F(ModulationRowTest, ColumnWriteOfASourcePadsTheShorterListsFirst)
{
    makePage({ 2, 0 });
    ASSERT_EQ(row().getNumColumns(), 2);
    // Both columns read as mixed because the second layer lacks their rules.
    EXPECT_EQ(row().getColumn(0)->getSourceCombo().getText(), "...");
    EXPECT_EQ(row().getColumn(1)->getSourceCombo().getText(), "...");

    testing_support::UndoSnapshot snapshot(list(), undoManager());
    // Choosing source 10 in column 1 first pads the second list to two default rules, then writes
    // 10 into rule 1 of both lists. The padded rule 0 keeps source 0, and after one undo the
    // second list is empty again.
    row().getColumn(1)->getSourceCombo().setSelectedId(1010, juce::sendNotificationSync);
    EXPECT_EQ(counts(), "2,2");
    EXPECT_EQ(static_cast<int>(rule(0, 1)[idSource]), 10);
    EXPECT_EQ(static_cast<int>(rule(1, 1)[idSource]), 10);
    EXPECT_EQ(static_cast<int>(rule(1, 0)[idSource]), 0);
    EXPECT_EQ(row().getNumColumns(), 2);
    EXPECT_TRUE(snapshot.oneUndoRestores());
    EXPECT_EQ(counts(), "2,0");
}

TEST_F(ModulationRowTest, RebuildsLeaveTheListsAloneUntilTheUserActs)
{
    // The combo texts that binding sets notify late; none of that may pad or write anything.
    makePage({ 3, 1 });
    // These edits go straight into the trees, one rule appended to the first list and a source
    // changed in the second, and not through the row's controls.
    modList(0).appendChild(makeModList(1).getChild(0).createCopy(), nullptr);
    modList(1).getChild(0).setProperty(idSource, 107, nullptr);
    testing_support::runMessageLoopFor(50);
    // Once the queued notifications have run, the second list still holds one rule and keeps its
    // source 107.
    EXPECT_EQ(counts(), "4,1");
    EXPECT_EQ(static_cast<int>(rule(1, 0)[idSource]), 107);
    EXPECT_EQ(row().getNumColumns(), 4);
}

TEST_F(ModulationRowTest, DeletingTheLastRulesDestroysTheRunningColumnSafely)
{
    struct Case
    {
        std::initializer_list<int> lists;
        int column;
        const char* after;
        int columns;
    };
    // deleteRule removes the column's rule index from each list that has it. When that leaves no
    // list reaching the index, the column whose deleteRule is running goes within that same call.
    const Case cases[] = {
        { { 1, 1 }, 0, "0,0", 0 }, // the column goes with the second layer's removal
        { { 2, 1 }, 1, "1,1", 1 }, // with the only layer that has the rule
        { { 2, 2 }, 0, "1,1", 1 },
    };
    for (const auto& c : cases)
    {
        makePage(c.lists);
        SCOPED_TRACE(counts());
        row().getColumn(c.column)->deleteRule();
        EXPECT_EQ(counts(), c.after);
        EXPECT_EQ(row().getNumColumns(), c.columns);
        soundEditor.reset();
    }
}

TEST_F(ModulationRowTest, AddMenuPadsToOneMoreAndSetsTheMiddleOfTheTargetRangeAsOneStep)
{
    struct Case
    {
        int target;
        double middle;
    };
    // addRule takes a target code plus 1000. It pads each list to one more than the longest (3 + 1
    // = 4) and gives the new last rule the target, with min and max set to middleRuleValue of that
    // target: 1 for target 100, and 0 for 1 and 9.
    for (const auto& c : { Case { 1, 0.0 }, Case { 100, 1.0 }, Case { 9, 0.0 } })
    {
        SCOPED_TRACE(c.target);
        makePage({ 3, 1 });
        testing_support::UndoSnapshot snapshot(list(), undoManager());
        row().addRule(c.target + 1000);
        EXPECT_EQ(counts(), "4,4");
        for (int layer = 0; layer < 2; ++layer)
        {
            EXPECT_EQ(static_cast<int>(rule(layer, 3)[idTarget]), c.target);
            EXPECT_DOUBLE_EQ(static_cast<double>(rule(layer, 3)[idMin]), c.middle);
            EXPECT_DOUBLE_EQ(static_cast<double>(rule(layer, 3)[idMax]), c.middle);
        }
        EXPECT_EQ(row().getNumColumns(), 4);
        // One undo takes back the padding and the values together, and the columns shrink with the
        // lists.
        EXPECT_TRUE(snapshot.oneUndoRestores());
        EXPECT_EQ(counts(), "3,1");
        EXPECT_EQ(row().getNumColumns(), 3);
        soundEditor.reset();
    }

    // A dismissed menu, and a menu with no layers selected, change nothing.
    makePage({ 1 });
    const auto before = list().toXmlString();
    // Result 0 is a dismissed menu and adds nothing.
    row().addRule(0);
    EXPECT_EQ(list().toXmlString(), before);
    // Binding to an empty set removes every column, and an add afterwards has no list to write to.
    page().bindToLayers(MultiValueTree());
    EXPECT_EQ(row().getNumColumns(), 0);
    row().addRule(1001);
    EXPECT_EQ(list().toXmlString(), before);
}

TEST_F(ModulationRowTest, AddMenuListsTheTargetsUnderItsHeader)
{
    makePage({ 0 });
    auto menu = row().createAddMenu();
    juce::PopupMenu::MenuItemIterator items(menu);
    ASSERT_TRUE(items.next());
    EXPECT_TRUE(items.getItem().isSectionHeader);
    EXPECT_EQ(items.getItem().text, "Add Modulation Target");
    juce::StringArray ids;
    while (items.next())
        if (items.getItem().itemID != 0)
        {
            ids.add(juce::String(items.getItem().itemID));
            EXPECT_FALSE(items.getItem().isTicked);
        }
    // The items come in menu order, not numeric order, and each id is a target code plus 1000.
    // None is ticked, since a new rule has no target yet.
    EXPECT_EQ(ids.joinIntoString(","), "1001,1002,1009,1003,1005,1004,1100,1400,1300,1600,1200,1500");
}

TEST_F(ModulationRowTest, LayoutPlacesTheAddButtonAfterTheColumns)
{
    struct Case
    {
        int rules;
        int buttonX;
        int rowWidth;
    };
    // Columns are 120 wide with a 2-pixel gap, so column i starts at 122 i, and the add button
    // sits 8 past the last column's stride: 122 x 4 + 8 = 496 for four rules. The row then needs
    // 496 + 32 + 8 = 536, which is wider than the view; with fewer rules it takes the view's
    // width.
    for (const auto& c : { Case { 0, 8, 444 }, Case { 1, 130, 444 }, Case { 4, 496, 536 } })
    {
        SCOPED_TRACE(c.rules);
        makePage({ c.rules });
        // The page is as wide as the sound editor here; the row is at least as wide as its view.
        EXPECT_EQ(row().getAddButton().getBounds(), juce::Rectangle<int>(c.buttonX, 39, 32, 32));
        EXPECT_EQ(row().getWidth(), std::max(c.rowWidth, page().getRuleViewport().getViewWidth()));
        EXPECT_EQ(row().getHeight(), 110);
        for (int i = 0; i < c.rules; ++i)
            EXPECT_EQ(row().getColumn(i)->getBounds(), juce::Rectangle<int>(122 * i, 0, 120, 110));
        soundEditor.reset();
    }
}

TEST_F(ModulationRowTest, HintShowsOnlyWhileNoLayerHasARule)
{
    // Counts pixels of the hint's ink in the box where the hint is drawn; painting the row alone
    // into a cleared image keeps the columns out of the count.
    const auto hintPixels = [this] {
        // The row's own drawing, without the columns over it.
        juce::Image image(juce::Image::ARGB, row().getWidth(), row().getHeight(), true);
        juce::Graphics g(image);
        row().paint(g);
        const auto ink = row().getSchemeColour(idBackgroundTop);
        int count = 0;
        for (int x = 43; x < 243; ++x)
            for (int y = 46; y < 62; ++y)
                count += image.getPixelAt(x, y) == ink ? 1 : 0;
        return count;
    };
    makePage({ 0, 0 });
    EXPECT_GT(hintPixels(), 20);
    // Once any layer has a rule, no hint pixels are drawn.
    row().addRule(1001);
    EXPECT_EQ(hintPixels(), 0);
}
/** The page in a real window (under Xvfb only), so that wheel moves take JUCE's own way from the
    window to the widget under the pointer and on through its parents and mouse listeners. */
class DisplayModulationRowTest : public ModulationPageTest
{
};

TEST_F(DisplayModulationRowTest, WheelScrollsTheRowOncePerMoveWhereverThePointerIs)
{
    // Five rules in each of the two layers make the row wider than its viewport, so it has room to
    // scroll.
    makePage({ 5, 5 });
    // The first rule of both layers takes the gain from the level: its knobs are enabled; those of
    // the other rules (no source, no target) are not.
    for (int layer = 0; layer < 2; ++layer)
    {
        rule(layer, 0).setProperty(idSource, modulationsource::levelAbsolute, nullptr);
        rule(layer, 0).setProperty(plvq::idTarget, modulationtarget::gain, nullptr);
    }
    editor->addToDesktop(0);
    editor->setVisible(true);
    ASSERT_TRUE(testing_support::runMessageLoopUntil([this] { return editor->isShowing(); }, 5000));
    auto& viewport = page().getRuleViewport();
    ASSERT_GT(row().getWidth(), viewport.getViewWidth());
    // Clears the global modifier state, so that no key state left over from earlier code takes
    // part in handling the wheel.
    juce::ModifierKeys::currentModifiers = {};

    auto& column = *row().getColumn(0);
    auto& knob = column.getMinKnob();
    auto& disabledKnob = row().getColumn(1)->getMinKnob();
    ASSERT_TRUE(knob.isEnabled());
    ASSERT_FALSE(disabledKnob.isEnabled());
    enum Where
    {
        caption,
        sourceBox,
        knobOfTheColumn,
        disabledKnobOfTheNextColumn,
        rowBetweenColumns,
    };
    struct Case
    {
        const char* what;
        Where where;
        juce::MouseWheelDetails wheel;
        bool rowJustScrolled;
        int scrolled; // pixels; one move is 0.5 x 14 x 16
        bool knobTurns;
    };
    const auto wheelOf = [](float deltaX, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        return details;
    };
    const auto sideways = wheelOf(-0.5f, 0.0f);
    const auto vertical = wheelOf(0.0f, -0.5f);
    // A vertical move over an enabled knob turns that knob and leaves the row in place; everywhere
    // else, both directions scroll the row by one move. Right after a sideways scroll the row has
    // slid under the pointer, so a vertical move over a knob keeps scrolling instead of turning
    // the knob it landed on.
    const Case cases[] = {
        { "sideways over a caption", caption, sideways, false, 112, false },
        { "vertical over a caption", caption, vertical, false, 112, false },
        { "sideways over a choice box", sourceBox, sideways, false, 112, false },
        { "vertical over a choice box", sourceBox, vertical, false, 112, false },
        { "sideways over the row", rowBetweenColumns, sideways, false, 112, false },
        { "vertical over the row", rowBetweenColumns, vertical, false, 112, false },
        { "sideways over a knob", knobOfTheColumn, sideways, false, 112, false },
        { "vertical over a knob", knobOfTheColumn, vertical, false, 0, true },
        { "vertical over a knob the row slid under the pointer", knobOfTheColumn, vertical, true, 112, false },
        { "vertical over a disabled knob", disabledKnobOfTheNextColumn, vertical, false, 112, false },
    };
    auto time = juce::Time::currentTimeMillis();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts at the left end. Unless the case tests a recent scroll, no horizontal
        // wheel time is recorded.
        viewport.setViewPosition(0, 0);
        viewport.lastHorizontalWheelTime = c.rowJustScrolled ? juce::Time::currentTimeMillis() : 0;
        const auto knobValue = knob.getValue();
        const auto centreOf = [this](juce::Component& widget)
        { return editor->getLocalArea(&widget, widget.getLocalBounds()).getCentre(); };
        const auto target = [&]() -> juce::Point<int>
        {
            switch (c.where)
            {
            case caption:
                return centreOf(column.getMinCaption());
            case sourceBox:
                return centreOf(column.getSourceCombo());
            case knobOfTheColumn:
                return centreOf(knob);
            case disabledKnobOfTheNextColumn:
                return centreOf(disabledKnob);
            case rowBetweenColumns:
                break;
            }
            // A point one pixel right of the first column at half its height: inside the row, in
            // the gap between columns.
            return editor->getLocalPoint(&row(), juce::Point<int>(column.getRight() + 1, column.getHeight() / 2));
        }();
        // Keeps the event times rising by 100 ms from one case to the next.
        time += 100;
        // The move enters through the window's peer, as a real wheel event does, and is routed to
        // whatever lies under the point.
        editor->getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, target.toFloat(), time,
                                            c.wheel);
        EXPECT_EQ(viewport.getViewPositionX(), c.scrolled);
        EXPECT_EQ(knob.getValue() != knobValue, c.knobTurns);
    }
    editor->removeFromDesktop();
}
} // namespace
