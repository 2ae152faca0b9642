/*
 * Tests for three list helpers. collectLayers gathers sample and synth layers from a list and its
 * top-level groups, in list order. setSelectedRecursive sets or clears the selected flag on groups
 * and layers as one undoable transaction and leaves an except node as it is. createVisibleRange
 * adds a visible-range child when one is missing. LayerListTest builds one fixed list that most
 * tests share. ChangeRecorder captures the announcements a call makes, so the tests can check that
 * unchanged values are neither written nor recorded for undo.
 */
#include "generator/layers/LayerList.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace plvq;

namespace
{
// Every layer gets an envelope child, so the tests can check that selection does not spread into a
// layer's own nodes.
juce::ValueTree makeLayer(const juce::Identifier& type, const juce::String& label, bool selected)
{
    juce::ValueTree layer(type);
    layer.setProperty(idLabel, label, nullptr);
    if (selected)
        layer.setProperty(idSelected, true, nullptr);
    layer.appendChild(juce::ValueTree(idEnvVol), nullptr);
    return layer;
}

std::vector<juce::String> labelsOf(const std::vector<juce::ValueTree>& layers)
{
    std::vector<juce::String> labels;
    for (const auto& layer : layers)
        labels.push_back(layer[idLabel].toString());
    return labels;
}

/** Counts every property announcement and child addition in a tree. */
struct ChangeRecorder : juce::ValueTree::Listener
{
    std::vector<std::pair<juce::Identifier, juce::Identifier>> properties; // (node type, key)
    // Counts child additions without recording which parent or child was involved.
    int childrenAdded = 0;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& key) override
    {
        properties.emplace_back(tree.getType(), key);
    }
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { ++childrenAdded; }
};

/** A list in the order: group "G" (selected "A", selected "B", a "visrange" node, a nested group
    holding "D"), unselected "C", a selected empty group "E", a node of another type, "S". */
class LayerListTest : public ::testing::Test
{
protected:
    // The resulting child indices of the list: 0 group G, 1 layer C, 2 empty group E, 3 filter
    // node, 4 layer S. Tests reach nodes by these positions.
    void SetUp() override
    {
        auto group = juce::ValueTree(idSGroup);
        group.setProperty(idLabel, "G", nullptr);
        group.appendChild(makeLayer(idSample, "A", true), nullptr);
        group.appendChild(makeLayer(idSynth1, "B", true), nullptr);
        group.appendChild(juce::ValueTree(idVisRange), nullptr);
        auto nested = juce::ValueTree(idSGroup);
        nested.appendChild(makeLayer(idSample, "D", true), nullptr); // selected, never collected
        group.appendChild(nested, nullptr);
        list.appendChild(group, nullptr);

        list.appendChild(makeLayer(idSample, "C", false), nullptr);

        auto empty = juce::ValueTree(idSGroup);
        empty.setProperty(idSelected, true, nullptr);
        list.appendChild(empty, nullptr);

        list.appendChild(juce::ValueTree(idFilter), nullptr);
        list.appendChild(makeLayer(idSynth1, "S", false), nullptr);
    }

    juce::ValueTree list { idSList };
    juce::UndoManager undoManager;
};
} // namespace

TEST_F(LayerListTest, CollectsLayersInListOrderWithGroupsExpanded)
{
    struct Case
    {
        bool onlySelected;
        std::vector<juce::String> labels;
    };
    // Without the filter every layer at list or group level is collected: A, B, C and S. With it,
    // only the flagged A and B are collected. D in the nested group, the group's visrange, the
    // filter node and the empty group never appear.
    const Case cases[] = {
        { false, { "A", "B", "C", "S" } },
        { true, { "A", "B" } },
    };

    for (const auto& c : cases)
    {
        std::vector<juce::ValueTree> out { juce::ValueTree(idSample) }; // emptied first
        const int count = collectLayers(list, out, c.onlySelected);
        EXPECT_EQ(count, static_cast<int>(c.labels.size())) << "onlySelected " << c.onlySelected;
        EXPECT_EQ(labelsOf(out), c.labels) << "onlySelected " << c.onlySelected;
    }
}

TEST_F(LayerListTest, GroupSelectionPlaysNoPartInCollecting)
{
    // The group is flagged while A inside it is cleared, so only B is collected: a group's flag
    // does not stand in for its layers' flags.
    auto group = list.getChild(0);
    group.setProperty(idSelected, true, nullptr);
    group.getChild(0).setProperty(idSelected, false, nullptr);

    std::vector<juce::ValueTree> out;
    collectLayers(list, out, true);
    EXPECT_EQ(labelsOf(out), std::vector<juce::String>({ "B" }));
}

TEST(LayerList, CollectingAnEmptyOrInvalidListGivesNothing)
{
    std::vector<juce::ValueTree> out { juce::ValueTree(idSample) };
    // An empty list returns 0 and clears the stale entry in out.
    EXPECT_EQ(collectLayers(juce::ValueTree(idSList), out, false), 0);
    EXPECT_TRUE(out.empty());
    // An invalid list also returns 0.
    EXPECT_EQ(collectLayers(juce::ValueTree(), out, false), 0);
}

