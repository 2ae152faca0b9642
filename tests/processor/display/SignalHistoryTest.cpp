/*
 * Checks SignalHistory, a store of a signal's min and max at several levels of coarseness.
 * configure and setSampleRate choose each level's factor and ring size from the rate. addBlock
 * folds samples into points and marks new data, and getPoints picks a level for a time span and
 * copies out its points. Most tests feed a ramp through RampFeed, so each point's lower and upper
 * values reveal exactly which samples it covered. Others feed short blocks or single samples, to
 * test partial points that carry over and reads outside what is held.
 */
#include "processor/display/SignalHistory.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
/** Feeds a ramp x[n] = n (exact in float up to 2^24) in blocks of random length, so every point's
    lower and upper values name the first and last sample it covers. */
struct RampFeed
{
    SignalHistory history;
    double rate;
    long fed = 0;

    // Uses the same configure arguments as LevelsForTheUsualRates, so that test's level table
    // holds for every RampFeed.
    explicit RampFeed(double sampleRate) : rate(sampleRate) { history.configure(400, 10.1f, sampleRate); }

    void feed(long total, unsigned seed, int maxBlock = 1024)
    {
        std::mt19937 random(seed);
        std::vector<float> block(static_cast<size_t>(maxBlock));
        while (total > 0)
        {
            // The block length is drawn uniformly in 1 .. maxBlock and capped by what remains, so
            // the last block may be short; the fixed seed makes every run repeat.
            const int n = static_cast<int>(std::min<long>(total, std::uniform_int_distribution<int>(1, maxBlock)(random)));
            for (int i = 0; i < n; ++i)
                block[static_cast<size_t>(i)] = static_cast<float>(fed + i);
            // Each block's start time is its first sample's index over the rate, the same number
            // the ramp stores in that sample.
            history.addBlock(block.data(), n, static_cast<double>(fed) / rate);
            fed += n;
            total -= n;
        }
    }

    double now() const { return static_cast<double>(fed) / rate; }
};
} // namespace

TEST(SignalHistory, LevelsForTheUsualRates)
{
    struct Case
    {
        double rate;
        int sizes[4];
        int factors[4];
    };
    // Each level's size times its factor spans a little over the 10.1 s asked for, e.g. 4050 * 110
    // / 44100 = 10.10 s and 508 * 880 / 44100 = 10.14 s; 96 kHz keeps the 48 kHz sizes with
    // doubled factors.
    const Case cases[] = {
        { 44100.0, { 4050, 2026, 1014, 508 }, { 110, 220, 440, 880 } },
        { 48000.0, { 4041, 2021, 1011, 506 }, { 120, 240, 480, 960 } },
        { 96000.0, { 4041, 2021, 1011, 506 }, { 240, 480, 960, 1920 } },
    };
    for (const auto& c : cases)
    {
        SignalHistory history;
        history.configure(400, 10.1f, c.rate);
        ASSERT_EQ(history.getNumLevels(), 4) << c.rate;
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(history.getLevel(k).getSize(), c.sizes[k]) << c.rate << " level " << k;
            EXPECT_EQ(history.getLevel(k).factor, c.factors[k]) << c.rate << " level " << k;
            // Level 0 folds factor raw samples into a point; every higher level folds two points
            // of the level below, which doubles the factor.
            EXPECT_EQ(history.getLevel(k).inputsPerPoint, k == 0 ? c.factors[0] : 2);
        }
    }
}

TEST(SignalHistory, PointsHoldTheMinAndMaxOfTheirIntervalAtEveryLevel)
{
    // Ranges chosen to pick each level at 44100 Hz: q = range * 44100 / 400.
    struct Case
    {
        double range;
        int level;
    };
    // The cases expect the coarsest level whose factor does not exceed q, or level 0 when none
    // does: 1.9 s gives q = 209.5, below 220, so level 0; 3.0 s gives 330.75, so level 1.
    const Case cases[] = { { 0.1, 0 }, { 1.9, 0 }, { 3.0, 1 }, { 5.0, 2 }, { 9.0, 3 }, { 10.0, 3 } };
    const unsigned seed = 20261214u;
    RampFeed run(44100.0);
    // 12.3 s is more than the 10.1 s kept, so the rings have wrapped before any read.
    run.feed(static_cast<long>(12.3 * 44100.0), seed);

    for (const auto& c : cases)
    {
        std::vector<PreTriggerPoint> points;
        run.history.getPoints(points, -c.range, 0.0, run.now());
        const int factor = run.history.getLevel(c.level).factor;
        const double expectedCount = c.range * 44100.0 / factor;
        SCOPED_TRACE(testing::Message() << "seed " << seed << " range " << c.range);
        ASSERT_NEAR(static_cast<double>(points.size()), expectedCount, 2.0);
        for (const auto& p : points)
        {
            // On the ramp a sample's value is its index, so the point's start time times the rate
            // must match its lower value.
            const double firstSample = p.time * 44100.0;
            ASSERT_NEAR(firstSample, p.lower, 1e-3 * factor);
            // A point covers factor consecutive samples, so its max is exactly factor - 1 above
            // its min, e.g. 879 at level 3.
            ASSERT_EQ(p.upper, p.lower + static_cast<float>(factor - 1));
        }
        // The newest point ends at the last completed point, within one point of now.
        EXPECT_LE(run.now() - (points.back().time + factor / 44100.0), factor / 44100.0);
    }
}

