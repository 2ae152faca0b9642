/*
 * Exercises the envelope operations that edit a list of envelope ValueTrees at once: the check
 * whether trees may be edited together, point deletion, shared loop values, tangents and
 * straightening, presets, reset, and copying one tree onto the rest. Trees come from makeEnvelope,
 * whose first stage is a zero-duration start point, and are read back through pointTimes and
 * pointValues, so index 0 is the start point. Most tests run a table of rows, each on freshly
 * built trees. Edits pass a nullptr undo manager except in the last test, where a single undo
 * reverses the whole merge.
 */
#include "ui/modulation/EnvelopeOperations.h"

#include "ui/modulation/EnvelopeTrees.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using testing_support::makeEnvelope;
using testing_support::pointTimes;
using testing_support::pointValues;
using testing_support::stageOf;

using Values = std::vector<double>;

// Points at 0, 100, 300 and 600 ms with values 0, 1, 0.5 and 0.2; every stage's handles sit on the
// straight line (x 1/3 and 2/3, y 1/3 and 2/3), so any edited handle shows in the results.
juce::ValueTree fourPoints()
{
    return makeEnvelope(plvq::idEnvMod, 0.0, { { 1.0, 100.0 }, { 0.5, 200.0 }, { 0.2, 300.0 } });
}

// Marks the listed stages selected; index 0 marks the start point.
void select(const juce::ValueTree& envelope, std::initializer_list<int> indices)
{
    for (const auto i : indices)
        stageOf(envelope, i).setProperty(plvq::idSelected, true, nullptr);
}

// Reads the loop as (start, end) point indices; the tests expect (-1, -1) when there is no loop.
std::pair<int, int> loopOf(const juce::ValueTree& envelope)
{
    return plvq::EnvelopeData(envelope).getLoop();
}

TEST(EnvelopeOperations, ModeDecisionIgnoresOnlyViewSelectionAndPitchTracking)
{
    // Each row applies one change to the third tree and says whether the three trees should still
    // count as editable together.
    const struct
    {
        const char* change;
        std::function<void(juce::ValueTree&)> apply;
        bool alike;
    } rows[] = {
        { "nothing", [](juce::ValueTree&) {}, true },
        { "pitchtrack", [](juce::ValueTree& e) { e.setProperty(plvq::idPitchTrack, true, nullptr); }, true },
        { "selected", [](juce::ValueTree& e) { select(e, { 1, 2 }); }, true },
        { "visrange",
          [](juce::ValueTree& e) { e.appendChild(juce::ValueTree(plvq::idVisRange).setProperty(plvq::idMax, 77, nullptr), nullptr); },
          true },
        { "envvisrange", [](juce::ValueTree& e) { e.appendChild(juce::ValueTree(plvq::idEnvVisRange), nullptr); }, true },
        { "pol", [](juce::ValueTree& e) { e.setProperty(plvq::idPol, 2, nullptr); }, false },
        { "modfactn", [](juce::ValueTree& e) { e.setProperty(plvq::idModFactN, 0.5, nullptr); }, false },
        { "target", [](juce::ValueTree& e) { e.setProperty(plvq::idTarget, 3, nullptr); }, false },
        { "loopstart", [](juce::ValueTree& e) { e.setProperty(plvq::idLoopStart, 1, nullptr); }, false },
        { "stage value", [](juce::ValueTree& e) { stageOf(e, 2).setProperty(plvq::idTarget, 0.6, nullptr); }, false },
        { "stage count",
          [](juce::ValueTree& e) { e.getChildWithName(plvq::idStages).removeChild(3, nullptr); },
          false },
    };
    // Only per-point selection, pitch tracking and the two view-range children may differ;
    // polarity, amount, target, loop start, one stage value or the stage count each make the trees
    // incompatible.
    for (const auto& row : rows)
    {
        auto changed = fourPoints();
        row.apply(changed);
        // fourPoints builds a new tree on each call, so the two reference trees are equal but
        // separate objects.
        const plvq::EnvelopeTrees trees { fourPoints(), fourPoints(), changed };
        const auto before = changed.toXmlString();
        EXPECT_EQ(plvq::envelopesEditableTogether(trees), row.alike) << row.change;
        EXPECT_EQ(changed.toXmlString(), before) << "the comparison works on copies";
    }
    // A single tree and an empty list both count as editable together.
    EXPECT_TRUE(plvq::envelopesEditableTogether({ fourPoints() }));
    EXPECT_TRUE(plvq::envelopesEditableTogether({}));
}

