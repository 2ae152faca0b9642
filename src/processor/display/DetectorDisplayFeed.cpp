/*
 * Copies one block's beat-grid lines into the display collector as grid-line records, then walks
 * the decision's notes in order, adding a record for each add note and rewriting an earlier record
 * for each rewrite note.
 */
#include "processor/display/DetectorDisplayFeed.h"

void DetectorDisplayFeed::apply(plvq::LocatedDataCollector<plvq::DetectorDisplayEvent>& collector,
                                const BeatGrid::Line* lines, int numLines, const DecisionNoteList& notes) noexcept
{
    for (int i = 0; i < numLines; ++i)
    {
        // Default-built, so a line keeps elapsedSeconds and reserved at 0.
        plvq::DetectorDisplayEvent record;
        record.time = lines[i].timeSeconds;
        record.kind = plvq::DetectorDisplayEvent::gridLine;
        record.level = lines[i].level;
        collector.add(record);
    }

    for (const auto& note : notes)
    {
        // Notes of any other kind leave the collector untouched.
        if (note.kind == DecisionNote::Kind::addDisplayRecord)
        {
            plvq::DetectorDisplayEvent record;
            record.time = note.time;
            record.kind = note.hitKind;
            record.level = note.level;
            record.elapsedSeconds = note.elapsedSeconds;
            collector.add(record);
        }
        else if (note.kind == DecisionNote::Kind::rewriteDisplayRecord)
        {
            collector.rewrite(note.time, note.hitKind, note.level, note.elapsedSeconds);
        }
    }
}
