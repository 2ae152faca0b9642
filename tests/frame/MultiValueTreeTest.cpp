/*
 * Tests for MultiValueTree, which watches several ValueTrees at once as numbered entries, reports
 * a property as one value plus a mixed flag, writes a property to every entry in one go and
 * forwards entry changes to its listeners. The fixture registers two recording listeners on a
 * two-layer set, and only one of them asks for changes that leave a property mixed; each test
 * edits the trees and reads back the joined event lines. Derived sets built from other trees keep
 * one entry per source and hold an invalid tree where nothing matches. A randomized test checks
 * the mixed memo against a direct comparison of all entries.
 */
#include "frame/MultiValueTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Types and keys shared by the tests: layers carry gainKey and the lone filter child carries
// freqKey.
const juce::Identifier slistType { "slist" };
const juce::Identifier layerType { "layer" };
const juce::Identifier filterType { "filter" };
const juce::Identifier gainKey { "gain" };
const juce::Identifier freqKey { "freq" };

/** Records what it is told, as readable lines. */
struct RecordingListener : MultiValueTree::Listener
{
    // With wantsChangesWhenMixed true the listener also hears changes that leave a property mixed
    // on both sides, like -6 to -12 in the first test; the default listener misses those.
    explicit RecordingListener (bool wantsChangesWhenMixed = false) : wantsMixed (wantsChangesWhenMixed) {}

    void multiValueTreePropertyChanged (MultiValueTree&, juce::ValueTree& node, const juce::Identifier& p) override
    {
        events.add ("changed " + p.toString() + " in " + node.getType().toString());
        // Kept so a test can check which node a single report came through; after a write to every
        // layer it is the first layer.
        lastNode = node;
    }
    void multiValueTreeChildAdded (MultiValueTree&, juce::ValueTree& parent, juce::ValueTree& child) override
    {
        events.add ("added " + child.getType().toString() + " to " + parent.getType().toString());
    }
    void multiValueTreeChildRemoved (MultiValueTree&, juce::ValueTree& parent, juce::ValueTree& child) override
    {
        events.add ("removed " + child.getType().toString() + " from " + parent.getType().toString());
    }
    void multiValueTreePropertyWillChange (MultiValueTree& source, const juce::Identifier& p) override
    {
        // Logged before the hook runs, so the event order shows the will-change report ahead of
        // the change it announces.
        events.add ("will change " + p.toString());
        // Lets a test act just before a write, for example adding a missing child or rebinding the
        // very set that is writing.
        if (onWillChange)
            onWillChange (source);
    }
    bool wantsChangesWhileMixed() override { return wantsMixed; }

    // Returns every line since the last call, joined with "; ", and clears the log, so an empty
    // string means nothing was reported in between.
    juce::String takeEvents()
    {
        const auto text = events.joinIntoString ("; ");
        events.clear();
        return text;
    }

    bool wantsMixed;
    juce::StringArray events;
    juce::ValueTree lastNode;
    std::function<void (MultiValueTree&)> onWillChange;
};

/** Two layers under a layer list, each with "gain" 0; only the first has a "filter" child. */
class MultiValueTreeTest : public ::testing::Test
{
protected:
    MultiValueTreeTest()
    {
        for (int i = 0; i < 2; ++i)
        {
            juce::ValueTree layer (layerType);
            layer.setProperty (gainKey, 0, nullptr);
            slist.appendChild (layer, nullptr);
        }
        // Only the first layer gets a filter child, so a set of filters derived from the layers
        // has one missing entry.
        layer0().appendChild (juce::ValueTree (filterType).setProperty (freqKey, 1000.0, nullptr), nullptr);

        layers.addTree (layer0());
        layers.addTree (layer1());
        // Listeners come after the trees are built and added, so the constructor's own edits are
        // never logged.
        layers.addListener (&plain);
        layers.addListener (&wantsMixed);
    }

    // The body runs before members are destroyed, and the listeners, declared after layers, are
    // destroyed before it; removing them here keeps layers from holding pointers to listeners that
    // are gone.
    ~MultiValueTreeTest() override
    {
        layers.removeListener (&plain);
        layers.removeListener (&wantsMixed);
    }

    // Fetched from the list on each call; a ValueTree is a shared handle, so edits through the
    // result reach the node the set watches.
    juce::ValueTree layer0() { return slist.getChild (0); }
    juce::ValueTree layer1() { return slist.getChild (1); }

