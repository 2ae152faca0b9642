/*
 * Tests EnvelopeData, which reads and edits an envelope stored as a ValueTree and builds the
 * Envelope segments that run on the audio side. Stage 0 is the start point. Its duration is left
 * out of the total, ignored by duration edits and zeroed by reset, so later point times are
 * running sums of durations. Edits take an optional UndoManager and do nothing on an invalid tree.
 * applyTo() rebuilds every segment and applyStageTo() rebuilds one, and both mend out-of-range
 * levels, durations, handles and loop indices. threePoints() supplies the shape most tests use.
 */
#include "sound/envelope/EnvelopeData.h"

#include "EnvelopeTrees.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using envelopetest::makeEnvelopeTree;
using plvq::Envelope;
using plvq::EnvelopeData;

namespace
{
double stageValue(const EnvelopeData& data, int index, const juce::Identifier& key)
{
    return static_cast<double>(data.stages.getChild(index).getProperty(key));
}

// True when both handles sit at the thirds of the diagonal, the form a straight stage is stored
// in.
bool isStraightStage(const juce::ValueTree& stage)
{
    return static_cast<double>(stage[plvq::idC1x]) == 1.0 / 3.0 && static_cast<double>(stage[plvq::idC1y]) == 1.0 / 3.0
        && static_cast<double>(stage[plvq::idC2x]) == 2.0 / 3.0 && static_cast<double>(stage[plvq::idC2y]) == 2.0 / 3.0;
}

/** Points at 0, 25 and 525 ms (durations 25 and 500). */
juce::ValueTree threePoints(int loopStart = -1, int loopEnd = -1)
{
    // Durations 0, 25 and 500 put the points at 0, 25 and 525 ms; the last two stages carry
    // handles, so a test can see which ones an insert keeps.
    return makeEnvelopeTree({ { 0, 0.2 }, { 25, 1.0, 0.1, 0.2, 0.3, 0.4 }, { 500, 0.0, 0.5, 0.6, 0.7, 0.8 } },
                            loopStart, loopEnd);
}
} // namespace

TEST(EnvelopeData, InitialiseBuildsAStraightStartPointAndKeepsTheVisibleRange)
{
    EnvelopeData data { juce::ValueTree() };
    data.initialise(plvq::idEnvFilter);

    ASSERT_TRUE(data.envelope.hasType(plvq::idEnvFilter));
    ASSERT_EQ(data.getNumStages(), 1);
    const auto stage = data.stages.getChild(0);
    EXPECT_EQ(static_cast<double>(stage[plvq::idTarget]), 0.0);
    EXPECT_EQ(static_cast<double>(stage[plvq::idDuration]), 0.0);
    EXPECT_TRUE(isStraightStage(stage));
    EXPECT_FALSE(stage.hasProperty(plvq::idSelected));
    EXPECT_FALSE(data.envelope.hasProperty(plvq::idLoopStart));

    auto visibleRange = data.envelope.getChildWithName(plvq::idVisRange);
    ASSERT_TRUE(visibleRange.isValid());
    EXPECT_EQ(static_cast<int>(visibleRange[plvq::idMin]), 0);
    EXPECT_EQ(static_cast<double>(visibleRange[plvq::idMax]), 1000.0);

    visibleRange.setProperty(plvq::idMax, 250.0, nullptr);
    // Initialising an envelope that already has stages and a visible range keeps both, so there is
    // still one stage, two children and the 250 maximum.
    EnvelopeData again { data.envelope };
    again.initialise(plvq::idEnvFilter);
    EXPECT_EQ(again.getNumStages(), 1);
    EXPECT_EQ(data.envelope.getNumChildren(), 2);
    EXPECT_EQ(static_cast<double>(data.envelope.getChildWithName(plvq::idVisRange)[plvq::idMax]), 250.0);
}

