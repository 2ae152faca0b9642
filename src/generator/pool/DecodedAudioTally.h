#pragma once

#include "generator/sample/SampleData.h"

#include <map>
#include <vector>

/** The decoded audio that the sample pool's sounds keep, slot by slot, counted against the pool's
    budget: data that several slots share counts once. The tally only counts: it holds plain
    pointers with the sizes they had when they were counted, never dereferences them later, and
    owns nothing (the sounds' settings blocks own the data).

    Threads: message thread.
*/
class DecodedAudioTally
{
public:
    /** slot keeps data from now on; null: nothing. */
    void set (int slot, const plvq::SampleData* data);

    /** Bytes of the distinct data kept. */
    juce::int64 getBytes() const noexcept { return bytes; }

    /** Bytes kept if slot kept nothing. */
    juce::int64 getBytesWithout (int slot) const noexcept;

    /** True when a slot other than slot keeps data. */
    bool isKeptElsewhere (const plvq::SampleData* data, int slot) const noexcept;

private:
    struct Users
    {
        int count = 0;
        juce::int64 bytes = 0;
    };

    const plvq::SampleData* keptBy (int slot) const noexcept;

    std::vector<const plvq::SampleData*> bySlot;
    std::map<const plvq::SampleData*, Users> users;
    juce::int64 bytes = 0;
};
