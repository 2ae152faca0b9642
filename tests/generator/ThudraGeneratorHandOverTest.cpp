/*
 * Exercises how the generator hands layer layouts from the message thread to the audio thread, and
 * how the audio path behaves around that hand-over. Edits to the fixture's layer tree mark the
 * layout stale. A publish builds the new layout, and only the next rendered block takes it into
 * use, so each test runs edits, publishes and runBlock or hitBlock calls in a set order and checks
 * counts between them. State assignments between beginStateAssign and endStateAssign hold hits
 * back until the first block after they end. Other tests cover tail gain, freeing old layouts
 * through releaseUnused, mono output, event sources, heap use on the audio path and non-finite
 * settings.
 */
#include "GeneratorTestSupport.h"

#include "support/AllocationCounter.h"

using namespace generatortest;
using plvq::GeneratorEvent;

// The count is read at three stages. After the edit it stays at 1 while the layout is stale, after
// the publish it is still 1, and only the block after the publish raises it to 2.
TEST (GeneratorHandOver, ALayerListEditTakesEffectAtTheBlockAfterItsPublish)
{
    GeneratorFixture f;
    f.addLayer (f.pool.addSample (44100));
    auto& g = f.build();
    f.runBlock();
    ASSERT_EQ (g.getNumRecordsInUse(), 1);

    // The second layer makes the tree differ from the published layout, and isLayoutStale reports
    // this before any publish.
    f.addLayer (f.pool.addSample (44100));
    EXPECT_TRUE (g.isLayoutStale());
    f.runBlock();
    EXPECT_EQ (g.getNumRecordsInUse(), 1); // not yet published

    g.publishGroupsIfNeeded();
    EXPECT_FALSE (g.isLayoutStale());
    EXPECT_EQ (g.getNumRecordsInUse(), 1); // published, not yet taken
    f.runBlock();
    EXPECT_EQ (g.getNumRecordsInUse(), 2);
}

// Each edit is judged against a fresh publish, so the stale flag reads false before the edit and
// shows only what that edit did.
TEST (GeneratorHandOver, TheListenerMarksOnlyLayerAndGroupChanges)
{
    GeneratorFixture f;
    auto group = f.addGroup (plvq::ThudraGenerator::Group::sequence);
    auto layer = f.addLayer (f.pool.addSample (100), group);
    f.addLayer (f.pool.addSample (100));
    auto& g = f.build();

    struct Edit
    {
        const char* name;
        std::function<void()> apply;
        bool marks;
    };
    // The order case first appends a child and publishes, so the list has two children to swap and
    // the mark left by the append is already cleared; only the move is then judged.
    const Edit edits[] = {
        { "layer property", [&] { layer.setProperty (idPan, 10.0, nullptr); }, true },
        { "group property", [&] { group.setProperty (idSGroupMode, 3, nullptr); }, true },
        { "layer added to a group", [&] { f.addLayer (0, group); }, true },
        { "layer removed from the list", [&] { f.layerList.removeChild (1, nullptr); }, true },
        { "child of a layer", [&] { layer.appendChild (juce::ValueTree (idModList), nullptr); }, false },
        { "order of the list", [&] { f.layerList.appendChild (juce::ValueTree (idSample), nullptr); g.publishGroups(); f.layerList.moveChild (0, 1, nullptr); }, false },
        { "list property", [&] { f.layerList.setProperty (idLabel, "x", nullptr); }, false },
    };

    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        // Publishing here clears any mark left by the previous case, so every case starts from a
        // layout that is not stale.
        g.publishGroups();
        edit.apply();
        EXPECT_EQ (g.isLayoutStale(), edit.marks);
    }
}