TEST_F(LayerListTest, SelectingAllReachesGroupsAndLayersButNotTheLayersOwnChildren)
{
    // An invalid tree as except means no node is excluded.
    setSelectedRecursive(list, true, &undoManager, juce::ValueTree());

    std::vector<juce::ValueTree> out;
    // 4 = A, B, C and S; D stays out of reach of collecting even though it is now selectable.
    EXPECT_EQ(collectLayers(list, out, true), 4);
    EXPECT_TRUE(static_cast<bool>(list.getChild(0)[idSelected]));
    EXPECT_FALSE(list.getChild(1).getChild(0).hasProperty(idSelected)) << "a layer's envelope node";
    EXPECT_FALSE(list.getChild(0).getChild(2).hasProperty(idSelected)) << "a group's visible range";
    EXPECT_FALSE(list.getChild(3).hasProperty(idSelected)) << "a node of another type";
    EXPECT_TRUE(static_cast<bool>(list.getChild(0).getChild(3)[idSelected])) << "nested group, one level down";
    EXPECT_FALSE(list.getChild(0).getChild(3).getChild(0).getChild(0).hasProperty(idSelected)) << "D's envelope";

    undoManager.undo();
    // After one undo only the original A and B remain selected, so the whole call was undone at
    // once.
    EXPECT_EQ(collectLayers(list, out, true), 2) << "the selection is one undoable transaction";
}

TEST_F(LayerListTest, WritesOnlyWhereTheValueDiffers)
{
    setSelectedRecursive(list, false, &undoManager, juce::ValueTree());
    // Closes the deselection transaction so it cannot merge with later writes.
    undoManager.beginNewTransaction();
    ASSERT_TRUE(undoManager.canUndo());

    // Everything is deselected now: a second call must leave the history as it is.
    juce::UndoManager fresh;
    ChangeRecorder recorder;
    list.addListener(&recorder);
    setSelectedRecursive(list, false, &fresh, juce::ValueTree());
    EXPECT_FALSE(fresh.canUndo());
    EXPECT_TRUE(recorder.properties.empty());
    list.removeListener(&recorder);
}

TEST_F(LayerListTest, ExceptKeepsTheNodeAndItsChildrenAsTheyAre)
{
    auto group = list.getChild(0);
    // With the group as except, the group gets no flag and A and B keep theirs, while nodes
    // outside the group are still changed.
    setSelectedRecursive(list, false, &undoManager, group);

    EXPECT_FALSE(group.hasProperty(idSelected));
    EXPECT_TRUE(static_cast<bool>(group.getChild(0)[idSelected]));
    EXPECT_TRUE(static_cast<bool>(group.getChild(1)[idSelected]));
    EXPECT_FALSE(static_cast<bool>(list.getChild(2)[idSelected])) << "the empty group is deselected";

    // A layer inside a group as except: its group and siblings follow, it does not.
    auto layerB = group.getChild(1);
    // With B as except, the group's other layer A is cleared, while B keeps its flag.
    setSelectedRecursive(list, false, &undoManager, layerB);
    EXPECT_FALSE(static_cast<bool>(group.getChild(0)[idSelected]));
    EXPECT_TRUE(static_cast<bool>(layerB[idSelected]));
}

TEST(LayerList, CreateVisibleRangeAddsAMissingRangeUndoably)
{
    juce::UndoManager undoManager;
    juce::ValueTree envelope(idEnvMod);
    envelope.appendChild(juce::ValueTree(idStages), nullptr);

    ChangeRecorder recorder;
    envelope.addListener(&recorder);
    // The envelope already has a stages child, so the new range must come second.
    createVisibleRange(envelope, &undoManager, 250.0);

    const auto range = envelope.getChild(1);
    ASSERT_TRUE(range.hasType(idVisRange)) << "appended as the last child";
    EXPECT_EQ(static_cast<double>(range[idMin]), 0.0);
    EXPECT_EQ(static_cast<double>(range[idMax]), 250.0);
    EXPECT_EQ(recorder.childrenAdded, 1);
    // Only min is announced, once; no separate announcement of max arrives.
    ASSERT_EQ(recorder.properties.size(), 1u);
    EXPECT_EQ(recorder.properties[0].first, idVisRange);
    EXPECT_EQ(recorder.properties[0].second, idMin);

    // Undo removes the added range, so creating it was recorded as one undoable step.
    undoManager.undo();
    EXPECT_FALSE(envelope.getChildWithName(idVisRange).isValid());
    envelope.removeListener(&recorder);
}

TEST(LayerList, CreateVisibleRangeKeepsAnExistingRangeAndReannouncesMin)
{
    juce::UndoManager undoManager;
    juce::ValueTree layer(idSample);
    juce::ValueTree range(idVisRange);
    range.setProperty(idMin, 100.0, nullptr);
    range.setProperty(idMax, 900.0, nullptr);
    layer.appendChild(range, nullptr);

    ChangeRecorder recorder;
    layer.addListener(&recorder);
    // The range exists, so its bounds stay, nothing is written and only min is re-announced.
    createVisibleRange(layer, &undoManager, 5000.0);

    EXPECT_EQ(static_cast<double>(range[idMin]), 100.0);
    EXPECT_EQ(static_cast<double>(range[idMax]), 900.0);
    EXPECT_EQ(layer.getNumChildren(), 1);
    EXPECT_EQ(recorder.childrenAdded, 0);
    ASSERT_EQ(recorder.properties.size(), 1u);
    EXPECT_EQ(recorder.properties[0].second, idMin);
    EXPECT_FALSE(undoManager.canUndo());
    layer.removeListener(&recorder);
}

TEST(LayerList, CreateVisibleRangeWritesNoNonFiniteSpan)
{
    // NaN and infinity spans are both stored as a max of 0.
    for (const double maxMs : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        juce::ValueTree envelope(idEnvVol);
        createVisibleRange(envelope, nullptr, maxMs);
        EXPECT_EQ(static_cast<double>(envelope.getChildWithName(idVisRange)[idMax]), 0.0) << maxMs;
    }

    juce::ValueTree invalid;
    // An invalid tree stays invalid and nothing is created.
    createVisibleRange(invalid, nullptr, 10.0);
    EXPECT_FALSE(invalid.isValid());
}
