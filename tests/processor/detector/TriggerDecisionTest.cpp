/*
 * Drives TriggerDecision through a fixture that cuts a detector signal and a MIDI buffer into
 * blocks and passes each block to process with the running time. It gathers the trigger events and
 * decision notes each block leaves, shifting their block-relative offsets to positions in the
 * whole run. Detector input comes either from plain sample vectors or from clicks that
 * DetectorSignal conditions in place, as the block routine would. The cases cover hit timing and
 * level, the hold and hysteresis, level updates within 50 ms, retriggers, gate mode, recording
 * takes, test hits, MIDI notes, controllers, program changes, knob ramps, and inputs or settings
 * that are not finite. fresh() replaces the decision but keeps the settings, so each case sets
 * only what it changes.
 */
#include "processor/detector/DetectorSignal.h"
#include "processor/detector/TriggerDecision.h"

#include "sound/modulation/FastExp2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Sample rate for every decision and detector here; the sample counts in the expectations (960,
// 1440, 2400) follow from it.
constexpr double rate = 48000.0;

// 0.1660964 is log2(10) / 20, so the product is the base-2 exponent of the gain for a level in
// decibels; expected levels built with this are compared exactly against what the decision
// reports.
float dbToGain (float db) { return plvq::fastExp2 (db * 0.1660964f); }

// One hit event reduced to its run offset and its level.
struct Hit
{
    int offset;
    float value;
};

/** A decision at 48 kHz with lists for blocks of up to 1024 samples; collects what a run of
    blocks produced, offsets counted from the first sample of the run. */
class TriggerDecisionTest : public ::testing::Test
{
protected:
    // The lower threshold is -40 dB (gain 0.01), the upper 0 dB, so a full-velocity MIDI hit lands
    // at 1.0; the 3 dB hysteresis puts the release level at -43 dB, and the retrigger level of 40
    // dB is one that the retrigger test shows gives no retrigger.
    TriggerDecisionTest()
    {
        decision->prepare (rate);
        // The lists are sized for the longest block run() passes, 1024 samples; the last test
        // shows what a list that is too small does with events.
        events.prepare (TriggerDecision::eventCapacityFor (1024));
        notes.prepare (TriggerDecision::noteCapacityFor (1024));
        settings.thresholdMinDb = -40.0f;
        settings.thresholdMaxDb = 0.0f;
        settings.hysteresisDb = 3.0f;
        settings.retriggerLevelDb = 40.0f;
    }

    /** Runs the held detector signal through the decision in blocks; midi positions are
        absolute sample numbers of the run. */
    void run (const std::vector<float>& detector, const juce::MidiBuffer& midi = {}, int blockLength = 1024)
    {
        // Blocks of blockLength samples; the last one is shorter when the length is not a
        // multiple, e.g. 3000 samples give 1024, 1024 and 952.
        for (size_t position = 0; position < detector.size(); position += static_cast<size_t> (blockLength))
        {
            const int length = static_cast<int> (std::min (detector.size() - position, static_cast<size_t> (blockLength)));
            juce::MidiBuffer blockMidi;
            // Takes the MIDI events with positions in [position, position + length) and moves them
            // by -position, so a message at run sample 1500 reaches the second 1024-sample block
            // at 476.
            blockMidi.addEvents (midi, static_cast<int> (position), length, -static_cast<int> (position));
            // time is the run time at this block's first sample; it advances only after the call,
            // so each block sees its own start time.
            decision->process (settings, detector.data() + position, length, blockMidi, time, events, notes);
            time += length / rate;

            // The lists hold this block's output with offsets inside the block; adding position
            // turns them into run offsets, so the expectations do not depend on the block length.
            for (const auto& e : events)
            {
                allEvents.push_back (e);
                allEvents.back().offset += static_cast<int> (position);
            }
            for (const auto& n : notes)
            {
                allNotes.push_back (n);
                allNotes.back().offset += static_cast<int> (position);
            }
        }
    }

    // Filters the collected events by type, keeping their order within the run.
    std::vector<TriggerEvent> eventsOfType (TriggerEventType type) const
    {
        std::vector<TriggerEvent> out;
        for (const auto& e : allEvents)
            if (e.type == type)
                out.push_back (e);
        return out;
    }

    std::vector<Hit> hits() const
    {
        std::vector<Hit> out;
        for (const auto& e : eventsOfType (TriggerEventType::hit))
            out.push_back ({ e.offset, e.value });
        return out;
    }

    std::vector<DecisionNote> notesOfKind (DecisionNote::Kind kind) const
    {
        std::vector<DecisionNote> out;
        for (const auto& n : allNotes)
            if (n.kind == kind)
                out.push_back (n);
        return out;
    }

