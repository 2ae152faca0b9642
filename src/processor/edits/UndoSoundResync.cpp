/*
 * Tree changes heard during an undo or redo mark one pool pass as pending; the undo manager's
 * change message then runs it.
 */
#include "processor/edits/UndoSoundResync.h"

UndoSoundResync::UndoSoundResync(juce::UndoManager& undo, juce::ValueTree list, SamplePoolManager& soundPool)
    : undoManager(undo), layerList(std::move(list)), pool(soundPool)
{
    layerList.addListener(this);
    undoManager.addChangeListener(this);
}

UndoSoundResync::~UndoSoundResync()
{
    undoManager.removeChangeListener(this);
    layerList.removeListener(this);
}

void UndoSoundResync::noteChange() noexcept
{
    if (undoManager.isPerformingUndoRedo())
        pending = true;
}

void UndoSoundResync::syncIfPending()
{
    // A call made inside an undo or redo leaves the flag set for the change message that follows
    // it.
    if (! pending || undoManager.isPerformingUndoRedo())
        return;

    pending = false;
    pool.syncSounds(false);
}
