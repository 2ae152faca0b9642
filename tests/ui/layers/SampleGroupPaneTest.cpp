/*
 * Tests the table pane that lists the selected layers of the list, given as text in which * marks
 * a selected entry. The pane's rows follow selection changes, and the column selection is set by
 * header clicks and cleared by cell presses. Per-cell popups write gains or labels as one undo
 * step, to one row or to every row. The actions menu sorts the selection, or builds groups through
 * a text-input dialog opened by a deferred call. The pane is owned by the fixture so one test can
 * destroy it while the dialog is open.
 */
#include "ui/layers/LayerListFixture.h"
#include "ui/layers/LayerTableEdits.h"
#include "ui/layers/SGPCell.h"
#include "ui/layers/SampleGroupPane.h"
#include "ui/support/MenuItems.h"
#include "ui/support/MouseInput.h"

using testing_support::LayerListTest;
using testing_support::chooseMenuItem;
using testing_support::MouseInput;

namespace
{
// The character expected between a peak value and its "dB" unit.
const juce::String thin = juce::String::charToString(0x2009);

class SampleGroupPaneTest : public LayerListTest
{
protected:
    // Resets the pane before the base fixture's members are destroyed.
    ~SampleGroupPaneTest() override { pane.reset(); }

    void makePane(const juce::String& listText)
    {
        testing_support::fillList(list(), listText);
        pane = std::make_unique<SampleGroupPane>(editor.get());
        editor->addAndMakeVisible(*pane);
        pane->setBounds(0, 0, 444, 220);
        settle();
    }

    SGPCell* cell(int columnId, int row) const
    {
        // Null when the table has no cell component at that place or of that type.
        return dynamic_cast<SGPCell*>(pane->getTable().getCellComponent(columnId, row));
    }

    /** Opens the popup of the cell, types the text into it. */
    SGPCell& edit(int columnId, int row, const juce::String& text)
    {
        auto* c = cell(columnId, row);
        EXPECT_NE(c, nullptr);
        // A press on a cell opens its popup. If there is no editor, the text is not typed, and the
        // expectations above already report it.
        MouseInput(*c).press({ 4.0f, 4.0f });
        EXPECT_TRUE(c->isEditing());
        if (auto* editorField = c->getEditor())
            editorField->setText(text, false);
        return *c;
    }

    juce::String rowLabels() const
    {
        juce::StringArray labels;
        // Labels come in row order, which is the order of the selected layers in the list.
        for (const auto& layer : pane->getRowLayers())
            labels.add(layer.getProperty(idLabel).toString());
        return labels.joinIntoString(",");
    }

    // A layer with no gain stored reads as 0.
    double gainOf(const juce::String& label) const { return node(label).getProperty(plvq::idGain, 0.0); }

