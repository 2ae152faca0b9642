#include "frame/LayerListDragDescriptions.h"
#include "ui/layers/LayerListFixture.h"
#include "ui/support/MenuItems.h"
#include "ui/support/MouseInput.h"

using testing_support::LayerListTest;
using testing_support::MouseInput;
using testing_support::ScopedModifiers;

namespace
{
/** Centre of the row of an item, in the tree view's content. */
juce::Point<float> rowCentre(plvq::SelectableTreeItem* item)
{
    return { 60.0f, static_cast<float>(item->getItemPosition(false).getY() + item->getItemHeight() / 2) };
}

/** The items below an item in the list's text form, from the items' own nodes and selection. */
juce::String itemsText(juce::TreeViewItem& parent)
{
    juce::StringArray entries;
    for (int i = 0; i < parent.getNumSubItems(); ++i)
    {
        auto* item = dynamic_cast<plvq::SelectableTreeItem*>(parent.getSubItem(i));
        if (item == nullptr)
            return "not a layer list item";
        auto entry = item->getNode().getProperty(idLabel).toString();
        if (item->isSelected())
            entry << "*";
        if (item->getNode().hasType(idSGroup))
            entry << "{" << itemsText(*item) << "}";
        entries.add(entry);
    }
    return entries.joinIntoString(",");
}

TEST_F(LayerListTest, ItemsFollowChildrenArrivingAndLeavingOneAtATime)
{
    // An undo of a deletion brings the layers back one by one; each new item goes straight to its
    // child's place, and the items of the nodes that stay are kept.
    struct Case
    {
        const char* start;
        std::function<void()> change;
        const char* expected;
        std::vector<const char*> kept;
    };
    const auto layer = [](const char* text) { return testing_support::nodeFromText(text); };
    const Case cases[] = {
        { "L1,L2,L3", [&] { list().addChild(layer("N*"), 0, nullptr); }, "N*,L1,L2,L3",
          { "L1", "L2", "L3" } },
        { "L1,L2,L3", [&] { list().addChild(layer("N"), 2, nullptr); }, "L1,L2,N,L3",
          { "L1", "L2", "L3" } },
        { "L1,L2,L3", [&] { list().addChild(layer("G9"), -1, nullptr); }, "L1,L2,L3,G9{}",
          { "L1", "L2", "L3" } },
        { "L1,L2,L3", [&] { list().removeChild(0, nullptr); }, "L2,L3", { "L2", "L3" } },
        { "L1,L2,L3", [&] { list().removeChild(1, nullptr); }, "L1,L3", { "L1", "L3" } },
        { "L1,G1{L2,L3},L4", [&] { node("G1").addChild(layer("N"), 1, nullptr); },
          "L1,G1{L2,N,L3},L4", { "L1", "G1", "L2", "L3", "L4" } },
        { "L1,G1{L2,L3},L4", [&] { node("G1").removeChild(0, nullptr); }, "L1,G1{L3},L4",
          { "L1", "G1", "L3", "L4" } },
        // A child without an item (not a layer) in the list: the items are brought in line by a walk.
        { "L1,L2", [&]
          {
              list().addChild(juce::ValueTree("somethingelse"), 1, nullptr);
              list().addChild(layer("N"), 1, nullptr);
              list().addChild(layer("M"), 3, nullptr);
              list().removeChild(0, nullptr);
          },
          "N,M,L2", { "L2" } },
        { "L1*,G1{L2*,L3},L4*,L5", [&]
          {
              display->deleteSelection();
              closeTransaction();
              undoManager().undo();
          },
          "L1*,G1{L2*,L3},L4*,L5", { "L5" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        makeDisplay(c.start);
        std::map<juce::String, plvq::SelectableTreeItem*> before;
        for (const auto* label : c.kept)
            before[label] = item(label);
        closeTransaction();
        c.change();
        EXPECT_EQ(itemsText(*display->getTreeView().getRootItem()), c.expected);
        for (const auto& [label, kept] : before)
            EXPECT_EQ(item(label), kept) << label << " keeps its item";
    }
}

TEST_F(LayerListTest, ClicksSelectAndTheTreeMirrorsTheNodes)
{
    makeDisplay("L1,G1{L2,L3},L4");
    MouseInput mouse(content());

    mouse.click(rowCentre(item("G1")));
    EXPECT_EQ(text(), "L1,G1*{L2*,L3*},L4");
    EXPECT_TRUE(item("L2")->isSelected());

    // Ctrl-click on a layer of the selected group cannot deselect it.
    mouse.click(rowCentre(item("L2")), juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(text(), "L1,G1*{L2*,L3*},L4");
    EXPECT_TRUE(item("L2")->isSelected());

    // A plain click on that layer leaves only it selected.
    mouse.click(rowCentre(item("L2")));
    EXPECT_EQ(text(), "L1,G1{L2*,L3},L4");

    mouse.click(rowCentre(item("L4")), juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(text(), "L1,G1{L2*,L3},L4*");
    mouse.click(rowCentre(item("L2")), juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ(text(), "L1,G1{L2,L3},L4*");

    // Tree to items, without writing back.
    closeTransaction();
    node("L1").setProperty(plvq::idSelected, true, nullptr);
    EXPECT_TRUE(item("L1")->isSelected());
    EXPECT_EQ(undoManager().getNumActionsInCurrentTransaction(), 0);

    // A click below the rows deselects everything; with Shift held it does nothing.
    MouseInput empty(display->getTreeView());
    {
        ScopedModifiers shift(juce::ModifierKeys::shiftModifier);
        empty.press({ 50.0f, 200.0f }, juce::ModifierKeys::shiftModifier);
        empty.release({ 50.0f, 200.0f });
    }
    EXPECT_EQ(text(), "L1*,G1{L2,L3},L4*");
    empty.click({ 50.0f, 200.0f });
    EXPECT_EQ(text(), "L1,G1{L2,L3},L4");
}

TEST_F(LayerListTest, OpennessFollowsCollapsedBothWaysAndUndoFromTheButtonsWritesNothing)
{
    makeDisplay("G1*{L1*,L2*},G2*{L3*,L4*},G3{L5,L6}");
    EXPECT_TRUE(item("G1")->isOpen());
    EXPECT_FALSE(node("G1").hasProperty(idCollapsed)); // opening a new item writes nothing

    // Closing one of two selected groups closes both, each writing its own "collapsed".
    closeTransaction();
    item("G1")->setOpen(false);
    EXPECT_TRUE(static_cast<bool>(node("G1").getProperty(idCollapsed)));
    EXPECT_TRUE(static_cast<bool>(node("G2").getProperty(idCollapsed)));
    EXPECT_FALSE(node("G3").hasProperty(idCollapsed));
    EXPECT_FALSE(item("G2")->isOpen());
    closeTransaction();

    // An undo from the header buttons reopens both and writes nothing: redo stays possible.
    processor->undoRedoRunning = true;
    undoManager().undo();
    processor->undoRedoRunning = false;
    EXPECT_TRUE(item("G1")->isOpen());
    EXPECT_TRUE(item("G2")->isOpen());
    EXPECT_FALSE(static_cast<bool>(node("G1").getProperty(idCollapsed)));
    ASSERT_TRUE(undoManager().canRedo());

    // The keyboard's undo and redo leave the flag alone; following the node still writes nothing.
    undoManager().redo();
    EXPECT_FALSE(item("G1")->isOpen());
    EXPECT_FALSE(item("G2")->isOpen());
    undoManager().undo();
    EXPECT_TRUE(item("G2")->isOpen());
    EXPECT_TRUE(undoManager().canRedo());

    // A group built from a collapsed node starts closed.
    node("G3").setProperty(idCollapsed, true, nullptr);
    list().moveChild(2, 0, nullptr);
    EXPECT_FALSE(item("G3")->isOpen());
}

TEST_F(LayerListTest, DropsThroughTheTreeViewAsATable)
{
    struct Case
    {
        const char* list;
        const char* description;
        float y; // in the tree view; rows are 16 px from the top
        const char* after;
        const char* collapsed = "";
    };
    const Case cases[] = {
        // W and X dropped between Y and Z
        { "W*,X*,Y,Z", "SampleListDragSample", 49.0f, "Y,W*,X*,Z" },
        // onto a closed group: at its start, in list order
        { "L1*,G1{L2,L3},L4*", "SampleListDragSample", 24.0f, "G1{L1*,L4*,L2,L3}", "G1" },
        // onto an unselected top-level layer: a new group where the target stood
        { "W*,T,X", "SampleListDragSample", 24.0f, "Group{T,W*},X" },
        // between the layers of an open group
        { "L1*,G2{L2,L3}", "SampleListDragSample", 47.0f, "G2{L2,L1*,L3}" },
        // a group over a closed group goes to the top-level gap
        { "G1*{L1*,L2*},L0,G2{L3,L4}", "SampleListDragSampleGroup", 72.0f, "L0,G1*{L1*,L2*},G2{L3,L4}", "G2" },
        // a group over the layers of an open group is refused
        { "G1*{L1*,L2*},G2{L3,L4}", "SampleListDragSampleGroup", 72.0f, "G1*{L1*,L2*},G2{L3,L4}" },
        // a selection holding a group, dragged by one of its layers into another group: refused
        { "G1*{L1*,L2*},G2{L3,L4}", "SampleListDragSample", 72.0f, "G1*{L1*,L2*},G2{L3,L4}" },
        // ... and onto a top-level layer
        { "G1*{L1*,L2*},L5", "SampleListDragSample", 56.0f, "G1*{L1*,L2*},L5" },
    };
    for (const auto& c : cases)
    {
        makeDisplay(c.list);
        if (juce::String(c.collapsed).isNotEmpty())
            node(c.collapsed).setProperty(idCollapsed, true, nullptr);
        settle();
        const auto before = text();
        closeTransaction();
        display->getTreeView().itemDropped({ juce::String(c.description), &display->getTreeView(),
                                             { 60, static_cast<int>(c.y) } });
        EXPECT_EQ(text(), c.after) << c.list;
        closeTransaction();
        if (text() != before)
        {
            undoManager().undo();
            EXPECT_EQ(text(), before) << "undo of " << c.list;
        }
        display.reset();
    }
}

TEST_F(LayerListTest, FilesDropAtTheInsertionPoint)
{
    makeDisplay("L1,G1{L2,L3},L4");
    auto& view = display->getTreeView();
    view.filesDropped({ "/tmp/a.wav", "/tmp/b.wav" }, 60, 46); // between L2 and L3 of the open group
    EXPECT_EQ(text(), "L1,G1{L2,a,b,L3},L4");
    view.filesDropped({ "/tmp/c.wav" }, 60, 230); // below the rows: appended
    EXPECT_EQ(text(), "L1,G1{L2,a,b,L3},L4,c");
    EXPECT_EQ(editor->addedFiles.size(), 3);
}

TEST_F(LayerListTest, RightClicksOnRowsReachTheListAndTheUniqueNameIsTypeAndLabel)
{
    makeDisplay("L1,G1{L2,L3}");
    EXPECT_EQ(item("L1")->getUniqueName(), "sampleL1");
    EXPECT_EQ(item("G1")->getUniqueName(), "sgroupG1");
    juce::ValueTree bare(idSynth1);
    plvq::SelectableTreeItem unlabelled(bare, nullptr);
    EXPECT_EQ(unlabelled.getUniqueName(), "synth1");

    // A right click on a row goes to the list's listener (which opens the layer menu) and keeps a
    // selected row selected.
    struct RightClicks : plvq::CustomTreeViewListener
    {
        void treeViewRightClicked(const juce::MouseEvent& e) override { positions.add(e.getPosition()); }
        juce::Array<juce::Point<int>> positions;
    } rightClicks;
    display->getTreeView().listener = &rightClicks;
    node("L2").setProperty(plvq::idSelected, true, nullptr);
    MouseInput mouse(content());
    mouse.press(rowCentre(item("L2")), {}, juce::ModifierKeys::rightButtonModifier);
    mouse.release(rowCentre(item("L2")));
    EXPECT_EQ(text(), "L1,G1{L2*,L3}");
    ASSERT_EQ(rightClicks.positions.size(), 1);
    EXPECT_EQ(rightClicks.positions[0], rowCentre(item("L2")).toInt());
    display->getTreeView().listener = display.get();
}

TEST_F(LayerListTest, SelectionEditsReachLayersHiddenInAClosedGroup)
{
    // L1 was selected in the open group, the group was closed and the editor opened again: L1 has
    // no row now, but it is part of the selection the list's edits act on.
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    struct Case
    {
        const char* edit;
        std::function<void()> run;
        const char* after;
    };
    const auto menu = [this](const char* text)
    {
        return [this, text]
        {
            const auto layerMenu = display->createLayerMenu();
            const auto* menuItem = testing_support::findMenuItem(layerMenu, text);
            ASSERT_NE(menuItem, nullptr);
            EXPECT_TRUE(menuItem->isEnabled) << text;
            testing_support::chooseMenuItem(layerMenu, text);
        };
    };
    const auto key = [this](juce::KeyPress press) { return [this, press] { display->keyPressed(press); }; };
    const Case cases[] = {
        { "plain click on L4", [this] { MouseInput(content()).click(rowCentre(item("L4"))); },
          "G1{L1,L2,L5},L3,L4*,L6" },
        { "delete selection", menu("delete selection"), "G1{L2,L5},L4,L6" },
        { "Delete", key(juce::KeyPress(juce::KeyPress::deleteKey)), "G1{L2,L5},L4,L6" },
        { "duplicate selection", menu("duplicate selection"), "G1{L1,L1*,L2,L5},L3,L3*,L4,L6" },
        { "Ctrl-D", key(juce::KeyPress('d', ctrl, 4)), "G1{L1,L1*,L2,L5},L3,L3*,L4,L6" },
        { "drag between L4 and L6",
          [this]
          {
              auto& view = display->getTreeView();
              view.itemDropped({ dragDescriptionSample, &view, { 60, 49 } });
          },
          "G1{L2,L5},L4,L1*,L3*,L6" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.edit);
        makeDisplay("G1{L1*,L2,L5},L3*,L4,L6");
        node("G1").setProperty(idCollapsed, true, nullptr);
        reopenDisplay();
        ASSERT_EQ(item("L1"), nullptr) << "no row for the hidden layer";
        closeTransaction();
        c.run();
        EXPECT_EQ(text(), juce::String(c.after));
        display.reset();
    }
}
} // namespace
