/*
 * Drives a generator through the shared fixture to check how groups pick layers on each hit, and
 * how auditions reach voices and the playback log. playedIds turns a run of hits into the sound
 * ids logged per window. addGroupOf gives each new layer the next pool id, so the expected lists
 * read as plain indices. The group tests cover the playback modes, a lone top-level layer, empty
 * groups and missing sounds, and a sequence group that shrinks. The preview tests queue auditions
 * by sound id or by negative group number, then check the preview voices, the record's next index
 * and the queue's limits.
 */
#include "GeneratorTestSupport.h"

#include "frame/ProcessWideObjects.h"

using namespace generatortest;
using Group = plvq::ThudraGenerator::Group;

namespace
{
/** The sound ids of the playback events of numHits hits, one hit per window. */
std::vector<int> playedIds (GeneratorFixture& f, int numHits)
{
    std::vector<int> ids;
    for (int i = 0; i < numHits; ++i)
    {
        // playbackEvents collects recent entries, which may still include earlier windows, so the
        // hit's start time filters out everything logged before it.
        const double hitTime = f.time;
        // Level 1.0 is 0 dB, the top of the fixture's -40 .. 0 dB range, so the first entry plays.
        f.hitBlock (1.0f);
        // The hit's events are written only when its 50 ms window ends, so the window must close
        // before collecting.
        f.closeWindow();
        for (const auto& e : f.playbackEvents())
            if (e.time >= hitTime)
                ids.push_back (e.soundId);
    }
    return ids;
}

/** One group of numLayers layers with sound ids 0 .. numLayers - 1. */
juce::ValueTree addGroupOf (GeneratorFixture& f, int mode, int numLayers)
{
    auto group = f.addGroup (mode);
    for (int i = 0; i < numLayers; ++i)
        f.addLayer (f.pool.addSample (44100), group);
    return group;
}
} // namespace

