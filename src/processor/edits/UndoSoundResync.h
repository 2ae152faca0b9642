#pragma once

#include "generator/pool/SamplePoolManager.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

/** Brings the sample pool in step with the layer list after an undo or redo. An undo restores
    layer nodes and their "data" but no pool pass: a layer brought back by undoing a preset load
    names a slot whose sound left the pool, and a layer whose crop or mixdown was undone names the
    edited sound. Both would stay silent, or play the wrong audio, until the next pass.

    Undo steps cannot start the pass themselves (writes made while the undo manager performs an
    undo or redo are dropped), so a change of the layer list heard during an undo or redo marks a
    pass as pending, and the undo manager's change message, which follows every undo and redo,
    runs it. The pass writes only what the restored nodes already hold, so it adds no undo
    step and keeps the redo history.

    Threads: message thread only.
*/
class UndoSoundResync : private juce::ValueTree::Listener, private juce::ChangeListener
{
public:
    /** Follows layerList (the "slist" node) and undoManager; both and pool must outlive this. */
    UndoSoundResync(juce::UndoManager& undoManager, juce::ValueTree layerList, SamplePoolManager& pool);
    ~UndoSoundResync() override;

    /** Runs a pending pass now (outside an undo or redo); the change message does it otherwise. */
    void syncIfPending();
    bool isPending() const noexcept { return pending; }

private:
    void noteChange() noexcept;
    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override { noteChange(); }
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { noteChange(); }
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override { noteChange(); }
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override { noteChange(); }
    void changeListenerCallback(juce::ChangeBroadcaster*) override { syncIfPending(); }

    juce::UndoManager& undoManager;
    juce::ValueTree layerList;
    SamplePoolManager& pool;
    bool pending = false;

    JUCE_DECLARE_NON_COPYABLE(UndoSoundResync)
};
