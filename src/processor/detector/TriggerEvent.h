#pragma once

#include "processor/detector/FixedCapacityList.h"

#include <cstdint>

/** What an entry of the per-block trigger-event list means. The values are stored in the list
    and read by the generator, so they never change. */
enum class TriggerEventType : std::int32_t
{
    endOfBlock = 0,     ///< once per block, offset = block length
    hit = 1,            ///< value: linear level of the hit, not limited by the upper threshold
    release = 2,        ///< end of a hit or a retrigger, gate mode only
    levelUpdate = 3,    ///< value: the new linear level, within 50 ms of a hit
    midiController = 4, ///< key: controller number, value: controller value / 127
    midiNoteOn = 5,     ///< value: note number
    pitchBend = 6,      ///< value: bend in -1 .. +1
    userKnob = 7        ///< key: 0 for "mod1", 1 for "mod2"; value: the ramped knob value
};

/** One event that the detector, the MIDI input and the user knobs hand to the generator within a
    block (16 bytes). A block's list is ordered by offset and ends with the end-of-block entry;
    within one sample the MIDI events come first, then the decision's (release before hit, hit
    before level update), then the knob events (knob 0 before knob 1).

    Plain data; written on the audio thread, read there by the generator.
*/
struct TriggerEvent
{
    TriggerEventType type = TriggerEventType::endOfBlock;
    std::int32_t offset = 0; ///< sample position in the block, 0 .. n (n only for the end of block)
    std::int32_t key = 0;
    float value = 0.0f;
};

static_assert (sizeof (TriggerEvent) == 16, "the generator reads 16-byte trigger events");

/** The per-block event list: room made in prepare, never grown on the audio thread. */
using TriggerEventList = FixedCapacityList<TriggerEvent>;
