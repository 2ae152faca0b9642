/*
 * Assembles one detached equaliser band node. Its first two properties bypass the undo manager,
 * and the six float settings go through it, stored as doubles.
 */
#include "frame/FilterTree.h"

#include "frame/LibraryKeys.h"

namespace plvq
{
juce::ValueTree createFilterTree(int type, juce::UndoManager* undoManager, float freqHz, float gainDb,
                                 float bandwidthOctaves, float q, float poles, float slopeDb)
{
    juce::ValueTree filter(idFilter);
    filter.setProperty(idType, type, nullptr);
    filter.setProperty(idEnabled, true, nullptr);
    filter.setProperty(idFreq, static_cast<double>(freqHz), undoManager);
    filter.setProperty(idGain, static_cast<double>(gainDb), undoManager);
    filter.setProperty(idBw, static_cast<double>(bandwidthOctaves), undoManager);
    filter.setProperty(idQ, static_cast<double>(q), undoManager);
    filter.setProperty(idPoles, static_cast<double>(poles), undoManager);
    filter.setProperty(idSlope, static_cast<double>(slopeDb), undoManager);
    // The returned node has no parent; attaching it is left to the caller.
    return filter;
}
} // namespace plvq