TEST(SignalHistory, PartialPointsCarryOverBlocks)
{
    SignalHistory history;
    history.configure(400, 10.1f, 44100.0);
    std::vector<float> ones(200, 1.0f);

    history.addBlock(ones.data(), 60, 0.0); // shorter than one point of 110 samples
    EXPECT_FALSE(history.hasNewData());
    // 110 - 60 = 50 samples are still owed to the open point.
    EXPECT_EQ(history.getLevel(0).countdown, 50);

    ones[49] = 5.0f;                          // inside the carried-over point
    // Index 49 of this block is sample 109, the last one of the first point, so the 5 must show up
    // in slot 0's upper value.
    history.addBlock(ones.data(), 50, 60.0 / 44100.0); // ends exactly at the point's end
    EXPECT_TRUE(history.hasNewData());
    EXPECT_EQ(history.getLevel(0).countdown, 0);
    EXPECT_EQ(history.getLevel(0).upperRing.getSample(0, 0), 5.0f);
    // lastTime holds the end of the completed point, 110 samples in.
    EXPECT_DOUBLE_EQ(history.getLevel(0).lastTime, 110.0 / 44100.0);

    history.clearNewData();
    ones[49] = 1.0f;
    history.addBlock(ones.data(), 110, 110.0 / 44100.0); // a fresh whole point
    EXPECT_TRUE(history.hasNewData());
    // Slots 0 and 1 are filled, so the next write goes to slot 2.
    EXPECT_EQ(history.getLevel(0).writeSlot, 2);
    EXPECT_EQ(history.getLevel(0).upperRing.getSample(0, 1), 1.0f);
}

TEST(SignalHistory, NothingIsReadBeforeAPointOrOutsideTheRing)
{
    SignalHistory history;
    history.configure(400, 10.1f, 44100.0);
    std::vector<PreTriggerPoint> points;
    std::vector<float> block(100, 0.5f);
    history.addBlock(block.data(), 100, 0.0);
    // 100 samples are fewer than the 110 of one point, so no point is complete yet.
    history.getPoints(points, -0.1, 0.0, 100.0 / 44100.0);
    EXPECT_TRUE(points.empty()) << "no point completed yet";

    RampFeed run(44100.0);
    run.feed(44100 * 2, 7u);
    struct Case
    {
        double start, end;
    };
    // A start further back than the history holds, an end after now, a start of -1e300, a NaN
    // start or an infinite end all yield no points, not reads outside the ring.
    const Case cases[] = { { -30.0, 0.0 }, { -1.0, 25.0 }, { -1.0e300, 0.0 }, { std::nan(""), 0.0 },
                           { -1.0, std::numeric_limits<double>::infinity() } };
    for (const auto& c : cases)
    {
        run.history.getPoints(points, c.start, c.end, run.now());
        EXPECT_TRUE(points.empty()) << c.start << " .. " << c.end;
    }
}

TEST(SignalHistory, UpperNeverBelowLowerAndSingleValuesGivePoints)
{
    SignalHistory history;
    history.configure(400, 10.1f, 44100.0);
    // One sample per block: every point built from running values folded one at a time.
    double t = 0.0;
    for (int i = 0; i < 44100; ++i)
    {
        // (i * 7919) % 1000 scatters the values over 0 .. 0.999, so successive samples jump up and
        // down.
        const float x = static_cast<float>((i * 7919) % 1000) * 0.001f;
        history.addBlock(&x, 1, t);
        t += 1.0 / 44100.0;
    }
    for (double range : { 0.5, 5.0 })
    {
        std::vector<PreTriggerPoint> points;
        history.getPoints(points, -range, 0.0, t);
        ASSERT_FALSE(points.empty());
        for (const auto& p : points)
            ASSERT_GE(p.upper, p.lower);
    }
}

TEST(SignalHistory, APrepareAtTheSameRateKeepsTheHistory)
{
    RampFeed run(48000.0);
    run.feed(48000, 3u);
    const int slot = run.history.getLevel(0).writeSlot;
    // At the same rate the levels and their contents stay, which the unchanged write slot shows.
    run.history.setSampleRate(48000.0);
    EXPECT_EQ(run.history.getLevel(0).writeSlot, slot);

    // A new rate rebuilds the levels: factors follow the new rate, and level 0 starts empty with
    // lastTime at -1 and writing from slot 0.
    run.history.setSampleRate(96000.0);
    ASSERT_EQ(run.history.getNumLevels(), 4);
    EXPECT_EQ(run.history.getLevel(0).factor, 240);
    EXPECT_EQ(run.history.getLevel(0).lastTime, -1.0);
    EXPECT_EQ(run.history.getLevel(0).writeSlot, 0);
}
