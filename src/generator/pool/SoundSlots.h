#pragma once

#include "sound/RetiredSoundList.h"
#include "sound/TriggerSound.h"

#include <atomic>
#include <memory>

/** The slots of the sample pool: slot i holds the sound whose id is i, or nothing. Slots are
    never removed, so ids stay stable; capacity slots are made at construction and the table never
    grows beyond them.

    The message thread places and removes sounds. Any thread may look a sound up (acquire),
    lock-free and without allocating: the table keeps a mirror of raw pointers in atomics, and a
    sound leaving its slot is retired (kept by a RetiredSoundList) rather than released, so that
    its last release happens on the message thread. Retired sounds are released only while no
    lookup is between reading a slot and taking its reference.

    Threads: acquire on any thread; everything else on the message thread.
*/
class SoundSlots
{
public:
    /** Slots in all. */
    static constexpr int capacity = 4096;

    SoundSlots();
    /** Releases the sounds from the last slot to the first. */
    ~SoundSlots();

    /** Slots in use so far, empty ones included. Any thread. */
    int size() const noexcept { return numSlots.load(); }

    bool isFull() const noexcept { return size() >= capacity; }

    /** The sound in slot, or nullptr for an empty slot or an index outside the table. Message
        thread: the pointer stays valid until the slot changes. */
    plvq::TriggerSound* get (int slot) const noexcept;

    /** A reference to the sound in slot, or null. Any thread; lock-free, allocation-free. */
    plvq::TriggerSound::Ptr acquire (int slot) const noexcept;

    /** Puts sound into slot (size() appends a slot); a sound already there is marked removed
        (fading out) and retired. */
    void place (int slot, plvq::TriggerSound::Ptr sound);

    /** Empties slot: its sound is marked removed, fading out in its voices when fadeOut is set,
        and retired. */
    void remove (int slot, bool fadeOut);

    /** Frees replaced settings blocks of the sounds in the slots that no voice holds, and
        releases the retired sounds that no one else holds any more. */
    void releaseUnused();

    /** Retired sounds still held by voices or group records. */
    int getNumRetired() const noexcept { return retired.size(); }

private:
    void retire (plvq::TriggerSound* sound, bool fadeOut);

    juce::ReferenceCountedArray<plvq::TriggerSound> sounds; ///< the table's own references
    std::unique_ptr<std::atomic<plvq::TriggerSound*>[]> published;
    std::atomic<int> numSlots { 0 };
    /** acquire calls between reading a slot and taking their reference. */
    mutable std::atomic<int> readers { 0 };
    plvq::RetiredSoundList retired;

    JUCE_DECLARE_NON_COPYABLE (SoundSlots)
};