    /** Clicks run through the peak algorithm and the hold, as the block routine conditions them. */
    std::vector<float> heldClicks (std::initializer_list<int> positions, float level, int length, float holdMs = 20.0f)
    {
        // The signal is zero except at the given positions, which must lie below length; condition
        // then rewrites it in place with algorithm 0 and the hold in milliseconds, and that
        // conditioned buffer is returned.
        std::vector<float> signal (static_cast<size_t> (length), 0.0f);
        for (int p : positions)
            signal[static_cast<size_t> (p)] = level;
        DetectorSignal detector;
        detector.prepare (rate);
        detector.condition ({ 0, holdMs }, signal.data(), length);
        return signal;
    }

    /** A new decision and empty collections, same settings. */
    void fresh()
    {
        // Replacing the object drops all state a previous case left, including a hit still in
        // progress; it is prepared at the same rate as in the constructor. The run time and the
        // event and note lists are kept.
        decision = std::make_unique<TriggerDecision>();
        decision->prepare (rate);
        allEvents.clear();
        allNotes.clear();
    }

    std::unique_ptr<TriggerDecision> decision = std::make_unique<TriggerDecision>();
    TriggerDecision::Settings settings;
    TriggerEventList events;
    DecisionNoteList notes;
    // Run time in seconds handed to process; neither fresh() nor a new run resets it, so record
    // times in a later case start where the previous one stopped.
    double time = 0.0;
    // Everything the decision produced since the last clear, with run offsets; run() only appends.
    std::vector<TriggerEvent> allEvents;
    std::vector<DecisionNote> allNotes;
};

// Builds a buffer from message and position pairs; positions are run samples, as run() expects.
juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> messages)
{
    juce::MidiBuffer buffer;
    for (const auto& [message, position] : messages)
        buffer.addEvent (message, position);
    return buffer;
}
} // namespace

//==============================================================================
TEST_F (TriggerDecisionTest, ClickGivesOneHitAtTheSampleAfterItsPeakWithThePeaksLevel)
{
    // The click at sample 100 is held for 20 ms; the hit is reported one sample after the peak, at
    // 101, with the peak's own level.
    run (heldClicks ({ 100 }, 0.5f, 3000));
    const auto h = hits();
    ASSERT_EQ (h.size(), 1u);
    EXPECT_EQ (h[0].offset, 101);
    EXPECT_EQ (h[0].value, 0.5f);
    EXPECT_EQ (decision->getHitLevel(), 0.0f); // ended once the hold let go
}

TEST_F (TriggerDecisionTest, ClicksWithinTheHoldWindowMergeAndOneSampleFurtherApartGiveTwoHits)
{
    struct Case
    {
        int distance;
        std::vector<int> expectedOffsets;
    };
    // 20 ms at 48 kHz: W = round (48000 x 0.001f x 20) = 960 samples.
    const Case cases[] = { { 960, { 101 } }, { 961, { 101, 100 + 961 + 1 } } };
    for (const auto& c : cases)
    {
        TriggerDecisionTest::SetUp();
        fresh();
        // At 960 samples apart the second click still falls inside the first click's hold and adds
        // nothing; at 961 it starts a second hit one sample after its own peak at 1061, so at
        // 1062.
        run (heldClicks ({ 100, 100 + c.distance }, 0.5f, 4000));
        std::vector<int> offsets;
        for (const auto& h : hits())
            offsets.push_back (h.offset);
        EXPECT_EQ (offsets, c.expectedOffsets) << "distance " << c.distance;
    }
}

TEST_F (TriggerDecisionTest, HysteresisEndsTheHitAtTheFirstSampleBelowTheReleaseLevel)
{
    settings.poly = 0; // gate mode shows the end as a release event
    // -40 dB less 3 dB of hysteresis, as a product of two gains: about 0.0071.
    const float releaseLevel = dbToGain (-40.0f) * dbToGain (-3.0f);

    // A decay of 1 % per sample from 0.5, then a zero put in front so the signal rises at sample 1
    // and the peak sits there.
    std::vector<float> detector (2000);
    for (size_t i = 0; i < detector.size(); ++i)
        detector[i] = 0.5f * std::pow (0.99f, static_cast<float> (i));
    detector.insert (detector.begin(), 0.0f);

    size_t expectedEnd = 0;
    // The first sample from 2 on that is below the release level; samples 0 and 1 are the inserted
    // zero and the peak. With 0.5 × 0.99^n below about 0.0071 from n = 424, the end lies near
    // sample 425, inside the second of the 256-sample blocks run below, so the offset translation
    // is checked too.
    while (! (detector[expectedEnd] < releaseLevel) || expectedEnd < 2)
        ++expectedEnd;

    run (detector, {}, 256);
    const auto releases = eventsOfType (TriggerEventType::release);
    ASSERT_EQ (releases.size(), 1u);
    EXPECT_EQ (releases[0].offset, static_cast<int> (expectedEnd));
    EXPECT_LT (detector[expectedEnd], dbToGain (-40.0f)); // below the lower threshold less 3 dB,
    EXPECT_GE (detector[expectedEnd - 1], releaseLevel);  // not at the lower threshold itself
}

