/*
 * Tests a set of juce::ValueTree helpers and two text parsers. The merge is checked on fixed
 * cases, for undo in one transaction and for listener traffic. It is also run on random trees
 * against referenceMerge, a slow version that looks up each source node by its type-and-ordinal
 * path through findNodeByPath. The path lookup, numeric-text conversion and recursive property
 * helpers get table tests. Version strings and number lists are checked against expected values,
 * and number lists also by a random round trip.
 */
#include "frame/TreeUtilities.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace
{
const juce::Identifier eqType { "eq" };
const juce::Identifier filterType { "filter" };
const juce::Identifier paramsType { "params" };
const juce::Identifier filtersType { "filters" };
const juce::Identifier bandType { "band" };
const juce::Identifier freqKey { "freq" };
const juce::Identifier valueKey { "value" };
const juce::Identifier selectedKey { "selected" };
const juce::Identifier orderKey { "n" };

// jassert stops debug builds when a literal fails to parse, so a typo in a case shows up instead
// of an empty tree.
juce::ValueTree fromXml (const char* xml)
{
    auto tree = juce::ValueTree::fromXml (juce::String (xml));
    jassert (tree.isValid());
    return tree;
}

juce::String toXml (const juce::ValueTree& tree) { return tree.toXmlString(); }

//==============================================================================
struct MergeCase
{
    const char* name;
    // The three trees are XML text: the merge target, the source, and the target expected after
    // the merge.
    const char* target;
    const char* source;
    const char* expected;
};

// Nodes are matched by type and by ordinal among same-type siblings, never by plain index.
const MergeCase mergeCases[] = {
    { "empty target takes every node and property",
      "<eq/>",
      R"(<eq a="1"><params v="1"/><filters><filter f="1"/><filter f="2"><band g="3"/></filter></filters></eq>)",
      R"(<eq a="1"><params v="1"/><filters><filter f="1"/><filter f="2"><band g="3"/></filter></filters></eq>)" },
    { "fewer source children update only the first target child",
      R"(<filters><filter f="1" q="7"/><filter f="2"/><filter f="3"/></filters>)",
      R"(<filters><filter f="10"/></filters>)",
      R"(<filters><filter f="10" q="7"/><filter f="2"/><filter f="3"/></filters>)" },
    { "extra source children go to the end, after other children",
      R"(<filters><filter f="1"/><params p="0"/></filters>)",
      R"(<filters><filter f="10"/><filter f="20"/><filter f="30"><band g="1"/></filter></filters>)",
      R"(<filters><filter f="10"/><params p="0"/><filter f="20"/><filter f="30"><band g="1"/></filter></filters>)" },
    { "ordinals count same-type siblings only",
      R"(<r><b j="x"/><a j="y"/></r>)",
      R"(<r><a i="0"/><b i="0"/><a i="1"/></r>)",
      R"(<r><b j="x" i="0"/><a j="y" i="0"/><a i="1"/></r>)" },
    { "target properties the source lacks are kept",
      R"(<eq a="0" b="5"><params x="1"/></eq>)",
      R"(<eq a="1"><params y="2"/></eq>)",
      R"(<eq a="1" b="5"><params x="1" y="2"/></eq>)" },
    { "differing root types write nothing",
      R"(<eq a="1"><filter/></eq>)",
      R"(<trig a="2"><filter f="1"/><x/></trig>)",
      R"(<eq a="1"><filter/></eq>)" },
};

TEST (TreeMerge, MatchesByTypeAndOrdinalAndUndoesInOneStep)
{
    for (const auto& c : mergeCases)
    {
        SCOPED_TRACE (c.name);
        auto target = fromXml (c.target);
        const auto source = fromXml (c.source);
        // Copies taken before the merge let the test compare the source afterwards and the target
        // after the undo.
        const auto targetBefore = target.createCopy();
        const auto sourceBefore = source.createCopy();

        juce::UndoManager undoManager;
        // The whole merge runs inside this one transaction, so a single undo must revert every
        // property and child it changed.
        undoManager.beginNewTransaction();
        plvq::mergeValueTree (target, source, &undoManager);

        EXPECT_TRUE (target.isEquivalentTo (fromXml (c.expected))) << toXml (target);
        EXPECT_TRUE (source.isEquivalentTo (sourceBefore)) << "the source must not change";

        undoManager.undo();
        EXPECT_TRUE (target.isEquivalentTo (targetBefore)) << "after one undo: " << toXml (target);
    }
}

TEST (TreeMerge, SourceWithAParentIsMergedAsARoot)
{
    auto document = fromXml (R"(<eq><params/><filters><filter f="10"/><filter f="20"/></filters></eq>)");
    const auto documentBefore = document.createCopy();
    // source still belongs to document, yet its path starts at itself. Its filters root matches
    // target's filters root, and document stays unchanged.
    auto source = document.getChildWithName (filtersType);
    auto target = fromXml (R"(<filters><filter f="1"/></filters>)");

    plvq::mergeValueTree (target, source, nullptr);

    EXPECT_TRUE (target.isEquivalentTo (fromXml (R"(<filters><filter f="10"/><filter f="20"/></filters>)")))
        << toXml (target);
    EXPECT_TRUE (document.isEquivalentTo (documentBefore));
}

TEST (TreeMerge, TargetInsideTheSourceEndsAndLeavesTheSourceAsItWas)
{
    // Merging a tree into its own same-type child would keep growing the child being walked.
    auto root = fromXml (R"(<a x="1"><a y="2"/></a>)");
    auto target = root.getChild (0);

    // The target is the source's own same-type child. It gets x="1", and the source's child,
    // ordinal 0 of type a, finds no a below the target, so one copy of <a y="2"/> is appended. The
    // expected tree shows that this appended copy is not walked again.
    plvq::mergeValueTree (target, root, nullptr);

    EXPECT_TRUE (root.isEquivalentTo (fromXml (R"(<a x="1"><a y="2" x="1"><a y="2"/></a></a>)"))) << toXml (root);
}

TEST (TreeMerge, ListenersSeeEachChangeAndEqualValuesRecordNothing)
{
    auto target = fromXml (R"(<eq freq="100" value="1"/>)");
    // freq is equal in both trees, so only value may be written.
    const auto source = fromXml (R"(<eq freq="100" value="2"/>)");

    struct Recorder : juce::ValueTree::Listener
    {
        std::vector<juce::Identifier> changed;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override { changed.push_back (p); }
    } recorder;
    target.addListener (&recorder);

    juce::UndoManager undoManager;
    undoManager.beginNewTransaction();
    plvq::mergeValueTree (target, source, &undoManager);

    EXPECT_EQ (recorder.changed, std::vector<juce::Identifier> { valueKey });
    // The transaction holds one action, so the equal freq was not recorded either.
    EXPECT_EQ (undoManager.getNumActionsInCurrentTransaction(), 1);
    target.removeListener (&recorder);
}

/** The merge as a plain reference: each source node looked up again by its path from the root,
    slow but plainly what the merge promises. */
void referenceMerge (juce::ValueTree& target, const juce::ValueTree& source, juce::UndoManager* undoManager)
{
    // Builds node's path, root first. Each step below the source counts the earlier siblings that
    // share its type, and the source itself goes in with ordinal 0.
    const auto pathOf = [&source] (juce::ValueTree node)
    {
        plvq::NodePath path;
        for (; node != source; node = node.getParent())
        {
            int ordinal = 0;
            // For <r><b/><a/><a/></r>, the second a gets ordinal 1, because the earlier b is not
            // counted.
            for (const auto& sibling : node.getParent())
                if (sibling == node)
                    break;
                else if (sibling.getType() == node.getType())
                    ++ordinal;
            path.emplace_front (node.getType(), ordinal);
        }
        path.emplace_front (source.getType(), 0);
        return path;
    };

    // A stack. Children are pushed last to first so child 0 comes off first, which gives
    // pre-order, the order the merge's changes are compared in.
    std::vector<juce::ValueTree> pending { source };
    while (! pending.empty())
    {
        const auto node = pending.back();
        pending.pop_back();
        auto path = pathOf (node);
        if (auto counterpart = plvq::findNodeByPath (path, target); counterpart.isValid())
        {
            for (int i = 0; i < node.getNumProperties(); ++i)
                counterpart.setProperty (node.getPropertyName (i), node[node.getPropertyName (i)], undoManager);
        }
        else
        {
            // With no counterpart, the parent path is resolved instead. A new node carrying only
            // this node's properties is appended there, and its children follow when they come off
            // the stack.
            path.pop_back();
            auto parent = plvq::findNodeByPath (path, target);
            // With nothing to attach to, as when the root types differ, continue also skips
            // pushing this node's children.
            if (! parent.isValid())
                continue;
            juce::ValueTree added (node.getType());
            added.copyPropertiesFrom (node, nullptr);
            parent.appendChild (added, undoManager);
        }
        for (int i = node.getNumChildren(); --i >= 0;)
            pending.push_back (node.getChild (i));
    }
}

/** Every change a tree's listeners hear, in order. */
struct ChangeLog : juce::ValueTree::Listener
{
    // Each event is logged as one string, node type first, so two logs are equal only when the
    // same changes arrived in the same order.
    juce::StringArray changes;
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& key) override
    {
        changes.add (node.getType() + "." + key + "=" + node[key].toString());
    }
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override
    {
        changes.add (parent.getType() + "+" + child.toXmlString());
    }
};

