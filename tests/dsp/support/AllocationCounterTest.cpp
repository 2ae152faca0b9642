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
