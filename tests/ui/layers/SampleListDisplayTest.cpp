/*
 * Tests for the layer list display, each built by the fixture from a list text and read back with
 * text() in the same notation: "*" marks a selected node, "{...}" holds a group's layers and "#n"
 * gives a layer a sound id. Tests drive the display through its layer menu, keys, clicks and group
 * rows, then compare the text. Many close the open transaction first and undo afterwards, so each
 * action must be one undo step that restores the earlier text. enabledTexts, Auditions and
 * groupRow read menus, preview events and row components for these checks.
 */
#include "ui/layers/LayerListFixture.h"
#include "ui/layers/PlaybackHighlight.h"
#include "ui/layers/SampleListGroupContent.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/MenuItems.h"
#include "ui/support/MouseInput.h"

#include <map>

using testing_support::LayerListTest;
using testing_support::chooseMenuItem;

namespace
{
/** The texts of the menu's enabled items (separators left out), "|" between. */
juce::String enabledTexts(const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    // Items are taken in menu order, so the expected strings below must list entries in the order
    // the menu adds them.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (const auto& item = it.getItem(); ! item.isSeparator && item.text.isNotEmpty() && item.isEnabled)
            texts.add(item.text);
    return texts.joinIntoString("|");
}

/** Records the auditions posted to "guievents" (the processor handles and removes them at once). */
struct Auditions : juce::ValueTree::Listener
{
    // The listener is registered for the object's whole lifetime, and the destructor removes it
    // before the tree handle is released.
    explicit Auditions(juce::ValueTree events) : guiEvents(std::move(events)) { guiEvents.addListener(this); }
    ~Auditions() override { guiEvents.removeListener(this); }

    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree& child) override
    {
        // Only preview children count; their storage property is kept as text, such as "-2" for a
        // group or "7" for a layer with sound id 7.
        if (child.hasType(idSListPreview))
            values.add(child.getProperty(idStorage).toString());
    }

    // Returns and clears the record, so each check sees only the auditions since the previous
    // take, and "" when there were none.
    juce::String take()
    {
        const auto text = values.joinIntoString(",");
        values.clear();
        return text;
    }

    juce::ValueTree guiEvents;
    juce::StringArray values;
};

// Hit-tests 8 px below the top of the item's row at x = 60, then walks up the parents to the first
// group row, or returns nullptr if none encloses that point. The tests call settle() first so the
// rows are laid out.
SampleListGroupContent* groupRow(juce::Component& content, plvq::SelectableTreeItem* item)
{
    for (auto* c = content.getComponentAt(60, item->getItemPosition(false).getY() + 8); c != nullptr;
         c = c->getParentComponent())
        if (auto* row = dynamic_cast<SampleListGroupContent*>(c))
            return row;
    return nullptr;
}

TEST_F(LayerListTest, LayerMenuStatesAndActions)
{
    struct Case
    {
        const char* list;
        const char* enabled;
    };
    // "select all" appears only while some node is unselected, "create group" only with two or
    // more selected layers, and "ungroup" only with a selected group. Duplicate, delete and
    // deselect need a selection.
    const Case cases[] = {
        { "", "add sample layer..|add synth layer|record samples.." },
        { "L1*,L2", "add sample layer..|add synth layer|record samples..|duplicate selection|delete selection|"
                    "select all|deselect" },
        { "L1*", "add sample layer..|add synth layer|record samples..|duplicate selection|delete selection|deselect" },
        { "L1*,L2*", "add sample layer..|add synth layer|record samples..|create group|duplicate selection|"
                     "delete selection|deselect" },
        { "G1*{L1*,L2*},L3", "add sample layer..|add synth layer|record samples..|ungroup|duplicate selection|"
                             "delete selection|select all|deselect" },
    };
    for (const auto& c : cases)
    {
        makeDisplay(c.list);
        EXPECT_EQ(enabledTexts(display->createLayerMenu()), c.enabled) << c.list;
        display.reset();
    }

    makeDisplay("L1*,L2*,L3");
    chooseMenuItem(display->createLayerMenu(), "create group");
    EXPECT_EQ(text(), "Group*{L1*,L2*},L3");
    chooseMenuItem(display->createLayerMenu(), "ungroup");
    EXPECT_EQ(text(), "L1*,L2*,L3");
    chooseMenuItem(display->createLayerMenu(), "select all");
    EXPECT_EQ(text(), "L1*,L2*,L3*");
    chooseMenuItem(display->createLayerMenu(), "deselect");
    EXPECT_EQ(text(), "L1,L2,L3");

    // The load dialog is not opened from inside the menu callback but posted as a 10 ms deferred
    // call.
    chooseMenuItem(display->createLayerMenu(), "add sample layer..");
    EXPECT_EQ(editor->loadDialogs, 0); // 10 ms later, after the menu has closed
    ASSERT_EQ(services->deferred.size(), 1u);
    EXPECT_EQ(services->deferred[0].milliseconds, 10);
    services->runDeferred();
    EXPECT_EQ(editor->loadDialogs, 1);
    // The second request is also deferred, but the display is destroyed before it runs, so running
    // the deferred calls yields 0 and no second dialog opens.
    chooseMenuItem(display->createLayerMenu(), "add sample layer..");
    display.reset(); // closed within the 10 ms
    EXPECT_EQ(services->runDeferred(), 0);
    EXPECT_EQ(editor->loadDialogs, 1);

    makeDisplay("L1*,L2");
    // "record samples.." clears the selection and switches the sound edit tab from 0 to 7.
    params().setProperty(idSoundEditTab, 0, nullptr);
    chooseMenuItem(display->createLayerMenu(), "record samples..");
    EXPECT_EQ(text(), "L1,L2");
    EXPECT_EQ(static_cast<int>(params().getProperty(idSoundEditTab)), 7);
}