TEST(EnvelopeOperations, DeletingShiftsTheLoopAndMergesDurations)
{
    const struct
    {
        int deleted;
        std::pair<int, int> loopAfter;
    } rows[] = { { 1, { 1, 2 } }, { 3, { 2, 2 } }, { 5, { 2, 3 } }, { 0, { 2, 3 } } };
    // Five 10 ms sections give points 0 to 5 with the loop on 2..3: deleting point 1 moves both
    // ends down by one, deleting the loop end 3 pulls the end onto the start, and deleting point 5
    // or point 0 leaves the loop as it was.
    for (const auto& row : rows)
    {
        auto envelope = makeEnvelope(plvq::idEnvMod, 0, { { 1, 10 }, { 1, 10 }, { 1, 10 }, { 1, 10 }, { 1, 10 } });
        plvq::EnvelopeData(envelope).setLoop({ 2, 3 }, nullptr);
        plvq::deleteEnvelopePoint({ envelope }, row.deleted, nullptr);
        EXPECT_EQ(loopOf(envelope), row.loopAfter) << row.deleted;
    }

    // Durations 0, 100, 200, 300: deleting point 2 leaves 0, 100, 500; the merged section takes the
    // deleted section's first control point and keeps its own second one.
    auto envelope = fourPoints();
    // Handle values that differ from the straight defaults show which stage each handle of the
    // merged section comes from.
    stageOf(envelope, 2).setProperty(plvq::idC1x, 0.1, nullptr).setProperty(plvq::idC1y, 0.9, nullptr);
    stageOf(envelope, 3).setProperty(plvq::idC2x, 0.7, nullptr);
    auto shortOne = makeEnvelope(plvq::idEnvMod, 0.3, {}); // only a start point: skipped
    // Index 2 is past the end of shortOne; the call still edits envelope and leaves shortOne with
    // its one point and no loop property.
    plvq::deleteEnvelopePoint({ envelope, shortOne }, 2, nullptr);
    EXPECT_EQ(pointTimes(envelope), (Values { 0, 100, 600 }));
    // Point 2's value 0.5 is gone, and the merged section ends on its successor's value 0.2.
    EXPECT_EQ(pointValues(envelope), (Values { 0.0, 1.0, 0.2 }));
    EXPECT_EQ(pointValues(envelope, plvq::idC1x)[2], 0.1);
    EXPECT_EQ(pointValues(envelope, plvq::idC1y)[2], 0.9);
    EXPECT_EQ(pointValues(envelope, plvq::idC2x)[2], 0.7);
    EXPECT_EQ(shortOne.getChildWithName(plvq::idStages).getNumChildren(), 1);
    EXPECT_FALSE(shortOne.hasProperty(plvq::idLoopStart));
}

TEST(EnvelopeOperations, LoopPointsShareOneValue)
{
    // v1 and v3 are the values of the loop's two ends (points 1 and 3), pressed is the point being
    // dragged, and pinEnds holds the last point at 0; for the third row (0.8 + 0.5) / 2 gives
    // 0.65.
    const struct
    {
        double v1, v3;
        int pressed;
        bool pinEnds;
        double expected;
    } rows[] = {
        { 0.7, 0.5, 1, false, 0.7 },  // the last pressed point carries its partner
        { 0.8, 0.2, 3, false, 0.2 },
        { 0.8, 0.5, 2, false, 0.65 }, // neither: they meet half-way
        { 0.8, 0.5, 1, true, 0.0 },   // a loop ending at the pinned last point
    };
    for (const auto& row : rows)
    {
        auto envelope = fourPoints();
        stageOf(envelope, 1).setProperty(plvq::idTarget, row.v1, nullptr);
        stageOf(envelope, 3).setProperty(plvq::idTarget, row.v3, nullptr);
        // The copy is taken before the loop is set, yet it ends with the same shared values, so
        // the values decided on the first tree's loop reach every tree in the list.
        auto other = envelope.createCopy();
        plvq::EnvelopeData(envelope).setLoop({ 1, 3 }, nullptr);
        plvq::applyEnvelopeConstraints({ envelope, other }, row.pinEnds, row.pressed, nullptr);
        for (const auto& tree : { envelope, other })
        {
            EXPECT_DOUBLE_EQ(pointValues(tree)[1], row.expected) << row.pressed;
            EXPECT_DOUBLE_EQ(pointValues(tree)[3], row.pinEnds ? 0.0 : row.expected) << row.pressed;
        }
    }
}