TEST (TreeMerge, MatchesThePathByPathReferenceOnRandomTrees)
{
    // A fixed seed keeps the 300 rounds the same on every run.
    std::mt19937 random (20240612u);
    SCOPED_TRACE ("seed 20240612");
    const juce::Identifier types[] = { "a", "b", "c" };
    const juce::Identifier keys[] = { "p", "q" };

    // Small trees of three types, so that same-type siblings interleave and counts differ.
    const std::function<void (juce::ValueTree&, int)> grow = [&] (juce::ValueTree& node, int depth)
    {
        if (random() % 3 == 0)
            node.setProperty (keys[random() % 2], static_cast<int> (random() % 4), nullptr);
        // Nodes get up to four children and none below depth 3, so the trees stay small.
        const int numChildren = depth < 3 ? static_cast<int> (random() % 5) : 0;
        for (int i = 0; i < numChildren; ++i)
        {
            juce::ValueTree child (types[random() % 3]);
            grow (child, depth + 1);
            node.appendChild (child, nullptr);
        }
    };

    for (int round = 0; round < 300; ++round)
    {
        juce::ValueTree source ("r"), target ("r");
        grow (source, 0);
        grow (target, 0);
        // The reference merge works on a copy of the target taken before the merge.
        auto expected = target.createCopy();

        ChangeLog heard, expectedHeard;
        target.addListener (&heard);
        expected.addListener (&expectedHeard);
        juce::UndoManager undoManager;
        plvq::mergeValueTree (target, source, &undoManager);
        // The reference needs no undo manager; both trees and both logs are compared afterwards.
        referenceMerge (expected, source, nullptr);

        ASSERT_TRUE (target.isEquivalentTo (expected)) << "round " << round << "\n" << toXml (target) << toXml (expected);
        ASSERT_EQ (heard.changes, expectedHeard.changes) << "round " << round;
        target.removeListener (&heard);
        expected.removeListener (&expectedHeard);
    }
}

