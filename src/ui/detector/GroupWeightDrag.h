#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** Moving the boundary between two level bands of the trigger display shifts dynamic weight
    ("triggerWeight") between the layer list's top-level entries: the bands on one side give, the
    bands on the other take. Without Shift the band next to the boundary gives (or takes)
    everything and a farther band only gives once a nearer one is down to its floor of 0.1; with
    Shift every band on a side gives or takes an even share. Weights are read through the
    generator's rule before every step, since each write rebuilds the display's bands.

    Plain functions over the data tree; message thread. */
struct GroupWeightDrag
{
    static constexpr float floorWeight = 0.1f;

    /** The weight that must cross boundary k when it moves from bottomDb to levelDb: the level
        difference as a share of the threshold span, in units of totalWeight. 0 when the span is
        not positive (the thresholds touch or are inverted) or the result is not finite. */
    static float weightToMove(float levelDb, float bottomDb, float totalWeight, float lowerDb, float upperDb);

    /** Moves d across boundary k (between entries k and k + 1; a positive d moves the boundary up,
        from the upper entries to the lower ones), writing each changed weight as a double with the
        undo manager. Does nothing for a boundary that does not exist or a d of 0. */
    static void moveBoundary(const std::vector<juce::ValueTree>& entries, int k, float d, bool shift,
                             juce::UndoManager* undoManager);
};