TEST(EnvelopeOperations, TangentsAndStraightening)
{
    auto envelope = fourPoints();
    // Sections 1 to 3 get both handles at y 0.5 so that changes show; stage 0 keeps the
    // makeEnvelope defaults.
    for (const auto& key : { plvq::idC1y, plvq::idC2y })
        for (int i = 1; i < 4; ++i)
            stageOf(envelope, i).setProperty(key, 0.5, nullptr);

    select(envelope, { 0, 3 }); // the start point and the last point
    plvq::makeTangentsHorizontal({ envelope }, nullptr);
    // Selecting point 0 flattens the handle leaving it (C1y of section 1 becomes 0) and selecting
    // the last point flattens the handle arriving there (C2y of section 3 becomes 1); handles at
    // unselected points and stage 0's own handles stay.
    EXPECT_EQ(pointValues(envelope, plvq::idC1y), (Values { 1.0 / 3, 0.0, 0.5, 0.5 }));
    EXPECT_EQ(pointValues(envelope, plvq::idC2y), (Values { 2.0 / 3, 0.5, 0.5, 1.0 }));
    EXPECT_EQ(pointValues(envelope, plvq::idC1x)[1], 1.0 / 3); // x positions stay

    auto straight = fourPoints();
    for (int i = 1; i < 4; ++i)
        stageOf(straight, i).setProperty(plvq::idC1y, 0.9, nullptr);
    select(straight, { 0, 1, 3 });
    plvq::straightenSections({ straight }, nullptr);
    // Only section 1 has both its ends selected (points 0 and 1), and only its C1y returns to the
    // straight 1/3; sections 2 and 3 each have one selected end and keep 0.9.
    EXPECT_EQ(pointValues(straight, plvq::idC1y), (Values { 1.0 / 3, 1.0 / 3, 0.9, 0.9 }));

    // Index 1 names a point: the section leaving it, stage 2, goes back to the straight 1/3.
    plvq::straightenLeavingHandle({ straight }, 1, nullptr);
    EXPECT_EQ(pointValues(straight, plvq::idC1y)[2], 1.0 / 3);
}

// Expected shape after one preset: point count, time of the last point, loop, polarity and start
// value.
struct PresetRow
{
    plvq::EnvelopePreset preset;
    int points;
    double totalMs;
    std::pair<int, int> loop;
    int polarity;
    double startValue;
};

TEST(EnvelopeOperations, PresetsRewriteEveryTree)
{
    using P = plvq::EnvelopePreset;
    // The first four presets have no loop or a loop over one section and start at 0; the three
    // periodic shapes loop from the start point to the last point, use polarity 2 and start at
    // 0.5.
    const PresetRow rows[] = { { P::ar, 3, 525, { -1, -1 }, 0, 0.0 },   { P::ahr, 4, 725, { 1, 2 }, 0, 0.0 },
                               { P::adsr, 5, 650, { 2, 3 }, 0, 0.0 },   { P::ahdsr, 6, 675, { 3, 4 }, 0, 0.0 },
                               { P::sine, 5, 500, { 0, 4 }, 2, 0.5 },   { P::triangle, 4, 500, { 0, 3 }, 2, 0.5 },
                               { P::square, 6, 503, { 0, 5 }, 2, 0.5 } };
    for (const auto& row : rows)
    {
        // Ten points with a loop, and a differing second envelope: both end as the preset.
        auto first = makeEnvelope(plvq::idEnvMod, 0.9, { { 1, 5 }, { 1, 5 }, { 1, 5 }, { 1, 5 }, { 1, 5 }, { 1, 5 },
                                                          { 1, 5 }, { 1, 5 }, { 1, 5 } });
        plvq::EnvelopeData(first).setLoop({ 7, 9 }, nullptr);
        // The second tree has two points and polarity 1, so the preset has to shorten the first
        // tree's ten points, lengthen the second's two and reset polarity.
        auto second = makeEnvelope(plvq::idEnvMod, 0.1, { { 0.4, 50 } });
        second.setProperty(plvq::idPol, 1, nullptr);
        plvq::applyEnvelopePreset({ first, second }, row.preset, nullptr);
        for (const auto& tree : { first, second })
        {
            const auto times = pointTimes(tree);
            ASSERT_EQ((int) times.size(), row.points) << (int) row.preset;
            EXPECT_DOUBLE_EQ(times.back(), row.totalMs) << (int) row.preset;
            EXPECT_EQ(loopOf(tree), row.loop) << (int) row.preset;
            EXPECT_EQ(tree.getProperty(plvq::idPol), juce::var(row.polarity));
            EXPECT_EQ(pointValues(tree).front(), row.startValue);
        }
        EXPECT_TRUE(plvq::envelopesAlike(first, second)) << (int) row.preset;
    }
}

