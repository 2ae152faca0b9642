#include "sound/sample/SampleContainerCheck.h"

#include <algorithm>
#include <cstring>

namespace plvq
{
namespace
{
bool readAt (juce::InputStream& stream, juce::int64 position, void* dest, int numBytes)
{
    return stream.setPosition (position) && stream.read (dest, numBytes) == numBytes;
}

bool isType (const char* bytes, const char* type) noexcept
{
    return std::memcmp (bytes, type, 4) == 0;
}

juce::int64 littleEndian64 (const char* bytes) noexcept
{
    return (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes);
}

void noteAudio (SampleContainerCheck::Result& result, juce::int64 bytes) noexcept
{
    result.audioBytes = result.audioBytes < 0 ? bytes : std::min (result.audioBytes, bytes);
}

SampleContainerCheck::Result refusal() noexcept
{
    return { false, -1 };
}
} // namespace

SampleContainerCheck::Result SampleContainerCheck::check (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto total = stream.getTotalLength();
    if (start < 0 || total < 0 || total - start < 12)
        return {};

    char header[12];
    if (! readAt (stream, start, header, 12))
        return {};

    // The walks count positions from the start of the container, as the readers do.
    juce::SubregionStream container (&stream, start, total - start, false);
    const auto size = total - start;

    if ((isType (header, "RIFF") || isType (header, "RF64")) && isType (header + 8, "WAVE"))
        return walkWav (container, size, isType (header, "RF64"));

    if (isType (header, "FORM") && (isType (header + 8, "AIFF") || isType (header + 8, "AIFC")))
        return walkAiff (container, size);

    return {};
}

SampleContainerCheck::Result SampleContainerCheck::walkWav (juce::InputStream& stream, juce::int64 size, bool isRf64)
{
    // RF64 keeps the real audio length in the 64-bit field of its "ds64" chunk and writes
    // 0xffffffff into the "data" chunk's own length; the reader takes the 64-bit value when it is
    // positive.
    Result result;
    juce::int64 rf64DataLength = 0;
    juce::int64 position = 12;

    while (position <= size - 8)
    {
        char chunk[8];
        if (! readAt (stream, position, chunk, 8))
            break;

        const auto body = position + 8;
        auto claimed = (juce::int64) juce::ByteOrder::littleEndianInt (chunk + 4);
        const bool isData = isType (chunk, "data");

        if (isRf64 && isType (chunk, "ds64") && claimed >= 28 && claimed <= size - body)
        {
            char lengths[16];
            if (readAt (stream, body, lengths, 16))
                rf64DataLength = littleEndian64 (lengths + 8);
        }

        if (isRf64 && isData && rf64DataLength > 0)
            claimed = rf64DataLength;

        // The reader allocates these at their stated size, and walks the sub-chunks of a "LIST"
        // until its stated end, which it never reaches when that lies beyond the stream.
        const bool readerTrustsLength = isData || isType (chunk, "bext") || isType (chunk, "smpl")
                                     || isType (chunk, "inst") || isType (chunk, "INST") || isType (chunk, "cue ")
                                     || isType (chunk, "LIST");

        if (claimed > size - body)
        {
            if (readerTrustsLength)
                return refusal();

            break; // the reader runs off the end of the stream here too, and stops
        }

        if (isData)
            noteAudio (result, claimed);

        position = body + claimed + (claimed & 1);
    }

    return result;
}

SampleContainerCheck::Result SampleContainerCheck::walkAiff (juce::InputStream& stream, juce::int64 size)
{
    Result result;
    juce::int64 position = 12;

    while (position <= size - 8)
    {
        char chunk[8];
        if (! readAt (stream, position, chunk, 8))
            break;

        const auto body = position + 8;
        const auto claimed = (juce::int64) juce::ByteOrder::bigEndianInt (chunk + 4);

        if (isType (chunk, "SSND"))
        {
            // The audio starts after the 4-byte offset and 4-byte block size, plus that offset.
            char offsetBytes[4];
            if (claimed > size - body || claimed < 8 || ! readAt (stream, body, offsetBytes, 4))
                return refusal();

            const auto offset = (juce::int64) (juce::int32) juce::ByteOrder::bigEndianInt (offsetBytes);
            if (offset < 0 || offset > claimed - 8)
                return refusal();

            noteAudio (result, claimed - 8 - offset);
        }
        else if (isType (chunk, "INST") && claimed > size - body)
        {
            return refusal();
        }

        if (claimed > size - body)
            break;

        const auto chunkEnd = body + claimed;
        position = chunkEnd + (chunkEnd & 1); // AIFF pads to even positions in the file
    }

    return result;
}
} // namespace plvq
