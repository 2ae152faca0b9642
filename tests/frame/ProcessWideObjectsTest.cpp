/*
 * Tests objects shared across the whole process: two global counters and a thread-safe random
 * generator. The generator gets checked for value ranges, for reproducing a sequence from a seed,
 * and for concurrent use. Concurrent draws each take one step of a shared counter, so the union
 * over all threads equals a single-threaded run of the same length.
 */
#include "frame/ProcessWideObjects.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace plvq;

TEST(ProcessWideObjects, CountsStartAtZero)
{
    // No editor or settings user exists at this point, so both counters must read zero.
    EXPECT_EQ(openEditorCount.load(), 0);
    EXPECT_EQ(settingsFileUserCount.load(), 0);
}

TEST(AtomicRandom, DrawsStayInTheirRanges)
{
    // The clock seed is printed with any failure so that the run can be repeated.
    const std::uint64_t seed = AtomicRandom::seedFromClock();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    AtomicRandom random(seed);

    int trues = 0;
    for (int i = 0; i < 10000; ++i)
    {
        const float f = random.nextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        const double d = random.nextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        const int n = random.nextInt(7);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 7);
        trues += random.nextBool() ? 1 : 0;
    }
    // 10000 fair coin flips should give about 5000 trues. The margin of 300 is about six standard
    // deviations.
    EXPECT_NEAR(trues, 5000, 300);
    // A bound of zero or below yields 0.
    EXPECT_EQ(random.nextInt(0), 0);
    EXPECT_EQ(random.nextInt(-3), 0);
}

TEST(AtomicRandom, SameSeedSameSequence)
{
    AtomicRandom a(1234), b(5678);
    // setSeed must reset b fully, so that it matches a, which was constructed with that seed.
    b.setSeed(1234);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.nextUInt64(), b.nextUInt64());
}

TEST(AtomicRandom, ConcurrentDrawsNeverRepeatAValue)
{
    // Each draw claims one step of the counter, so threads drawing at once get distinct numbers and
    // together consume exactly the steps a single thread would have.
    constexpr std::uint64_t seed = 42;
    constexpr size_t threads = 4;
    constexpr size_t drawsPerThread = 20000;

    AtomicRandom shared(seed);
    std::vector<std::vector<std::uint64_t>> drawn(threads);
    std::vector<std::thread> workers;
    for (size_t t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            drawn[t].reserve(drawsPerThread);
            for (size_t i = 0; i < drawsPerThread; ++i)
                drawn[t].push_back(shared.nextUInt64());
        });
    for (auto& w : workers)
        w.join();

    std::set<std::uint64_t> all;
    for (const auto& v : drawn)
        all.insert(v.begin(), v.end());
    EXPECT_EQ(all.size(), threads * drawsPerThread);

    AtomicRandom single(seed);
    std::set<std::uint64_t> expected;
    for (size_t i = 0; i < threads * drawsPerThread; ++i)
        expected.insert(single.nextUInt64());
    // Equal sets prove that the threads drew exactly the first 80000 values of the single
    // sequence, none skipped and none repeated.
    EXPECT_EQ(all, expected);
}