TEST (GeneratorHandOver, AStateAssignmentBlocksHitsUntilTheNextBlockAfterItEnds)
{
    GeneratorFixture f;
    f.addLayer (f.pool.addSample (441000));
    auto& g = f.build();
    f.runBlock();

    // While the assignment runs, a hit is counted and its level is stored, but it starts no voice.
    g.beginStateAssign();
    f.hitBlock (0.25f);
    EXPECT_TRUE (g.isBlocked());
    EXPECT_FLOAT_EQ (g.getLevel(), 0.25f); // a blocked hit stores its level
    EXPECT_EQ (g.getTriggerCount(), 1);
    EXPECT_TRUE (f.soundingVoices().empty());

    // The assignment replaces the layer list; nothing is taken while it runs.
    f.layerList.removeAllChildren (nullptr);
    f.addLayer (f.pool.addSample (441000));
    f.addLayer (f.pool.addSample (441000));
    // The tree now holds two layers, yet after this publish and a block the record count stays at
    // 1, because no layout is taken during the assignment.
    g.publishGroups(); // a publish during the assignment is not taken
    f.runBlock();
    EXPECT_EQ (g.getNumRecordsInUse(), 1);

    // Ending the assignment does not unblock by itself. The next block takes the two-layer layout
    // and clears the block, and only then does a hit sound.
    g.endStateAssign();
    EXPECT_TRUE (g.isBlocked());
    f.runBlock();
    EXPECT_FALSE (g.isBlocked());
    EXPECT_EQ (g.getNumRecordsInUse(), 2);
    f.hitBlock (1.0f);
    EXPECT_EQ (f.soundingVoices().size(), 1u);
}

TEST (GeneratorHandOver, AnAssignmentThatChangesNothingStillUnblocks)
{
    GeneratorFixture f;
    f.addLayer (f.pool.addSample (441000));
    auto& g = f.build();
    f.runBlock();

    g.beginStateAssign();
    g.endStateAssign();
    f.runBlock();
    EXPECT_FALSE (g.isBlocked());

    // A second assignment that begins before the first one's rebuild keeps the generator blocked.
    g.beginStateAssign();
    g.endStateAssign();
    g.beginStateAssign();
    f.runBlock();
    EXPECT_TRUE (g.isBlocked());
    g.endStateAssign();
    f.runBlock();
    EXPECT_FALSE (g.isBlocked());
}

TEST (GeneratorHandOver, ReleasesAndLevelUpdatesRunWhileBlocked)
{
    GeneratorFixture f;
    f.settings.poly = 0;
    f.addLayer (f.pool.addSample (441000));
    auto& g = f.build();
    f.hitBlock (1.0f);
    ASSERT_EQ (g.getRecord (0).getVoices().size(), 1u);

    g.beginStateAssign();
    // A level update at offset 0 and a release at offset 10 share one blocked block. Both take
    // effect, so the block stops only hits.
    f.runBlock (GeneratorFixture::blockSamples, { { GeneratorEvent::levelUpdate, 0, 0, 0.5f }, { GeneratorEvent::release, 10, 0, 0.0f } });
    EXPECT_FLOAT_EQ (g.getLevel(), 0.5f);
    ASSERT_EQ (g.getReleasedVoices().size(), 1u);
    EXPECT_GT (g.getReleasedVoices()[0]->getFadeGain(), 0.0);
}

TEST (GeneratorHandOver, TailsScaleEverySoundingVoiceAndPlayOn)
{
    GeneratorFixture f;
    f.addLayer (f.pool.addSample (441000, 0.5f));
    auto& g = f.build();
    f.hitBlock (1.0f);
    f.hitBlock (1.0f);
    ASSERT_EQ (f.soundingVoices().size(), 2u);

    // The tail gain is applied by the next block. Each of the two voices of level 0.5 is scaled to
    // 0.25, so the output at sample 10 is 2 × 0.25 = 0.5.
    g.setTailGain (0.5f);
    f.runBlock (64);
    ASSERT_EQ (g.getTailVoices().size(), 2u);
    EXPECT_TRUE (g.getReleasedVoices().empty());
    for (auto* v : g.getTailVoices())
        EXPECT_FLOAT_EQ (v->getLayerGain(), 0.5f);
    // Two voices of 0.5 at half their gain.
    EXPECT_NEAR (f.left[10], 0.5f, 1.0e-5f);

    // New hits are not tails; the tails are not faded by the voice limit.
    f.settings.poly = 1;
    // With a limit of 1, the new hit goes past it, yet the two tails keep a fade gain of 0: the
    // limit does not fade them.
    f.hitBlock (1.0f);
    EXPECT_EQ (g.getTailVoices().size(), 2u);
    for (auto* v : g.getTailVoices())
        EXPECT_EQ (v->getFadeGain(), 0.0);
}