TEST(EnvelopeData, ResetKeepsTheStartPointAndUndoRestoresThePoints)
{
    juce::UndoManager undo;
    auto tree = makeEnvelopeTree({ { 7, 0.5, 0.1, 0.2, 0.3, 0.4 }, { 10, 1 }, { 10, 0 }, { 10, 1 }, { 10, 0 } });
    EnvelopeData data { tree };

    undo.beginNewTransaction();
    // Reset keeps only the start point, with its level and handle but zero duration (7 becomes 0),
    // as one undoable step.
    data.reset(&undo);
    ASSERT_EQ(data.getNumStages(), 1);
    EXPECT_EQ(stageValue(data, 0, plvq::idTarget), 0.5);
    EXPECT_EQ(stageValue(data, 0, plvq::idDuration), 0.0);
    EXPECT_EQ(stageValue(data, 0, plvq::idC1x), 0.1);

    // A single undo restores all five points.
    undo.undo();
    EXPECT_EQ(data.getNumStages(), 5);

    // An envelope without "stages" gets its start point again.
    juce::ValueTree bare(plvq::idEnvVol);
    EnvelopeData bareData { bare };
    bareData.reset(nullptr);
    EXPECT_EQ(EnvelopeData(bare).getNumStages(), 1);
}

struct InsertLoopCase
{
    int loopStart, loopEnd, expectedStart, expectedEnd;
};

TEST(EnvelopeData, InsertSplitsTheSectionAndMovesTheLoop)
{
    // An insert at 30 ms lands in point 2's section, so loop indices of 2 and above move up by one
    // and lower ones stay: 1..2 becomes 1..3 and 2..3 becomes 3..4.
    const InsertLoopCase cases[] = {
        { 1, 2, 1, 3 },
        { 2, 3, 3, 4 },
        { 0, 1, 0, 1 },
        { -1, -1, -1, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "loop " << c.loopStart << "-" << c.loopEnd);
        EnvelopeData data { threePoints(c.loopStart, c.loopEnd) };
        data.insertStageAt(30.0, 0.5, nullptr);

        ASSERT_EQ(data.getNumStages(), 4);
        // The new point 2 takes the level and the first part of the old section, with straight
        // inner handles; the old point 2 follows with the rest and keeps its outer handle.
        EXPECT_EQ(stageValue(data, 2, plvq::idTarget), 0.5);
        // The new point gets 30 − 25 = 5 ms of the section, and the old point keeps the remaining
        // 500 − 5 = 495.
        EXPECT_EQ(stageValue(data, 2, plvq::idDuration), 5.0);
        EXPECT_EQ(stageValue(data, 2, plvq::idC1x), 0.5);
        EXPECT_EQ(stageValue(data, 2, plvq::idC2x), 2.0 / 3.0);
        EXPECT_EQ(stageValue(data, 3, plvq::idTarget), 0.0);
        EXPECT_EQ(stageValue(data, 3, plvq::idDuration), 495.0);
        EXPECT_EQ(stageValue(data, 3, plvq::idC1x), 1.0 / 3.0);
        EXPECT_EQ(stageValue(data, 3, plvq::idC2x), 0.7);
        EXPECT_EQ(data.getLoop(), std::make_pair(c.expectedStart, c.expectedEnd));
    }
}

TEST(EnvelopeData, InsertAtTheEndsOfTheEnvelope)
{
    EnvelopeData after { threePoints() };
    after.insertStageAt(600.0, 0.25, nullptr);
    ASSERT_EQ(after.getNumStages(), 4);
    // The new point is appended as a straight stage 600 − 525 = 75 ms after the last point.
    EXPECT_EQ(stageValue(after, 3, plvq::idDuration), 75.0);
    EXPECT_EQ(stageValue(after, 3, plvq::idTarget), 0.25);
    EXPECT_TRUE(isStraightStage(after.stages.getChild(3)));
    EXPECT_EQ(after.getTotalDuration(), 600.0);

    // Time 0 falls into the first section: the new level becomes point 1 of zero length.
    for (const double time : { 0.0, -10.0 })
    {
        EnvelopeData atZero { threePoints() };
        // An insert at −10 lands the same as one at 0: the start point keeps its level and the old
        // point 1 keeps its 25 ms.
        atZero.insertStageAt(time, 0.9, nullptr);
        ASSERT_EQ(atZero.getNumStages(), 4);
        EXPECT_EQ(stageValue(atZero, 0, plvq::idTarget), 0.2);
        EXPECT_EQ(stageValue(atZero, 1, plvq::idTarget), 0.9);
        EXPECT_EQ(stageValue(atZero, 1, plvq::idDuration), 0.0);
        EXPECT_EQ(stageValue(atZero, 2, plvq::idTarget), 1.0);
        EXPECT_EQ(stageValue(atZero, 2, plvq::idDuration), 25.0);
    }
}

