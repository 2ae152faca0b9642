/*
 * Feeds a collector the decision notes and beat grid lines of two blocks through
 * DetectorDisplayFeed::apply and checks the records it keeps. Each block's grid lines come before
 * its notes, an add creates a hit record, a rewrite changes the record with the same time and
 * turns hitKind 1 into a retrigger, and notes for other times or for takes leave the records
 * unchanged.
 */
#include "processor/display/DetectorDisplayFeed.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Builds a note with only the fields the feed reads here.
DecisionNote note(DecisionNote::Kind kind, double time, float level, float elapsed, int hitKind = 0)
{
    DecisionNote n;
    n.kind = kind;
    n.time = time;
    n.level = level;
    n.elapsedSeconds = elapsed;
    n.hitKind = hitKind;
    return n;
}

std::vector<plvq::DetectorDisplayEvent> recordsOf(const plvq::LocatedDataCollector<plvq::DetectorDisplayEvent>& collector)
{
    std::vector<plvq::DetectorDisplayEvent> records;
    // A start far in the past returns every record still in the collector.
    collector.collectActiveFrom(-1.0e9, records);
    return records;
}
} // namespace

TEST(DetectorDisplayFeed, HitsKeepTheirRewritesAcrossBlocksWithGridLines)
{
    plvq::LocatedDataCollector<plvq::DetectorDisplayEvent> collector;
    collector.setCapacity(64);
    collector.setTimeSpan(11.1);
    DecisionNoteList notes;
    notes.prepare(16);

    // Block 1: a grid line after the hit's sample; the hit is added and rewritten.
    const BeatGrid::Line lines1[] = { { 0.010, 1.0f } };
    notes.clear();
    notes.push(note(DecisionNote::Kind::addDisplayRecord, 0.005, 0.2f, 0.0f));
    notes.push(note(DecisionNote::Kind::rewriteDisplayRecord, 0.005, 0.4f, 0.015f));
    DetectorDisplayFeed::apply(collector, lines1, 1, notes);
    collector.advance(0.02);

    // Block 2: another line, then the hit grows into a retrigger; a rewrite of a time that no
    // record holds changes nothing.
    const BeatGrid::Line lines2[] = { { 0.030, 0.0f } };
    notes.clear();
    notes.push(note(DecisionNote::Kind::rewriteDisplayRecord, 0.005, 0.6f, 0.03f, 1));
    notes.push(note(DecisionNote::Kind::rewriteDisplayRecord, 0.004, 9.0f, 9.0f));
    notes.push(note(DecisionNote::Kind::startTake, 0.0, 0.0f, 0.0f));
    DetectorDisplayFeed::apply(collector, lines2, 1, notes);
    collector.advance(0.04);

    const auto records = recordsOf(collector);
    // Three records: the first grid line, the hit as last rewritten, and the second grid line.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, plvq::DetectorDisplayEvent::gridLine);
    EXPECT_EQ(records[0].level, 1.0f);
    EXPECT_EQ(records[1].time, 0.005);
    EXPECT_EQ(records[1].kind, plvq::DetectorDisplayEvent::retrigger);
    EXPECT_EQ(records[1].level, 0.6f);
    EXPECT_EQ(records[1].elapsedSeconds, 0.03f);
    EXPECT_EQ(records[2].time, 0.030);
    EXPECT_EQ(records[2].level, 0.0f);
    EXPECT_EQ(records[2].elapsedSeconds, 0.0f);
}
