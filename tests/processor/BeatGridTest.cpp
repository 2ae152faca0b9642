#include "processor/BeatGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

/** A host playing from ppq 0 at a fixed tempo, cutting its blocks into chunks of at most 1024
    samples as the processor base does; returns the sample index of every line and its level. */
struct GridRun
{
    struct Hit
    {
        long sample;
        float level;
    };

    std::vector<Hit> run(double linesPerBeat, double bpm, int hostBlock, long totalSamples, double startPpq = 0.0)
    {
        std::vector<BeatGrid::Line> lines(1024);
        for (long hostStart = 0; hostStart < totalSamples; hostStart += hostBlock)
        {
            const double ppq = startPpq + static_cast<double>(hostStart) / sampleRate * bpm / 60.0;
            const int hostLength = static_cast<int>(std::min<long>(hostBlock, totalSamples - hostStart));
            for (int offset = 0; offset < hostLength; offset += 1024)
            {
                const int n = std::min(1024, hostLength - offset);
                const double blockTime = static_cast<double>(processed) / sampleRate;
                grid.beginBlock(linesPerBeat, true, bpm, ppq, offset, sampleRate);
                const int count = grid.findLines(n, blockTime, sampleRate, lines.data(), static_cast<int>(lines.size()));
                for (int k = 0; k < count; ++k)
                    hits.push_back({ std::lround(lines[static_cast<size_t>(k)].timeSeconds * sampleRate),
                                     lines[static_cast<size_t>(k)].level });
                processed += n;
            }
        }
        return hits;
    }

    BeatGrid grid;
    std::vector<Hit> hits;
    long processed = 0;
};

TEST(BeatGrid, LinesFollowTheTempoAndMarkWholeBeats)
{
    struct Case
    {
        double linesPerBeat;
        double bpm;
        int hostBlock;
        long spacing; // samples between lines
    };
    const Case cases[] = {
        { 4.0, 120.0, 512, 6000 },   // a line every 6000 samples at 48 kHz
        { 4.0, 120.0, 1500, 6000 },  // 1500-sample host blocks arrive as 1024 + 476
        { 12.0, 120.0, 512, 3000 },  // more than 8 lines per beat behaves like 8
        { 1.0, 90.0, 256, 32000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.linesPerBeat << " lines per beat at " << c.bpm << " bpm, host block "
                                        << c.hostBlock);
        GridRun run;
        const auto hits = run.run(c.linesPerBeat, c.bpm, c.hostBlock, 5 * 48000);
        const auto linesPerBeat = static_cast<long>(std::min(c.linesPerBeat, 8.0));

        ASSERT_GE(hits.size(), 4u);
        for (size_t k = 0; k < hits.size(); ++k)
        {
            // Line k + 1 lies at (k + 1) spacings; the position is compared after its step, so the
            // line falls on that sample or the next one.
            const long expected = static_cast<long>(k + 1) * c.spacing;
            EXPECT_GE(hits[k].sample, expected - 1) << k;
            EXPECT_LE(hits[k].sample, expected) << k;
            EXPECT_EQ(hits[k].level, (k + 1) % static_cast<size_t>(linesPerBeat) == 0 ? 1.0f : 0.0f) << k;
        }
    }
}

TEST(BeatGrid, NoLinesWithoutGridOrPosition)
{
    BeatGrid grid;
    std::vector<BeatGrid::Line> lines(1024);

    grid.beginBlock(4.0, true, 120.0, 3.3, 0, sampleRate);
    EXPECT_DOUBLE_EQ(grid.getGridPosition(), 3.25);

    // No position for this block: the grid rests and keeps its position.
    grid.beginBlock(4.0, false, 120.0, 0.0, 0, sampleRate);
    EXPECT_EQ(grid.findLines(1024, 0.0, sampleRate, lines.data(), 1024), 0);
    EXPECT_DOUBLE_EQ(grid.getGridPosition(), 3.25);

    // A position that is not a number rests the grid too.
    grid.beginBlock(4.0, true, 120.0, std::nan(""), 0, sampleRate);
    EXPECT_EQ(grid.findLines(1024, 0.0, sampleRate, lines.data(), 1024), 0);

    // "timegrid" 0 (or negative) forgets the grid whatever the play head says.
    for (const double off : { 0.0, -2.0 })
    {
        grid.beginBlock(off, true, 120.0, 7.99, 0, sampleRate);
        EXPECT_EQ(grid.findLines(1024, 0.0, sampleRate, lines.data(), 1024), 0);
        EXPECT_EQ(grid.getGridPosition(), -1.0);
    }
}

TEST(BeatGrid, TransportJumpingBackSetsTheGridBackWithoutABurst)
{
    GridRun run;
    run.run(4.0, 120.0, 512, 10 * 48000); // plays to beat 20
    ASSERT_GT(run.grid.getGridPosition(), 19.0);

    // The host starts again at beat 2.1: the grid follows, and the next lines come at beat 2.25,
    // 2.5 ... one per 6000 samples, not a run of lines up to beat 20.
    GridRun again;
    again.grid = run.grid;
    const auto hits = again.run(4.0, 120.0, 512, 24000, 2.1); // to beat 3.1
    EXPECT_DOUBLE_EQ(again.grid.getGridPosition(), 3.0);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_NEAR(static_cast<double>(hits[0].sample), 0.15 * 24000.0, 1.0); // 0.15 beats to 2.25
    EXPECT_EQ(hits[3].level, 1.0f);                                          // beat 3
}
} // namespace