TEST_F (TriggerDecisionTest, HigherPeakWithin50MsRaisesTheLevelAndLaterChangesNothing)
{
    // w50 = integer part of (48000 x 0.05 + 0.5) = 2400 samples; the hit starts at sample
    // lead + 2, so sample lead + 2 + 2400 is the last one within the window. The leads move the
    // window's end across the four sample positions of a vector step.
    struct Case
    {
        int riseAt;
        bool expectUpdate;
    };
    for (int lead = 0; lead < 4; ++lead)
        for (const auto& c : { Case { 1000, true }, Case { 2402, true }, Case { 2403, false } })
        {
            fresh();
            // Zero up to and including sample lead, a peak of 0.2 at lead + 1 that starts the hit
            // at lead + 2, a plateau of 0.1 (-20 dB, above the lower threshold, so the hit never
            // ends), then 0.3 from riseAt. With lead 0, a rise at 2402 is the last sample inside
            // the window and updates the level; at 2403 it is one sample outside and does not.
            std::vector<float> detector (4000, 0.1f);
            std::fill (detector.begin(), detector.begin() + lead + 1, 0.0f);
            detector[static_cast<size_t> (lead + 1)] = 0.2f;
            const int riseAt = lead + c.riseAt;
            for (size_t i = static_cast<size_t> (riseAt); i < detector.size(); ++i)
                detector[i] = 0.3f;
            run (detector);

            EXPECT_EQ (hits().size(), 1u) << "rise at " << riseAt;
            const auto updates = eventsOfType (TriggerEventType::levelUpdate);
            if (c.expectUpdate)
            {
                // The update is reported at the rise sample itself, not the sample after, and
                // carries the new level, which the hit keeps.
                ASSERT_EQ (updates.size(), 1u) << "rise at " << riseAt;
                EXPECT_EQ (updates[0].offset, riseAt);
                EXPECT_EQ (updates[0].value, 0.3f);
                EXPECT_EQ (decision->getHitLevel(), 0.3f);
            }
            else
            {
                EXPECT_TRUE (updates.empty()) << "rise at " << riseAt;
            }
        }
}

TEST_F (TriggerDecisionTest, RetriggerFiresAboveRetrigLevelAndNeverAt40)
{
    // In a hit that stays above the thresholds, a dip to 0.002 and a rise back to 0.5 (48 dB).
    settings.thresholdMinDb = -60.0f;
    struct Case
    {
        float retriggerDb;
        int expectedHits;
    };
    // The rise is 20 log10(0.5 / 0.002), about 48 dB, above every setting listed, yet 40 and 50
    // give no retrigger: from 40 dB up these cases expect none.
    for (const auto& c : { Case { 20.0f, 2 }, Case { 39.9f, 2 }, Case { 40.0f, 1 }, Case { 50.0f, 1 } })
    {
        fresh();
        settings.retriggerLevelDb = c.retriggerDb;
        std::vector<float> detector (6000, 0.002f);
        detector[0] = 0.0f;
        for (size_t i = 1; i < 500; ++i)
            detector[i] = 0.5f;
        for (size_t i = 3000; i < 3500; ++i)
            detector[i] = 0.5f;
        detector[3500] = 0.4f;
        run (detector);

        const auto h = hits();
        ASSERT_EQ (static_cast<int> (h.size()), c.expectedHits) << "retriglev " << c.retriggerDb;
        if (c.expectedHits == 2)
        {
            EXPECT_EQ (h[1].offset, 3001); // the sample after the new peak, with that sample's level
            EXPECT_EQ (h[1].value, 0.5f);
            // The second display record carries hitKind 1, which the display feed shows as a
            // retrigger.
            const auto added = notesOfKind (DecisionNote::Kind::addDisplayRecord);
            ASSERT_EQ (added.size(), 2u);
            EXPECT_EQ (added[1].hitKind, 1);
        }
    }
}