TEST(EnvelopeData, TotalDurationAndSelectionBounds)
{
    auto tree = makeEnvelopeTree({ { 40, 0.1 }, { 25, 1.0 }, { 300, 0.75 }, { 100, 0.5 } });
    EnvelopeData data { tree };
    EXPECT_EQ(data.getTotalDuration(), 425.0); // point 0's stored duration does not count
    EXPECT_EQ(EnvelopeData(juce::ValueTree()).getTotalDuration(), 0.0);

    data.setStageSelected(1, true, nullptr);
    EXPECT_TRUE(data.isStageSelected(1));
    EXPECT_FALSE(data.isStageSelected(2));
    EXPECT_FALSE(data.isStageSelected(17));
    // A single selected point gives an empty rectangle.
    EXPECT_EQ(data.getSelectionBounds(), juce::Rectangle<double>());

    data.setStageSelected(2, true, nullptr);
    // Points 1 and 2 lie at 25 and 325 ms with levels 1.0 and 0.75, giving x 25, y 0.75, width 300
    // and height 0.25.
    EXPECT_EQ(data.getSelectionBounds(), juce::Rectangle<double>(25.0, 0.75, 300.0, 0.25));
}

TEST(EnvelopeData, EditsOfStagesAndLoop)
{
    juce::UndoManager undo;
    EnvelopeData data { threePoints() };
    // The start point's duration stays 0 and stage 9 does not exist, so only stage 2 changes.
    data.setStageDuration(0, 50.0, &undo);
    data.setStageDuration(2, 40.0, &undo);
    data.setStageDuration(9, 40.0, &undo);
    EXPECT_EQ(stageValue(data, 0, plvq::idDuration), 0.0);
    EXPECT_EQ(stageValue(data, 2, plvq::idDuration), 40.0);

    // The first control point, x before y; unclamped; nothing for a missing stage.
    data.setStageControlPoint1(1, 1.5, -0.25, &undo);
    data.setStageControlPoint1(3, 0.5, 0.5, &undo);
    EXPECT_EQ(stageValue(data, 1, plvq::idC1x), 1.5);
    EXPECT_EQ(stageValue(data, 1, plvq::idC1y), -0.25);
    EXPECT_EQ(data.getNumStages(), 3);

    data.setLoop({ 1, 2 }, &undo);
    EXPECT_EQ(data.getLoop(), std::make_pair(1, 2));
    // A tree without loop keys reads as −1, −1.
    EXPECT_EQ(EnvelopeData(juce::ValueTree(plvq::idEnvMod)).getLoop(), std::make_pair(-1, -1));

    // Writes to a missing envelope do nothing.
    EnvelopeData none { juce::ValueTree() };
    none.setLoop({ 1, 2 }, nullptr);
    none.setStageTarget(0, 1.0, nullptr);
    none.insertStageAt(10.0, 1.0, nullptr);
    EXPECT_FALSE(none.envelope.isValid());
}

TEST(EnvelopeData, AnnounceStagesNotifiesEveryDuration)
{
    struct Counter : juce::ValueTree::Listener
    {
        int durations = 0;
        void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier& key) override
        {
            durations += key == plvq::idDuration ? 1 : 0;
        }
    } counter;

    auto tree = threePoints();
    tree.addListener(&counter);
    // Each of the three stages sends one duration change to the tree's listeners.
    EnvelopeData(tree).announceStages();
    EXPECT_EQ(counter.durations, 3);
    tree.removeListener(&counter);
}