TEST (GeneratorGroups, PlaybackModesChooseTheLayers)
{
    struct Case
    {
        const char* name;
        int mode;
        int numLayers;
        int hits;
        std::vector<int> expected;
    };

    // Sequence wraps after its last layer (0 1 2 0 1). No repetition over two layers can only
    // alternate. A stack logs every layer per hit, so two hits over four layers give eight ids.
    // Mode 7 matches no mode.
    const Case cases[] = {
        { "sequence over three", Group::sequence, 3, 5, { 0, 1, 2, 0, 1 } },
        { "no repetition over two alternates", Group::randomNoRepeat, 2, 5, { 0, 1, 0, 1, 0 } },
        { "random over one", Group::random, 1, 3, { 0, 0, 0 } },
        { "no repetition over one", Group::randomNoRepeat, 1, 2, { 0, 0 } },
        { "sequence over one", Group::sequence, 1, 2, { 0, 0 } },
        { "stack of four", Group::stack, 4, 2, { 0, 1, 2, 3, 0, 1, 2, 3 } },
        { "unknown mode: no voice, no event", 7, 2, 2, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GeneratorFixture f;
        addGroupOf (f, c.mode, c.numLayers);
        f.build();
        EXPECT_EQ (playedIds (f, c.hits), c.expected);
    }
}

TEST (GeneratorGroups, StackStartsEveryLayerAndLogsThemTogether)
{
    GeneratorFixture f;
    addGroupOf (f, Group::stack, 4);
    auto& g = f.build();

    // levelAt gives the quietest level that the generator itself measures at -10 dB or above, so
    // rounding cannot move the hit across a boundary.
    f.hitBlock (f.levelAt (-10.0f, true));
    EXPECT_EQ (g.getRecord (0).getVoices().size(), 4u);

    f.closeWindow();
    const auto events = f.playbackEvents();
    ASSERT_EQ (events.size(), 4u);
    for (const auto& e : events)
    {
        // One hit logs all stack layers at the same moment, the end of its window, and with a
        // single entry each layer has full gain.
        EXPECT_EQ (e.time, events[0].time);
        EXPECT_EQ (e.gain, 1.0f);
    }
}

TEST (GeneratorGroups, RandomModesStayInRangeAndReachEveryLayer)
{
    // The seed is traced so that a failing run can be repeated with the same random choices.
    const auto seed = (std::uint64_t) juce::Time::currentTimeMillis();
    SCOPED_TRACE ("seed " + juce::String ((juce::int64) seed));
    plvq::sharedRandom.setSeed (seed);

    for (int mode : { (int) Group::random, (int) Group::randomNoRepeat })
    {
        GeneratorFixture f;
        addGroupOf (f, mode, 3);
        f.build();
        const auto ids = playedIds (f, 60);
        ASSERT_EQ (ids.size(), 60u);

        int counts[3] = {};
        for (size_t i = 0; i < ids.size(); ++i)
        {
            ASSERT_GE (ids[i], 0);
            ASSERT_LT (ids[i], 3);
            ++counts[ids[i]];
            // Only randomNoRepeat bars the same layer twice in a row; plain random may repeat.
            if (mode == Group::randomNoRepeat && i > 0)
            {
                EXPECT_NE (ids[i], ids[i - 1]);
            }
        }
        for (int count : counts)
            EXPECT_GT (count, 0);
    }
}

TEST (GeneratorGroups, ASingleTopLevelLayerIsASequenceGroupOfOne)
{
    GeneratorFixture f;
    f.pool.addSample (100); // id 0, not in the list
    f.addLayer (f.pool.addSample (44100));
    addGroupOf (f, Group::sequence, 2); // ids 2 and 3
    auto& g = f.build();
    f.runBlock();

    // The lone top-level layer becomes record 0, a sequence of one layer, and the group after it
    // becomes record 1.
    ASSERT_EQ (g.getNumRecordsInUse(), 2);
    EXPECT_EQ (g.getRecord (0).id, 0);
    EXPECT_EQ (g.getRecord (0).mode, Group::sequence);
    EXPECT_EQ (g.getRecord (0).getNumLayers(), 1);
    EXPECT_EQ (g.getRecord (1).id, 1);
    EXPECT_EQ (g.getRecord (1).getNumLayers(), 2);

    // Full-level hits fall in the top slice, which belongs to record 0, so only sound 1 ever
    // plays.
    EXPECT_EQ (playedIds (f, 3), (std::vector<int> { 1, 1, 1 }));
}

TEST (GeneratorGroups, EmptyGroupsAreSkippedAndMissingSoundsLeftOut)
{
    GeneratorFixture f;
    f.addGroup (Group::sequence);                // no children: no record
    auto group = f.addGroup (Group::sequence);   // ids 0, then a layer without a sound
    f.addLayer (f.pool.addSample (44100), group);
    f.addLayer (99, group);
    f.addLayer (-1);                             // a top-level layer without a sound keeps its slice
    auto& g = f.build();
    f.runBlock();

    // No record is made for the empty group, so record 0 carries id 1 with its single real layer.
    // The soundless top-level layer still forms record 1 with no layers.
    ASSERT_EQ (g.getNumRecordsInUse(), 2);
    EXPECT_EQ (g.getRecord (0).id, 1);
    EXPECT_EQ (g.getRecord (0).getNumLayers(), 1);
    EXPECT_EQ (g.getRecord (1).getNumLayers(), 0);
    // Two equal entries split -40 .. 0 dB at -20, so the second entry's slice starts at the lower
    // threshold.
    EXPECT_FLOAT_EQ (g.getRecord (1).dynamicLevel, -40.0f);

    // -35 dB is well below the crossfade zone around -20, so only the soundless entry is chosen
    // and no voice starts.
    f.hitBlock (f.levelAt (-35.0f, false)); // the silent entry alone
    EXPECT_TRUE (f.soundingVoices().empty());
}

TEST (GeneratorGroups, AShrunkGroupRestartsItsSequence)
{
    GeneratorFixture f;
    auto group = addGroupOf (f, Group::sequence, 3);
    auto& g = f.build();
    EXPECT_EQ (playedIds (f, 2), (std::vector<int> { 0, 1 }));

    // Next index 2, but the group now has one layer: nothing plays, no event, and the advance
    // brings the index back to 0.
    group.removeChild (2, nullptr);
    group.removeChild (1, nullptr);
    g.publishGroupsIfNeeded();
    EXPECT_EQ (playedIds (f, 1), std::vector<int>());
    EXPECT_EQ (g.getRecord (0).nextLayerIndex, 0);
    EXPECT_EQ (playedIds (f, 1), std::vector<int> { 0 });
}

//==============================================================================
TEST (GeneratorPreviews, ASoundPreviewPlaysOnceAndIsLogged)
{
    GeneratorFixture f;
    f.addLayer (f.pool.addSample (2000));
    auto& g = f.build();
    f.runBlock();

    EXPECT_TRUE (g.queuePreview (0));
    // queuePreview accepts any id; the bad one is dropped only when the block works through the
    // queue.
    EXPECT_TRUE (g.queuePreview (5)); // outside the pool: dropped
    f.runBlock();
    ASSERT_EQ (g.getPreviewVoices().size(), 1u);
    // A preview has trigger number -1, unlike hits, and leaves the absolute level source at 1.0.
    EXPECT_EQ (g.getPreviewVoices()[0]->getTriggerNumber(), -1);
    EXPECT_EQ (g.getSourceValue (plvq::modulationsource::levelAbsolute), 1.0f);

    const auto events = f.playbackEvents();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].soundId, 0);
    EXPECT_EQ (events[0].gain, 1.0f);
    // The preview is stamped at the start of the block that played it, one 1024-sample block after
    // time 0.
    EXPECT_NEAR (events[0].time, 1024.0 / 44100.0, 1.0e-12);

    // The sample ends in the next block: the voice returns to the free list.
    f.runBlock();
    EXPECT_TRUE (g.getPreviewVoices().empty());
    // Every voice is back on the free list, so the ended preview held nothing.
    EXPECT_EQ ((int) g.getFreeVoices().size(), plvq::ThudraGenerator::numVoices);
}

