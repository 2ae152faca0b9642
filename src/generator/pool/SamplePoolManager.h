#pragma once

#include "frame/RegularFile.h"
#include "generator/pool/DecodedAudioTally.h"
#include "generator/pool/SoundSlots.h"
#include "sound/TriggerSample.h"
#include "sound/TriggerSound.h"
#include "sound/TriggerSynth.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <vector>


/** The pool of playable sounds: one TriggerSample per sample layer and one TriggerSynth per synth
    layer of the layer list ("sampler" / "slist"). A layer names its sound by its run-time property
    "storage", the sound id, which is the index of the sound's slot. Slots are never removed, so
    ids stay stable; a sound that no layer uses leaves an empty slot that a later sound takes.

    Every layer has its own sound id. The pool remembers which layer node each slot's sound was
    made for; a layer whose "storage" names a slot it does not own (a duplicated layer carrying
    the original's id, a deleted layer brought back by undo after a newer layer took its slot)
    or no slot at all gets a sound of its own at the next pass, and until then its edits reach
    no sound. An id that is not in the pool finds nothing, never slot 0.

    The pool is also the tree listener that pushes each edited layer property into the layer's
    sound (LayerPropertyUpdates), so that edits, undo, redo and loading share one path.

    Sample audio is never rewritten in place: a reload builds new SampleData and publishes it in a
    new settings block of the same sound; voices keep the block (and audio) they started with,
    and the replaced block is freed on the message thread once its last voice has let go. Sounds
    leaving their slots go to a RetiredSoundList for the same reason. A 250 ms timer frees both.

    Layers naming the same unchanged file (same path, size, modification time and file) share
    one decoded copy: the SampleData is immutable and reference counted, each layer keeps a sound
    and sound id of its own, and the copy goes when the last settings block holding it is freed,
    on the message thread. The decoded audio that the layers' sounds keep (SampleData::
    getReservedBytes, a shared copy once: the audio with the room of its waveform overview, which
    is built only when the editor draws it) stays within a budget; a layer whose audio would exceed it
    is not decoded and is flagged like a missing file, and the other layers load. Audio of sounds
    that are leaving the pool (no layer names them) is not counted: it goes with their last voice.

    Threads: everything on the message thread, except getSound, which any thread may call
    (lock-free, allocation-free; the audio thread's group rebuild uses it).
*/
class SamplePoolManager : public juce::ValueTree::Listener, private juce::Timer
{
public:
    /** Slots in all: far more than any layer list needs (a pass uses at most one slot per sample
        layer and two per synth layer). When every slot is taken, a layer stays without a sound
        (its "storage" -1) and getNumRefusedSounds counts it. */
    static constexpr int maxSounds = SoundSlots::capacity;

    /** How often the timer frees replaced settings blocks and retired sounds, in ms. */
    static constexpr int releaseIntervalMs = 250;

    /** The decoded audio that the layers' sounds may keep in all, in bytes: 4 GiB, about 2.4
        hours of stereo audio at 48 kHz (32-bit samples and the room of their waveform overview). */
    static constexpr juce::int64 decodedAudioBudgetBytes = juce::int64 (4) << 30;

    /** Follows sampler's "slist" and "params" children; undoManager (not owned, may be null)
        takes every undoable write of the pool. The pool starts empty. */
    SamplePoolManager (juce::ValueTree sampler, juce::UndoManager* undoManager);
    ~SamplePoolManager() override;

    //==============================================================================
    /** Brings the pool in step with the layer list: loads new layers and layers flagged for
        reload, gives every synth layer a new synth, and removes the sounds no layer names any
        more. Their voices fade out within 50 ms, or play to their end with ringOut (a preset
        switch with tails). Callers edit the list first, then call this. */
    void syncSounds (bool ringOut);

    /** Loads a "sample" layer's audio (from "data", else from the file "filepath", sharing the
        copy of another sound decoded from the same unchanged file) into its sound, reusing the
        sample its "storage" names or taking the lowest free slot, then writes "len",
        "samplerate", "numchannels", "label" when missing, completes the layer and decides its
        storage ("storloc", "data"). A path that names no regular file, or audio beyond the budget,
        sets "samplenotfound" and plays as 8 silent samples, and the file's audio is never taken
        into "data" then; audio that cannot be decoded plays as 8 silent samples. */
    void loadSample (juce::ValueTree layer);

    /** A new synth (440 Hz, sine) in the lowest free slot, or appended; the pool holds the only
        reference. Null when every slot is taken. */
    plvq::TriggerSynth* getOrCreateSynth();

    /** The layer (top level or inside a group) whose "storage" equals soundId and whose sound that
        is, or an invalid tree. A negative id, and a layer without "storage", never match. */
    juce::ValueTree findLayerBySoundId (int soundId) const;

    /** Completes a layer node with its defaults and announces every property, so this pool's
        listener writes the whole layer into its sound (which must already be in its slot). */
    void ensureLayerProperties (juce::ValueTree layer);

    /** Decodes audio bytes by content with the pool's formats; bytes that cannot be decoded give
        1 channel of 8 silent samples at 44100 Hz, 32 bits. */
    void decodeAudio (const juce::MemoryBlock& bytes, juce::AudioBuffer<float>& out, int& bitsPerSample,
                      double& sampleRate);

