/*
 * Tests single rule columns of the rule row, bound through ModulationUserRuleContent to
 * stand-alone layers that each hold one "modlist". bind builds those layers from plain Rule values
 * and clears the undo history, so each case starts with nothing to undo; lists prints the rules as
 * source/target pairs for comparison. The cases cover what a column shows for a source and target,
 * how its range filter text is normalised, and how a target change carries min and max over. They
 * also cover how writes pad shorter lists and reach the same rule index in each layer, and that
 * duplicate, delete and menu actions undo in one step or do nothing once their column is gone.
 */
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "support/MessageLoop.h"
#include "ui/modulation/ModulationUserRule.h"
#include "ui/modulation/ModulationUserRuleContent.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/UiTestFixture.h"
#include "ui/support/UndoSnapshot.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace plvq;

namespace
{
// One rule to build: source and target codes, the min and max bounds, and a range filter that is
// written only when range is not void.
struct Rule
{
    int source = 0;
    int target = 0;
    double min = 0.0;
    double max = 0.0;
    juce::var range {};
};

using RuleList = std::vector<Rule>;

/** A rule row over stand-alone layers' "modlist" nodes, in an editor base with the real processor's
    undo manager. */
class ModulationUserRuleTest : public testing_support::ProcessorTest
{
protected:
    ModulationUserRuleTest()
    {
        editor = std::make_unique<testing_support::BareEditor>(*processor);
        row = std::make_unique<ModulationUserRuleContent>(editor.get());
        editor->addAndMakeVisible(*row);
    }

    // The row was made with the editor and is shown inside it, so it is destroyed before the
    // editor.
    ~ModulationUserRuleTest() override
    {
        row.reset();
        editor.reset();
    }

    /** One layer per list, each with a "modlist" holding the rules; the row is bound to them. */
    void bind(const std::vector<RuleList>& lists)
    {
        // Each call replaces the layers, so a case can bind again with new lists; the row is
        // rebound to the new set.
        layers = juce::ValueTree("layers");
        MultiValueTree set;
        for (const auto& rules : lists)
        {
            juce::ValueTree layer(idSynth1);
            juce::ValueTree modList(idModList);
            for (const auto& r : rules)
            {
                juce::ValueTree rule(idModRule);
                rule.setProperty(idSource, r.source, nullptr);
                rule.setProperty(idTarget, r.target, nullptr);
                rule.setProperty(idMin, r.min, nullptr);
                rule.setProperty(idMax, r.max, nullptr);
                if (! r.range.isVoid())
                    rule.setProperty(idRange, r.range, nullptr);
                modList.appendChild(rule, nullptr);
            }
            layer.appendChild(modList, nullptr);
            layers.appendChild(layer, nullptr);
            set.addTree(modList);
        }
        row->bindToLists(set);
        // The trees are built with no undo manager; clearing the history leaves nothing to undo
        // before a case acts.
        undoManager().clearUndoHistory();
    }

    juce::ValueTree list(int layer) const { return layers.getChild(layer).getChildWithName(idModList); }
    juce::ValueTree rule(int layer, int index) const { return list(layer).getChild(index); }
    ModulationUserRule& column(int index) const { return *row->getColumn(index); }

    /** The rules of every list as "source/target" pairs, lists joined by " | ". */
    juce::String lists() const
    {
        juce::StringArray parts;
        for (const auto& layer : layers)
        {
            juce::StringArray rules;
            for (const auto& r : layer.getChildWithName(idModList))
                rules.add(r[idSource].toString() + "/" + r[idTarget].toString());
            parts.add(rules.joinIntoString(" "));
        }
        return parts.joinIntoString(" | ");
    }

    // Runs the message loop for 30 ms so that queued combo notifications are delivered before the
    // check.
    static void drainMessages() { testing_support::runMessageLoopFor(30); }