    std::unique_ptr<SampleGroupPane> pane;
};

// JUCE's MenuItemIterator walks only the top level by default, and a separator appears as an item
// with empty text, which gives the "||" in the menu test.
std::vector<juce::PopupMenu::Item> items(const juce::PopupMenu& menu)
{
    std::vector<juce::PopupMenu::Item> result;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        result.push_back(it.getItem());
    return result;
}

TEST_F(SampleGroupPaneTest, RowsFollowTheSelectionAndShowTheirTexts)
{
    // Selected layers inside a group become rows too, in list order: L1 then Y2.
    makePane("L1*,G1{Y2*,L3},L4");
    node("L1").setProperty(idMaxPeakGain, -12.34, nullptr);
    EXPECT_EQ(rowLabels(), "L1,Y2");
    ASSERT_NE(cell(plvq::layerTablePeak, 0), nullptr);
    // A peak of -12.34 shows one decimal; a layer with no peak shows "-" in the peak+gain column.
    EXPECT_EQ(cell(plvq::layerTablePeak, 0)->getValueLabel().getText(), "-12.3" + thin + "dB");
    EXPECT_EQ(cell(plvq::layerTablePeakPlusGain, 1)->getValueLabel().getText(), "-");

    node("L4").setProperty(plvq::idSelected, true, nullptr);
    EXPECT_EQ(rowLabels(), "L1,Y2,L4");
    list().appendChild(testing_support::nodeFromText("L5*"), nullptr);
    EXPECT_EQ(rowLabels(), "L1,Y2,L4,L5");
    EXPECT_EQ(pane->getTable().getNumRows(), 4);
    EXPECT_EQ(cell(plvq::layerTableLabel, 3)->getValueLabel().getText(), "L5");

    // Hidden (another page of the sound editor shows) it leaves the rows until it shows again.
    pane->setVisible(false);
    // While the pane is hidden, it keeps its rows; showing it again rebuilds them from the
    // selection.
    node("L1").setProperty(plvq::idSelected, false, nullptr);
    EXPECT_EQ(rowLabels(), "L1,Y2,L4,L5");
    pane->setVisible(true);
    EXPECT_EQ(rowLabels(), "Y2,L4,L5");
    EXPECT_EQ(pane->getTable().getNumRows(), 3);
}

TEST_F(SampleGroupPaneTest, ColumnSelection)
{
    makePane("L1*,L2*");
    auto& header = dynamic_cast<SampleGroupPaneHeader&>(pane->getTable().getHeader());
    header.columnClicked(plvq::layerTableGain, {});
    EXPECT_EQ(pane->getSelectedColumn(), plvq::layerTableGain);
    // Clicking the selected column's header again clears the selection to -1.
    header.columnClicked(plvq::layerTableGain, {});
    EXPECT_EQ(pane->getSelectedColumn(), -1);

    header.columnClicked(plvq::layerTableGain, {});
    MouseInput(*cell(plvq::layerTablePeak, 0)).press({ 4.0f, 4.0f }); // another column's cell
    EXPECT_EQ(pane->getSelectedColumn(), -1);

    header.columnClicked(plvq::layerTableLabel, {});
    // The coordinates assume a 20-pixel header and 18-pixel rows: 20 + 18 + 4 lands in row 1, and
    // 20 + 2 * 18 + 4 lands below the two rows.
    pane->getTable().pressedAt({ 20, 20 + 18 + 4 }); // the second row
    EXPECT_EQ(pane->getSelectedColumn(), plvq::layerTableLabel);
    pane->getTable().pressedAt({ 20, 20 + 2 * 18 + 4 }); // below the last row
    EXPECT_EQ(pane->getSelectedColumn(), -1);
}

TEST_F(SampleGroupPaneTest, PopupCommitsAsOneStep)
{
    makePane("L1*,L2*,Y3*");
    node("L1").setProperty(idMaxPeakGain, -20.0, nullptr);
    node("L2").setProperty(idMaxPeakGain, -6.0, nullptr);
    enum class Close
    {
        returnKey,
        shiftReturn,
        allButton,
        escape,
        clickOutside
    };
    struct Case
    {
        int selectedColumn;
        int column;
        int row;
        const char* typed;
        Close close;
        double gains[3]; // L1, L2, Y3 afterwards; all start at 0
    };
    // A peak+gain entry sets gain = typed - peak, so 0 on L1 (peak -20) gives 20. When the edited
    // column is the selected one, Return writes every row: -3 gives 17, 3, and -3 for Y3, which
    // has no peak. Escape or empty text writes nothing.
    const Case cases[] = {
        { -1, plvq::layerTableGain, 0, "-6 dB", Close::returnKey, { -6.0, 0.0, 0.0 } },
        { -1, plvq::layerTableGain, 1, "50", Close::shiftReturn, { 0.0, 36.0, 0.0 } },
        { -1, plvq::layerTablePeakPlusGain, 0, "0", Close::clickOutside, { 20.0, 0.0, 0.0 } },
        { -1, plvq::layerTableGain, 0, "-6", Close::escape, { 0.0, 0.0, 0.0 } },
        { -1, plvq::layerTableGain, 0, "", Close::returnKey, { 0.0, 0.0, 0.0 } },
        { -1, plvq::layerTableGain, 2, "3", Close::allButton, { 3.0, 3.0, 3.0 } },
        { plvq::layerTablePeakPlusGain, plvq::layerTablePeakPlusGain, 1, "-3", Close::returnKey, { 17.0, 3.0, -3.0 } },
    };
    for (const auto& c : cases)
    {
        for (const auto* label : { "L1", "L2", "Y3" })
            node(label).setProperty(plvq::idGain, 0.0, nullptr);
        undoManager().clearUndoHistory();
        // Closing the transaction keeps the setup writes apart from the popup's writes.
        closeTransaction();
        pane->setSelectedColumn(c.selectedColumn);
        auto& opened = edit(c.column, c.row, c.typed);
        switch (c.close)
        {
            case Close::returnKey: opened.textEditorReturnKeyPressed(*opened.getEditor()); break;
            case Close::shiftReturn:
                opened.getEditor()->getParentComponent()->keyPressed(
                    juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0));
                break;
            case Close::allButton: opened.buttonClicked(opened.getAllButton()); break;
            case Close::escape: opened.textEditorEscapeKeyPressed(*opened.getEditor()); break;
            case Close::clickOutside:
                opened.getEditor()->getParentComponent()->inputAttemptWhenModal();
                break;
        }
        EXPECT_FALSE(opened.isEditing());
        const juce::String where = "column " + juce::String(c.column) + " row " + juce::String(c.row) + " typed '"
                                   + c.typed + "'";
        EXPECT_DOUBLE_EQ(gainOf("L1"), c.gains[0]) << where;
        EXPECT_DOUBLE_EQ(gainOf("L2"), c.gains[1]) << where;
        EXPECT_DOUBLE_EQ(gainOf("Y3"), c.gains[2]) << where;
        closeTransaction();
        // All three gains returning to 0 after one undo shows that the popup's writes were one
        // step.
        undoManager().undo();
        for (const auto* label : { "L1", "L2", "Y3" })
            EXPECT_DOUBLE_EQ(gainOf(label), 0.0) << "undo: " << where;
    }