//==============================================================================
TEST (FindNodeByPath, ResolvesByTypeAndOrdinalOrGivesAnInvalidTree)
{
    const auto root = fromXml (R"(<eq><filter f="0"/><params/><filter f="1"><band/></filter></eq>)");

    // filter ordinal 1 skips params: it is the second filter, at child index 2.
    EXPECT_EQ (plvq::findNodeByPath ({ { eqType, 0 }, { filterType, 1 } }, root), root.getChild (2));
    EXPECT_EQ (plvq::findNodeByPath ({ { eqType, 7 } }, root), root) << "the root's ordinal is not tested";
    EXPECT_EQ (plvq::findNodeByPath ({ { eqType, 0 }, { filterType, 1 }, { bandType, 0 } }, root),
               root.getChild (2).getChild (0));

    const struct
    {
        const char* name;
        plvq::NodePath path;
    } failures[] = {
        { "empty path", {} },
        { "wrong root type", { { filterType, 0 } } },
        { "ordinal beyond the same-type children", { { eqType, 0 }, { filterType, 2 } } },
        { "negative ordinal", { { eqType, 0 }, { filterType, -1 } } },
        { "type not present", { { eqType, 0 }, { bandType, 0 } } },
        { "step below a childless node", { { eqType, 0 }, { paramsType, 0 }, { filterType, 0 } } },
    };

    for (const auto& f : failures)
        EXPECT_FALSE (plvq::findNodeByPath (f.path, root).isValid()) << f.name;

    // An invalid root resolves nothing.
    EXPECT_FALSE (plvq::findNodeByPath ({ { eqType, 0 } }, juce::ValueTree()).isValid());
}