namespace
{
/** A sample that notes its deletion. */
struct WatchedSample : plvq::TriggerSample
{
    // The flag is held by reference, so the bool it refers to must outlive the sample; the test's
    // local does.
    WatchedSample (int id, bool& deletedFlag) : plvq::TriggerSample (id), deleted (deletedFlag) {}
    ~WatchedSample() override { deleted = true; }
    bool& deleted;
};
} // namespace

TEST (GeneratorHandOver, OldLayoutsAndTheSoundsOnlyTheyHeldAreFreedOnTheMessageThread)
{
    GeneratorFixture f;
    bool deleted = false;
    {
        juce::AudioBuffer<float> audio (1, 4410);
        audio.clear();
        // The local pointer ends with this scope, which leaves the pool's entry as the test's only
        // reference before a layout is built.
        plvq::TriggerSample::Ptr sample (new WatchedSample (0, deleted));
        sample->edit<plvq::TriggerSample::Settings> ([&] (plvq::TriggerSample::Settings& s) {
            s.setAudio (new plvq::SampleData (audio, 44100.0, 32));
            s.setActiveRange (0, 4410);
        });
        f.pool.sounds.push_back (sample);
    }
    f.addLayer (0);
    auto& g = f.build();
    f.hitBlock (1.0f);
    ASSERT_EQ (f.soundingVoices().size(), 1u);

    f.pool.sounds[0] = nullptr; // the pool lets go while a voice plays the sound
    // Changing the layer's storage property marks the layout stale, so the publish below builds a
    // new layout for the next block to take.
    f.layerList.getChild (0).setProperty (idStorage, -1, nullptr);
    g.publishGroupsIfNeeded();
    f.runBlock(); // takes the new layout; the voice still holds the sound
    g.releaseUnused();
    // After the old layout is dropped, one layout is still owned, and the sounding voice's hold
    // keeps the sample from being deleted.
    EXPECT_EQ (g.getNumOwnedLayouts(), 1);
    EXPECT_FALSE (deleted);

    for (int i = 0; i < 4; ++i)
        f.runBlock(); // the 100 ms sample ends; its voice lets go on the audio thread
    EXPECT_TRUE (f.soundingVoices().empty());
    EXPECT_FALSE (deleted);

    // The voice let go during the blocks above, yet deletion happens only now, inside the
    // message-thread releaseUnused call.
    g.releaseUnused();
    EXPECT_TRUE (deleted);
}

TEST (GeneratorHandOver, MonoWetBufferReceivesTheMeanOfBothSides)
{
    GeneratorFixture f;
    f.addLayer (f.pool.addSample (44100, 0.8f, true, 0.4f));
    f.build();
    // With true as the third argument, sample 32 holds the mean of the two sides: (0.8 + 0.4) / 2
    // = 0.6. The next block passes false and shows each side on its own.
    f.runBlock (64, { { GeneratorEvent::hit, 0, 0, 1.0f } }, true);
    EXPECT_NEAR (f.left[32], 0.6f, 1.0e-5f);
    f.runBlock (64, {}, false);
    EXPECT_NEAR (f.left[32], 0.8f, 1.0e-5f);
    EXPECT_NEAR (f.right[32], 0.4f, 1.0e-5f);
}