    std::unique_ptr<testing_support::BareEditor> editor;
    std::unique_ptr<ModulationUserRuleContent> row;
    juce::ValueTree layers;
};

TEST_F(ModulationUserRuleTest, ShowsSourceTargetAndWhichKnobsApply)
{
    struct Case
    {
        int source;
        int target;
        const char* sourceText; // "" shows "(empty)"
        const char* title;
        const char* captions;   // min caption / max caption
        const char* knobs;      // min and max enabled, "1"/"0"
        bool rangeShown;
    };
    // Source 5, shown as "const", turns the captions into "offset" and "-" and enables only the
    // min knob. Source 0, target 0 and the rangeless target 13 disable both knobs. Codes 103, 107
    // and 228 show as controller numbers 3, 7 and 128, while source 99 matches no item and shows
    // "". The range filter is visible for the targets from 100 to 600 in this table, except 101.
    const Case cases[] = {
        { 4, 1, "level rel", "gain", "min/max", "11", false },
        { 5, 2, "const", "pitch", "offset/-", "10", false },
        { 0, 1, "none", "gain", "min/max", "00", false },
        { 4, 0, "level rel", "", "min/max", "00", false },
        { 107, 9, "midi cc #7", "panorama", "min/max", "11", false },
        { 228, 3, "midi cc #128", juce::CharPointer_UTF8("\xef\xac\x81lt freq"), "min/max", "11", false },
        { 103, 100, "midi cc #3", "vol env speed", "min/max", "11", true },
        { 99, 4, "", "filt bw", "min/max", "11", false },
        { 6, 200, "(user) a", "mod env speed", "min/max", "11", true },
        { 10, 300, "random/event", juce::CharPointer_UTF8("\xef\xac\x81lt env speed"), "min/max", "11", true },
        { 1, 400, "level abs", "vol env offset", "min/max", "11", true },
        { 5, 500, "const", "mod env offset", "offset/-", "10", true },
        { 20, 600, "midi pitch", juce::CharPointer_UTF8("\xef\xac\x81lt env offset"), "min/max", "11", true },
        { 21, 101, "midi pitchbend", "", "min/max", "11", false },
        { 4, 13, "level rel", "", "min/max", "00", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.source) + " -> " + juce::String(c.target));
        // Rule { source, target } leaves min, max and range at their defaults.
        bind({ { Rule { c.source, c.target } } });
        auto& col = column(0);
        EXPECT_EQ(col.getSourceCombo().getText(), c.sourceText);
        EXPECT_EQ(col.getTitleLabel().getText(), c.title);
        EXPECT_EQ(col.getMinCaption().getText() + "/" + col.getMaxCaption().getText(), c.captions);
        EXPECT_EQ(juce::String(col.getMinKnob().isEnabled() ? "1" : "0") + (col.getMaxKnob().isEnabled() ? "1" : "0"),
                  c.knobs);
        EXPECT_EQ(col.getRangeFilterLabel().isVisible(), c.rangeShown);
        EXPECT_EQ(col.getRangeCaption().isVisible(), c.rangeShown);
    }
}

TEST_F(ModulationUserRuleTest, ATargetWithoutRangeLeavesTheKnobsUnboundAndDisabled)
{
    bind({ { Rule { 4, 1, -6.0, 6.0 } } });
    // Switching to target 13, which has no range, unbinds the knobs, so the values set through
    // them below do not reach the rule's -6 and 6.
    rule(0, 0).setProperty(idTarget, 13, nullptr);
    auto& col = column(0);
    EXPECT_EQ(col.getValueRange(), nullptr);
    EXPECT_FALSE(col.getMinKnob().isEnabled());
    col.getMinKnob().setValue(0.9, juce::sendNotificationSync);
    col.getMaxKnob().setValue(0.1, juce::sendNotificationSync);
    EXPECT_EQ(static_cast<double>(rule(0, 0)[idMin]), -6.0);
    EXPECT_EQ(static_cast<double>(rule(0, 0)[idMax]), 6.0);
}

