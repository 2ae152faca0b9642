#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace plvq
{
/** Builds a new input-equaliser band: a "filter" node, not attached to any parent.

    "type" (int) and "enabled" (true) are written without undo; then "freq" (Hz), "gain" (dB),
    "bw" (octaves), "q", "poles" and "slope" (dB), each the float argument widened to double, are
    written in this order through the undo manager (plain writes when it is null). Message thread.
*/
juce::ValueTree createFilterTree(int type, juce::UndoManager* undoManager, float freqHz, float gainDb,
                                 float bandwidthOctaves, float q, float poles, float slopeDb);
} // namespace plvq
