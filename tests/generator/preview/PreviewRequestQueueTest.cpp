/*
 * Tests PreviewRequestQueue, which holds at most 512 waiting ints: push returns false when it is
 * full, takeNewestFirst hands every waiting value to a callback from newest to oldest and empties
 * the queue, and clear drops what waits. The first test fills and drains it over three rounds and
 * then checks clear, all under an allocation counter. The second pushes 200000 values on one
 * thread while another takes them, checking each arrives once.
 */
#include "generator/PreviewRequestQueue.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// 512 requests wait at most; the ring is reused round after round (its counters wrap around the
// slots) and neither side touches the heap.
TEST (PreviewRequestQueue, HoldsAtMost512NewestFirstWithoutHeapCalls)
{
    plvq::PreviewRequestQueue queue;
    constexpr int capacity = plvq::PreviewRequestQueue::capacity;
    static_assert (capacity == 512);

    long heapCalls = 0;
    int outOfOrder = 0, taken = 0;

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        ScopedAllocationCounter allocations;
        for (int i = 0; i < capacity; ++i)
            ASSERT_TRUE (queue.push (i));

        EXPECT_FALSE (queue.push (capacity)) << "the 513th waiting request is dropped";
        EXPECT_EQ (queue.getNumWaiting(), capacity);

        // Newest first: 511, the last value pushed, comes out first, then each value down to 0.
        int expected = capacity - 1;
        queue.takeNewestFirst ([&] (int value) {
            outOfOrder += value == expected ? 0 : 1;
            --expected;
            ++taken;
        });
        EXPECT_EQ (queue.getNumWaiting(), 0);
        heapCalls += allocations.getCount();
    }

    EXPECT_EQ (outOfOrder, 0);
    EXPECT_EQ (taken, 3 * capacity) << "the dropped request never appears";

    {
        ScopedAllocationCounter allocations;
        // The pushed 1 is cleared, so the take that follows finds nothing and taken stays at 1536.
        queue.push (1);
        queue.clear();
        queue.takeNewestFirst ([&] (int) { ++taken; });
        heapCalls += allocations.getCount();
    }

    EXPECT_EQ (taken, 3 * capacity);
    EXPECT_EQ (heapCalls, 0);
}

// One thread pushes while another takes: every request arrives exactly once, and within one take
// the newer request comes first.
TEST (PreviewRequestQueue, HandsOverBetweenTwoThreadsWithoutLoss)
{
    constexpr int numRequests = 200000;
    plvq::PreviewRequestQueue queue;
    std::vector<int> seen (numRequests, 0);
    int outOfOrder = 0;
    std::atomic<bool> producerDone { false };

    std::thread consumer ([&] {
        for (;;)
        {
            // Read before the take: once it is true, every push has already happened, so this take
            // and the waiting count see them all.
            const bool done = producerDone.load();
            // Reset for each take, because a later take holds newer, larger values: one take may
            // yield 7, 6, 5 and the next 9, 8.
            int previous = -1;
            queue.takeNewestFirst ([&] (int value) {
                ++seen[(size_t) value];
                outOfOrder += previous >= 0 && value >= previous ? 1 : 0;
                previous = value;
            });
            if (done && queue.getNumWaiting() == 0)
                break;
            std::this_thread::yield();
        }
    });

    for (int i = 0; i < numRequests; ++i)
        while (! queue.push (i))
            std::this_thread::yield();

    producerDone = true;
    consumer.join();

    int missing = 0, repeated = 0;
    for (int count : seen)
    {
        missing += count == 0 ? 1 : 0;
        repeated += count > 1 ? 1 : 0;
    }

    EXPECT_EQ (missing, 0);
    EXPECT_EQ (repeated, 0);
    EXPECT_EQ (outOfOrder, 0);
}
