#pragma once

#include "dsp/filters/Comb1Filter.h"

namespace plvq
{
/** The comb of a voice's layer filter, built once with the voice and reused by every voice start
    instead of a new object per start (the audio thread must not allocate or free).

    renew() puts the comb back into the state of a newly built one (construction parameters, both
    100-step ramps at 0 with no glide, silent rings), so a reused comb glides into its first design
    exactly as a new one would; the ring storage is kept. Construction sizes the rings for the
    comb's lowest prepared frequency at a stated rate; a later start at a higher rate clamps the
    delay to what the rings hold rather than growing them.

    Threads: construction on the message thread; renew and everything else on the audio thread.
*/
class VoiceComb1Filter : public Comb1Filter
{
public:
    /** Rings for CombFilter::lowestPreparedFrequencyHz at preparedSampleRate (allocates). */
    explicit VoiceComb1Filter (double preparedSampleRate);

    /** The state of a newly built comb, without allocating. */
    void renew() noexcept;
};
} // namespace plvq
