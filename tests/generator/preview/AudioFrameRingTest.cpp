#include "generator/preview/AudioFrameRing.h"

#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** Frame i holds i + 1 on channel 0 and -(i + 1) on channel 1. */
struct Counter
{
    std::vector<float> left, right;

    const float* const* frames (std::int64_t first, int n)
    {
        left.resize ((size_t) n);
        right.resize ((size_t) n);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = (float) (first + i + 1);
            right[(size_t) i] = -left[(size_t) i];
        }
        pointers[0] = left.data();
        pointers[1] = right.data();
        return pointers;
    }

    const float* pointers[2] {};
};
} // namespace

// Frames come out as they went in, across the wrap and split in two pieces there; a write finds
// at most the free space and a read at most what was written.
TEST (AudioFrameRing, KeepsFramesInOrderAcrossTheWrapAndNeverOverruns)
{
    plvq::AudioFrameRing ring (2, 6);
    EXPECT_EQ (ring.getCapacity(), 8) << "rounded up to a power of two";
    EXPECT_EQ (ring.getNumChannels(), 2);

    struct Step
    {
        bool write;
        int frames;
        int expected; // frames written or read
    };
    const Step steps[] = {
        { true, 5, 5 },  { false, 3, 3 }, { true, 6, 6 },  { true, 1, 0 },  { false, 10, 8 },
        { false, 1, 0 }, { true, 8, 8 },  { false, 5, 5 }, { true, 9, 5 },  { false, 8, 8 },
    };

    Counter counter;
    std::int64_t written = 0, read = 0;
    for (size_t s = 0; s < std::size (steps); ++s)
    {
        const auto& step = steps[s];
        SCOPED_TRACE ("step " + std::to_string (s));
        if (step.write)
        {
            const int n = ring.write (counter.frames (written, step.frames), step.frames);
            EXPECT_EQ (n, step.expected);
            written += n;
        }
        else
        {
            int pieces = 0;
            const int n = ring.read (step.frames, [&] (const float* const* channels, int frames)
            {
                ++pieces;
                for (int i = 0; i < frames; ++i, ++read)
                {
                    EXPECT_EQ (channels[0][i], (float) (read + 1));
                    EXPECT_EQ (channels[1][i], -(float) (read + 1));
                }
            });
            EXPECT_EQ (n, step.expected);
            EXPECT_LE (pieces, 2);
        }
        EXPECT_EQ (ring.getNumReady(), written - read);
        EXPECT_EQ (ring.getFreeSpace(), 8 - (written - read));
        EXPECT_EQ (ring.getNumRead(), (std::uint64_t) read);
    }
}

// One thread writes a counting sequence in random chunks while another reads random chunks: every
// frame arrives once, in order, and the reading side never touches the heap or a lock.
TEST (AudioFrameRing, HandsFramesBetweenTwoThreadsWithoutLossHeapOrLockCalls)
{
    const std::uint32_t seed = 20240612u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    constexpr std::int64_t total = 400000;
    plvq::AudioFrameRing ring (2, 64);

    std::thread producer ([&] {
        std::mt19937 random (seed);
        Counter counter;
        std::int64_t written = 0;
        while (written < total)
        {
            const int n = (int) std::min<std::int64_t> (1 + (int) (random() % 48), total - written);
            written += ring.write (counter.frames (written, n), n);
        }
    });

    std::mt19937 random (seed + 1);
    std::int64_t read = 0, wrong = 0;
    long heapCalls = 0, lockCalls = 0;
    {
        ScopedAllocationCounter allocations;
        ScopedLockCounter locks;
        while (read < total)
        {
            ring.read (1 + (int) (random() % 48), [&] (const float* const* channels, int frames)
            {
                for (int i = 0; i < frames; ++i, ++read)
                    wrong += channels[0][i] == (float) (read + 1) && channels[1][i] == -(float) (read + 1) ? 0 : 1;
            });
        }
        heapCalls = allocations.getCount();
        lockCalls = locks.getCount();
    }
    producer.join();

    EXPECT_EQ (read, total);
    EXPECT_EQ (wrong, 0);
    EXPECT_EQ (ring.getNumReady(), 0);
    EXPECT_EQ (heapCalls, 0);
    EXPECT_EQ (lockCalls, 0);
}
