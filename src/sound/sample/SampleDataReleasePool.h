#pragma once

#include "sound/sample/SampleData.h"

#include <vector>

namespace plvq
{
/** Where sample data goes when it is swapped out (a reload, crop or mixdown) while voices may
    still play it: the pool keeps one reference until it holds the last one, and frees the data
    then, on the message thread. A voice only lowers the count when it lets go, which can never
    reach zero while the pool holds its reference, so the audio thread never frees sample memory.

    Once data is retired nothing can take a new reference to it except by copying one that a
    holder already has, so a count of 1 (the pool's own) means no one else will ever read it.

    Threads: message thread (retire allocates; freeUnused frees). The owner calls freeUnused from
    a timer and after each swap. The pool must outlive the voices: its destructor lets go of every
    retired object at once.
*/
class SampleDataReleasePool
{
public:
    SampleDataReleasePool() = default;
    ~SampleDataReleasePool() = default;

    /** Takes over a reference to data that voices may still hold; null is ignored. */
    void retire (SampleData::Ptr data);

    /** Frees the retired data that no one else holds any more; returns how many were freed. */
    int freeUnused();

    /** Retired data still held by someone. */
    int getNumRetired() const noexcept { return (int) retired.size(); }

private:
    std::vector<SampleData::Ptr> retired;

    JUCE_DECLARE_NON_COPYABLE (SampleDataReleasePool)
};
} // namespace plvq
