#include "ui/layers/LayerListEdits.h"
#include "ui/layers/LayerListStructure.h"
#include "ui/layers/LayerListText.h"
#include "ui/layers/LayerRowParts.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::fillList;
using testing_support::findByLabel;
using testing_support::listText;

namespace
{
/** A data root with "guievents" and "sampler" / "slist", and an undo manager of its own. */
class LayerListStructureTest : public ::testing::Test
{
protected:
    LayerListStructureTest()
    {
        root.appendChild(juce::ValueTree(plvq::idGuiEvents), nullptr);
        juce::ValueTree sampler(idSampler);
        sampler.appendChild(list, nullptr);
        root.appendChild(sampler, nullptr);
    }

    /** Nodes by label, in the order given. */
    std::vector<juce::ValueTree> nodes(const juce::StringArray& labels) const
    {
        std::vector<juce::ValueTree> result;
        for (const auto& label : labels)
            result.push_back(findByLabel(list, label));
        return result;
    }

    /** Runs the edit on the list as text before, checks the text after, then one undo back. */
    void expectEdit(const juce::String& before, const std::function<void()>& edit, const juce::String& after)
    {
        fillList(list, before);
        const auto start = listText(list);
        undo.clearUndoHistory();
        undo.beginNewTransaction();
        edit();
        EXPECT_EQ(listText(list), after) << "from " << before;
        undo.undo();
        EXPECT_EQ(listText(list), start) << "undo of the edit from " << before;
    }