    // Returns the set's gain and writes into mixed whether the entries disagree.
    juce::var gain (bool& mixed) { return layers.getProperty (gainKey, mixed); }

    juce::ValueTree slist { slistType };
    MultiValueTree layers;
    RecordingListener plain;
    RecordingListener wantsMixed { true };
};

TEST_F (MultiValueTreeTest, MixedStateFollowsEditsAndHoldsBackMixedOnlyChanges)
{
    // Starts true to show that agreeing values clear the flag.
    bool mixed = true;
    EXPECT_EQ (gain (mixed), juce::var (0));
    EXPECT_FALSE (mixed);

    layer1().setProperty (gainKey, -6, nullptr); // agreeing -> mixed: everyone is told
    EXPECT_EQ (plain.takeEvents(), "changed gain in layer");
    EXPECT_EQ (wantsMixed.takeEvents(), "changed gain in layer");
    EXPECT_EQ (gain (mixed), juce::var (0)) << "the first layer's value";
    EXPECT_TRUE (mixed);

    layer1().setProperty (gainKey, -12, nullptr); // mixed -> still mixed
    EXPECT_EQ (plain.takeEvents(), "");
    // Between two mixed states only the listener that asked for such changes hears anything.
    EXPECT_EQ (wantsMixed.takeEvents(), "changed gain in layer");

    layer1().setProperty (gainKey, 0, nullptr); // mixed -> agreeing again
    EXPECT_EQ (plain.takeEvents(), "changed gain in layer");
    EXPECT_EQ (wantsMixed.takeEvents(), "changed gain in layer");
    EXPECT_EQ (gain (mixed), juce::var (0));
    EXPECT_FALSE (mixed);

    // A change below an entry is passed on with the node that changed.
    layer0().getChild (0).setProperty (freqKey, 500.0, nullptr);
    EXPECT_EQ (plain.takeEvents(), "changed freq in filter");
}

TEST_F (MultiValueTreeTest, SetPropertyWritesEveryTreeAsOneUndoStep)
{
    // Makes the layers disagree first (0 and -6), so the write changes both and undo must bring
    // back a mixed state.
    layer1().setProperty (gainKey, -6, nullptr);
    plain.takeEvents();
    wantsMixed.takeEvents();

    juce::UndoManager undoManager;
    undoManager.beginNewTransaction();
    // The write goes into one transaction, so the single undo below reverts both layers.
    layers.setProperty (gainKey, 3, &undoManager);

    EXPECT_EQ (plain.takeEvents(), "changed gain in layer") << "told once, not once per tree";
    EXPECT_EQ (plain.lastNode, layer0());
    EXPECT_EQ (wantsMixed.takeEvents(), "changed gain in layer");
    EXPECT_EQ (layer0()[gainKey], juce::var (3));
    EXPECT_EQ (layer1()[gainKey], juce::var (3));
    bool mixed = true;
    gain (mixed);
    EXPECT_FALSE (mixed);

    // The values undo restores disagree again, so the set must notice edits it did not make
    // itself.
    undoManager.undo();
    EXPECT_EQ (layer0()[gainKey], juce::var (0));
    EXPECT_EQ (layer1()[gainKey], juce::var (-6));
    EXPECT_EQ (gain (mixed), juce::var (0));
    EXPECT_TRUE (mixed) << "undo reaches the change handler";
    EXPECT_TRUE (plain.takeEvents().isNotEmpty());

    undoManager.redo();
    EXPECT_EQ (layer1()[gainKey], juce::var (3));
    EXPECT_EQ (gain (mixed), juce::var (3));
    EXPECT_FALSE (mixed) << "redo must not leave the mixed memo stale";
    EXPECT_TRUE (plain.takeEvents().isNotEmpty()) << "redo is reported like any other edit";
}

// An entry already holding the written value is skipped: no action when both layers hold 0, and
// one action when only the first layer still differs from 5.
TEST_F (MultiValueTreeTest, WritingValuesAlreadyHeldRecordsAndTellsNothing)
{
    juce::UndoManager undoManager;
    undoManager.beginNewTransaction();
    layers.setProperty (gainKey, 0, &undoManager);
    EXPECT_EQ (undoManager.getNumActionsInCurrentTransaction(), 0);
    EXPECT_EQ (plain.takeEvents(), "");
    EXPECT_EQ (wantsMixed.takeEvents(), "");

    layer1().setProperty (gainKey, 5, nullptr);
    plain.takeEvents();
    undoManager.beginNewTransaction();
    layers.setProperty (gainKey, 5, &undoManager);
    EXPECT_EQ (undoManager.getNumActionsInCurrentTransaction(), 1) << "only the layer whose value changed";
    EXPECT_EQ (plain.takeEvents(), "changed gain in layer");
}