TEST_F (TriggerDecisionTest, GateModeSendsReleasesAtEndsAndRetriggersOnly)
{
    settings.thresholdMinDb = -60.0f;
    settings.retriggerLevelDb = 20.0f;
    // Two bursts of 0.5 over a floor of 0.002, the second a 48 dB rise and so a retrigger at the
    // 20 dB setting, then zeros from 4000 that end the hit.
    std::vector<float> detector (5000, 0.002f);
    detector[0] = 0.0f;
    std::fill (detector.begin() + 1, detector.begin() + 500, 0.5f);
    std::fill (detector.begin() + 3000, detector.begin() + 3500, 0.5f);
    std::fill (detector.begin() + 4000, detector.end(), 0.0f);

    // Only poly 0 sends releases: one at 3001, the sample of the retrigger's hit, and one at 4000,
    // the first zero sample. With 1 or 16 the same two hits come without releases.
    for (const int poly : { 0, 1, 16 })
    {
        fresh();
        settings.poly = poly;
        run (detector);

        std::vector<int> releaseOffsets;
        for (const auto& e : eventsOfType (TriggerEventType::release))
            releaseOffsets.push_back (e.offset);
        if (poly == 0)
            EXPECT_EQ (releaseOffsets, (std::vector<int> { 3001, 4000 }));
        else
            EXPECT_TRUE (releaseOffsets.empty()) << "poly " << poly;
        EXPECT_EQ (hits().size(), 2u);
    }
}

TEST_F (TriggerDecisionTest, OppositePolarityStereoGivesNoHit)
{
    // Between 100 and 600 the right channel is the exact negation of the left.
    std::vector<float> left (4096, 0.0f), right (4096, 0.0f);
    for (size_t i = 100; i < 600; ++i)
    {
        left[i] = 0.8f * std::sin (0.05f * static_cast<float> (i));
        right[i] = -left[i];
    }
    const float* channels[] = { left.data(), right.data() };

    // Any hit here would have to come from what the mono mix leaves of two opposite channels; both
    // algorithms are expected to report none. The decision is kept between passes and only the
    // events are cleared.
    for (const int algorithm : { 0, 1 })
    {
        std::vector<float> detector (left.size());
        DetectorSignal::mixToMono (detector.data(), channels, 2, 4096);
        DetectorSignal signal;
        signal.prepare (rate);
        signal.condition ({ algorithm, 20.0f }, detector.data(), 4096);
        allEvents.clear();
        run (detector);
        EXPECT_TRUE (hits().empty()) << "algorithm " << algorithm;
    }
}

TEST_F (TriggerDecisionTest, BothAlgorithmsGiveOneHitForABurst)
{
    // 20 ms of a 1 kHz sine at 0.5: the peak algorithm's hit carries the crest exactly, the energy
    // algorithm's the smoothed magnitude, near the amplitude (the allpass paths overshoot by about
    // 10 % at the onset).
    struct Case
    {
        int algorithm;
        float low, high;
    };
    for (const auto& c : { Case { 0, 0.5f, 0.5f }, Case { 1, 0.45f, 0.6f } })
    {
        std::vector<float> detector (9600, 0.0f);
        // 960 samples are 20 ms, 20 periods of 48 samples; sample 12 of each period is at a phase
        // of π/2, so the peak algorithm sees the crest of 0.5, and that case asks for exactly 0.5.
        for (size_t i = 0; i < 960; ++i)
            detector[1000 + i] = 0.5f * static_cast<float> (std::sin (2.0 * 3.14159265358979323846 * 1000.0 * i / rate));
        DetectorSignal signal;
        signal.prepare (rate);
        signal.condition ({ c.algorithm, 20.0f }, detector.data(), 9600);

        fresh();
        run (detector);
        const auto h = hits();
        ASSERT_EQ (h.size(), 1u) << "algorithm " << c.algorithm;
        EXPECT_GE (h[0].value, c.low);
        EXPECT_LE (h[0].value, c.high);
    }
}