TEST (GeneratorHandOver, ABlockOfLengthZeroHandlesNoEvents)
{
    GeneratorFixture f;
    f.addLayer (f.pool.addSample (44100));
    auto& g = f.build();
    // A zero-length block still counts the hit but renders nothing, so no voice is started.
    f.runBlock (0, { { GeneratorEvent::hit, 0, 0, 1.0f } });
    EXPECT_EQ (g.getTriggerCount(), 1);
    EXPECT_TRUE (f.soundingVoices().empty());
}

TEST (GeneratorHandOver, MidiAndKnobEventsSetTheirSources)
{
    GeneratorFixture f;
    const int id = f.pool.addSample (441000);
    // A rule from the pitch wheel to the pitch, +-12 half steps.
    f.pool.sounds[(size_t) id]->setUserRules (new plvq::ModulationRuleList ({ { plvq::modulationsource::midiPitchBend,
                                                                                plvq::modulationtarget::pitch, -12.0f,
                                                                                12.0f, {} } }));
    f.addLayer (id);
    auto& g = f.build();
    f.hitBlock (1.0f);
    const auto* voice = g.getRecord (0).getVoices().at (0);
    EXPECT_FLOAT_EQ (voice->getPitchTargetOutput(), 1.0f); // the wheel at its centre

    // The knob at index 1 sets knob B, while the knob at index 5 leaves knob A at 0. A bend of 1.0
    // drives the rule to its +12 bound, which is one octave.
    f.runBlock (GeneratorFixture::blockSamples, { { GeneratorEvent::midiNoteOn, 0, 0, 48.0f },
                                { GeneratorEvent::pitchBend, 0, 0, 1.0f },
                                { GeneratorEvent::midiController, 0, 7, 0.25f },
                                { GeneratorEvent::userKnob, 0, 1, 0.75f },
                                { GeneratorEvent::userKnob, 0, 5, 0.9f },
                                { GeneratorEvent::midiController, 0, 300, 0.9f } });
    EXPECT_FLOAT_EQ (g.getSourceValue (plvq::modulationsource::midiPitch), 0.5f);
    EXPECT_FLOAT_EQ (g.getSourceValue (plvq::modulationsource::midiPitchBend), 1.0f);
    EXPECT_FLOAT_EQ (g.getSourceValue (plvq::modulationsource::midiController (7)), 0.25f);
    EXPECT_FLOAT_EQ (g.getSourceValue (plvq::modulationsource::userKnobB), 0.75f);
    EXPECT_EQ (g.getSourceValue (plvq::modulationsource::userKnobA), 0.0f);
    // The bend reaches the sounding voice at once: an octave up.
    EXPECT_NEAR (voice->getPitchTargetOutput(), 2.0f, 1.0e-5f);
}

