#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <type_traits>
#include <vector>

/** Reads the display blobs that the processor's timer publishes in the "vd" property of a node
    ("trig" "events", "pretrigsignal" and "playbackevents"): whole records of the processor's own
    record type, native byte order.

    One place for every view that shows display data. Message thread; no allocation once the
    vector has grown to the blob's size. */
struct DisplayBlob
{
    /** Replaces the records with the whole records of a binary value (trailing bytes that do not
        make a record are ignored); any other value (void, text, a number) leaves them empty. The
        vector keeps its capacity. */
    template <typename Record>
    static void copyRecords(const juce::var& value, std::vector<Record>& records)
    {
        static_assert(std::is_trivially_copyable_v<Record>, "display records are plain data");
        const auto* block = value.getBinaryData();
        if (block == nullptr)
        {
            records.clear();
            return;
        }
        const auto count = block->getSize() / sizeof(Record);
        records.resize(count);
        if (count > 0)
            std::memcpy(records.data(), block->getData(), count * sizeof(Record));
    }
};