TEST_F(ModulationUserRuleTest, RangeFilterIsShownAndStoredNormalised)
{
    struct Case
    {
        juce::var stored;
        const char* shown;
        const char* typed;
        const char* storedAfter;
        const char* shownAfter;
    };
    // Stored text is read as numbers and ranges and shown sorted, with neighbours joined: 8, 6 and
    // 0-4 show as "0-4,6,8", and typing 3, 1, 2 stores "1-3". A missing or unreadable value shows
    // "full", typing nothing stores "" and shows "full", and a reversed range such as 7-5 is
    // turned round.
    const Case cases[] = {
        { "8,6,0-4", "0-4,6,8", "3,1,2", "1-3", "1-3" },
        { "8, 6, 0-4", "0-4,8", " 3 , 1,2 ", "1-3", "1-3" }, // stored blanks: shown as the sound reads it
        { juce::var(), "full", "8, 6, 0-4", "0-4,6,8", "0-4,6,8" },
        { "2-5", "2-5", "", "", "full" },
        { "x", "full", "7-5,9", "5-7,9", "5-7,9" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        bind({ { Rule { 4, 100, 1.0, 1.0, c.stored } } });
        auto& label = column(0).getRangeFilterLabel();
        EXPECT_EQ(label.getText(), c.shown);
        label.setText(c.typed, juce::sendNotificationSync);
        EXPECT_EQ(rule(0, 0)[idRange].toString(), c.storedAfter);
        EXPECT_EQ(label.getText(), c.shownAfter);
    }

    // Edited in place with black text on a transparent background; leaving the editor commits.
    auto& label = column(0).getRangeFilterLabel();
    // showEditor opens the label's text editor; hideEditor(false) closes it, and the typed "4, 2"
    // is then stored as "2,4".
    label.showEditor();
    auto* textEditor = label.getCurrentTextEditor();
    ASSERT_NE(textEditor, nullptr);
    EXPECT_EQ(textEditor->findColour(juce::TextEditor::textColourId), juce::Colours::black);
    EXPECT_EQ(textEditor->findColour(juce::TextEditor::backgroundColourId), juce::Colours::transparentBlack);
    textEditor->setText("4, 2");
    label.hideEditor(false);
    EXPECT_EQ(rule(0, 0)[idRange].toString(), "2,4");
}

TEST_F(ModulationUserRuleTest, LayersThatDisagreeShowMixedValuesAndDisableTheKnobs)
{
    // Two layers whose only rules differ in source, target and range filter.
    bind({ { Rule { 4, 1, 0, 0, "1-3" } }, { Rule { 5, 2, 0, 0, "4" } } });
    auto& col = column(0);
    EXPECT_EQ(col.getTitleLabel().getText(), "...");
    EXPECT_EQ(col.getSourceCombo().getText(), "...");
    EXPECT_EQ(col.getRangeFilterLabel().getText(), "...");
    EXPECT_FALSE(col.getMinKnob().isEnabled());
    EXPECT_FALSE(col.getMaxKnob().isEnabled());
}

TEST_F(ModulationUserRuleTest, TargetChangeCarriesMinAndMaxOverFromEachLayersOwnRange)
{
    struct Case
    {
        int oldTarget;
        double min;
        double max;
        int newTarget;
        double newMin;
        double newMax;
    };
    const double nan = std::nan("");
    // Target 1's knobs span -60 to 60, as the knob test shows. Values move to the new target by
    // keeping their normalised position in each range. Values outside the old range are first
    // limited to its ends, a rule with no old range keeps its numbers, and not-a-number passes
    // through unchanged.
    const Case cases[] = {
        { 1, -15.0, 0.0, 2, -12.0, 0.0 },      // dB to half steps through the normalised position
        { 3, -2.0, 4.0, 4, -2.0, 4.0 },        // filter frequency and bandwidth share one range
        { 1, 0.0, 60.0, 100, 1.0, 8.0 },       // the middle and the end of the speed factors
        { 2, -100.0, 100.0, 1, -60.0, 60.0 },  // beyond the old range: limited to its ends
        { 13, 5.0, 7.0, 1, 5.0, 7.0 },         // no old range: unchanged
        { 0, 0.5, -1.0, 9, 50.0, -100.0 },     // plain -1..1 to panorama
        { 1, nan, 30.0, 2, nan, 24.0 },        // not a number stays so
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.oldTarget) + " -> " + juce::String(c.newTarget));
        bind({ { Rule { 4, c.oldTarget, c.min, c.max } } });
        // Menu results are target codes plus 1000.
        column(0).applyTargetMenuResult(c.newTarget + 1000);
        const auto r = rule(0, 0);
        EXPECT_EQ(static_cast<int>(r[idTarget]), c.newTarget);
        for (const auto& [property, expected] : { std::pair { &idMin, c.newMin }, std::pair { &idMax, c.newMax } })
        {
            const auto value = static_cast<double>(r[*property]);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(value));
            else
                EXPECT_NEAR(value, expected, 1e-4 * std::max(1.0, std::abs(expected)));
        }
    }

    // Two layers whose rules have different targets: each converts from its own.
    bind({ { Rule { 4, 1, -15.0, 15.0 } }, { Rule { 4, 2, -12.0, 12.0 } } });
    // Result 1009 is target 9, shown as "panorama". Each layer converts from its own target, so
    // gain at -15..15 and pitch at -12..12 both land on -50..50.
    column(0).applyTargetMenuResult(1009);
    for (int layer = 0; layer < 2; ++layer)
    {
        EXPECT_NEAR(static_cast<double>(rule(layer, 0)[idMin]), -50.0, 1e-3);
        EXPECT_NEAR(static_cast<double>(rule(layer, 0)[idMax]), 50.0, 1e-3);
    }
    EXPECT_EQ(column(0).getTitleLabel().getText(), "panorama");

    // A menu dismissed, or one of the action items, changes nothing.
    const auto before = layers.toXmlString();
    column(0).applyTargetMenuResult(0);
    column(0).applyTargetMenuResult(999);
    EXPECT_EQ(layers.toXmlString(), before);
}