TEST(EnvelopeData, RemoveAllOfType)
{
    juce::ValueTree layer("sample");
    EnvelopeData data { juce::ValueTree() };
    data.initialise(plvq::idEnvVol);
    layer.appendChild(data.envelope, nullptr);

    // Matching trees are removed at any depth: the visible range two levels below the layer goes,
    // and the stages stay.
    plvq::removeAllOfType(layer, plvq::idVisRange);
    EXPECT_FALSE(data.envelope.getChildWithName(plvq::idVisRange).isValid());
    EXPECT_TRUE(data.envelope.getChildWithName(plvq::idStages).isValid());

    // A matching tree is removed from its own parent, which leaves the layer empty; an invalid
    // tree changes nothing.
    plvq::removeAllOfType(data.envelope, plvq::idEnvVol);
    EXPECT_EQ(layer.getNumChildren(), 0);
    plvq::removeAllOfType(juce::ValueTree(), plvq::idEnvVol);
}

TEST(EnvelopeData, ApplyToBuildsTheLoopFlagsAndSegments)
{
    auto tree = threePoints(1, 2);
    tree.setProperty(plvq::idPitchTrack, true, nullptr);
    Envelope e;
    EnvelopeData(tree).applyTo(e);

    ASSERT_EQ(e.getNumSegments(), 3);
    EXPECT_EQ(e.loopStart, 1);
    EXPECT_EQ(e.loopEnd, 2);
    EXPECT_TRUE(e.pitchTrack);
    EXPECT_FALSE(e.loopIsSustain);
    EXPECT_EQ(e.segments[0].targetLevel, 0.2);
    EXPECT_EQ(e.segments[1].durationMs, 25.0);
    // The per-sample step through a 25 ms section at 44100 Hz is 1000 / (25 × 44100).
    EXPECT_EQ(e.segments[1].increment, 1000.0 / (25.0 * 44100.0));
    EXPECT_EQ(e.segments[2].targetLevel, 0.0);

    struct LoopCase
    {
        int start, end, expectedStart, expectedEnd;
    };
    // A loop becomes −1, −1 when its ends are equal, reversed, start missing, or beyond the three
    // segments as in 3..3; 0..2 is kept.
    for (const auto& c : { LoopCase { 3, 3, -1, -1 }, LoopCase { 2, 1, -1, -1 }, LoopCase { -1, 2, -1, -1 },
                           LoopCase { 0, 2, 0, 2 } })
    {
        auto looped = threePoints(c.start, c.end);
        EnvelopeData(looped).applyTo(e);
        EXPECT_EQ(e.loopStart, c.expectedStart);
        EXPECT_EQ(e.loopEnd, c.expectedEnd);
    }

    // A volume envelope makes its loop a sustain loop.
    auto volume = makeEnvelopeTree({ { 0, 1 } }, -1, -1, plvq::idEnvVol);
    EnvelopeData(volume).applyTo(e);
    EXPECT_TRUE(e.loopIsSustain);
    EXPECT_EQ(e.getNumSegments(), 1);
}

TEST(EnvelopeData, ApplyStageToRebuildsOneSegment)
{
    auto tree = threePoints();
    Envelope e;
    EnvelopeData data { tree };
    data.applyTo(e);
    const auto before = e.segments[1];

    data.setStageTarget(2, 0.6, nullptr);
    // Only segment 2 is rebuilt, and segment 1 keeps its handle.
    data.applyStageTo(2, e);
    EXPECT_EQ(e.segments[2].targetLevel, 0.6);
    EXPECT_EQ(e.segments[1].c1x, before.c1x);

    // A new point is picked up by the resize even before its own rebuild.
    tree.getChildWithName(plvq::idStages).appendChild(EnvelopeData::createStage(1, 10, 0, 0, 1, 1), nullptr);
    data.applyStageTo(1, e);
    EXPECT_EQ(e.getNumSegments(), 4);
    // Indices outside the stages change nothing.
    data.applyStageTo(7, e);
    data.applyStageTo(-1, e);
    EXPECT_EQ(e.getNumSegments(), 4);
}

