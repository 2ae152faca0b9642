#pragma once

#include <cstdint>

namespace plvq
{
/** One entry of the event list that the generator walks in a block: hits, releases and level
    updates of the detector, MIDI input and the user knobs (16 bytes). The list is ordered by
    offset and ends with an end-of-block entry at the block length.

    The codes are the ones the detector writes into its own event records, so a block's list can
    be copied over entry by entry.

    Plain data; audio thread.
*/
struct GeneratorEvent
{
    enum Type : std::int32_t
    {
        endOfBlock = 0,     ///< offset = block length; does nothing
        hit = 1,            ///< value: linear level, not yet limited by the upper threshold
        release = 2,        ///< end of a hit or a retrigger (gate mode)
        levelUpdate = 3,    ///< value: the new linear level, within 50 ms of a hit
        midiController = 4, ///< key: controller number 0..127, value: controller value / 127
        midiNoteOn = 5,     ///< value: note number
        pitchBend = 6,      ///< value: -1 .. +1
        userKnob = 7        ///< key: 0 for "mod1", 1 for "mod2"; value: the knob value
    };

    std::int32_t type = endOfBlock;
    std::int32_t offset = 0; ///< sample in the block
    std::int32_t key = 0;
    float value = 0.0f;
};

static_assert (sizeof (GeneratorEvent) == 16, "event records are 16 bytes");
} // namespace plvq