TEST_F(ModulationUserRuleTest, TargetForARuleOneLayerLacksPadsThatListFirstInOneUndoStep)
{
    // The second layer has no rules, so choosing pitch (result 1002) first pads it with a default
    // rule of source 0 and then sets the target. The padded rule's bounds stay 0, while the first
    // layer's -15 converts to -12.
    bind({ { Rule { 4, 1, -15.0, 15.0 } }, {} });
    testing_support::UndoSnapshot snapshot(layers, undoManager());
    column(0).applyTargetMenuResult(1002);
    EXPECT_EQ(lists(), "4/2 | 0/2");
    EXPECT_NEAR(static_cast<double>(rule(0, 0)[idMin]), -12.0, 1e-3);
    EXPECT_NEAR(static_cast<double>(rule(1, 0)[idMin]), 0.0, 1e-6);
    EXPECT_NEAR(static_cast<double>(rule(1, 0)[idMax]), 0.0, 1e-6);
    EXPECT_EQ(column(0).getTitleLabel().getText(), "pitch");
    EXPECT_TRUE(snapshot.oneUndoRestores());
}

TEST_F(ModulationUserRuleTest, SourceAndRangeWritesPadShorterListsAndReachRuleIOfEveryLayer)
{
    // Lists of 2 and 0 rules: column 1 edits index 1 of both once the second list has grown.
    bind({ { Rule { 4, 1 }, Rule { 4, 1 } }, {} });
    ASSERT_EQ(row->getNumColumns(), 2);
    EXPECT_EQ(column(1).getSourceCombo().getText(), "...");
    testing_support::UndoSnapshot snapshot(layers, undoManager());
    // Column 1 picks source 10: the empty second list first gets two default rules, then rule 1 of
    // each list takes the source.
    column(1).getSourceCombo().setSelectedId(1010, juce::sendNotificationSync);
    EXPECT_EQ(lists(), "4/1 10/1 | 0/0 10/0");
    EXPECT_EQ(column(1).getSourceCombo().getText(), "random/event");
    EXPECT_TRUE(snapshot.oneUndoRestores());

    // The range filter pads the same way: lists of 3 and 1, column 2.
    bind({ { Rule { 4, 100 }, Rule { 4, 100 }, Rule { 4, 100 } }, { Rule { 4, 100 } } });
    // The range filter on column 2 pads the second list to three rules. Only rule 2 of each list
    // gets "1,2"; padded rule 1 gets no range property.
    column(2).getRangeFilterLabel().setText("2,1", juce::sendNotificationSync);
    EXPECT_EQ(list(1).getNumChildren(), 3);
    EXPECT_EQ(rule(0, 2)[idRange].toString(), "1,2");
    EXPECT_EQ(rule(1, 2)[idRange].toString(), "1,2");
    EXPECT_FALSE(rule(1, 1).hasProperty(idRange));
}