TEST_F (MultiValueTreeTest, MissingEntriesStayInPlaceAndAreAnnouncedBeforeAWrite)
{
    // Derived by child type: the first layer yields its filter, the second has none and keeps an
    // invalid entry at index 1, so indexes stay aligned with the layers.
    MultiValueTree filters (layers.getTrees(), filterType);
    RecordingListener listener;
    filters.addListener (&listener);

    ASSERT_EQ (filters.getNumTrees(), 2);
    EXPECT_EQ (filters.getTree (0), layer0().getChild (0));
    EXPECT_FALSE (filters.getTree (1).isValid());
    EXPECT_FALSE (filters.areAllTreesPresent());

    // Starts false so the checks prove that the missing entry sets it.
    bool mixed = false;
    EXPECT_EQ (filters.getType (mixed), filterType);
    EXPECT_TRUE (mixed);
    // The value comes from the one present filter, 1000, while the missing entry still marks it
    // mixed.
    EXPECT_EQ (filters.getProperty (freqKey, mixed), juce::var (1000.0));
    EXPECT_TRUE (mixed) << "a missing entry makes every property mixed";

    // The listener creates the missing node; this object's entries are not re-collected.
    listener.onWillChange = [this] (MultiValueTree&) { layer1().appendChild (juce::ValueTree (filterType), nullptr); };
    filters.setProperty (freqKey, 200.0, nullptr);

    // One will-change report first, then a single change report from the first layer's filter.
    EXPECT_EQ (listener.takeEvents(), "will change freq; changed freq in filter");
    EXPECT_EQ (layer0().getChild (0)[freqKey], juce::var (200.0));
    ASSERT_TRUE (layer1().getChild (0).isValid());
    EXPECT_FALSE (layer1().getChild (0).hasProperty (freqKey));
    EXPECT_FALSE (filters.getTree (1).isValid());
    filters.removeListener (&listener);
}

TEST_F (MultiValueTreeTest, AListenerMayReassignTheSetBeforeTheWrite)
{
    // As a rule column pads the rule lists: the listener creates the missing node and, told of the
    // new child, rebinds the very set that is writing, taking itself out and back in.
    MultiValueTree filters (layers.getTrees(), filterType);
    RecordingListener listener;
    RecordingListener other;
    filters.addListener (&other);
    filters.addListener (&listener);
    listener.onWillChange = [this, &listener] (MultiValueTree& source)
    {
        layer1().appendChild (juce::ValueTree (filterType), nullptr);
        source.removeListener (&listener);
        // Assigning to source swaps in re-collected entries, now both filters; assignment keeps
        // source's own listeners, so other stays registered while listener is taken out and put
        // back.
        source = MultiValueTree (layers.getTrees(), filterType);
        source.addListener (&listener);
    };
    filters.setProperty (freqKey, 200.0, nullptr);

    EXPECT_EQ (layer0().getChild (0)[freqKey], juce::var (200.0));
    EXPECT_EQ (layer1().getChild (0)[freqKey], juce::var (200.0)) << "the write reads the entries after the callback";
    EXPECT_EQ (listener.takeEvents(), "will change freq; changed freq in filter") << "each listener told once";
    EXPECT_EQ (other.takeEvents(), "will change freq; changed freq in filter");
    filters.removeListener (&listener);
    filters.removeListener (&other);
}