TEST_F (TriggerDecisionTest, HitLevelIsLimitedToTheUpperThresholdOnlyInTheDisplay)
{
    // Upper threshold -20 dB, gain 0.1, below the click's 0.5: the hit event keeps 0.5 while the
    // display record is limited to 0.1.
    settings.thresholdMaxDb = -20.0f;
    run (heldClicks ({ 10 }, 0.5f, 2000));
    const auto h = hits();
    ASSERT_EQ (h.size(), 1u);
    EXPECT_EQ (h[0].value, 0.5f);

    const auto added = notesOfKind (DecisionNote::Kind::addDisplayRecord);
    ASSERT_EQ (added.size(), 1u);
    // The record's time is that of sample 11, the hit sample after the click at 10, counted from
    // time 0 because this is the fixture's first run.
    EXPECT_EQ (added[0].level, dbToGain (-20.0f));
    EXPECT_EQ (added[0].elapsedSeconds, 1.0f);
    EXPECT_DOUBLE_EQ (added[0].time, 11.0 / rate);

    // Rewritten once, with the state of the last sample of the hit: it lasted from 11 to 969
    // (the hold ends at 10 + 959), 959 samples counted at its last sample.
    const auto rewritten = notesOfKind (DecisionNote::Kind::rewriteDisplayRecord);
    ASSERT_EQ (rewritten.size(), 1u);
    EXPECT_EQ (rewritten[0].time, added[0].time);
    EXPECT_EQ (rewritten[0].level, dbToGain (-20.0f));
    EXPECT_EQ (rewritten[0].elapsedSeconds, 959.0f * static_cast<float> (1.0 / rate));
}

TEST_F (TriggerDecisionTest, RecordingSendsTakesInsteadOfHitsButKeepsLevelUpdates)
{
    // In recording mode the step from 0.2 to 0.4 still gives one level update, but the take is
    // reported as notes: it starts at 2, the sample after the rise at 1, and ends at 400, the
    // first zero sample.
    settings.recording = true;
    std::vector<float> detector (3000, 0.0f);
    std::fill (detector.begin() + 1, detector.begin() + 200, 0.2f);
    std::fill (detector.begin() + 200, detector.begin() + 400, 0.4f);
    run (detector);

    EXPECT_TRUE (hits().empty());
    EXPECT_EQ (eventsOfType (TriggerEventType::levelUpdate).size(), 1u);
    const auto starts = notesOfKind (DecisionNote::Kind::startTake);
    const auto ends = notesOfKind (DecisionNote::Kind::endTake);
    ASSERT_EQ (starts.size(), 1u);
    ASSERT_EQ (ends.size(), 1u);
    EXPECT_EQ (starts[0].offset, 2);
    EXPECT_EQ (ends[0].offset, 400);
}

TEST_F (TriggerDecisionTest, TestHitFromTheDisplay)
{
    std::vector<float> detector (1024, 0.0f);
    bool pending = true;
    // applyTestHit writes into the detector buffer before the decision sees it; with held false it
    // takes the pending request and clears it, and the run gives one hit at offset 1 with the
    // requested 0.5.
    TriggerDecision::applyTestHit (detector.data(), 1024, false, pending, 0.5f);
    EXPECT_FALSE (pending);
    run (detector);
    auto h = hits();
    ASSERT_EQ (h.size(), 1u);
    EXPECT_EQ (h[0].offset, 1);
    EXPECT_EQ (h[0].value, 0.5f);

    // Held: the hit lasts as long as the press.
    allEvents.clear();
    std::vector<float> held (1024, 0.0f);
    // pending is already false here, yet with held true the buffer still carries the test hit;
    // running it twice keeps a single hit open at 0.5, so a held press spans block boundaries.
    TriggerDecision::applyTestHit (held.data(), 1024, true, pending, 0.5f);
    run (held);
    run (held);
    EXPECT_EQ (hits().size(), 1u);
    EXPECT_EQ (decision->getHitLevel(), 0.5f);
}

TEST_F (TriggerDecisionTest, PrepareKeepsAHitInProgressAndClearsTheShortTermState)
{
    // A constant 0.3 after a zero start opens a hit that is still running when the 100 samples
    // end.
    std::vector<float> detector (100, 0.3f);
    detector[0] = 0.0f;
    run (detector);
    ASSERT_EQ (decision->getHitLevel(), 0.3f);

    // prepare keeps the open hit's level but clears the previous sample level and the retrigger
    // arm.
    decision->prepare (rate);
    EXPECT_EQ (decision->getHitLevel(), 0.3f);
    EXPECT_EQ (decision->getPreviousLevel(), 0.0f);
    EXPECT_FALSE (decision->isRetriggerArmed());

    // Ten zero samples then end the hit, and the cleared state does not start a second one.
    run (std::vector<float> (10, 0.0f));
    EXPECT_EQ (decision->getHitLevel(), 0.0f);
    EXPECT_EQ (hits().size(), 1u);
}