TEST_F(LayerListTest, EmptyListHintAndEmptyAreaClicks)
{
    makeDisplay();
    EXPECT_EQ(display->getTreeView().getNumRowsInTree(), 0);
    // The hint contains the U+FB01 ligature character, so the match has to include it instead of
    // the two letters.
    EXPECT_TRUE(display->getHintText().contains(juce::String::charToString(0xFB01) + "les to\nload samples"));
    testing_support::MouseInput(display->getTreeView()).click({ 60.0f, 100.0f });
    EXPECT_EQ(editor->loadDialogs, 1);
}

TEST_F(LayerListTest, SynthLayersGoAfterTheLastSelectedLayer)
{
    struct Case
    {
        const char* list;
        bool selectOnLoad;
        const char* after;
    };
    // With nothing selected the synth layer is appended at the end. Otherwise it goes after the
    // last selected layer, inside that layer's group. With select-on-load it becomes the only
    // selected node.
    const Case cases[] = {
        { "L1,L2", false, "L1,L2,Synth" },
        { "L1,G1{L2*,L3},L4", false, "L1,G1{L2*,Synth,L3},L4" },
        { "L1*,G1{L2*,L3},L4", true, "L1,G1{L2,Synth*,L3},L4" },
    };
    for (const auto& c : cases)
    {
        globalParams().setProperty(idSelectSamplesOnLoad, c.selectOnLoad, nullptr);
        makeDisplay(c.list);
        const auto before = text();
        // Closing the transaction keeps the add apart from the display's setup, so the single undo
        // below must restore the text exactly.
        closeTransaction();
        display->addSynthLayer();
        EXPECT_EQ(text(), c.after) << c.list;
        const auto synth = node("Synth");
        EXPECT_TRUE(synth.hasType(idSynth1));
        EXPECT_TRUE(synth.hasProperty(idStorage)) << "the pool made its sound";
        closeTransaction();
        undoManager().undo();
        EXPECT_EQ(text(), before);
        display.reset();
    }
}