    juce::ValueTree root { plvq::idPluginData };
    juce::ValueTree list { idSList };
    juce::UndoManager undo;
};

TEST_F(LayerListStructureTest, StructureOperationsAsTables)
{
    struct Case
    {
        const char* before;
        int mode; // -2: dissolve only
        const char* after;
    };
    const Case cases[] = {
        { "G1{L1},L2,G2{L3,L4}", -2, "L1,L2,G2{L3,L4}" },
        { "L1,G1{},L2,G2{}", -2, "L1,L2" },
        { "L1*,L2,G2{L3*,L4}", 1, "Group*{L1*,L3*},L2,L4" },
        { "G1{L1*,L2*},L3", 2, "G1{L1*,L2*},L3" }, // exactly one group's layers: nothing moves
        { "L1,G2{L3*,L4*},L2", -1, "L1,L3*,L4*,L2" },
        { "L1,G2{L3*,L4,L5},L2*", -1, "L1,L3*,G2{L4,L5},L2*" },
        { "L1,L2,G1{L3,L4}", 1, "L1,L2,G1{L3,L4}" }, // nothing selected
        { "L1,L2*,Y3*", 3, "L1,Group*{L2*,Y3*}" },
    };
    for (const auto& c : cases)
        expectEdit(c.before, [&]
        {
            if (c.mode == -2)
                plvq::dissolveSmallGroups(list, &undo);
            else
                plvq::groupSelectedLayers(list, c.mode, &undo);
        }, c.after);

    const auto group = findByLabel(list, "G1");
    fillList(list, "L1,G1{L2*,L3},L4");
    EXPECT_EQ(plvq::findAncestorOfType(findByLabel(list, "L2"), idSList), list);
    EXPECT_EQ(plvq::findAncestorOfType(findByLabel(list, "G1"), idSGroup), findByLabel(list, "G1"));
    EXPECT_FALSE(plvq::findAncestorOfType(findByLabel(list, "L1"), idSGroup).isValid());
    EXPECT_FALSE(plvq::findAncestorOfType({}, idSList).isValid());
    juce::ignoreUnused(group);
}

TEST_F(LayerListStructureTest, CollectsLayersAndMakesGroups)
{
    fillList(list, "G1{L1,L2*},L3*,G2{}");
    auto all = plvq::collectLayersIntoMultiValueTree(list, false);
    ASSERT_EQ(all.getNumTrees(), 3);
    EXPECT_EQ(all.getTree(0), findByLabel(list, "L1"));
    EXPECT_EQ(all.getTree(2), findByLabel(list, "L3"));
    auto selected = plvq::collectLayersIntoMultiValueTree(list, true);
    ASSERT_EQ(selected.getNumTrees(), 2);
    EXPECT_EQ(selected.getTree(0), findByLabel(list, "L2"));

    const auto group = plvq::createGroupNode(2);
    EXPECT_EQ(listText(group), "");
    EXPECT_EQ(group.getProperty(idLabel).toString(), "Group");
    EXPECT_EQ(static_cast<int>(group.getProperty(idSGroupMode)), 2);
    EXPECT_FALSE(group.getParent().isValid());
    EXPECT_EQ(plvq::createGroupNode(0, "Kicks").getProperty(idLabel).toString(), "Kicks");
}

TEST_F(LayerListStructureTest, DropsAsTables)
{
    // target label, insert index (-9: a drop onto the target layer), selection in tree order
    struct Case
    {
        const char* before;
        const char* target;
        int index;
        const char* selection;
        const char* after;
    };
    const Case cases[] = {
        // top level W, X dropped between Y and Z
        { "W*,X*,Y,Z", "", 3, "W,X", "Y,W*,X*,Z" },
        // layers into a group (at its start), in list order
        { "L1*,G1{L2,L3},L4*", "G1", 0, "L1,L4", "G1{L1*,L4*,L2,L3}" },
        // a layer out of a group between top-level entries: the group left with one layer dissolves
        { "L1,G1{L2*,L3},L4", "", 2, "L2", "L1,L3,L2*,L4" },
        // between two groups: a layer of one group into the other
        { "G1{L1*,L2,L3},G2{L4,L5}", "G2", 1, "L1", "G1{L2,L3},G2{L4,L1*,L5}" },
        // a whole group between top-level entries (its selected layers move with it)
        { "L1,G1*{L2*,L3*},L4", "", 3, "G1,L2,L3", "L1,L4,G1*{L2*,L3*}" },
        // a layer dropped onto a top-level layer forms a group where the target stood
        { "L0,T,X,L*", "T", -9, "L", "L0,Group{T,L*},X" },
        { "W*,T,X", "T", -9, "W", "Group{T,W*},X" },
    };
    for (const auto& c : cases)
        expectEdit(c.before, [&]
        {
            const auto target = juce::String(c.target).isEmpty() ? list : findByLabel(list, c.target);
            const auto selection = nodes(juce::StringArray::fromTokens(c.selection, ",", ""));
            const bool done = c.index == -9 ? plvq::formGroupOnLayer(target, selection, &undo)
                                            : plvq::moveNodesInto(target, c.index, selection, &undo);
            EXPECT_TRUE(done) << c.before;
        }, c.after);
}

TEST_F(LayerListStructureTest, DropsThatWouldNestAGroupAreRefused)
{
    // A selection holding a group, dragged by one of its layers into another group or onto a
    // top-level layer: the group would end up two levels deep, where it no longer plays.
    const auto before = "G1*{L1*,L2*},G2{L3,L4},L5";
    fillList(list, before);
    const auto selection = nodes({ "G1", "L1", "L2" });
    EXPECT_TRUE(plvq::dropWouldNestGroup(findByLabel(list, "G2"), selection));
    EXPECT_FALSE(plvq::moveNodesInto(findByLabel(list, "G2"), 1, selection, &undo));
    EXPECT_FALSE(plvq::formGroupOnLayer(findByLabel(list, "L5"), selection, &undo));
    EXPECT_EQ(listText(list), before);
    EXPECT_FALSE(undo.canUndo());
    // The same selection between top-level entries is fine; so are layers alone into a group.
    EXPECT_FALSE(plvq::dropWouldNestGroup(list, selection));
    EXPECT_FALSE(plvq::dropWouldNestGroup(findByLabel(list, "G2"), nodes({ "L5" })));
    EXPECT_FALSE(plvq::moveNodesInto(list, 0, {}, &undo));
}

TEST_F(LayerListStructureTest, DuplicatesDeletesAndUngroups)
{
    fillList(list, "G1*{L1*#1,L2*#2},L3*#3,L4#4");
    undo.beginNewTransaction();
    EXPECT_EQ(plvq::duplicateNodes(nodes({ "G1", "L1", "L2", "L3" }), &undo), 2);
    EXPECT_EQ(listText(list), "G1{L1,L2},G1*{L1*,L2*},L3,L3*,L4");
    for (const auto& copy : { list.getChild(1), list.getChild(1).getChild(0), list.getChild(3) })
        EXPECT_FALSE(copy.hasProperty(idStorage));
    EXPECT_EQ(static_cast<int>(list.getChild(0).getChild(1).getProperty(idStorage)), 2);
    undo.undo();
    EXPECT_EQ(listText(list), "G1*{L1*,L2*},L3*,L4");

    expectEdit("G1{L1*,L2},L3*,L4", [&]
    {
        plvq::removeNodes(nodes({ "L1", "L3" }), &undo);
        plvq::dissolveSmallGroups(list, &undo);
    }, "L2,L4");

    // The group menu's ungroup: every selected group and the row's own, in their layers' order.
    expectEdit("L0,G1{L1,L2},G2*{L3,L4},G3{L5,L6}", [&]
    {
        const auto groups = plvq::groupsForGroupMenu(findByLabel(list, "G1"));
        ASSERT_EQ(groups.size(), 2u);
        plvq::ungroupGroups(list, groups, &undo);
    }, "L0,L1,L2,L3,L4,G3{L5,L6}");
    fillList(list, "G1{L1,L2}");
    EXPECT_TRUE(plvq::groupsForGroupMenu(juce::ValueTree(idSGroup)).empty()); // not in a list
}

TEST_F(LayerListStructureTest, NewLayerPlacesAndAuditions)
{
    fillList(list, "L1,G1{L2*,L3},L4");
    auto [parent, index] = plvq::placeForNewLayer(list);
    EXPECT_EQ(parent, findByLabel(list, "G1"));
    EXPECT_EQ(index, 1);
    fillList(list, "L1,L2");
    std::tie(parent, index) = plvq::placeForNewLayer(list);
    EXPECT_EQ(parent, list);
    EXPECT_EQ(index, -1);

    struct Case
    {
        const char* list;
        std::vector<int> auditions;
    };
    const Case cases[] = {
        { "L1#3,G1{L2#4,L3#5}", {} },
        { "G0{},G1{L1#1,L2#2},G2*{L3#3,L4#4},L5*#5", { -2, 5 } },
        { "G1{L1*#1,L2#2},L3*#7,L4*", { 1, 7 } }, // a layer without a sound id yet is left out
    };
    for (const auto& c : cases)
    {
        fillList(list, c.list);
        EXPECT_EQ(plvq::auditionValuesForSelection(list), c.auditions) << c.list;
    }

    fillList(list, "G0{},L1,GA{L2,L3},GB{L4,L5}");
    EXPECT_EQ(plvq::groupAuditionValue(list, findByLabel(list, "GA")), -1);
    EXPECT_EQ(plvq::groupAuditionValue(list, findByLabel(list, "GB")), -2);
    EXPECT_EQ(plvq::groupAuditionValue(list, findByLabel(list, "G0")), 0);

    EXPECT_TRUE(plvq::postAudition(findByLabel(list, "L1"), -2));
    const auto events = root.getChildWithName(plvq::idGuiEvents);
    ASSERT_EQ(events.getNumChildren(), 1);
    EXPECT_TRUE(events.getChild(0).hasType(idSListPreview));
    EXPECT_EQ(static_cast<int>(events.getChild(0).getProperty(idStorage)), -2);
    EXPECT_FALSE(plvq::postAudition(juce::ValueTree(idSample), 1));
}
} // namespace

namespace
{
TEST(LayerRowLayout, AreasFromTheRight)
{
    const auto group = plvq::layoutLayerRow(200, 16, true);
    EXPECT_EQ(group.listen, juce::Rectangle<int>(168, 1, 14, 14));
    EXPECT_EQ(group.mode, juce::Rectangle<int>(145, 1, 22, 14));
    EXPECT_EQ(group.name, juce::Rectangle<int>(0, 0, 145, 16));
    EXPECT_EQ(plvq::layoutLayerRow(200, 16, false).name.getWidth(), 167);
    // Too narrow: areas take what is left, never a negative size.
    const auto narrow = plvq::layoutLayerRow(30, 16, true);
    EXPECT_EQ(narrow.listen.getWidth(), 11);
    EXPECT_EQ(narrow.mode.getWidth(), 0);
    EXPECT_EQ(narrow.name.getWidth(), 0);
}
} // namespace
