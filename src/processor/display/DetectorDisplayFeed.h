#pragma once

#include "frame/LocatedDataCollector.h"
#include "processor/BeatGrid.h"
#include "processor/detector/DecisionNote.h"
#include "processor/display/DetectorDisplayEvent.h"

/** Carries one block's display work into the trigger display's ring: the beat-grid lines, then
    the decision's notes (hits and retriggers added, then rewritten with their latest level and
    length). Lines go first because a rewrite walks back from the newest record only past records
    of the same or a later time: a line added after a hit but lying before it would hide the hit
    from its rewrites.

    Threads: audio thread; no allocation.
*/
class DetectorDisplayFeed
{
public:
    static void apply(plvq::LocatedDataCollector<plvq::DetectorDisplayEvent>& collector, const BeatGrid::Line* lines,
                      int numLines, const DecisionNoteList& notes) noexcept;
};
