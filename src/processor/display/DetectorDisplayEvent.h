#pragma once

#include <cstdint>

namespace plvq
{
/** One record of the trigger display: a hit, a retrigger or a beat-grid line. 24 bytes in this
    layout in the processor's ring and in the blob "trig" / "events" / "vd", native byte order.

    Plain data; written on the audio thread, copied on the message thread.
*/
struct DetectorDisplayEvent
{
    enum Kind : std::int32_t
    {
        trigger = 0,
        retrigger = 1,
        gridLine = 2
    };

    double time = 0.0;          ///< seconds on the running clock: the sample of the hit or line
    std::int32_t kind = 0;      ///< a Kind
    float level = 0.0f;         ///< hits: linear detector level; lines: 1 on a whole beat, else 0
    float elapsedSeconds = 0.0f; ///< hits: from the hit to its latest active sample; lines: 0
    std::int32_t reserved = 0;

    /** A hit stays active until its latest active sample. */
    double getEndTime() const noexcept { return time + (double) elapsedSeconds; }
};

static_assert (sizeof (DetectorDisplayEvent) == 24, "the events blob holds 24-byte records");
} // namespace plvq
