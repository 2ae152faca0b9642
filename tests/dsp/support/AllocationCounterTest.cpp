#include "support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The no-allocation checks are only as good as the counter: it must see every route to the heap.
TEST (AllocationCounter, SeesNewMallocAndJuceBuffers)
{
    ScopedAllocationCounter counter;
    EXPECT_EQ (counter.getCount(), 0);

    {
        std::vector<int> v (100);
        EXPECT_GE (counter.getCount(), 1);
    }
    const long afterVector = counter.getCount();
    EXPECT_GE (afterVector, 2) << "the free is counted too";

    juce::AudioBuffer<float> buffer (2, 512);
    EXPECT_GT (counter.getCount(), afterVector) << "juce::HeapBlock allocates with malloc";
}

// The heap weights (a test's kept bytes, the instance benchmark's peak) rest on these sums. An
// inner scope weighs from its own start, and leaves the outer scope's peak where it was.
TEST (AllocationCounter, WeighsKeptAndPeakBytesAcrossNestedScopes)
{
    constexpr size_t blockBytes = 1 << 20;
    constexpr auto block = static_cast<long long> (blockBytes);
    ScopedAllocationCounter outer;
    auto kept = std::make_unique<char[]> (blockBytes);
    {
        const auto passing = std::make_unique<char[]> (2 * blockBytes);
    }
    {
        ScopedAllocationCounter inner;
        {
            const auto passing = std::make_unique<char[]> (blockBytes);
        }
        EXPECT_GE (inner.getPeakBytes(), block);
        EXPECT_LT (inner.getPeakBytes(), 2 * block);
        EXPECT_LT (inner.getNetBytes(), block / 2) << "the passing block was given back";
    }

    EXPECT_GE (outer.getPeakBytes(), 3 * block) << "the inner scope kept the outer scope's peak";
    EXPECT_GE (outer.getNetBytes(), block);
    EXPECT_LT (outer.getNetBytes(), 2 * block);
    kept.reset();
    EXPECT_LT (outer.getNetBytes(), block / 2);
}
