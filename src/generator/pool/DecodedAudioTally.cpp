/*
 * Records, for each slot, which decoded data it keeps, and for each distinct data, how many slots
 * keep it and the reserved bytes counted when the first slot took it. set keeps both maps in step,
 * so reservedBytes changes only when a data gains its first slot or loses its last.
 */
#include "generator/pool/DecodedAudioTally.h"

void DecodedAudioTally::set (int slot, const plvq::SampleData* data)
{
    if (slot < 0)
        return;
    if ((size_t) slot >= bySlot.size())
        bySlot.resize ((size_t) slot + 1, nullptr);

    auto& current = bySlot[(size_t) slot];
    if (current == data)
        return;

    if (current != nullptr)
    {
        const auto found = users.find (current);
        // Only the last slot to let go subtracts, and it subtracts the bytes stored when the data
        // was counted.
        if (--found->second.count == 0)
        {
            reservedBytes -= found->second.bytes;
            users.erase (found);
        }
    }

    current = data;
    if (data != nullptr)
    {
        auto& entry = users[data];
        if (entry.count++ == 0)
        {
            entry.bytes = data->getReservedBytes();
            reservedBytes += entry.bytes;
        }
    }
}

const plvq::SampleData* DecodedAudioTally::keptBy (int slot) const noexcept
{
    return slot >= 0 && (size_t) slot < bySlot.size() ? bySlot[(size_t) slot] : nullptr;
}

juce::int64 DecodedAudioTally::getReservedBytesWithout (int slot) const noexcept
{
    const auto* data = keptBy (slot);
    if (data == nullptr)
        return reservedBytes;
    const auto found = users.find (data);
    // Example: two slots sharing one data give a count of 2, so leaving out either slot frees
    // nothing.
    return found != users.end() && found->second.count == 1 ? reservedBytes - found->second.bytes : reservedBytes;
}

juce::int64 DecodedAudioTally::getBytes() const noexcept
{
    juce::int64 sum = 0;
    for (const auto& [data, entry] : users)
        sum += data->getMemoryBytes();
    return sum;
}

bool DecodedAudioTally::isKeptElsewhere (const plvq::SampleData* data, int slot) const noexcept
{
    const auto found = users.find (data);
    if (found == users.end())
        return false;
    return found->second.count > (keptBy (slot) == data ? 1 : 0);
}