struct MarginCase
{
    bool startPoint;
    double durationMs;
    double c1x;
    float expectedC1x;
};

TEST(EnvelopeData, HandlesAreClampedIntoTheSectionsMargins)
{
    // The margin is 0.1 ms as a share of the section, held between 4 % and 40 %, and handles are
    // clamped to margin..1 − margin. A 1 ms section gives 0.1, 2.5 ms gives 0.04, 0.5 ms gives
    // 0.2, and 0.25 ms hits the 0.4 cap.
    const MarginCase cases[] = {
        { false, 1.0, 0.05, 0.1f },   // 0.1 ms of a 1 ms section
        { false, 100.0, 0.0, 0.04f }, // long sections keep 4 %
        { false, 100.0, 1.0, 0.96f },
        { false, 0.25, 0.1, 0.4f },   // at most 40 %
        { false, 2.5, 0.0, 0.04f },
        { false, 0.5, 0.0, 0.2f },
        { false, 0.0, 0.0, 0.4f },    // a zero-length section
        { true, 0.0, 0.0, 0.4f },     // the start point keeps 0.4 .. 0.6
        { true, 0.0, 1.0, 0.6f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.durationMs << " ms, c1x " << c.c1x);
        const auto s = Envelope::Segment::build(c.startPoint, c.durationMs, 1.0, c.c1x, 0.5, 0.5, 0.5, 44100.0);
        EXPECT_EQ(s.c1x, c.expectedC1x);
    }

    // Both handles on the diagonal make a straight section, one off it a curved one.
    EXPECT_FALSE(Envelope::Segment::build(false, 10, 1, 0.5, 0.5, 0.5, 0.5, 44100).curved);
    EXPECT_FALSE(Envelope::Segment::build(false, 10, 1, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 44100).curved);
    EXPECT_TRUE(Envelope::Segment::build(false, 10, 1, 0.5, 0.5, 0.5, 0.5002, 44100).curved);
    // A zero-length section reaches its target in a single step.
    EXPECT_EQ(Envelope::Segment::build(false, 0, 1, 0.5, 0.5, 0.5, 0.5, 44100).increment, 1.0);
}

struct BadStageCase
{
    const char* name;
    juce::var duration, target, c1x;
    double expectedDuration, expectedLevel;
    bool expectedCurved;
};

