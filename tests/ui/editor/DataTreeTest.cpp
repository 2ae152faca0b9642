/*
 * These tests check plvq::DataTree, a watcher bound to one ValueTree node. A callback set for a
 * property runs once at registration with the current value, then once per real change of that
 * property on the node itself. Changes below the node reach only the onPropertyChanged,
 * onChildAdded and onChildRemoved hooks. The tests also cover writes made with the undo manager
 * given to setTree, the behaviour with no node, and retargeting to another node.
 */
#include "frame/LibraryKeys.h"
#include "ui/editor/DataTree.h"
#include "ui/support/UiTestFixture.h"
#include "ui/support/UndoSnapshot.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A "params" node with one child node, watched with an undo manager. */
class DataTreeTest : public ::testing::Test
{
protected:
    DataTreeTest()
    {
        // Bypass is set before setTree, so registering a callback reports false rather than void.
        params.setProperty(plvq::idBypass, false, nullptr);
        params.appendChild(child, nullptr);
        // The watcher is bound after the child is appended, so building the fixture fires no
        // hooks.
        watcher.setTree(params, &undo);
    }

    /** Registers a callback for "bypass" that records every value it receives. */
    void recordBypass() { watcher.setPropertyCallback(plvq::idBypass, [this](const juce::var& v) { seen.add(v); }); }

    juce::UndoManager undo;
    juce::ValueTree params { plvq::idParams };
    juce::ValueTree child { "child" };
    plvq::DataTree watcher;
    juce::Array<juce::var> seen;
};

TEST_F(DataTreeTest, PropertyCallbackRunsOnceAtRegistrationThenOncePerChange)
{
    recordBypass();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_FALSE(static_cast<bool>(seen[0]));

    params.setProperty(plvq::idBypass, true, nullptr);
    // JUCE only notifies when a value really changes, and the later progName write is another
    // property. That leaves false (from registration), true, false.
    params.setProperty(plvq::idBypass, true, nullptr); // no change, no notification
    params.setProperty(plvq::idBypass, false, nullptr);
    params.setProperty(plvq::idProgName, "other", nullptr);
    EXPECT_EQ(seen, juce::Array<juce::var>({ false, true, false }));
}

TEST_F(DataTreeTest, ChangesBelowTheNodeReachOnlyTheHooks)
{
    recordBypass();
    std::vector<juce::String> changes;
    int added = 0, removed = 0, removedIndex = -1;
    watcher.onPropertyChanged = [&](juce::ValueTree& node, const juce::Identifier& property)
    { changes.push_back(node.getType().toString() + "." + property.toString()); };
    watcher.onChildAdded = [&](juce::ValueTree&, juce::ValueTree&) { ++added; };
    watcher.onChildRemoved = [&](juce::ValueTree&, juce::ValueTree&, int index)
    {
        ++removed;
        removedIndex = index;
    };

    // The hook sees this as "child.bypass", but the bypass callback ignores it because it only
    // follows the property on params itself.
    child.setProperty(plvq::idBypass, true, nullptr); // same name, but on the child
    juce::ValueTree grandchild("grandchild");
    child.appendChild(grandchild, nullptr);
    child.removeChild(grandchild, nullptr);
    params.setProperty(plvq::idBypass, true, nullptr);

    EXPECT_EQ(changes, (std::vector<juce::String> { "child.bypass", "params.bypass" }));
    EXPECT_EQ(seen.size(), 2); // registration and the change of params itself
    EXPECT_EQ(added, 1);
    EXPECT_EQ(removed, 1);
    // The grandchild was the child's only child, so it was removed from index 0.
    EXPECT_EQ(removedIndex, 0);
}

TEST_F(DataTreeTest, ReplacedCallbackIsTheOnlyOneCalled)
{
    recordBypass();
    int second = 0;
    // The replacement also runs at once with the current value, so one change makes two calls to
    // it, while the first callback keeps only its registration entry.
    watcher.setPropertyCallback(plvq::idBypass, [&](const juce::var&) { ++second; });
    params.setProperty(plvq::idBypass, true, nullptr);
    EXPECT_EQ(seen.size(), 1);
    EXPECT_EQ(second, 2);
}

/** The main editor's use: "params" of a real processor, written with its undo manager. */
class DataTreeOnProcessor : public testing_support::ProcessorTest
{
};

TEST_F(DataTreeOnProcessor, WriteIsOneUndoStepAndUndoCallsBackWithTheOldValue)
{
    plvq::DataTree watcher;
    // Passing the processor's undo manager makes writes made through the watcher undoable.
    watcher.setTree(params(), &undoManager());
    juce::Array<juce::var> seen;
    watcher.setPropertyCallback(plvq::idBypass, [&](const juce::var& v) { seen.add(v); });
    ASSERT_EQ(seen.size(), 1);
    const bool before = seen[0];

    testing_support::UndoSnapshot snapshot(root(), undoManager());
    watcher.setProperty(plvq::idBypass, ! before);
    EXPECT_EQ(static_cast<bool>(watcher.getProperty(plvq::idBypass)), ! before);
    ASSERT_TRUE(snapshot.oneUndoRestores());
    // The three values are the registration value, the value from the write, and the old value
    // brought back by the undo.
    EXPECT_EQ(seen, juce::Array<juce::var>({ before, ! before, before }));
}

TEST(DataTreeWithoutNode, ReadsVoidAndIgnoresWrites)
{
    plvq::DataTree watcher;
    juce::var received = 1;
    watcher.setPropertyCallback(plvq::idBypass, [&](const juce::var& v) { received = v; });
    // Even without a node, registration calls back, and it overwrites the initial 1 with void.
    EXPECT_TRUE(received.isVoid());
    watcher.setProperty(plvq::idBypass, true);
    EXPECT_TRUE(watcher.getProperty(plvq::idBypass).isVoid());
}

TEST(DataTreeRetargeted, StopsListeningToTheFormerNode)
{
    juce::ValueTree first(plvq::idParams), second(plvq::idParams);
    plvq::DataTree watcher;
    watcher.setTree(first, nullptr);
    int calls = 0;
    watcher.onPropertyChanged = [&](juce::ValueTree&, const juce::Identifier&) { ++calls; };
    // Retargeting must detach the hooks from the first node, so the later write to it counts
    // nothing.
    watcher.setTree(second, nullptr);
    first.setProperty(plvq::idBypass, true, nullptr);
    EXPECT_EQ(calls, 0);
    watcher.setProperty(plvq::idBypass, true);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(static_cast<bool>(second[plvq::idBypass]));
}
} // namespace