//==============================================================================
TEST_F (TriggerDecisionTest, MidiNoteOnTheChosenChannelIsAHitAtTheUpperThreshold)
{
    struct Case
    {
        int midiChannel;
        bool expectHit;
    };
    // Channel 10 matches the note and 0 accepts it too; 1 differs, and 17 lies outside the 16 MIDI
    // channels, so neither gives a hit.
    for (const auto& c : { Case { 10, true }, Case { 0, true }, Case { 1, false }, Case { 17, false } })
    {
        fresh();
        settings.midiChannel = c.midiChannel;
        run (std::vector<float> (512, 0.0f), midiOf ({ { juce::MidiMessage::noteOn (10, 36, (juce::uint8) 127), 7 } }));

        if (c.expectHit)
        {
            // MIDI events first within the sample, then the hit.
            ASSERT_EQ (allEvents.size(), 3u) << "midich " << c.midiChannel;
            EXPECT_EQ (allEvents[0].type, TriggerEventType::midiNoteOn);
            EXPECT_EQ (allEvents[0].offset, 7);
            // The note-on event carries the note number as its value; the hit's value of 1.0 is
            // the 0 dB upper threshold that velocity 127 maps to.
            EXPECT_EQ (allEvents[0].value, 36.0f);
            EXPECT_EQ (allEvents[1].type, TriggerEventType::hit);
            EXPECT_EQ (allEvents[1].offset, 7);
            EXPECT_EQ (allEvents[1].value, 1.0f);
            const auto added = notesOfKind (DecisionNote::Kind::addDisplayRecord);
            ASSERT_EQ (added.size(), 1u);
            EXPECT_EQ (added[0].hitKind, 0);
        }
        else
        {
            // A note filtered by channel leaves nothing, not even its note-on event; only the end
            // of block remains.
            ASSERT_EQ (allEvents.size(), 1u) << "midich " << c.midiChannel;
        }
        // The end-of-block event comes last, with the block length as its offset.
        EXPECT_EQ (allEvents.back().type, TriggerEventType::endOfBlock);
        EXPECT_EQ (allEvents.back().offset, 512);
    }
}

TEST_F (TriggerDecisionTest, MidiVelocityMapsOntoTheThresholdSpanAndTheNoteRangeDecidesHits)
{
    // Notes 30 to 40 inclusive make hits; 29 and 41, just outside, do not.
    settings.midiNoteLow = 30;
    settings.midiNoteHigh = 40;
    struct Case
    {
        int note, velocity;
        bool expectHit;
        float expectedLevel;
    };
    // Velocity v gives v / 127 × 40 − 40 dB over the -40 to 0 span: 127 gives 0 dB (1.0), 64 about
    // -19.8 dB, 1 about -39.7 dB. These levels are compared exactly, in this order of operations.
    const Case cases[] = {
        { 36, 127, true, dbToGain (0.0f) },
        { 36, 1, true, dbToGain (1.0f / 127.0f * 40.0f - 40.0f) },
        { 30, 64, true, dbToGain (64.0f / 127.0f * 40.0f - 40.0f) },
        { 40, 100, true, dbToGain (100.0f / 127.0f * 40.0f - 40.0f) },
        { 29, 100, false, 0.0f },
        { 41, 100, false, 0.0f },
    };
    for (const auto& c : cases)
    {
        fresh();
        run (std::vector<float> (64, 0.0f),
             midiOf ({ { juce::MidiMessage::noteOn (1, c.note, (juce::uint8) c.velocity), 3 } }));
        // The note-on event is sent for every note; the range decides only the hit.
        EXPECT_EQ (eventsOfType (TriggerEventType::midiNoteOn).size(), 1u) << "note " << c.note;
        const auto h = hits();
        ASSERT_EQ (h.size(), c.expectHit ? 1u : 0u) << "note " << c.note;
        if (c.expectHit)
        {
            EXPECT_EQ (h[0].value, c.expectedLevel) << "note " << c.note << " velocity " << c.velocity;
        }
    }
}

TEST_F (TriggerDecisionTest, HeldNoteKeepsTheHitUntilNoteOffOrAllNotesOff)
{
    settings.midiChannel = 10;
    struct Case
    {
        juce::MidiMessage ending;
        bool ends;
    };
    // In MIDI, controller 123 is all notes off and 120 all sound off; both end the held note from
    // any channel, while controller 64 does not.
    const Case cases[] = {
        { juce::MidiMessage::noteOff (10, 36), true },
        { juce::MidiMessage::noteOn (10, 36, (juce::uint8) 0), true },
        { juce::MidiMessage::noteOff (3, 36), false },                  // other channel: filtered
        { juce::MidiMessage::controllerEvent (3, 123, 0), true },       // any channel
        { juce::MidiMessage::controllerEvent (16, 120, 0), true },
        { juce::MidiMessage::controllerEvent (10, 64, 127), false },
    };
    for (const auto& c : cases)
    {
        fresh();
        // The note starts at sample 10 and the ending message comes at 1500, in the second block,
        // so the held state must survive a block boundary.
        run (std::vector<float> (3000, 0.0f), midiOf ({ { juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 10 },
                                                       { c.ending, 1500 } }));
        EXPECT_EQ (hits().size(), 1u);
        // The hit level drops to 0 exactly when the count of held notes does.
        EXPECT_EQ (decision->getHeldMidiNotes(), c.ends ? 0 : 1) << c.ending.getDescription();
        EXPECT_EQ (decision->getHitLevel() == 0.0f, c.ends) << c.ending.getDescription();
    }
}