//==============================================================================
TEST (ConvertNumericStringProperties, ConvertsNumericTextsAndKeepsEverythingElse)
{
    // These two lengths mark the limit. The 64-digit text stays text, while the 63-character text
    // converts, its leading zeros giving 7.
    const juce::String sixtyFourDigits = juce::String::repeatedString ("1", 64);
    const juce::String sixtyThreeChars = juce::String::repeatedString ("0", 62) + "7";

    // The expected values carry their type. Integer texts become int, or int64 beyond 32 bits.
    // Decimal, exponent and comma texts become double; "1,5" gives 1.0. "-" and " " give int 0,
    // and "e" gives double 0.0. Words, empty text, texts past 64 bits and texts reading as
    // infinity stay text.
    const struct
    {
        const char* name;
        juce::var stored;
        juce::var expected; // compared with its type
    } cases[] = {
        { "integer text", "25", 25 },
        { "negative integer text", "-12", -12 },
        { "label that looks numeric", "808", 808 },
        { "decimal text", "0.71", 0.71 },
        { "exponent text", "1e-05", 1e-05 },
        { "comma text reads as a double", "1,5", 1.0 },
        { "lone minus", "-", 0 },
        { "lone e", "e", 0.0 },
        { "single blank", " ", 0 },
        { "word", "Init", "Init" },
        { "empty text", "", "" },
        { "64-character numeric text", sixtyFourDigits, sixtyFourDigits },
        { "63-character numeric text", sixtyThreeChars, 7 },
        { "boolean true", true, 1 },
        { "boolean false", false, 0 },
        { "integer", 7, 7 },
        { "double", 0.5, 0.5 },
        { "integer text beyond 32 bits keeps its value", "99999999999", juce::var (juce::int64 { 99999999999 }) },
        { "integer text beyond 64 bits stays text", "99999999999999999999", "99999999999999999999" },
        { "64-bit integer that fits 32 bits", juce::var (juce::int64 { 5 }), 5 },
        { "64-bit integer beyond 32 bits", juce::var (juce::int64 { 1 } << 40), juce::var (juce::int64 { 1 } << 40) },
        { "text reading as infinity stays text", "1e999", "1e999" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The same value is stored at the root, a child and a grandchild, to show the conversion
        // reaches every level.
        auto tree = juce::ValueTree (eqType).setProperty (valueKey, c.stored, nullptr);
        tree.appendChild (juce::ValueTree (filterType).setProperty (valueKey, c.stored, nullptr), nullptr);
        tree.getChild (0).appendChild (juce::ValueTree (filterType).setProperty (valueKey, c.stored, nullptr), nullptr);

        plvq::convertNumericStringProperties (tree);

        for (const auto& node : { tree, tree.getChild (0), tree.getChild (0).getChild (0) })
        {
            const auto& converted = node.getProperty (valueKey);
            // equalsWithSameType makes the check fail if "25" turned into a double as well as if
            // it stayed text.
            EXPECT_TRUE (converted.equalsWithSameType (c.expected))
                << "got " << converted.toString() << (converted.isString() ? " (text)" : "");
        }
    }
}

TEST (ConvertNumericStringProperties, KeepsBinaryDataAndNotifiesOnlyRealChanges)
{
    auto tree = juce::ValueTree (eqType);
    tree.setProperty (freqKey, "25", nullptr);
    tree.setProperty (valueKey, 7, nullptr);
    tree.setProperty (selectedKey, juce::var (juce::MemoryBlock()), nullptr); // its text form is "0."

    struct Recorder : juce::ValueTree::Listener
    {
        std::vector<juce::Identifier> changed;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& p) override { changed.push_back (p); }
    } recorder;
    tree.addListener (&recorder);

    plvq::convertNumericStringProperties (tree);

    // Only freq changes. 7 is already an integer and the empty binary block keeps its type, so
    // neither sends a notification.
    EXPECT_EQ (recorder.changed, std::vector<juce::Identifier> { freqKey });
    EXPECT_TRUE (tree.getProperty (selectedKey).isBinaryData());
    tree.removeListener (&recorder);
}