    /** Switches where a sample layer's audio is kept: 1 external ("storloc" 1, "data" removed),
        0 internal ("storloc" 0, "data" = the WAV bytes of its loaded sample); other values do
        nothing. A switch to external is refused (nothing changes) while the layer has "data" but
        no readable audio file at "filepath", so the audio is never lost. */
    void setSampleStorage (juce::ValueTree layer, int storage, juce::UndoManager* undoManager);

    //==============================================================================
    /** The sound in slot soundId, or null for an empty slot or an id outside the pool. Any thread:
        lock-free and allocation-free. A reference dropped on the audio thread is never the last
        one while the sound is in the pool or retired by it. */
    plvq::TriggerSound::Ptr getSound (int soundId) const noexcept;

    /** The sample in slot soundId, or null (also for a synth). Message thread. */
    plvq::TriggerSample* getSample (int soundId) const noexcept;

    /** Slots in use so far (empty ones included); sound ids run from 0 to this minus 1. */
    int getNumSlots() const noexcept { return sounds.size(); }

    /** Layers left without a sound because every slot was taken. */
    int getNumRefusedSounds() const noexcept { return numRefusedSounds; }

    /** Frees replaced settings blocks (with their sample data) that no voice holds, and retired
        sounds that no voice or group record holds. The timer calls it; callers may too. */
    void releaseUnused();

    /** Retired sounds still held by voices or group records. */
    int getNumRetiredSounds() const noexcept { return sounds.getNumRetired(); }

    /** The decoded audio that the sounds of the list's layers keep now, in bytes, with the
        waveform overviews built so far; a copy shared by several layers counts once. */
    juce::int64 getDecodedAudioBytes() const noexcept { return keptAudio.getBytes(); }

    /** Replaces decodedAudioBudgetBytes for this pool; tests use a small one. Loaded audio stays. */
    void setDecodedAudioBudget (juce::int64 bytes) noexcept { budgetBytes = bytes; }

    juce::AudioFormatManager& getFormatManager() noexcept { return formatManager; }

    /** The listener of every sound in the pool, now and made later (the voices' room keeper, told
        of every settings block before it is published); null for none. A retired sound has none.
        The listener must be unset before it goes. */
    void setSoundListener (plvq::TriggerSound::Listener* listener);

    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

private:
    void timerCallback() override { releaseUnused(); }

    /** loadSample; without reuseNamedSample the layer gets another slot than the one its
        "storage" names (that slot belongs to another layer). */
    void loadSampleIntoSlot (juce::ValueTree layer, bool reuseNamedSample);
    /** The slot of the sample for a layer being loaded: the sample that "storage" names (with
        reuseNamedSample), else the lowest free slot, holding a new sample unless it already holds
        an unplayable one; -1 when the pool is full. */
    int findSlotForSample (const juce::ValueTree& layer, bool reuseNamedSample);
    /** The layer completion with this pool as the listener that fills the sound. */
    void completeLayer (juce::ValueTree layer);
    /** The lowest free slot (empty or holding an unplayable sound), else a new one; -1 when full. */
    int findFreeSlot() const noexcept;
    /** The pool's sound for a layer node's "storage", or null (also when another layer owns it). */
    plvq::TriggerSound* findSoundForLayer (const juce::ValueTree& layer) const noexcept;
    /** True when the sound in slot was made or loaded for this very layer node. */
    bool isOwner (int slot, const juce::ValueTree& layer) const noexcept;
    void setOwner (int slot, const juce::ValueTree& layer);

    /** "defaultstorage" of the "globalparams" node beside the layer list; 1 when missing. */
    int getDefaultStorage() const;

    /** The file a slot's audio was decoded from; an empty path for audio from "data" or from no
        file. Two equal keys name the same, unchanged file. */
    struct FileKey
    {
        juce::String path;
        plvq::RegularFile::Identity identity;

        bool operator== (const FileKey& other) const { return identity == other.identity && path == other.path; }
    };

    /** The audio of a layer being loaded into slot: shared, decoded within the budget, or the
        silent fallback; notFound is set for a path that names no regular file and for audio
        beyond the budget. key receives the file the audio came from (an empty path otherwise). */
    plvq::SampleData::Ptr obtainAudio (const juce::ValueTree& layer, int slot, FileKey& key, bool& notFound);

    juce::UndoManager* undoManager;
    juce::AudioFormatManager formatManager;
    SoundSlots sounds; ///< the pool; index = sound id
    juce::ValueTree sampleList;
    juce::ValueTree samplerParams;
    /** Per slot, the layer node its sound belongs to. A layer whose "storage" names a slot it
        does not own (a copy, or a stale id) never reads or edits that slot's sound. */
    std::vector<juce::ValueTree> owners;
    /** Per slot, the file its sample's audio was decoded from. */
    std::vector<FileKey> loadedFiles;
    /** The audio of the samples that layers name, against budgetBytes. */
    DecodedAudioTally keptAudio;
    plvq::TriggerSound::Listener* soundListener = nullptr;
    int numRefusedSounds = 0;
    juce::int64 budgetBytes = decodedAudioBudgetBytes;

    JUCE_DECLARE_NON_COPYABLE (SamplePoolManager)
};
