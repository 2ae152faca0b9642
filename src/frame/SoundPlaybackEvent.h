#pragma once

#include <cstdint>

namespace plvq
{
/** One playback record of the layer list's display: a layer that started sounding, with the gain
    of the group that played it. 16 bytes in this layout wherever it is stored or copied (the
    generator's ring and the "vd" blob of "trig" / "playbackevents"), native byte order.

    Plain data; written on the audio thread, copied on the message thread.
*/
struct SoundPlaybackEvent
{
    double time = 0.0;         ///< seconds on the processor's running clock
    std::int32_t soundId = 0;  ///< the layer's "storage", the sound's id in the pool
    float gain = 0.0f;         ///< the group's gain for the hit, never 0

    /** A playback record expires by its start time. */
    double getEndTime() const noexcept { return time; }
};

static_assert (sizeof (SoundPlaybackEvent) == 16, "the playback blob holds 16-byte records");
} // namespace plvq