//==============================================================================
TEST (RecursiveProperties, SetAndRemoveReachEveryNodeInPreOrderWithUndo)
{
    auto tree = fromXml (R"(<eq n="0"><filter n="1"><band n="2"/></filter><params n="3"/></eq>)");

    struct Recorder : juce::ValueTree::Listener
    {
        // The property that numbers each node. The callback reads it back to record which node
        // changed.
        juce::Identifier order;
        juce::StringArray visited;
        void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier&) override
        {
            visited.add (node[order].toString());
        }
    } recorder;
    recorder.order = orderKey;
    tree.addListener (&recorder);

    juce::UndoManager undoManager;
    undoManager.beginNewTransaction();
    plvq::setPropertyRecursive (tree, selectedKey, true, &undoManager);
    // Pre-order: each node comes before its children, and children come in order.
    EXPECT_EQ (recorder.visited.joinIntoString (","), "0,1,2,3");
    EXPECT_TRUE ((bool) tree.getChild (0).getChild (0)[selectedKey]);

    undoManager.undo();
    // One undo removes the property from the whole tree, not just from the last node set.
    EXPECT_FALSE (tree.getChild (0).getChild (0).hasProperty (selectedKey));

    recorder.visited.clear();
    plvq::removePropertyRecursive (tree, orderKey, nullptr);
    // There is one notification per node. The recorder reads the numbering property after it is
    // gone, so only the count is checked.
    EXPECT_EQ (recorder.visited.size(), 4);
    EXPECT_TRUE (tree.isEquivalentTo (fromXml ("<eq><filter><band/></filter><params/></eq>")));
    tree.removeListener (&recorder);

    // An invalid tree is accepted and left as it is.
    juce::ValueTree invalid;
    plvq::setPropertyRecursive (invalid, selectedKey, true, nullptr);
    plvq::removePropertyRecursive (invalid, selectedKey, nullptr);
    EXPECT_FALSE (invalid.isValid());
}

//==============================================================================
TEST (VersionStringToNumber, ReadsThreeFields)
{
    // Each version packs as major << 16 plus minor << 8 plus patch, so 3.5.1 is 196608 + 1280 + 1
    // = 197889. 40000 << 16 would be 2,621,440,000, past INT_MAX.
    const struct
    {
        const char* text;
        int expected;
    } cases[] = {
        { "3.5.1", 197889 },
        { "3.5", 197888 },
        { "3,5,4", 197892 },
        { "", 0 },
        { "3..5.1", 197889 },        // empty pieces are dropped
        { " 3 . 5 . 4 ", 197892 },   // blanks are trimmed
        { "3.5.4.9", 197892 },       // further fields are ignored
        { "3.5.1-beta", 197889 },    // reading stops at the first non-digit
        { "3.256.0", 4 << 16 },      // a field of 256 carries into the one above
        { "v3.5", 5 << 8 },          // a field without leading digits reads 0
        { "-1.0.0", -65536 },
        { "99999999999.0.0", INT_MAX }, // saturates instead of wrapping to an old version
        { "40000.0.0", INT_MAX },
    };

    for (const auto& c : cases)
        EXPECT_EQ (plvq::versionStringToNumber (c.text), c.expected) << '"' << c.text << '"';
}

