#pragma once

#include "sound/TriggerSound.h"

#include <vector>

namespace plvq
{
/** Keeps sounds that their owner dropped until no voice or group record holds them any more, so
    that a sound's last release, which frees its settings, envelopes and audio, happens on the
    message thread and never on the audio thread.

    Threads: message thread only.
*/
class RetiredSoundList
{
public:
    RetiredSoundList() = default;

    /** Takes a reference to a sound that is leaving its owner (null does nothing). */
    void add (TriggerSound::Ptr sound);

    /** Releases every sound that nothing but this list holds, and frees the unused settings
        blocks of the others. Call it from a timer. */
    void releaseUnused();

    int size() const noexcept { return (int) sounds.size(); }

private:
    std::vector<TriggerSound::Ptr> sounds;

    JUCE_DECLARE_NON_COPYABLE (RetiredSoundList)
};
} // namespace plvq