TEST(EnvelopeOperations, SineControlPointsAreExactDoubles)
{
    auto envelope = makeEnvelope(plvq::idEnvMod, 0.0, {});
    plvq::applyEnvelopePreset({ envelope }, plvq::EnvelopePreset::sine, nullptr);
    const auto c1x = pointValues(envelope, plvq::idC1x);
    const auto c1y = pointValues(envelope, plvq::idC1y);
    const auto c2x = pointValues(envelope, plvq::idC2x);
    const auto c2y = pointValues(envelope, plvq::idC2y);
    EXPECT_EQ(pointValues(envelope), (Values { 0.5, 1.0, 0.5, 0.0, 0.5 }));
    // Sections 1 and 3 both leave the middle value 0.5, one up to 1 and one down to 0, yet share
    // the same handles; sections 2 and 4 return to 0.5.
    for (const int outgoing : { 1, 3 })
    {
        // EXPECT_EQ with no tolerance, so the preset must yield these exact doubles.
        EXPECT_EQ(c1x[(size_t) outgoing], 0.32613179348456883);
        EXPECT_EQ(c1y[(size_t) outgoing], 0.5122866232565925);
        EXPECT_EQ(c2x[(size_t) outgoing], 0.6380927104744711);
        EXPECT_EQ(c2y[(size_t) outgoing], 1.0);
        // The returning section is the outgoing one reflected through its centre, exactly.
        const auto back = (size_t) outgoing + 1;
        EXPECT_EQ(c1x[back], 1.0 - c2x[(size_t) outgoing]);
        EXPECT_EQ(c1y[back], 1.0 - c2y[(size_t) outgoing]);
        EXPECT_EQ(c2x[back], 1.0 - c1x[(size_t) outgoing]);
        EXPECT_EQ(c2y[back], 1.0 - c1y[(size_t) outgoing]);
    }
}

TEST(EnvelopeOperations, ResetStartsAtFullLevelOnlyForASampleVolumeEnvelope)
{
    const struct
    {
        juce::Identifier layerType, envelopeType;
        double start;
    } rows[] = { { idSample, plvq::idEnvVol, 1.0 },
                 { idSynth1, plvq::idEnvVol, 0.0 },
                 { {}, plvq::idEnvVol, 0.0 },
                 { idSample, plvq::idEnvFilter, 0.0 },
                 { idSample, plvq::idEnvMod, 0.0 } };
    // Only a volume envelope inside a sample layer restarts at 1; a synth layer, no layer at all,
    // or a filter or custom envelope in a sample layer restart at 0.
    for (const auto& row : rows)
    {
        auto envelope = makeEnvelope(row.envelopeType, 0.4, { { 1, 10 }, { 0, 20 } });
        // Start 0.4, a loop and polarity 2 give the reset something to clear, and the two sections
        // collapse into the single start point.
        envelope.setProperty(plvq::idPol, 2, nullptr);
        plvq::EnvelopeData(envelope).setLoop({ 1, 2 }, nullptr);
        // Declared outside the if so the layer stays alive during the reset; once a JUCE parent
        // tree is destroyed its child loses its parent, and the parent layer is the only link from
        // the envelope to its layer type.
        juce::ValueTree layer;
        if (row.layerType.isValid())
            layer = testing_support::makeLayer(row.layerType, envelope);
        plvq::resetEnvelopes({ envelope }, nullptr);
        EXPECT_EQ(pointValues(envelope), (Values { row.start })) << row.layerType.toString();
        EXPECT_EQ(loopOf(envelope), std::make_pair(-1, -1));
        EXPECT_EQ(envelope.getProperty(plvq::idPol), juce::var(0));
    }

    // An envelope without "stages" gets one.
    juce::ValueTree bare(plvq::idEnvMod);
    plvq::resetEnvelopes({ bare }, nullptr);
    EXPECT_EQ(pointValues(bare), (Values { 0.0 }));
}

TEST(EnvelopeOperations, ApplyingOneEnvelopeMergesAndTrims)
{
    auto source = makeEnvelope(plvq::idEnvMod, 0.2, { { 0.8, 40 } });
    auto target = makeEnvelope(plvq::idEnvMod, 0.0, { { 1, 10 }, { 1, 10 }, { 1, 10 }, { 1, 10 } });
    target.appendChild(juce::ValueTree(plvq::idVisRange).setProperty(plvq::idMax, 99, nullptr), nullptr);
    const auto stagesBefore = target.getChildWithName(plvq::idStages);
    juce::UndoManager undo;
    // The list's second tree, index 1, is the source, so the first is rewritten to a single 40 ms
    // section starting at 0.2.
    plvq::applyEnvelopeToOthers({ target, source }, 1, &undo);
    EXPECT_EQ(pointTimes(target), (Values { 0, 40 }));
    EXPECT_EQ(pointValues(target), (Values { 0.2, 0.8 }));
    EXPECT_EQ(target.getChildWithName(plvq::idStages), stagesBefore); // merged into, not replaced
    // Children other than the stages, such as the view range, survive the merge.
    EXPECT_TRUE(target.getChildWithName(plvq::idVisRange).isValid());
    EXPECT_TRUE(plvq::envelopesAlike(target, source));
    // A single undo() brings back all five original points.
    undo.undo();
    EXPECT_EQ(pointTimes(target).size(), 5u);
}
} // namespace