TEST_F (TriggerDecisionTest, ControllersPitchBendAndProgramChange)
{
    struct Case
    {
        juce::MidiMessage message;
        TriggerEventType type;
        int key;
        float value;
    };
    // Pitch bend maps the 14-bit value around 8192 onto -1 to 1: 0 gives -1, 4096 gives (4096 −
    // 8192) / 8192 = -0.5, and 16383 reaches 1 though it lies only 8191 above the centre.
    // Controllers carry their number as key and value / 127.
    const Case cases[] = {
        { juce::MidiMessage::pitchWheel (1, 0), TriggerEventType::pitchBend, 0, -1.0f },
        { juce::MidiMessage::pitchWheel (1, 8192), TriggerEventType::pitchBend, 0, 0.0f },
        { juce::MidiMessage::pitchWheel (1, 16383), TriggerEventType::pitchBend, 0, 1.0f },
        { juce::MidiMessage::pitchWheel (1, 4096), TriggerEventType::pitchBend, 0, -0.5f },
        { juce::MidiMessage::controllerEvent (1, 1, 127), TriggerEventType::midiController, 1, 1.0f },
        { juce::MidiMessage::controllerEvent (1, 7, 0), TriggerEventType::midiController, 7, 0.0f },
    };
    for (const auto& c : cases)
    {
        // The decision is kept and only the events are cleared; each run gives the message's event
        // and the end of block.
        allEvents.clear();
        run (std::vector<float> (16, 0.0f), midiOf ({ { c.message, 5 } }));
        ASSERT_EQ (allEvents.size(), 2u) << c.message.getDescription();
        EXPECT_EQ (allEvents[0].type, c.type);
        EXPECT_EQ (allEvents[0].offset, 5);
        EXPECT_EQ (allEvents[0].key, c.key);
        EXPECT_EQ (allEvents[0].value, c.value) << c.message.getDescription();
    }

    EXPECT_EQ (decision->takePendingProgram(), -1);
    // Two program changes in one block: the later one, 9, is pending, and taking it resets it to
    // -1.
    run (std::vector<float> (16, 0.0f), midiOf ({ { juce::MidiMessage::programChange (1, 5), 2 },
                                                 { juce::MidiMessage::programChange (1, 9), 3 } }));
    EXPECT_EQ (decision->takePendingProgram(), 9);
    EXPECT_EQ (decision->takePendingProgram(), -1);
}

TEST_F (TriggerDecisionTest, MidiOutsideTheBlockIsIgnoredWithoutBlockingTheRest)
{
    juce::MidiBuffer midi;
    // Positions -3 and 100 lie outside the 32-sample block and are skipped, while the note-on at 4
    // still gives its event and its hit.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), -3);
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 4);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 100);
    const std::vector<float> detector (32, 0.0f);
    // process is called directly, so the buffer's positions are block positions.
    decision->process (settings, detector.data(), 32, midi, 0.0, events, notes);
    ASSERT_EQ (events.size(), 3);
    EXPECT_EQ (events[0].type, TriggerEventType::midiNoteOn);
    EXPECT_EQ (events[1].type, TriggerEventType::hit);
    EXPECT_EQ (events[2].type, TriggerEventType::endOfBlock);
}

