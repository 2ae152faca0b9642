#pragma once

#include "sound/TriggerSound.h"

namespace plvq
{
/** What the generator asks of the sample pool: the sound of a pool slot, by the layer's
    "storage". The generator takes its references when it rebuilds its group records, on the
    message thread, and never calls the pool from the audio thread.

    Threads: message thread.
*/
class SoundPoolView
{
public:
    virtual ~SoundPoolView() = default;

    /** Number of slots; sound ids run from 0 to this minus 1. */
    virtual int getNumSoundSlots() const = 0;

    /** The sound in a slot, or null for an empty slot or an id outside the pool. */
    virtual TriggerSound::Ptr getSoundForId (int soundId) const = 0;
};
} // namespace plvq