    // With the label column selected, one Return renames every row.
    pane->setSelectedColumn(plvq::layerTableLabel);
    auto& opened = edit(plvq::layerTableLabel, 0, "Tom");
    opened.textEditorReturnKeyPressed(*opened.getEditor());
    EXPECT_EQ(text(), "Tom*,Tom*,Tom*");
}

TEST_F(SampleGroupPaneTest, AnEditOpenWhileTheSelectionChangesWritesToItsOwnLayer)
{
    makePane("L1*,L2,L3");
    // The popup stays bound to the layer it was opened on, not to its row.
    auto& opened = edit(plvq::layerTableGain, 0, "-9");
    // The host undoes a selection change, say: another layer now fills the row.
    node("L3").setProperty(plvq::idSelected, true, nullptr);
    node("L1").setProperty(plvq::idSelected, false, nullptr);
    EXPECT_EQ(rowLabels(), "L3");
    ASSERT_TRUE(opened.isEditing());
    opened.textEditorReturnKeyPressed(*opened.getEditor());
    EXPECT_DOUBLE_EQ(gainOf("L1"), -9.0);
    EXPECT_DOUBLE_EQ(gainOf("L3"), 0.0);

    // A row that disappears takes its popup with it and writes nothing.
    auto& gone = edit(plvq::layerTableGain, 0, "-12");
    juce::ignoreUnused(gone);
    // Deselecting L3 leaves no rows, so the open popup is closed without writing.
    node("L3").setProperty(plvq::idSelected, false, nullptr);
    settle();
    EXPECT_DOUBLE_EQ(gainOf("L3"), 0.0);
}

TEST_F(SampleGroupPaneTest, ActionsMenuSortsAndBuildsGroups)
{
    makePane("L3*,x,G1{L1*,y,L2*}");
    const auto menu = pane->createActionsMenu();
    juce::StringArray texts;
    for (const auto& item : items(menu))
    {
        texts.add(item.text);
        EXPECT_TRUE(item.isEnabled);
    }
    EXPECT_EQ(texts.joinIntoString("|"), "sort selection by label|sort selection by waveform peak|"
                                         "sort selection by peak+gain|reverse selection order||group builder..");

    closeTransaction();
    chooseMenuItem(menu, "sort selection by label");
    // Sorting keeps the selected entries' places and reorders their labels across them; x and y
    // stay put.
    EXPECT_EQ(text(), "L1*,x,G1{L2*,y,L3*}");
    closeTransaction();
    undoManager().undo();
    EXPECT_EQ(text(), "L3*,x,G1{L1*,y,L2*}");

    // The builder asks later, and reads the selection when the number arrives.
    chooseMenuItem(pane->createActionsMenu(), "group builder..");
    // Choosing the item opens nothing; the single deferred call opens the dialog.
    EXPECT_TRUE(services->textInputs.empty());
    EXPECT_EQ(services->runDeferred(), 1);
    ASSERT_EQ(services->textInputs.size(), 1u);
    EXPECT_EQ(services->textInputs.front().request.title, "Group Builder");
    EXPECT_EQ(services->textInputs.front().request.text1, "4");
    // Selecting x before answering puts four layers in pairs of two, leaving the unselected y
    // outside the groups.
    node("x").setProperty(plvq::idSelected, true, nullptr);
    services->answerTextInput(false, "2");
    EXPECT_EQ(text(), "Group*{L3*,x*},Group*{L1*,L2*},y");

    chooseMenuItem(pane->createActionsMenu(), "group builder..");
    services->runDeferred();
    const auto before = text();
    // An answer with true changes nothing.
    services->answerTextInput(true);
    EXPECT_EQ(text(), before);

    // The pane closing with the dialog open: the answer finds nothing to do.
    chooseMenuItem(pane->createActionsMenu(), "group builder..");
    services->runDeferred();
    // The answer then arrives after the pane is gone, and must change nothing.
    pane.reset();
    services->answerTextInput(false, "2");
    EXPECT_EQ(text(), before);
}
} // namespace