TEST_F (TriggerDecisionTest, KnobRampSendsOneValuePerSampleFor30MsEndingOnTarget)
{
    // Knob 0 moves to 1 over 30 ms while knob 1 stays at 0, so every ramp event has key 0.
    settings.knobValues = { 1.0f, 0.0f };
    run (std::vector<float> (2048, 0.0f)); // two blocks; 0.03 x 48000 = 1440 samples of ramp

    const auto knobEvents = eventsOfType (TriggerEventType::userKnob);
    ASSERT_EQ (knobEvents.size(), 1440u);
    // One event per sample, offsets 0 to 1439, across both blocks (1024 + 416 samples).
    for (size_t i = 0; i < knobEvents.size(); ++i)
    {
        ASSERT_EQ (knobEvents[i].offset, static_cast<int> (i));
        ASSERT_EQ (knobEvents[i].key, 0);
    }
    EXPECT_EQ (knobEvents.back().value, 1.0f);
    // Index 719 is step 720 of 1440, halfway, so about 0.5; the last step lands exactly on 1.0.
    EXPECT_NEAR (knobEvents[719].value, 0.5f, 1.0e-6f);

    // A change of both knobs: knob 0 before knob 1 at every sample.
    allEvents.clear();
    // Both knobs move at once, knob 0 back to 0 and knob 1 up to 1: four samples give eight
    // events, and within each sample key 0 comes first.
    settings.knobValues = { 0.0f, 1.0f };
    run (std::vector<float> (4, 0.0f));
    const auto both = eventsOfType (TriggerEventType::userKnob);
    ASSERT_EQ (both.size(), 8u);
    EXPECT_EQ (both[0].key, 0);
    EXPECT_EQ (both[1].key, 1);

    // reset puts knob 0's ramp back at 0 and stops knob 1's ramp in the middle of its 30 ms.
    decision->reset();
    EXPECT_EQ (decision->getKnobRamp (0).current, 0.0f);
    EXPECT_FALSE (decision->getKnobRamp (1).isRunning());
}

//==============================================================================
TEST_F (TriggerDecisionTest, NotANumberAndHugeInputNeverGiveNotANumberLevels)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Not a number, both infinities, a value near the float maximum and a plain 0.3, spread over
    // the block and fed through both channels of the mono mix.
    std::vector<float> raw (4096, 0.0f);
    raw[100] = nan;
    raw[200] = inf;
    raw[300] = 1.0e38f;
    raw[1500] = -inf;
    raw[2500] = 0.3f;

    // The decision is kept between algorithms; each pass clears only the collections.
    for (const int algorithm : { 0, 1 })
    {
        std::vector<float> detector (raw.size());
        const float* channels[] = { raw.data(), raw.data() };
        DetectorSignal::mixToMono (detector.data(), channels, 2, 4096);
        DetectorSignal signal;
        signal.prepare (rate);
        signal.condition ({ algorithm, 20.0f }, detector.data(), 4096);

        allEvents.clear();
        allNotes.clear();
        run (detector);
        // At least one hit is expected, and every event value and every note level must be finite.
        EXPECT_FALSE (hits().empty());
        for (const auto& e : allEvents)
            ASSERT_TRUE (std::isfinite (e.value)) << "algorithm " << algorithm << ", type " << (int) e.type;
        for (const auto& n : allNotes)
            ASSERT_TRUE (std::isfinite (n.level)) << "algorithm " << algorithm;
    }
}

TEST_F (TriggerDecisionTest, SettingsThatAreNotNumbersTakeTheDefaults)
{
    decision->prepare (std::numeric_limits<double>::quiet_NaN()); // taken as 44100 Hz
    const float nan = std::numeric_limits<float>::quiet_NaN();
    settings.thresholdMinDb = nan;
    settings.thresholdMaxDb = nan;
    settings.hysteresisDb = nan;
    settings.retriggerLevelDb = nan;
    // All four level settings and both knob targets are NaN; the expectation is two hits, the
    // click at 10 and the note-on at 1500, with finite values and no knob ramp.
    settings.knobValues = { nan, nan };
    run (heldClicks ({ 10 }, 0.5f, 2000), midiOf ({ { juce::MidiMessage::noteOn (1, 36, (juce::uint8) 90), 1500 } }));
    EXPECT_EQ (hits().size(), 2u);
    for (const auto& e : allEvents)
        ASSERT_TRUE (std::isfinite (e.value));
    EXPECT_FALSE (decision->getKnobRamp (0).isRunning());
}

TEST_F (TriggerDecisionTest, FullEventListDropsAndCountsButKeepsTheEndOfBlock)
{
    TriggerEventList small;
    small.prepare (4);
    // Both knobs ramp from the first sample, two events per sample over 64 samples, 128 in all.
    settings.knobValues = { 1.0f, 1.0f };
    const std::vector<float> detector (64, 0.0f);
    decision->process (settings, detector.data(), 64, {}, 0.0, small, notes);
    // Three knob events stay and the end of block takes the fourth place, so 128 − 3 = 125 are
    // counted as dropped.
    ASSERT_EQ (small.size(), 4);
    EXPECT_EQ (small[3].type, TriggerEventType::endOfBlock);
    EXPECT_EQ (small[3].offset, 64);
    // 128 knob values into 4 places; the end of block takes the place of the fourth.
    EXPECT_EQ (small.getDroppedCount(), 2 * 64 - 4 + 1);
}