TEST_F(ModulationUserRuleTest, KnobsWriteTheRuleOfEveryLayerAndNeverPadTheLists)
{
    bind({ { Rule { 4, 1, -6.0, 6.0 } }, { Rule { 4, 1, -3.0, 3.0 } } });
    // Knob positions are normalised: for target 1, 0 gives -60 and 1 gives 60. Both layers' rule 0
    // receives them, whatever their earlier, different bounds were.
    column(0).getMinKnob().setValue(0.0, juce::sendNotificationSync);
    column(0).getMaxKnob().setValue(1.0, juce::sendNotificationSync);
    for (int layer = 0; layer < 2; ++layer)
    {
        EXPECT_EQ(static_cast<double>(rule(layer, 0)[idMin]), -60.0);
        EXPECT_EQ(static_cast<double>(rule(layer, 0)[idMax]), 60.0);
    }

    // While a layer lacks the rule the knobs are disabled, and a write through them reaches no
    // list that lacks it.
    bind({ { Rule { 4, 1 }, Rule { 4, 1, -6.0, 6.0 } }, { Rule { 4, 1 } } });
    auto& col = column(1);
    EXPECT_FALSE(col.getMinKnob().isEnabled());
    EXPECT_FALSE(col.getMaxKnob().isEnabled());
    col.getMinKnob().setValue(0.1, juce::sendNotificationSync);
    col.getMaxKnob().setValue(0.9, juce::sendNotificationSync);
    EXPECT_EQ(list(1).getNumChildren(), 1);
}

TEST_F(ModulationUserRuleTest, RebuildNotificationsArriveLaterAndWriteNothing)
{
    // Every case leaves combo notifications queued by the rebuild (emptying and refilling the
    // lists, controller names); when they arrive nothing may be written or padded.
    const std::vector<std::vector<RuleList>> cases = {
        { { Rule { 4, 1 }, Rule { 10, 2 } }, {} },
        { { Rule { 107, 1 } }, { Rule { 107, 1 } } },
        { { Rule { 4, 1 } }, { Rule { 5, 1 } } },
        { { Rule { 99, 1 } } },
    };
    // The cases cover a list next to an empty one, matching controller sources (107), disagreeing
    // sources, and a source code with no item (99).
    for (const auto& lists : cases)
    {
        bind(lists);
        const auto before = layers.toXmlString();
        drainMessages();
        // A second rebuild once the first queue has drained, followed by another drain, so the
        // notifications of both rebuilds are checked.
        row->rebuildRules();
        drainMessages();
        EXPECT_EQ(layers.toXmlString(), before);
        // Writing nothing also means nothing on the undo stack, which bind left empty.
        EXPECT_FALSE(undoManager().canUndo());
    }
}

TEST_F(ModulationUserRuleTest, DuplicateCopiesTheRuleBelowItselfInEveryLayerThatHasIt)
{
    bind({ { Rule { 1, 1 }, Rule { 2, 2 }, Rule { 3, 3 } }, { Rule { 4, 4 } }, { Rule { 5, 5 }, Rule { 6, 6 } } });
    testing_support::UndoSnapshot snapshot(layers, undoManager());
    // Duplicating column 1 inserts a copy right after rule 1 in the first and third lists; the
    // second list has no rule 1 and stays as it was. The longest list now holds 4 rules, hence 4
    // columns.
    column(1).duplicateRule();
    EXPECT_EQ(lists(), "1/1 2/2 2/2 3/3 | 4/4 | 5/5 6/6 6/6");
    EXPECT_EQ(row->getNumColumns(), 4);
    EXPECT_TRUE(snapshot.oneUndoRestores());
}

