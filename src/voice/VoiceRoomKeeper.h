#pragma once

#include "sound/TriggerSound.h"
#include "voice/VoiceRoom.h"

#include <atomic>
#include <memory>
#include <vector>

namespace plvq
{
/** The rooms of the generator's voices (see VoiceRoom), sized on the message thread to what the
    sounds made or swapped in so far need, so that a voice start never has to allocate and a
    voice never plays a sound in a room too small for it.

    The rooms come in generations: one room per voice, all of one capacity. When a sound needs
    more than the newest generation holds, the message thread makes a wider one (and widens it by
    everything seen before, so capacities only grow) and publishes it before the sound's settings
    are published; a voice start (audio thread) takes its room of the newest generation after it
    took the sound's settings, so it always sees a generation that holds them. A generation that
    is not the newest is freed on the message thread once no voice uses it and no voice start is
    in the middle of taking a room (the way TriggerSound frees replaced settings blocks).

    What a sound needs: as many points per envelope as its longest envelope has, room for its rules
    (its fixed rules, its stored rules with a range of points, and its stored rules without one,
    which expand over every envelope record the room holds), and a comb for filter type 8.

    Threads: construction, soundSettingsComing, ensure and freeUnused on the message thread;
    takeRoom on the audio thread (lock-free, allocation-free).
*/
class VoiceRoomKeeper : public TriggerSound::Listener
{
public:
    /** The first generation: rooms for sounds of up to 16 points per envelope and a few rules, no
        comb (a new layer's sound fits). */
    static constexpr VoiceRoom::Capacity initialCapacity { 16, 32, false };

    /** One room per voice, voices 0 .. numVoices - 1, of initialCapacity. */
    explicit VoiceRoomKeeper (int numVoices);
    ~VoiceRoomKeeper() override;

    /** The room of voice index in the newest generation, and the voice's move to it: previous is
        the generation the voice used (null for none) and becomes the newest. Audio thread (or the
        message thread before the voices play). */
    VoiceRoom* takeRoom (int voiceIndex, const void*& generation) noexcept;

    /** Makes a generation that holds what settings need, unless the newest does. Message thread. */
    void ensure (const TriggerSound::Settings& settings);

    /** What settings need, given the envelope points the newest room holds (a stored rule without
        a range expands over every record of its family that a room holds). */
    static VoiceRoom::Capacity needsOf (const TriggerSound::Settings& settings, int roomPoints) noexcept;

    /** Frees the generations that are not the newest and that no voice uses. Message thread. */
    void freeUnused();

    /** The capacity of the newest generation. */
    VoiceRoom::Capacity getCapacity() const noexcept;

    /** Generations not yet freed (the newest included). */
    int getNumGenerations() const noexcept { return (int) generations.size(); }

    void soundSettingsComing (const TriggerSound::Settings& settings) override { ensure (settings); }

private:
    struct Generation;

    const int numVoices;
    std::vector<std::unique_ptr<Generation>> generations; ///< oldest first; the last is the newest
    std::atomic<Generation*> newest { nullptr };
    std::atomic<int> taking { 0 }; ///< voice starts between reading newest and counting themselves in
    /** The largest plain and unranged rule counts seen, so that a wider room keeps holding the
        rules of every sound seen before. */
    int mostPlainRules = 0, mostUnrangedRules = 0;

    JUCE_DECLARE_NON_COPYABLE (VoiceRoomKeeper)
};
} // namespace plvq
