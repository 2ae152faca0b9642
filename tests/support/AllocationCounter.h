#pragma once

/** Counts heap allocations and frees made by the calling thread while a ScopedAllocationCounter
    lives, and the bytes they take and give back. The program interposes malloc, calloc, realloc,
    posix_memalign, aligned_alloc, memalign and free (operator new and delete, juce::HeapBlock and
    fftwf_malloc all end there), so any route to the heap is seen; under AddressSanitizer, whose
    allocator replaces them, its allocation hooks count instead. Other threads are not counted. A
    test binary links it as the object library thudra3_test_allocation; the instance benchmark
    compiles it in to weigh an instance's heap.
*/
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    /** Allocations plus frees (and reallocations) seen so far in this scope. */
    long getCount() const noexcept;
    /** Bytes allocated less bytes freed so far in this scope, by the blocks' usable sizes (what
        they really take of the heap; under AddressSanitizer the sizes asked for); a free of a
        block from before the scope counts too. */
    long long getNetBytes() const noexcept;
    /** The highest getNetBytes has reached so far in this scope. */
    long long getPeakBytes() const noexcept;

private:
    long startCount;
    long long startBytes;
    long long outerPeakBytes;
    bool wasArmed;
};
