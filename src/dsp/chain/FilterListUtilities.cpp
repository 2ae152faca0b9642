/*
 * Clears the selected flag on every child of the filters node except keep, recording each change
 * through the undo manager.
 */
#include "dsp/chain/FilterListUtilities.h"

#include "frame/LibraryKeys.h"

namespace plvq
{
bool FilterListUtilities::deselectAllExcept (const juce::ValueTree& keep, juce::UndoManager* undoManager)
{
    bool changed = false;

    for (int i = filters.getNumChildren(); --i >= 0;)
    {
        auto band = filters.getChild (i);
        // Compares tree identity, not contents; a band without the property reads as false and is
        // left alone.
        if (band != keep && (bool) band.getProperty (idSelected))
        {
            band.setProperty (idSelected, false, undoManager);
            changed = true;
        }
    }

    return changed;
}
} // namespace plvq
