#pragma once

#include "sound/sample/SampleData.h"

#include <map>
#include <vector>

/** The decoded audio that the sample pool's sounds keep, slot by slot, counted against the pool's
    budget: data that several slots share counts once. Against the budget each data counts with
    the room its waveform overview takes once drawn (SampleData::getReservedBytes), so drawing one
    never takes the pool beyond its budget; getBytes says what the data hold now, overviews built
    or not. The tally owns nothing: the sounds' settings blocks own the data, and every data it
    counts is held by the current block of a slot's sound until the pool sets that slot anew.

    Threads: message thread.
*/
class DecodedAudioTally
{
public:
    /** slot keeps data from now on; null: nothing. */
    void set (int slot, const plvq::SampleData* data);

    /** Bytes the distinct data kept take now (SampleData::getMemoryBytes). */
    juce::int64 getBytes() const noexcept;

    /** Bytes counted against the budget (SampleData::getReservedBytes of the distinct data). */
    juce::int64 getReservedBytes() const noexcept { return reservedBytes; }

    /** getReservedBytes if slot kept nothing. */
    juce::int64 getReservedBytesWithout (int slot) const noexcept;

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
    juce::int64 reservedBytes = 0;
};