TEST(EnvelopeData, OutsideValuesAreMended)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Levels are clamped to 0..1, with NaN and text read as 0. Durations are clamped to
    // 0..maxDurationMs, with NaN read as 0. A NaN handle falls back to straight, while an infinite
    // one is clamped to the margin, off the diagonal.
    const BadStageCase cases[] = {
        { "plain", 10.0, 0.5, 1.0 / 3.0, 10.0, 0.5, false },
        { "NaN level", 10.0, nan, 1.0 / 3.0, 10.0, 0.0, false },
        { "level above 1", 10.0, 2.0, 1.0 / 3.0, 10.0, 1.0, false },
        { "negative level", 10.0, -1.0, 1.0 / 3.0, 10.0, 0.0, false },
        { "text level", 10.0, "loud", 1.0 / 3.0, 10.0, 0.0, false },
        // A zero-length section pulls its handles to 0.4 .. 0.6, off the diagonal.
        { "negative duration", -5.0, 0.5, 1.0 / 3.0, 0.0, 0.5, true },
        { "NaN duration", nan, 0.5, 1.0 / 3.0, 0.0, 0.5, true },
        { "huge duration", 1e12, 0.5, 1.0 / 3.0, Envelope::maxDurationMs, 0.5, false },
        { "infinite duration", inf, 0.5, 1.0 / 3.0, Envelope::maxDurationMs, 0.5, false },
        { "NaN handle counts as straight", 10.0, 0.5, nan, 10.0, 0.5, false },
        { "infinite handle is clamped", 10.0, 0.5, inf, 10.0, 0.5, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto tree = makeEnvelopeTree({ { 0, 0 }, { 10, 1 } });
        auto stage = tree.getChildWithName(plvq::idStages).getChild(1);
        stage.setProperty(plvq::idDuration, c.duration, nullptr);
        stage.setProperty(plvq::idTarget, c.target, nullptr);
        stage.setProperty(plvq::idC1x, c.c1x, nullptr);

        Envelope e;
        EnvelopeData(tree).applyTo(e);
        e.setSampleRate(48000.0);
        const auto& s = e.segments[1];
        EXPECT_EQ(s.durationMs, c.expectedDuration);
        EXPECT_EQ(s.targetLevel, c.expectedLevel);
        EXPECT_EQ(s.curved, c.expectedCurved);

        // Whatever the stage held, the envelope runs to its end without a NaN (fast, to keep
        // the longest section short).
        e.start(0.0);
        e.speed = 1000.0;
        for (int i = 0; i < 5'000'000 && ! e.isFinished(); ++i)
            ASSERT_FALSE(std::isnan(e.getNextValue()));
        EXPECT_TRUE(e.isFinished());
    }
}

TEST(EnvelopeData, PointsBeyondTheAddressableOnesAreIgnored)
{
    std::vector<envelopetest::Point> points;
    // 150 alternating points of 1 ms each, more than the segment limit.
    for (int i = 0; i < 150; ++i)
        points.push_back({ 1.0, (double) (i % 2) });
    auto tree = makeEnvelopeTree(points);

    Envelope e;
    EnvelopeData data { tree };
    data.applyTo(e);
    // Points past maxSegments are dropped.
    EXPECT_EQ(e.getNumSegments(), Envelope::maxSegments);

    // Rebuilding a stage past the limit does not add a segment either.
    data.applyStageTo(120, e);
    EXPECT_EQ(e.getNumSegments(), Envelope::maxSegments);
}

TEST(EnvelopeData, LoopKeysOfAnyKindReadSafely)
{
    struct LoopKeyCase
    {
        const char* name;
        juce::var start, end;
        std::pair<int, int> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Loop keys are read as numbers whatever their type: text is parsed, NaN counts as missing,
    // and values outside the int range saturate at its limits.
    const LoopKeyCase cases[] = {
        { "ints", 1, 3, { 1, 3 } },
        { "doubles", 1.0, 3.0, { 1, 3 } },
        { "texts", "1", "3", { 1, 3 } },
        { "missing", juce::var(), juce::var(), { -1, -1 } },
        { "NaN reads as missing", nan, nan, { -1, -1 } },
        { "beyond int", -1e30, 1e30, { std::numeric_limits<int>::min(), std::numeric_limits<int>::max() } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::ValueTree tree(plvq::idEnvMod);
        if (! c.start.isVoid())
            tree.setProperty(plvq::idLoopStart, c.start, nullptr);
        if (! c.end.isVoid())
            tree.setProperty(plvq::idLoopEnd, c.end, nullptr);
        EXPECT_EQ(EnvelopeData(tree).getLoop(), c.expected);
    }

    // A loop at the int limit still shifts without overflowing when a point is inserted.
    auto tree = threePoints();
    tree.setProperty(plvq::idLoopStart, 1, nullptr);
    tree.setProperty(plvq::idLoopEnd, 1e30, nullptr);
    EnvelopeData data { tree };
    // The insert at 30 ms moves the end up by one, but it stays at the int maximum instead of
    // wrapping; the start at 1 lies before the insert and stays.
    data.insertStageAt(30.0, 0.5, nullptr);
    EXPECT_EQ(data.getLoop(), std::make_pair(1, std::numeric_limits<int>::max()));
}