TEST_F(LayerListTest, KeysAsJuceDeliversThemOnLinux)
{
    // G2 holds layers and is selected, as is L7 with sound id 7, so plain A auditions both, as the
    // next check shows.
    makeDisplay("L1#1,G1{L2#2,L3#3},L4#4,G2*{L5#5,L6#6},L7*#7");
    Auditions auditions(processor->guiEventsTree);
    const auto ctrl = juce::ModifierKeys::ctrlModifier;

    // Plain A: the selected group (the second holding layers) by -2, then the selected layer.
    EXPECT_TRUE(display->keyPressed(juce::KeyPress('a', {}, 'a')));
    EXPECT_EQ(auditions.take(), "-2,7");
    // Shift-A is not handled; returning false leaves the key to the rest of the window.
    EXPECT_FALSE(display->keyPressed(juce::KeyPress('A', juce::ModifierKeys::shiftModifier, 'A')));

    // Ctrl-A arrives as the letter with the control modifier and a control character.
    EXPECT_TRUE(display->keyPressed(juce::KeyPress('a', ctrl, 1)));
    EXPECT_EQ(text(), "L1*,G1*{L2*,L3*},L4*,G2*{L5*,L6*},L7*");

    makeDisplay("L1*,L2,L3*");
    closeTransaction();
    // Ctrl-D arrives as control character 4. Each selected layer gets a copy right after it; the
    // copy takes the selection and the original loses it.
    EXPECT_TRUE(display->keyPressed(juce::KeyPress('d', ctrl, 4)));
    EXPECT_EQ(text(), "L1,L1*,L2,L3,L3*");
    closeTransaction();
    // Shift-Backspace is not consumed and changes nothing; plain Backspace then deletes both
    // selected copies.
    EXPECT_FALSE(display->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ(text(), "L1,L1*,L2,L3,L3*");
    EXPECT_TRUE(display->keyPressed(juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_EQ(text(), "L1,L2,L3");
    // The selected flag is set on the tree directly, and Delete acts on it, so the display reads
    // the selection from the tree.
    node("L2").setProperty(plvq::idSelected, true, nullptr);
    EXPECT_TRUE(display->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(text(), "L1,L3");

    // Nothing selected: A is left to the page and the editor.
    EXPECT_FALSE(display->keyPressed(juce::KeyPress('a', {}, 'a')));
    EXPECT_EQ(auditions.take(), "");
}

TEST_F(LayerListTest, SelectAllMarksOnlyLayersAndGroups)
{
    // Each layer carries its envelope and modulation nodes, as layers of a real state do.
    const auto nodesMarkedSelected = [](const juce::ValueTree& list)
    {
        juce::StringArray marked;
        // Recurses in tree order and collects the type of every node that has the selected
        // property at all, whatever its value, so extra marks on envelope, stage or modulation
        // nodes would show up.
        std::function<void(const juce::ValueTree&)> walk = [&](const juce::ValueTree& node)
        {
            for (const auto& child : node)
            {
                if (child.hasProperty(plvq::idSelected))
                    marked.add(child.getType().toString());
                walk(child);
            }
        };
        walk(list);
        return marked.joinIntoString(",");
    };
    const std::pair<const char*, std::function<void()>> ways[] = {
        { "Ctrl-A", [this] { display->keyPressed(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 1)); } },
        { "select all", [this] { chooseMenuItem(display->createLayerMenu(), "select all"); } },
    };
    for (const auto& [way, selectAll] : ways)
    {
        SCOPED_TRACE(way);
        makeDisplay("L1,G1{L2,Y3},Y4");
        for (const auto* label : { "L1", "L2", "Y3", "Y4" })
        {
            auto layer = node(label);
            juce::ValueTree envelope(plvq::idEnvVol);
            envelope.appendChild(juce::ValueTree(plvq::idStages), nullptr);
            layer.appendChild(envelope, nullptr);
            layer.appendChild(juce::ValueTree(idModList), nullptr);
        }
        selectAll();
        EXPECT_EQ(text(), "L1*,G1*{L2*,Y3*},Y4*");
        // The types follow tree order L1, G1, L2, Y3, Y4, which shows the Y labels are synth
        // layers and that no nested node was marked.
        EXPECT_EQ(nodesMarkedSelected(list()), juce::String("sample,sgroup,sample,synth1,synth1"));
        display.reset();
    }
}

TEST_F(LayerListTest, DeletingAGroupsLayerAndItsGroupDissolvesWhatIsLeft)
{
    makeDisplay("L1,G1{L2*,L3},L4*");
    closeTransaction();
    // L2 and L4 go, leaving G1 with only L3, so the group is dissolved and L3 moves to the top
    // level.
    display->deleteSelection();
    EXPECT_EQ(text(), "L1,L3");
    closeTransaction();
    undoManager().undo();
    EXPECT_EQ(text(), "L1,G1{L2*,L3},L4*");
}

TEST_F(LayerListTest, RowNumbersSkipEmptyGroupsAndLayersInGroups)
{
    makeDisplay("G1{L1,L2},G0{},L3,G2{L4,L5},L6,L7,L8,L9,L10,L11,L12");
    node("G2").setProperty(idCollapsed, true, nullptr);
    settle();
    // The entries are the visible rows: G1=1, its two layers 0, the empty G0 0, then L3=2 and the
    // collapsed G2=3. G2's layers have no rows, and L6 to L12 count on from 4 to 10.
    const std::vector<int> expected { 1, 0, 0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    EXPECT_EQ(display->getEntryNumbers(), expected);

    // The badge frame of entry 1 is drawn in "textmain" at the right end of its row: its left
    // edge runs through the column's first pixel (x′ + 0.5).
    const auto image = display->createComponentSnapshot(display->getLocalBounds(), false, 1.0f);
    const auto ring = image.getPixelAt(180 - 16, 8);
    const auto inside = image.getPixelAt(180 - 16 + 7, 3);
    EXPECT_NE(ring, inside);
}

TEST_F(LayerListTest, PlaybackHighlightFromPublishedRecords)
{
    makeDisplay("L1#1,G1{L2#2,L3#3},L4");
    // Each record holds a time, a sound id and a gain, and the blob below is their raw bytes.
    const plvq::SoundPlaybackEvent events[] = { { 9.75, 1, 0.8f }, { 9.9, 3, 0.5f }, { 8.0, 2, 1.0f }, { 9.5, 1, 0.8f } };
    const juce::MemoryBlock blob(events, sizeof(events));
    auto playback = root().getChildWithName(idTrig).getChildWithName(idPlaybackEvents);
    ASSERT_TRUE(playback.isValid());
    playback.setProperty(plvq::idVd, blob, nullptr);
    params().setProperty(plvq::idTimestamp, 10.0, nullptr);
    // The later record of sound 1 (0.5 s old) has faded out.
    EXPECT_FLOAT_EQ(item("L1")->highlightLevel, 0.0f);
    // At time 10, L3's record (9.9, gain 0.5) is 0.1 s old and gives 0.4. L2's record at 8.0, 2 s
    // old, leaves G1 at L3's level.
    EXPECT_NEAR(item("L3")->highlightLevel, 0.4f, 1e-6);
    EXPECT_NEAR(item("G1")->highlightLevel, 0.4f, 1e-6); // the brightest of its layers
    EXPECT_FLOAT_EQ(item("L4")->highlightLevel, 0.0f);   // no sound id

    const std::map<int, float> levels = plvq::playbackLevels({ { 9.75, 5, 0.8f } }, 10.0);
    EXPECT_NEAR(levels.at(5), 0.4f, 1e-6); // 0.25 s old at gain 0.8
    // A record stamped after the current time gives its full gain, 0.8.
    EXPECT_FLOAT_EQ(plvq::playbackLevels({ { 10.5, 5, 0.8f } }, 10.0).at(5), 0.8f);
    EXPECT_TRUE(plvq::decodePlaybackEvents(juce::var("text")).empty());
    // The first 20 bytes of the blob decode to exactly one record; a var that is not a blob
    // decodes to none.
    const juce::MemoryBlock partial(events, 20);
    EXPECT_EQ(plvq::decodePlaybackEvents(partial).size(), 1u);
}

TEST_F(LayerListTest, GroupRowMenuListenAndRenames)
{
    // GB and GC are selected, GA is not, and G0 is an empty group.
    makeDisplay("G0{},L1,GA{L2,L3},GB*{L4,L5},GC*{L6,L7}");
    settle();
    auto* row = groupRow(content(), item("GA"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getNameLabel().getText(), "GA");
    EXPECT_EQ(row->getModeButton().getBounds().getWidth(), 22);

    // Modes go to the row's group and every selected group, as one undo step.
    closeTransaction();
    // Result 1002 is the menu's "sequence" item, and it writes mode 2.
    row->applyGroupMenuResult(1002);
    for (const auto* label : { "GA", "GB", "GC" })
        EXPECT_EQ(static_cast<int>(node(label).getProperty(idSGroupMode)), 2) << label;
    closeTransaction();
    undoManager().undo();
    EXPECT_NE(static_cast<int>(node("GB").getProperty(idSGroupMode)), 2);

    // Listen: the first group that holds layers is -1, the second -2; an empty one counts not.
    Auditions auditions(processor->guiEventsTree);
    row->getListenButton().triggerClick();
    testing_support::runMessageLoopFor(20);
    EXPECT_EQ(auditions.take(), "-1");

    // Renaming a selected group renames every selected group.
    auto* selectedRow = groupRow(content(), item("GB"));
    ASSERT_NE(selectedRow, nullptr);
    closeTransaction();
    // GA is not selected and keeps its name, while both selected groups take the new name.
    selectedRow->getNameLabel().setText("Kicks", juce::sendNotificationSync);
    EXPECT_EQ(node("Kicks").getType(), idSGroup);
    EXPECT_EQ(text(), "G0{},L1,GA{L2,L3},Kicks*{L4,L5},Kicks*{L6,L7}");

    // Ungroup from the menu removes the row that runs it; nothing of it is touched afterwards.
    closeTransaction();
    // Result 10 is "ungroup". Run from GA's row, it leaves no group at all, the empty G0 included,
    // and keeps the layers in order. One undo brings every group back.
    row->applyGroupMenuResult(10);
    EXPECT_EQ(text(), "L1,L2,L3,L4,L5,L6,L7");
    closeTransaction();
    undoManager().undo();
    EXPECT_EQ(text(), "G0{},L1,GA{L2,L3},Kicks*{L4,L5},Kicks*{L6,L7}");
    juce::StringArray items;
    // The group menu is built without any row: a heading and a separator with id 0, the four modes
    // with ids from 1000, and ungroup as 10.
    const auto menu = SampleListGroupContent::createGroupMenu();
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.add(juce::String(it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ(items.joinIntoString("|"), "0 Group Mode|1001 random without repetition|1002 sequence|1003 stack|"
                                         "1000 random|0 |10 ungroup");
}
} // namespace
