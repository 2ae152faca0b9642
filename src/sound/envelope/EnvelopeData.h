#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <utility>

namespace plvq
{
class Envelope;

/** A light view of one envelope tree ("envvol", "envmod" or "envfilter" with its "stages" of
    "stage" points): reads and edits the points, loop and selection, and converts the tree into
    the playable Envelope. It refers to the shared tree nodes, never copies their data, and is
    built on demand by whoever reads or edits an envelope.

    Point 0 is the start point at time 0; point k ends the section that starts at point k - 1
    and lasts point k's "duration" (ms). Levels ("target") are 0..1; control points ("c1x" ..
    "c2y") are normalised to their section.

    Threads: message thread only, like every tree edit. Every operation tolerates an invalid
    envelope or stages node: reads give 0, an empty rectangle or no loop; writes do nothing. The
    undo manager may be null (the edit is then not undoable).
*/
class EnvelopeData
{
public:
    /** Refers to envelope and its first "stages" child (invalid when there is none). */
    explicit EnvelopeData (juce::ValueTree envelope);

    /** A new unattached "stage" with "target", "duration", "c1x", "c1y", "c2x", "c2y" (doubles). */
    static juce::ValueTree createStage (double target, double duration, double c1x, double c1y, double c2x, double c2y);

    /** Makes the envelope hold only a straight start point of level 0 (creating the envelope node
        of the given type and its "stages" when missing) and a "visrange" 0..1000 ms when it has
        none. No undo; no loop, polarity or target keys. */
    void initialise (const juce::Identifier& type);

    /** Reduces the envelope to its start point, which keeps its level and handles. */
    void reset (juce::UndoManager* undoManager);

    /** Announces every stage's "duration" once without changing it, so tree listeners rebuild. */
    void announceStages();

    int getNumStages() const { return stages.getNumChildren(); }

    bool isStageSelected (int index) const;
    void setStageSelected (int index, bool selected, juce::UndoManager* undoManager);

    /** ("loopstart", "loopend") as stored, -1 for a missing key; not checked for validity. */
    std::pair<int, int> getLoop() const;

    /** Writes both loop keys (ints); -1/-1 clears the loop. */
    void setLoop (std::pair<int, int> loop, juce::UndoManager* undoManager);

    void setStageTarget (int index, double level, juce::UndoManager* undoManager);
    void setStageControlPoint1 (int index, double x, double y, juce::UndoManager* undoManager);
    void setStageControlPoint2 (int index, double x, double y, juce::UndoManager* undoManager);

    /** Writes "duration"; the start point always gets 0. */
    void setStageDuration (int index, double ms, juce::UndoManager* undoManager);

    /** Adds a point at timeMs with the given level, splitting the section that holds timeMs (the
        halves keep the old section's outer handles and get straight inner ones) or appending a
        straight section after the last point; the loop points move with the points they name. */
    void insertStageAt (double timeMs, double level, juce::UndoManager* undoManager);

    /** Sum of the durations of points 1 and later, in ms; 0 without stages. */
    double getTotalDuration() const;

    /** Bounds of the selected points as (time ms, level); empty with fewer than two selected. */
    juce::Rectangle<double> getSelectionBounds() const;

    /** Rebuilds the whole playable envelope: loop, flags and one segment per stage (at most
        Envelope::maxSegments; later stages are ignored). */
    void applyTo (Envelope& target) const;

    /** Rebuilds segment index from its stage (resizing the table to the stage count first). An
        index outside the stages or beyond Envelope::maxSegments does nothing more than the resize. */
    void applyStageTo (int index, Envelope& target) const;

    juce::ValueTree envelope;
    juce::ValueTree stages;

private:
    juce::ValueTree getStage (int index) const;
};

/** Removes every node of the given type from tree: the tree itself (from its parent) when it has
    that type, else each matching descendant. No undo. Used to strip "visrange" from envelope
    copies before comparing them. */
void removeAllOfType (juce::ValueTree tree, const juce::Identifier& type);
} // namespace plvq