// Each derived set has one entry per source, in source order, with an invalid tree where the
// source is invalid or offers nothing.
TEST_F (MultiValueTreeTest, DerivingConstructorsMakeOneEntryPerSource)
{
    // The invalid middle source must still produce an entry, itself invalid, at index 1.
    const juce::Array<juce::ValueTree> sources { layer0(), juce::ValueTree(), layer1() };

    // Index 1 finds nothing because the first layer has only one child, -1 finds nothing anywhere,
    // and slist has no parent, so those cases yield only invalid entries.
    const struct
    {
        const char* name;
        MultiValueTree derived;
        std::vector<juce::ValueTree> expected;
    } cases[] = {
        { "first child of a type", MultiValueTree (sources, filterType), { layer0().getChild (0), {}, {} } },
        { "child at index 0", MultiValueTree (sources, 0), { layer0().getChild (0), {}, {} } },
        { "negative child index", MultiValueTree (sources, -1), { {}, {}, {} } },
        { "child index beyond the children", MultiValueTree (sources, 1), { {}, {}, {} } },
        { "parents", MultiValueTree (sources, MultiValueTree::Parents {}), { slist, {}, slist } },
        { "parents of parentless nodes", MultiValueTree ({ slist }, MultiValueTree::Parents {}), { {} } },
        { "all present", MultiValueTree ({ layer0(), layer1() }, MultiValueTree::Parents {}), { slist, slist } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_EQ (c.derived.getNumTrees(), (int) c.expected.size());
        bool anyMissing = false;

        for (int i = 0; i < c.derived.getNumTrees(); ++i)
        {
            EXPECT_EQ (c.derived.getTree (i), c.expected[(size_t) i]) << "entry " << i;
            // Missing entries are counted from the expectation, not from the set, so
            // areAllTreesPresent is checked against an independent answer.
            anyMissing = anyMissing || ! c.expected[(size_t) i].isValid();
        }

        EXPECT_EQ (c.derived.areAllTreesPresent(), ! anyMissing);
    }
}

// With no entries getProperty returns void and leaves the caller's flag as it was, while getType
// returns an empty Identifier and sets mixed; a write does nothing and adds no entry.
TEST (MultiValueTreeEmpty, AnswersVoidAndLeavesMixedAlone)
{
    MultiValueTree empty;

    // Both starting values are tried so that leaving the flag alone is told apart from setting it
    // to either value.
    for (const bool callerMixed : { false, true })
    {
        bool mixed = callerMixed;
        EXPECT_TRUE (empty.getProperty (gainKey, mixed).isVoid());
        EXPECT_EQ (mixed, callerMixed);
    }

    bool mixed = false;
    EXPECT_EQ (empty.getType (mixed), juce::Identifier());
    EXPECT_TRUE (mixed);

    empty.setProperty (gainKey, 1, nullptr);
    EXPECT_EQ (empty.getNumTrees(), 0);
    EXPECT_FALSE (empty.getTree (0).isValid());
}

TEST_F (MultiValueTreeTest, ChildChangesArePassedOn)
{
    // Child additions and removals on an entry are forwarded with the parent's and the child's
    // types.
    layer1().appendChild (juce::ValueTree (filterType), nullptr);
    EXPECT_EQ (plain.takeEvents(), "added filter to layer");

    layer0().removeChild (0, nullptr);
    EXPECT_EQ (plain.takeEvents(), "removed filter from layer");
}

TEST_F (MultiValueTreeTest, AssignmentKeepsOwnListenersAndSelfAssignmentChangesNothing)
{
    // Assigns the set to itself; afterwards it must still hold both layers and keep receiving
    // their changes.
    layers = *&layers;
    EXPECT_EQ (layers.getNumTrees(), 2);
    layer1().setProperty (gainKey, -6, nullptr);
    EXPECT_EQ (plain.takeEvents(), "changed gain in layer") << "self-assignment keeps listening";

    juce::ValueTree otherLayer (layerType);
    MultiValueTree other;
    other.addTree (otherLayer);
    RecordingListener otherListener;
    other.addListener (&otherListener);

    // layers takes other's entries but keeps its own listeners, while other keeps otherListener.
    layers = other;
    EXPECT_EQ (layers.getNumTrees(), 1);
    EXPECT_EQ (layers.getTree (0), otherLayer);

    otherLayer.setProperty (gainKey, 2, nullptr);
    EXPECT_EQ (plain.takeEvents(), "changed gain in layer") << "the target keeps its listeners";
    EXPECT_EQ (otherListener.takeEvents(), "changed gain in layer") << "the source keeps its own";

    // The first layer stopped being an entry at the assignment, so its change reaches no listener
    // of layers.
    layer0().setProperty (gainKey, 9, nullptr);
    EXPECT_EQ (plain.takeEvents(), "") << "the old nodes are no longer listened to";

    // The copy holds the same entry; had it taken otherListener along, the change below would log
    // that line twice.
    const MultiValueTree copy (layers);
    EXPECT_EQ (copy.getTree (0), otherLayer);
    otherLayer.setProperty (gainKey, 3, nullptr);
    EXPECT_EQ (otherListener.takeEvents(), "changed gain in layer") << "a copy brings no listeners along";
    other.removeListener (&otherListener);
}

TEST_F (MultiValueTreeTest, AListenerMayUnregisterItselfWhileMixedOnlyChangesAreSent)
{
    // Removes itself from the set inside its first change report, while the set is still sending
    // that report.
    struct Leaving : RecordingListener
    {
        Leaving() : RecordingListener (true) {}
        void multiValueTreePropertyChanged (MultiValueTree& source,
                                            juce::ValueTree& node,
                                            const juce::Identifier& p) override
        {
            RecordingListener::multiValueTreePropertyChanged (source, node, p);
            source.removeListener (this);
        }
    } leaving;

    // The layers turn mixed before leaving is added, so the two later edits are mixed-to-mixed
    // changes sent only to listeners that want them.
    layer1().setProperty (gainKey, -6, nullptr);
    layers.addListener (&leaving);
    layer1().setProperty (gainKey, -12, nullptr);
    layer1().setProperty (gainKey, -18, nullptr);

    // leaving hears only -12, and wantsMixed hears all three edits (-6, -12, -18), so removal
    // during sending skipped no other listener.
    EXPECT_EQ (leaving.takeEvents(), "changed gain in layer");
    EXPECT_EQ (wantsMixed.events.size(), 3);
}
TEST (MultiValueTreeMixedMemo, StaysTrueThroughChangesArrivingOneAtATime)
{
    // The memo is brought up to date from the entry each change comes through; compared here with
    // a plain look at all entries after every change. Entries hold nodes more than once (as the
    // parents of layers in one group do) and a node below another entry; values are 1, 2, 3 or
    // missing, so that equality is the same in either direction.
    const auto seed = static_cast<juce::int64> (juce::Time::currentTimeMillis());
    // The seed is logged so that a failing run can be repeated with the same sequence.
    SCOPED_TRACE (testing::Message() << "seed " << seed);
    juce::Random random (seed);

    juce::ValueTree root (slistType);
    std::vector<juce::ValueTree> nodes;
    for (int i = 0; i < 5; ++i)
    {
        nodes.emplace_back (layerType);
        root.appendChild (nodes.back(), nullptr);
    }
    nodes.emplace_back (filterType);
    // The sixth node is a filter under the third layer, so its changes arrive through that layer's
    // entry as well as through its own.
    nodes[2].appendChild (nodes.back(), nullptr);

    MultiValueTree entries;
    // Nodes 0 and 1 appear twice and node 4 three times, so one edit can change several entries at
    // once.
    for (const int i : { 0, 1, 2, 1, 3, 4, 4, 5, 4, 0 })
        entries.addTree (nodes[(size_t) i]);
    RecordingListener listener;
    entries.addListener (&listener);

    juce::UndoManager undoManager;
    const juce::Identifier keys[] = { gainKey, freqKey };
    // Mixed means some entry differs from the first; a removed property reads as void, which
    // differs from each of 1, 2 and 3.
    const auto expectedMixed = [&] (const juce::Identifier& key)
    {
        for (int i = 1; i < entries.getNumTrees(); ++i)
            if (entries.getTree (i).getProperty (key) != entries.getTree (0).getProperty (key))
                return true;
        return false;
    };

    for (int step = 0; step < 4000; ++step)
    {
        const auto& key = keys[random.nextInt (2)];
        auto node = nodes[(size_t) random.nextInt ((int) nodes.size())];
        const juce::var value (1 + random.nextInt (3));
        // Each step gets its own transaction, so undo and redo step back and forth over single
        // operations.
        undoManager.beginNewTransaction();

        // Cases 5 and 6 both fall to the default, so single-node writes are the most common step;
        // case 1 reports a change without altering any value.
        switch (random.nextInt (7))
        {
            case 0: node.removeProperty (key, &undoManager); break;
            case 1: node.sendPropertyChangeMessage (key); break;
            case 2: entries.setProperty (key, value, &undoManager); break;
            case 3: undoManager.undo(); break;
            case 4: undoManager.redo(); break;
            default: node.setProperty (key, value, &undoManager); break;
        }

        for (const auto& k : keys)
        {
            bool mixed = false;
            entries.getProperty (k, mixed);
            ASSERT_EQ (mixed, expectedMixed (k)) << "step " << step << ", " << k.toString();
        }
    }
    entries.removeListener (&listener);
}
} // namespace
