#pragma once

#include "processor/detector/FixedCapacityList.h"

#include <cstdint>

/** What the trigger decision asks of the display-event collector and the sample recorder, in
    sample order, for the block routine to carry out after the decision loop.

    A hit's display record is added when the hit starts and rewritten with its latest level and
    length; the decision writes one rewrite per record and block, with the state of the last
    sample at which the hit was in progress (the collector is not read during the block, so
    this ends with what a rewrite per sample would leave).

    Plain data, audio thread.
*/
struct DecisionNote
{
    enum class Kind : std::int32_t
    {
        addDisplayRecord,     ///< add {time, hitKind, level, elapsedSeconds}
        rewriteDisplayRecord, ///< rewrite the record of `time` with {hitKind, level, elapsedSeconds}
        startTake,            ///< the sample recorder starts a take at `offset`
        endTake               ///< the sample recorder ends its take at `offset`
    };

    Kind kind = Kind::addDisplayRecord;
    std::int32_t offset = 0;      ///< sample in the block at which the note arose
    std::int32_t hitKind = 0;     ///< 0 trigger, 1 retrigger
    float level = 0.0f;           ///< linear, limited to the upper threshold
    float elapsedSeconds = 0.0f;  ///< time from the hit's sample to the record's last sample
    double time = 0.0;            ///< running time of the hit's sample, seconds: the record's key
};

using DecisionNoteList = FixedCapacityList<DecisionNote>;
