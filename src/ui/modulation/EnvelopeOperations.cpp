/*
 * Implements the envelope editor's edits as functions over a list of envelope trees. Most edits
 * read the selection and loop from the first tree, then write the same change into every tree
 * through forEachEnvelope, which wraps each tree in EnvelopeData. envelopesAlike compares copies
 * stripped of view ranges, pitch tracking and selection flags; envelopesEditableTogether uses it
 * to decide whether the trees can be edited as one. Presets come from the fixed presetShape table
 * and are written after a reset.
 */
#include "ui/modulation/EnvelopeOperations.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/TreeUtilities.h"
#include "sound/envelope/EnvelopeData.h"

#include <cmath>
#include <initializer_list>

namespace plvq
{
namespace
{
// Control points at the thirds of the section's diagonal, used wherever a section is straightened
// and as the default of each preset section.
constexpr double oneThird = 1.0 / 3.0;
constexpr double twoThirds = 2.0 / 3.0;

double readDouble(const juce::ValueTree& node, const juce::Identifier& key)
{
    // A missing property reads as 0.0.
    return static_cast<double>(node.getProperty(key, 0.0));
}

template <typename Fn>
void forEachEnvelope(const EnvelopeTrees& trees, Fn&& fn)
{
    for (const auto& tree : trees)
    {
        EnvelopeData envelope(tree);
        fn(envelope);
    }
}

// Strips the copy only, with no undo manager, so the tree being compared is never changed. An
// invalid input gives an invalid tree.
juce::ValueTree strippedCopy(const juce::ValueTree& tree)
{
    if (!tree.isValid())
        return {};
    auto copy = tree.createCopy();
    removeAllOfType(copy, idVisRange);
    removeAllOfType(copy, idEnvVisRange);
    removePropertyRecursive(copy, idPitchTrack, nullptr);
    removePropertyRecursive(copy, idSelected, nullptr);
    return copy;
}

struct PresetSection
{
    double target;
    double durationMs;
    double c1x = oneThird, c1y = oneThird, c2x = twoThirds, c2y = twoThirds;
};

// A loop of { -1, -1 } is the "no loop" value also written by resetEnvelopes. polarity is written
// to "pol".
struct PresetShape
{
    double startValue;
    std::vector<PresetSection> sections;
    std::pair<int, int> loop;
    int polarity;
};

// The sine's sections leave the centre with a slope and arrive flat at the extreme (outgoing), or
// leave the extreme flat and return to the centre (returning: the outgoing pair reflected).
PresetSection sineOutgoing(double target)
{
    return { target, 125.0, 0.32613179348456883, 0.5122866232565925, 0.6380927104744711, 1.0 };
}

PresetSection sineReturning(double target)
{
    return { target, 125.0, 0.36190728952552886, 0.0, 0.6738682065154311, 0.48771337674340753 };
}

// Each section gives its target and duration in ms. Example, ADSR: start 0, up to 1 in 25, down to
// 0.75 in 25, hold 0.75 for 300, release to 0 in 300, looping points 2..3. The periodic shapes
// start at 0.5 with polarity 2, and the square uses 1 ms sections for its edges.
PresetShape presetShape(EnvelopePreset preset)
{
    switch (preset)
    {
        case EnvelopePreset::ar: return { 0.0, { { 1.0, 25.0 }, { 0.0, 500.0 } }, { -1, -1 }, 0 };
        case EnvelopePreset::ahr: return { 0.0, { { 1.0, 25.0 }, { 1.0, 200.0 }, { 0.0, 500.0 } }, { 1, 2 }, 0 };
        case EnvelopePreset::adsr:
            return { 0.0, { { 1.0, 25.0 }, { 0.75, 25.0 }, { 0.75, 300.0 }, { 0.0, 300.0 } }, { 2, 3 }, 0 };
        case EnvelopePreset::ahdsr:
            return { 0.0,
                     { { 1.0, 25.0 }, { 1.0, 25.0 }, { 0.75, 25.0 }, { 0.75, 300.0 }, { 0.0, 300.0 } },
                     { 3, 4 },
                     0 };
        case EnvelopePreset::sine:
            return { 0.5, { sineOutgoing(1.0), sineReturning(0.5), sineOutgoing(0.0), sineReturning(0.5) }, { 0, 4 }, 2 };
        case EnvelopePreset::triangle: return { 0.5, { { 1.0, 125.0 }, { 0.0, 250.0 }, { 0.5, 125.0 } }, { 0, 3 }, 2 };
        case EnvelopePreset::square:
            return { 0.5,
                     { { 1.0, 1.0 }, { 1.0, 250.0 }, { 0.0, 1.0 }, { 0.0, 250.0 }, { 0.5, 1.0 } },
                     { 0, 5 },
                     2 };
    }
    // Reached only for a value outside the listed enumerators: no sections and no loop.
    return { 0.0, {}, { -1, -1 }, 0 };
}
} // namespace

bool envelopesAlike(const juce::ValueTree& a, const juce::ValueTree& b)
{
    const auto first = strippedCopy(a);
    const auto second = strippedCopy(b);
    // == first catches two handles to the same tree, or two invalid ones, before the deep
    // comparison.
    return first == second || first.isEquivalentTo(second);
}

bool envelopesEditableTogether(const EnvelopeTrees& trees)
{
    // Every tree is compared with tree 0, not with its neighbour.
    for (int i = 1; i < trees.size(); ++i)
        if (!envelopesAlike(trees.getReference(i), trees.getReference(0)))
            return false;
    return true;
}

std::vector<int> selectedPoints(const EnvelopeTrees& trees)
{
    std::vector<int> indices;
    if (trees.isEmpty())
        return indices;
    // Only tree 0's flags are read.
    const EnvelopeData first(trees.getFirst());
    for (int i = 0; i < first.getNumStages(); ++i)
        if (first.isStageSelected(i))
            indices.push_back(i);
    return indices;
}

void selectAllPoints(const EnvelopeTrees& trees, bool selected, juce::UndoManager* undo)
{
    if (trees.isEmpty())
        return;
    EnvelopeData first(trees.getFirst());
    for (int i = 0; i < first.getNumStages(); ++i)
        if (first.isStageSelected(i) != selected)
            first.setStageSelected(i, selected, undo);
}

void deleteEnvelopePoint(const EnvelopeTrees& trees, int index, juce::UndoManager* undo)
{
    // Index 0 is never deleted.
    if (index < 1)
        return;
    forEachEnvelope(trees, [index, undo](EnvelopeData& envelope)
    {
        const int k = envelope.getNumStages();
        // A tree that lacks the point keeps its loop too: nothing of it is deleted.
        if (k <= 1 || index >= k)
            return;
        auto [s, e] = envelope.getLoop();
        // Example with loop {2,4}: deleting point 1 gives {1,3}, deleting 3 gives {2,3}. A loop
        // ending before the deleted point is unchanged.
        if (s > index)
            envelope.setLoop({ s - 1, e - 1 }, undo);
        else if (e >= index)
            envelope.setLoop({ s, e - 1 }, undo);
        // The following section absorbs the deleted one's duration and first control point, so
        // timing after it is kept and the curve leaves the earlier point the same way. Example: 25
        // + 300 gives 325. Both children are read before removal; the last point has no following
        // section.
        if (index < k - 1)
        {
            const auto deleted = envelope.stages.getChild(index);
            const auto next = envelope.stages.getChild(index + 1);
            envelope.setStageDuration(index + 1, readDouble(deleted, idDuration) + readDouble(next, idDuration), undo);
            envelope.setStageControlPoint1(index + 1, readDouble(deleted, idC1x), readDouble(deleted, idC1y), undo);
        }
        envelope.stages.removeChild(index, undo);
    });
}

void setEnvelopeLoop(const EnvelopeTrees& trees, std::pair<int, int> loop, juce::UndoManager* undo)
{
    forEachEnvelope(trees, [loop, undo](EnvelopeData& envelope) { envelope.setLoop(loop, undo); });
}

// For each selected point, the leaving control's y is set to 0 and the arriving control's y to 1,
// with x taken from tree 0. The first point has no arriving section and the last none leaving.
void makeTangentsHorizontal(const EnvelopeTrees& trees, juce::UndoManager* undo)
{
    if (trees.isEmpty())
        return;
    const EnvelopeData first(trees.getFirst());
    const int last = first.getNumStages() - 1;
    for (const int i : selectedPoints(trees))
    {
        const auto x1 = readDouble(first.stages.getChild(i + 1), idC1x);
        const auto x2 = readDouble(first.stages.getChild(i), idC2x);
        if (i != last)
            forEachEnvelope(trees, [&](EnvelopeData& e) { e.setStageControlPoint1(i + 1, x1, 0.0, undo); });
        if (i != 0)
            forEachEnvelope(trees, [&](EnvelopeData& e) { e.setStageControlPoint2(i, x2, 1.0, undo); });
    }
}

void straightenSections(const EnvelopeTrees& trees, juce::UndoManager* undo)
{
    if (trees.isEmpty())
        return;
    const EnvelopeData first(trees.getFirst());
    // Section i+1 joins points i and i+1; it is straightened only when both ends are selected.
    for (int i = 0; i + 1 < first.getNumStages(); ++i)
        if (first.isStageSelected(i) && first.isStageSelected(i + 1))
            forEachEnvelope(trees, [i, undo](EnvelopeData& e)
            {
                e.setStageControlPoint1(i + 1, oneThird, oneThird, undo);
                e.setStageControlPoint2(i + 1, twoThirds, twoThirds, undo);
            });
}

void straightenArrivingHandle(const EnvelopeTrees& trees, int index, juce::UndoManager* undo)
{
    forEachEnvelope(trees, [index, undo](EnvelopeData& e) { e.setStageControlPoint2(index, twoThirds, twoThirds, undo); });
}

void straightenLeavingHandle(const EnvelopeTrees& trees, int index, juce::UndoManager* undo)
{
    forEachEnvelope(trees, [index, undo](EnvelopeData& e) { e.setStageControlPoint1(index + 1, oneThird, oneThird, undo); });
}

void applyEnvelopeConstraints(const EnvelopeTrees& trees, bool pinEnds, int pressedPointIndex, juce::UndoManager* undo)
{
    // Ends are pinned first, so the loop pass below reads the pinned values.
    if (pinEnds)
        forEachEnvelope(trees, [undo](EnvelopeData& e)
        {
            e.setStageTarget(0, 0.0, undo);
            e.setStageTarget(e.getNumStages() - 1, 0.0, undo);
        });
    if (trees.isEmpty())
        return;
    const EnvelopeData first(trees.getFirst());
    const auto [s, e] = first.getLoop();
    // Nothing is done without a loop whose end lies after its start, or when its two values
    // already match or either is NaN.
    if (s < 0 || e <= s)
        return;
    const auto vs = readDouble(first.stages.getChild(s), idTarget);
    const auto ve = readDouble(first.stages.getChild(e), idTarget);
    if (vs == ve || std::isnan(vs) || std::isnan(ve))
        return;
    // The dragged loop point leads and the other follows. With neither pressed, the mean is used:
    // 0.2 and 0.6 give 0.4.
    auto v = pressedPointIndex == s ? vs : (pressedPointIndex == e ? ve : (vs + ve) * 0.5);
    const int last = first.getNumStages() - 1;
    // A loop touching the first or last point would fight the pinned ends, so it takes 0.
    if (pinEnds && (s == 0 || e == 0 || s == last || e == last))
        v = 0.0;
    // s and e are copied explicitly because structured bindings cannot be captured before C++20.
    forEachEnvelope(trees, [&, s = s, e = e](EnvelopeData& envelope)
    {
        envelope.setStageTarget(s, v, undo);
        envelope.setStageTarget(e, v, undo);
    });
}

void applyEnvelopeToOthers(const EnvelopeTrees& trees, int source, juce::UndoManager* undo)
{
    if (source < 0 || source >= trees.size() || !trees.getReference(source).isValid())
        return;
    const auto original = trees.getReference(source);
    // After merging, each target's stages are cut from the end to the source's count, so the
    // source's point count is matched.
    const int sourceCount = original.getChildWithName(idStages).getNumChildren();
    for (int j = 0; j < trees.size(); ++j)
    {
        if (j == source || !trees.getReference(j).isValid())
            continue;
        auto target = trees.getReference(j);
        mergeValueTree(target, original, undo);
        auto stages = target.getChildWithName(idStages);
        while (stages.getNumChildren() > sourceCount)
            stages.removeChild(stages.getNumChildren() - 1, undo);
    }
}

void applyEnvelopePreset(const EnvelopeTrees& trees, EnvelopePreset preset, juce::UndoManager* undo)
{
    const auto shape = presetShape(preset);
    for (const auto& tree : trees)
    {
        if (!tree.isValid())
            continue;
        EnvelopeData envelope(tree);
        // Each valid tree is reset first, then gets the start value and the preset's sections
        // appended after point 0.
        envelope.reset(undo);
        envelope.setStageTarget(0, shape.startValue, undo);
        for (const auto& s : shape.sections)
            envelope.stages.appendChild(EnvelopeData::createStage(s.target, s.durationMs, s.c1x, s.c1y, s.c2x, s.c2y),
                                        undo);
        envelope.setLoop(shape.loop, undo);
        envelope.envelope.setProperty(idPol, shape.polarity, undo);
    }
}

void resetEnvelopes(const EnvelopeTrees& trees, juce::UndoManager* undo)
{
    for (const auto& tree : trees)
    {
        if (!tree.isValid())
            continue;
        EnvelopeData envelope(tree);
        envelope.reset(undo);
        envelope.setLoop({ -1, -1 }, undo);
        // Only an "envvol" directly under a sample starts at 1.0.
        const bool fullLevel = tree.hasType(idEnvVol) && tree.getParent().hasType(idSample);
        envelope.setStageTarget(0, fullLevel ? 1.0 : 0.0, undo);
        envelope.envelope.setProperty(idPol, 0, undo);
    }
}
} // namespace plvq
