/*
 * Reads and edits a breakpoint envelope stored in a juce::ValueTree, and turns it into a playable
 * Envelope. The envelope node carries the loop points and flags. Its stages child holds one node
 * per point, each with a target level, a duration and two Bezier control points. Stage 0 is the
 * start point: every reader here skips its duration, so the time of point k is the sum of the
 * durations of stages 1 to k. Edits are recorded on the UndoManager passed in, while initialise
 * builds the tree without undo; applyTo and applyStageTo rebuild segments from the stored values.
 */
#include "sound/envelope/EnvelopeData.h"

#include "frame/LibraryKeys.h"
#include "sound/envelope/Envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plvq
{
namespace
{
    // Handles on the diagonal make a straight section, which Segment::build marks as not curved.
    constexpr double oneThird = 1.0 / 3.0;
    constexpr double twoThirds = 2.0 / 3.0;

    // A missing property reads 0.0; Segment::build later mends NaN and out-of-range values.
    double readDouble (const juce::ValueTree& node, const juce::Identifier& key)
    {
        return static_cast<double> (node.getProperty (key, 0.0));
    }

    /** A point index as an int: juce::var would cast a double straight to int, which is undefined
        for NaN and beyond the int range; those read as missing or as the nearest limit. */
    int readIndex (const juce::ValueTree& node, const juce::Identifier& key, int missing)
    {
        const auto& value = node.getProperty (key);
        if (value.isVoid())
            return missing;
        // Ints and bools convert exactly; any other var goes through double first.
        if (value.isInt() || value.isBool())
            return static_cast<int> (value);

        const double number = static_cast<double> (value);
        if (std::isnan (number))
            return missing;

        // Out-of-range numbers saturate, so 3e9 reads as the largest int.
        constexpr auto lowest = (double) std::numeric_limits<int>::min();
        constexpr auto highest = (double) std::numeric_limits<int>::max();
        return static_cast<int> (std::clamp (number, lowest, highest));
    }
} // namespace

// stages is looked up once here and is invalid when the envelope has no stages child; initialise
// and reset create it.
EnvelopeData::EnvelopeData (juce::ValueTree envelopeNode)
    : envelope (std::move (envelopeNode)), stages (envelope.getChildWithName (idStages))
{
}

// The node is detached and has no undo; callers decide where and how it is attached.
juce::ValueTree EnvelopeData::createStage (double target, double duration, double c1x, double c1y, double c2x, double c2y)
{
    juce::ValueTree stage (idStage);
    stage.setProperty (idTarget, target, nullptr);
    stage.setProperty (idDuration, duration, nullptr);
    stage.setProperty (idC1x, c1x, nullptr);
    stage.setProperty (idC1y, c1y, nullptr);
    stage.setProperty (idC2x, c2x, nullptr);
    stage.setProperty (idC2y, c2y, nullptr);
    return stage;
}

juce::ValueTree EnvelopeData::getStage (int index) const
{
    return stages.getChild (index); // invalid outside the stages, and for an invalid "stages"
}

void EnvelopeData::initialise (const juce::Identifier& type)
{
    if (! envelope.isValid())
        envelope = juce::ValueTree (type);

    if (! stages.isValid())
        stages = juce::ValueTree (idStages);

    // Children are removed from the last one down, so the remaining indices stay valid.
    for (int i = stages.getNumChildren(); --i >= 0;)
        stages.removeChild (i, nullptr);

    // The stages node is only attached when it is not already the envelope's child, so
    // initialising twice keeps a single stages node.
    if (stages.getParent() != envelope)
        envelope.appendChild (stages, nullptr);

    stages.appendChild (createStage (0.0, 0.0, oneThird, oneThird, twoThirds, twoThirds), nullptr);

    // An existing visible range is kept; only a missing one gets the 0 to 1000 ms default.
    if (! envelope.getChildWithName (idVisRange).isValid())
    {
        juce::ValueTree visibleRange (idVisRange);
        visibleRange.setProperty (idMin, 0, nullptr);
        visibleRange.setProperty (idMax, 1000.0, nullptr);
        envelope.appendChild (visibleRange, nullptr);
    }
}

void EnvelopeData::reset (juce::UndoManager* undoManager)
{
    if (! envelope.isValid())
        return;

    // The start point is added before stages is attached, so undoing removes the whole stages node
    // in one step.
    if (! stages.isValid())
    {
        stages = juce::ValueTree (idStages);
        stages.appendChild (createStage (0.0, 0.0, oneThird, oneThird, twoThirds, twoThirds), nullptr);
        envelope.appendChild (stages, undoManager);
        return;
    }

    // Every point but the first is dropped, from the end, each removal being undoable.
    while (stages.getNumChildren() >= 2)
        stages.removeChild (stages.getNumChildren() - 1, undoManager);

    // A surviving start point keeps its level and handles and only loses its duration; an empty
    // list gets a default start point.
    if (stages.getNumChildren() == 1)
        stages.getChild (0).setProperty (idDuration, 0.0, undoManager);
    else
        stages.appendChild (createStage (0.0, 0.0, oneThird, oneThird, twoThirds, twoThirds), undoManager);
}

// Sends a duration change for every stage without changing any value, so listeners rebuild from
// the current data.
void EnvelopeData::announceStages()
{
    for (int i = 0; i < stages.getNumChildren(); ++i)
        stages.getChild (i).sendPropertyChangeMessage (idDuration);
}

bool EnvelopeData::isStageSelected (int index) const
{
    return static_cast<bool> (getStage (index).getProperty (idSelected, false));
}

void EnvelopeData::setStageSelected (int index, bool selected, juce::UndoManager* undoManager)
{
    if (auto stage = getStage (index); stage.isValid())
        stage.setProperty (idSelected, selected, undoManager);
}

// Missing loop properties read as -1, which Envelope::setLoop takes as no loop.
std::pair<int, int> EnvelopeData::getLoop() const
{
    return { readIndex (envelope, idLoopStart, -1), readIndex (envelope, idLoopEnd, -1) };
}

// The pair is stored as given; an invalid pair only becomes "no loop" when it is applied to an
// Envelope.
void EnvelopeData::setLoop (std::pair<int, int> loop, juce::UndoManager* undoManager)
{
    if (! envelope.isValid())
        return;

    envelope.setProperty (idLoopStart, loop.first, undoManager);
    envelope.setProperty (idLoopEnd, loop.second, undoManager);
}

void EnvelopeData::setStageTarget (int index, double level, juce::UndoManager* undoManager)
{
    if (auto stage = getStage (index); stage.isValid())
        stage.setProperty (idTarget, level, undoManager);
}

void EnvelopeData::setStageControlPoint1 (int index, double x, double y, juce::UndoManager* undoManager)
{
    if (auto stage = getStage (index); stage.isValid())
    {
        stage.setProperty (idC1x, x, undoManager);
        stage.setProperty (idC1y, y, undoManager);
    }
}

void EnvelopeData::setStageControlPoint2 (int index, double x, double y, juce::UndoManager* undoManager)
{
    if (auto stage = getStage (index); stage.isValid())
    {
        stage.setProperty (idC2x, x, undoManager);
        stage.setProperty (idC2y, y, undoManager);
    }
}

void EnvelopeData::setStageDuration (int index, double ms, juce::UndoManager* undoManager)
{
    if (auto stage = getStage (index); stage.isValid())
        stage.setProperty (idDuration, index == 0 ? 0.0 : ms, undoManager);
}

// The new point is placed at index, taking the first part of the split section, and the old point
// moves to index + 1.
void EnvelopeData::insertStageAt (double timeMs, double level, juce::UndoManager* undoManager)
{
    if (! stages.isValid())
        return;

    // Before the start point there is nothing to split; a NaN time would split nothing either.
    if (! (timeMs > 0.0))
        timeMs = 0.0;

    const int numPoints = stages.getNumChildren();
    int index = 0;
    double startMs = 0.0;
    double endMs = 0.0;

    // Example: durations 0, 100, 200 and time 150 stop at index 2, with startMs 100 and endMs 300.
    // Stage 0 counts as 0, so the split is never before the start point. A time equal to a point's
    // time splits the following section, giving the new point a duration of 0.
    for (; index < numPoints; ++index)
    {
        endMs = startMs + (index == 0 ? 0.0 : readDouble (getStage (index), idDuration));
        if (endMs > timeMs)
            break;
        startMs = endMs;
    }

    auto [loopStart, loopEnd] = getLoop();
    const auto shift = [] (int& point) { point += point < std::numeric_limits<int>::max() ? 1 : 0; };
    // Loop points at or after index move up by one. With no loop (-1, -1) nothing changes. The
    // shift stops at the int maximum.
    if (loopStart < index)
    {
        if (index <= loopEnd)
            shift (loopEnd);
    }
    else
    {
        shift (loopStart);
        shift (loopEnd);
    }
    setLoop ({ loopStart, loopEnd }, undoManager);

    if (index >= numPoints)
    {
        // A time at or past the last point appends a point whose duration reaches that time.
        stages.appendChild (createStage (level, timeMs - getTotalDuration(), oneThird, oneThird, twoThirds, twoThirds),
                            undoManager);
        return;
    }

    // The second half is built before the stage is overwritten, because it needs the old target
    // and the old second handle.
    const auto split = getStage (index);
    // In the example above, the second half lasts 150 ms and ends on the old level, keeping the
    // old second handle, while the first half lasts 50 ms, ends on the new level and gets a
    // straight second handle.
    auto secondHalf = createStage (readDouble (split, idTarget), endMs - timeMs, oneThird, oneThird,
                                   readDouble (split, idC2x), readDouble (split, idC2y));

    setStageTarget (index, level, undoManager);
    setStageDuration (index, timeMs - startMs, undoManager);
    setStageControlPoint2 (index, twoThirds, twoThirds, undoManager);
    stages.addChild (secondHalf, index + 1, undoManager);
}

// Stage 0 is skipped, so a duration stored on the start point never counts.
double EnvelopeData::getTotalDuration() const
{
    double total = 0.0;
    for (int i = 1; i < stages.getNumChildren(); ++i)
        total += readDouble (getStage (i), idDuration);
    return total;
}

// Returns the box of the selected points, with x as time in ms and y as level. Points selected at
// (100, 0.2) and (300, 0.8) give x 100, y 0.2, width 200 and height 0.6. With fewer than two
// selected points the result is an empty rectangle.
juce::Rectangle<double> EnvelopeData::getSelectionBounds() const
{
    double timeMs = 0.0;
    int count = 0;
    double left = 0.0, right = 0.0, bottom = 0.0, top = 0.0;

    for (int i = 0; i < stages.getNumChildren(); ++i)
    {
        const auto stage = getStage (i);
        if (i > 0)
            timeMs += readDouble (stage, idDuration);

        if (! isStageSelected (i))
            continue;

        const double level = readDouble (stage, idTarget);
        if (count++ == 0)
        {
            left = right = timeMs;
            bottom = top = level;
        }
        else
        {
            left = std::min (left, timeMs);
            right = std::max (right, timeMs);
            bottom = std::min (bottom, level);
            top = std::max (top, level);
        }
    }

    if (count < 2)
        return {};

    return { left, bottom, right - left, top - bottom };
}

void EnvelopeData::applyTo (Envelope& target) const
{
    const auto [loopStart, loopEnd] = getLoop();
    target.setLoop (loopStart, loopEnd);
    // A volume envelope always treats its loop as a sustain, whatever the flag says.
    target.loopIsSustain = envelope.hasType (idEnvVol) || static_cast<bool> (envelope.getProperty (idLoopIsSustain, false));
    target.pitchTrack = static_cast<bool> (envelope.getProperty (idPitchTrack, false));

    // setNumSegments clamps to Envelope::maxSegments, so stages beyond that count are not built.
    target.setNumSegments (getNumStages());
    for (int i = 0; i < target.getNumSegments(); ++i)
        applyStageTo (i, target);
}

void EnvelopeData::applyStageTo (int index, Envelope& target) const
{
    // Resizing first gives a stage added since the last apply its segment; with an unchanged count
    // this changes nothing.
    target.setNumSegments (getNumStages());

    if (index < 0 || index >= target.getNumSegments())
        return;

    const auto stage = getStage (index);
    // The target's current sample rate sets the increment, so the rate has to be set before the
    // stages are applied.
    target.segments[(size_t) index] = Envelope::Segment::build (index == 0,
                                                                readDouble (stage, idDuration),
                                                                readDouble (stage, idTarget),
                                                                readDouble (stage, idC1x),
                                                                readDouble (stage, idC1y),
                                                                readDouble (stage, idC2x),
                                                                readDouble (stage, idC2y),
                                                                target.sampleRate);
}

// Removes every node of the given type from a tree without undo. A matching node is detached whole
// and its children are not searched. A matching root has no parent and is left as it is. Children
// are visited from last to first, so a removal does not skip the next sibling.
void removeAllOfType (juce::ValueTree tree, const juce::Identifier& type)
{
    if (! tree.isValid())
        return;

    if (tree.hasType (type))
    {
        if (auto parent = tree.getParent(); parent.isValid())
            parent.removeChild (tree, nullptr);
        return;
    }

    for (int i = tree.getNumChildren(); --i >= 0;)
        removeAllOfType (tree.getChild (i), type);
}
} // namespace plvq
