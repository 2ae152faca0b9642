#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

/*  The edits of the envelope editor as plain functions over the bound envelope trees (one per
    selected layer, in list order; tree 0 holds the point selection): point deletion, loops,
    tangents, straightening, selection, the constraints pass, presets, reset, the mode decision and
    copying one envelope onto the others. Every write passes the undo manager given; none opens a
    transaction. Message thread. */
namespace plvq
{
using EnvelopeTrees = juce::Array<juce::ValueTree>;

/** Whether two envelope trees are alike for editing together: equal once their "visrange" and
    "envvisrange" children and every "pitchtrack" and "selected" are set aside (on copies). */
bool envelopesAlike(const juce::ValueTree& a, const juce::ValueTree& b);

/** True when every tree is alike tree 0 (always for fewer than two trees). */
bool envelopesEditableTogether(const EnvelopeTrees& trees);

/** Indices of tree 0's selected points, ascending. */
std::vector<int> selectedPoints(const EnvelopeTrees& trees);

/** Selects or deselects every point of tree 0 (writing only the flags that change). */
void selectAllPoints(const EnvelopeTrees& trees, bool selected, juce::UndoManager* undo);

/** Deletes point index (never the start point) in every tree with more than one point, shifting
    its loop and merging the deleted section's time and first control point into the next one. */
void deleteEnvelopePoint(const EnvelopeTrees& trees, int index, juce::UndoManager* undo);

/** Writes the loop into every tree. */
void setEnvelopeLoop(const EnvelopeTrees& trees, std::pair<int, int> loop, juce::UndoManager* undo);

/** Flat tangents at each selected point of tree 0 (control x positions kept). */
void makeTangentsHorizontal(const EnvelopeTrees& trees, juce::UndoManager* undo);

/** Straight sections between neighbouring selected points of tree 0. */
void straightenSections(const EnvelopeTrees& trees, juce::UndoManager* undo);

/** Straightens the second control point of section index (the one arriving at point index). */
void straightenArrivingHandle(const EnvelopeTrees& trees, int index, juce::UndoManager* undo);

/** Straightens the first control point of section index + 1 (the one leaving point index). */
void straightenLeavingHandle(const EnvelopeTrees& trees, int index, juce::UndoManager* undo);

/** Pinned ends (value 0 at the first and last point) and one value at the loop's two points: the
    last pressed point's value, else the mean. */
void applyEnvelopeConstraints(const EnvelopeTrees& trees, bool pinEnds, int pressedPointIndex,
                              juce::UndoManager* undo);

/** Copies tree source onto every other tree (merged, never replaced) and trims the extra points. */
void applyEnvelopeToOthers(const EnvelopeTrees& trees, int source, juce::UndoManager* undo);

/** The fixed shapes of the presets menu. */
enum class EnvelopePreset
{
    ar,
    ahr,
    adsr,
    ahdsr,
    sine,
    triangle,
    square
};

/** Rewrites every tree as the preset: its start value, sections, loop and "pol". */
void applyEnvelopePreset(const EnvelopeTrees& trees, EnvelopePreset preset, juce::UndoManager* undo);

/** Cuts every tree to its start point, no loop, "pol" 0; the start value is 1.0 for a sample
    layer's "envvol" and 0.0 otherwise. */
void resetEnvelopes(const EnvelopeTrees& trees, juce::UndoManager* undo);
} // namespace plvq