TEST (GeneratorPreviews, AGroupPreviewPlaysItsNextLayerAndAdvancesIt)
{
    GeneratorFixture f;
    addGroupOf (f, Group::sequence, 3);
    auto& g = f.build();
    f.runBlock();

    // Negative ids name groups: -1 is the first group's record, and -2 matches none, so it starts
    // nothing.
    g.queuePreview (-1);
    g.queuePreview (-2); // no such group
    f.runBlock();
    ASSERT_EQ (g.getPreviewVoices().size(), 1u);
    EXPECT_EQ (g.getPreviewVoices()[0]->getSound()->soundId, 0);
    // The audition used layer 0 of the sequence, so the next index moves to 1, as a hit would move
    // it.
    EXPECT_EQ (g.getRecord (0).nextLayerIndex, 1);

    // The next hit plays the layer after the auditioned one.
    EXPECT_EQ (playedIds (f, 1), std::vector<int> { 1 });
}

TEST (GeneratorPreviews, AGroupPreviewLeavesTheVoicesOfASoundingHitOnTheRecord)
{
    GeneratorFixture f;
    addGroupOf (f, Group::sequence, 3);
    auto& g = f.build();

    f.hitBlock (1.0f);
    ASSERT_EQ (g.getRecord (0).getVoices().size(), 1u);
    const auto* hitVoice = g.getRecord (0).getVoices()[0];

    g.queuePreview (-1);
    f.runBlock();
    ASSERT_EQ (g.getPreviewVoices().size(), 1u);
    // The preview takes a fresh voice rather than the one already sounding for the hit.
    EXPECT_NE (g.getPreviewVoices()[0], hitVoice);
    ASSERT_EQ (g.getRecord (0).getVoices().size(), 1u) << "the hit's voice stays with its record";
    EXPECT_EQ (g.getRecord (0).getVoices()[0], hitVoice);
}

TEST (GeneratorPreviews, PreviewsAreDroppedWhileBlockedAndBeyondTheQueue)
{
    GeneratorFixture f;
    f.addLayer (f.pool.addSample (44100));
    auto& g = f.build();
    f.runBlock();

    // While a state assignment is open, queued previews are thrown away instead of waiting for it
    // to end.
    g.beginStateAssign();
    g.queuePreview (0);
    f.runBlock();
    EXPECT_TRUE (g.getPreviewVoices().empty());
    g.endStateAssign();
    f.runBlock();

    // The queue takes exactly capacity requests; the next one is refused.
    for (int i = 0; i < plvq::PreviewRequestQueue::capacity; ++i)
        EXPECT_TRUE (g.queuePreview (0));
    EXPECT_FALSE (g.queuePreview (0));
    f.runBlock();
    // Newest first: 128 start, the rest find no free voice.
    EXPECT_EQ ((int) g.getPreviewVoices().size(), plvq::ThudraGenerator::numVoices);
    // Requests that found no voice are not kept for later blocks.
    EXPECT_EQ (g.getNumWaitingPreviews(), 0);

    // Preview voices are never faded by the voice limit or moved by hits.
    f.settings.poly = 1;
    f.hitBlock (1.0f);
    for (auto* v : g.getPreviewVoices())
        EXPECT_EQ (v->getFadeGain(), 0.0);
}