//==============================================================================
std::set<int> inclusiveRange (int first, int last)
{
    // Every integer from first to last, both included, for writing long expected sets.
    std::set<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers.insert (n);
    return numbers;
}

TEST (NumberList, ParsesRunsRangesAndRefusesWhatItCannotHold)
{
    const struct
    {
        // Both ends of a range are held to 1023 and reversed ends are swapped, while single
        // numbers stay as written: "2000-3000" gives only 1023, but "5000" stays 5000. A missing
        // range end reads 0, so "3-" covers 0 to 3.
        const char* text;
        std::set<int> expected;
    } cases[] = {
        { "0-4,6,8", { 0, 1, 2, 3, 4, 6, 8 } },
        { "4-0", inclusiveRange (0, 4) },
        { "2000-3000", { 1023 } },
        { "5000", { 5000 } },
        { "0-4, 6, 8", inclusiveRange (0, 4) }, // a blank after the comma drops the number
        { "", {} },
        { "1-2-3", { 1, 2 } },
        { "3-", inclusiveRange (0, 3) },
        { "-", { 0 } },
        { ",,7,", { 7 } },
        { " 5- 6", { 5, 6 } },                  // range ends may start with blanks
        { "12abc", { 12 } },
        { "abc", {} },
        { "99999999999", {} },                  // beyond 32 bits: dropped, not wrapped
        { "7,99999999999,9", { 7, 9 } },
        { "0-99999999999", inclusiveRange (0, 1023) },
        { "2147483647", { INT_MAX } },
    };

    for (const auto& c : cases)
    {
        std::set<int> numbers { 42 }; // must be emptied first
        plvq::parseNumberList (c.text, numbers);
        EXPECT_EQ (numbers, c.expected) << '"' << c.text << '"';
    }
}

TEST (NumberList, WritesRunsWithoutBlanks)
{
    // Runs of three or more numbers are written as first-last, and shorter runs as single numbers,
    // all joined by commas without blanks.
    const struct
    {
        std::set<int> numbers;
        const char* expected;
    } cases[] = {
        { {}, "" },
        { { 0, 1, 2, 3, 4, 6, 8 }, "0-4,6,8" },
        { { 1, 2, 4, 5 }, "1,2,4,5" },
        { { 7 }, "7" },
        { inclusiveRange (0, 1023), "0-1023" },
        { { INT_MAX - 1, INT_MAX }, "2147483646,2147483647" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (plvq::numberListToString (c.numbers), juce::String (c.expected));
}

TEST (NumberList, RandomSetsSurviveTheRoundTrip)
{
    const std::uint32_t seed = 20240611;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 random (seed);

    for (int round = 0; round < 200; ++round)
    {
        std::set<int> numbers;
        // Up to 60 runs of one to four numbers each, cut off at 1023, so every set stays inside
        // the range the parser keeps for ranges.
        const int count = std::uniform_int_distribution<int> (0, 60) (random);
        std::uniform_int_distribution<int> value (0, 1023);

        for (int i = 0; i < count; ++i)
        {
            const int start = value (random);
            const int runLength = std::uniform_int_distribution<int> (1, 4) (random);
            for (int n = start; n < start + runLength && n <= 1023; ++n)
                numbers.insert (n);
        }

        const auto text = plvq::numberListToString (numbers);
        std::set<int> parsed;
        plvq::parseNumberList (text, parsed);
        // The writer's text must parse back to the same set.
        ASSERT_EQ (parsed, numbers) << text;
    }
}
} // namespace