//==============================================================================
TEST (GeneratorHandOver, TheAudioPathNeverTouchesTheHeap)
{
    GeneratorFixture f;
    f.settings.poly = 3;
    auto stack = f.addGroup (plvq::ThudraGenerator::Group::stack);
    for (int i = 0; i < 100; ++i)
        f.addLayer (f.pool.addSample (4410), stack);
    auto sequence = f.addGroup (plvq::ThudraGenerator::Group::randomNoRepeat);
    for (int i = 0; i < 3; ++i)
        f.addLayer (f.pool.addSample (44100, 0.5f, true), sequence);
    f.addLayer (f.pool.addSample (44100));
    auto& g = f.build();
    f.runBlock();

    std::vector<std::vector<GeneratorEvent>> blocks = {
        { { GeneratorEvent::hit, 5, 0, 0.02f }, { GeneratorEvent::levelUpdate, 200, 0, 0.9f } },
        { { GeneratorEvent::midiController, 3, 1, 0.5f }, { GeneratorEvent::pitchBend, 9, 0, -0.5f } },
        { { GeneratorEvent::hit, 0, 0, 1.0f }, { GeneratorEvent::release, 500, 0, 0.0f } },
        { { GeneratorEvent::hit, 17, 0, 0.1f }, { GeneratorEvent::hit, 400, 0, 0.5f }, { GeneratorEvent::userKnob, 600, 0, 0.3f } },
        {},
        { { GeneratorEvent::hit, 1, 0, 0.3f } },
    };
    // The endOfBlock event added to each list marks the block's full length, and the output
    // buffers are sized to match.
    const int longBlock = GeneratorFixture::blockSamples + 300; // longer than prepared: rendered in pieces
    for (auto& events : blocks)
        events.push_back ({ GeneratorEvent::endOfBlock, longBlock, 0, 0.0f });
    f.left.assign ((size_t) longBlock, 0.0f);
    f.right.assign ((size_t) longBlock, 0.0f);

    long heapCalls = 0;
    // Three rounds interleave message-thread work with audio blocks: an edit and its publish, two
    // previews, the tail gain in round 1, and true for process's last argument in round 2.
    for (int round = 0; round < 3; ++round)
    {
        // Message thread between blocks: an edit, its publish and auditions.
        stack.getChild (round).setProperty (idPan, (double) round, nullptr);
        g.publishGroupsIfNeeded();
        g.queuePreview (-2);
        g.queuePreview (101);
        if (round == 1)
            g.setTailGain (0.5f);

        for (const auto& events : blocks)
        {
            // The counter spans only the process call, so the message-thread calls between blocks
            // may allocate without being counted.
            ScopedAllocationCounter counter;
            f.process (events, longBlock, round == 2);
            heapCalls += counter.getCount();
        }
        g.releaseUnused();
    }
    EXPECT_EQ (heapCalls, 0);
    EXPECT_GT (g.getTriggerCount(), 10);
}

TEST (GeneratorHandOver, SettingsAndLevelsOutsideTheirTablesKeepTheOutputFinite)
{
    GeneratorFixture f;
    f.addLayer (f.pool.addSample (44100));
    f.addLayer (f.pool.addSample (44100));
    auto& g = f.build();
    f.runBlock();

    const float nan = std::nanf ("");
    const float inf = std::numeric_limits<float>::infinity();
    f.settings.thresholdMinDb = nan; // keeps the previous threshold
    f.settings.thresholdMaxDb = inf;
    f.settings.xfadePercent = nan;
    f.settings.dynamicsPercent = inf;
    f.settings.pitchHalfSteps = 1.0e30f;
    f.settings.poly = -5;
    // The hit's level is NaN and the level update's level is infinite, while every setting is
    // non-finite or far out of range.
    f.runBlock (GeneratorFixture::blockSamples, { { GeneratorEvent::hit, 0, 0, nan }, { GeneratorEvent::levelUpdate, 10, 0, inf } });
    f.runBlock (GeneratorFixture::blockSamples, { { GeneratorEvent::hit, 0, 0, inf } });

    EXPECT_EQ (g.getCrossfade(), 0.05f);
    EXPECT_TRUE (std::isfinite (g.getCurrentPosition()));
    for (float v : f.left)
        ASSERT_TRUE (std::isfinite (v));
    // Each record in use must keep a finite dynamic level after the bad hits.
    for (int k = 0; k < g.getNumRecordsInUse(); ++k)
        EXPECT_TRUE (std::isfinite (g.getRecord (k).dynamicLevel));

    // Thresholds the same: a range of 0 gives finite level sources.
    f.settings.thresholdMinDb = -10.0f;
    f.settings.thresholdMaxDb = -10.0f;
    f.settings.dynamicsPercent = 100.0f;
    f.hitBlock (1.0f);
    EXPECT_TRUE (std::isfinite (g.getSourceValue (plvq::modulationsource::levelRelative)));
    EXPECT_TRUE (std::isfinite (g.getCurrentPosition()));
}