TEST_F(ModulationUserRuleTest, DeleteRemovesTheRuleEverywhereEvenWhenItsColumnGoes)
{
    struct Case
    {
        std::vector<RuleList> lists;
        int column;
        const char* after;
        int columnsAfter;
    };
    // In the second case, deleting column 0 removes rule 0 from both lists, leaving one rule in
    // the first list and none in the second. In the last two cases every list empties, and the
    // column being deleted goes with them.
    const std::vector<Case> cases = {
        { { { Rule { 1, 1 }, Rule { 2, 2 } }, { Rule { 3, 3 }, Rule { 4, 4 } } }, 1, "1/1 | 3/3", 1 },
        { { { Rule { 1, 1 }, Rule { 2, 2 } }, { Rule { 3, 3 } } }, 0, "2/2 | ", 1 },
        { { { Rule { 1, 1 } }, { Rule { 3, 3 } }, { Rule { 5, 5 } } }, 0, " |  | ", 0 },
        { { { Rule { 1, 1 } } }, 0, "", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.after);
        bind(c.lists);
        testing_support::UndoSnapshot snapshot(layers, undoManager());
        column(c.column).deleteRule();
        EXPECT_EQ(lists(), c.after);
        EXPECT_EQ(row->getNumColumns(), c.columnsAfter);
        EXPECT_TRUE(snapshot.oneUndoRestores());
    }
}

TEST_F(ModulationUserRuleTest, RuleMenuTicksTheTargetAndItsActionsReachOnlyALiveColumn)
{
    bind({ { Rule { 4, 9 }, Rule { 4, 1 } } });
    // The rule menu holds the target submenu, with the rule's current target ticked (target 1 is
    // "gain"), and the duplicate and delete actions.
    auto menu = column(1).createRuleMenu();
    juce::StringArray texts;
    // The duplicate item's callback is held by reference count, so it is kept after the menu is
    // gone.
    juce::ReferenceCountedObjectPtr<juce::PopupMenu::CustomCallback> duplicate;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.add(item.text);
        if (item.text == "target")
        {
            juce::StringArray ticked;
            for (juce::PopupMenu::MenuItemIterator sub(*item.subMenu); sub.next();)
                if (sub.getItem().isTicked)
                    ticked.add(sub.getItem().text);
            EXPECT_EQ(ticked.joinIntoString(","), "gain");
        }
        if (item.text == "duplicate rule")
            duplicate = item.customCallback;
    }
    EXPECT_EQ(texts.joinIntoString(","), "target,duplicate rule,delete rule");
    ASSERT_NE(duplicate, nullptr);

    // The column goes before the action runs: the action does nothing.
    column(1).deleteRule();
    ASSERT_EQ(row->getNumColumns(), 1);
    // Column 1 has been deleted, but the kept callback still refers to its action: triggering it
    // returns false and leaves the one remaining rule as it was.
    EXPECT_FALSE(duplicate->menuItemTriggered());
    EXPECT_EQ(lists(), "4/9");
}

TEST_F(ModulationUserRuleTest, ColumnPaintsItsPanelWithOneSquareCorner)
{
    bind({ { Rule { 4, 100, 0.5, 2.0, "0-4" } } });
    auto& col = column(0);
    // Painted at scale 1, so image pixels are column pixels.
    const auto image = testing_support::paintToImage(col);
    testing_support::savePictureIfAsked(testing_support::paintToImage(col, 3.0f), "modulation-rule-column");
    const auto panel = col.getSchemeColour(idBackgroundTop);
    EXPECT_EQ(testing_support::pixelAt(image, 1, 1), panel);                       // square corner
    EXPECT_NE(testing_support::pixelAt(image, col.getWidth() - 1, col.getHeight() - 1), panel); // rounded
    // In a 120-wide column, the target button sits in the top-right corner, the source box runs
    // along the bottom, and the two knobs sit side by side.
    EXPECT_EQ(col.getTargetButton().getBounds(), juce::Rectangle<int>(102, 2, 16, 16));
    EXPECT_EQ(col.getSourceCombo().getBounds(), juce::Rectangle<int>(2, 92, 116, 16));
    EXPECT_EQ(col.getMinKnob().getBounds(), juce::Rectangle<int>(11, 38, 42, 42));
    EXPECT_EQ(col.getMaxKnob().getBounds(), juce::Rectangle<int>(67, 38, 42, 42));
}
} // namespace
