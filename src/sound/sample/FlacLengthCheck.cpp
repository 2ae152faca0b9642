#include "sound/sample/FlacLengthCheck.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>

namespace plvq
{
namespace
{
/** The STREAMINFO body holds the total sample count in the low 4 bits of byte 13 and in bytes
    14 to 17; this stream reads those bits as 0 and every other byte as it is. */
class HiddenTotalStream : public juce::MemoryInputStream
{
public:
    HiddenTotalStream (const void* bytes, size_t numBytes, juce::int64 streamInfo)
        : juce::MemoryInputStream (bytes, numBytes, false), first (streamInfo + 13), last (streamInfo + 17)
    {
    }

    int read (void* dest, int numBytes) override
    {
        const auto start = getPosition();
        const int numRead = juce::MemoryInputStream::read (dest, numBytes);
        auto* out = static_cast<juce::uint8*> (dest);

        for (auto at = juce::jmax (start, first); at <= last && at < start + numRead; ++at)
            out[at - start] = at == first ? (juce::uint8) (out[at - start] & 0xf0) : 0;

        return numRead;
    }

private:
    const juce::int64 first, last;
};
} // namespace

juce::int64 FlacLengthCheck::findStreamInfo (const juce::uint8* bytes, size_t size) noexcept
{
    size_t offset = 0;

    // An ID3v2 tag, which libFLAC skips: "ID3", version, flags, a 28-bit size in four 7-bit bytes.
    if (size >= 10 && std::memcmp (bytes, "ID3", 3) == 0)
    {
        size_t tagSize = 0;
        for (int i = 6; i < 10; ++i)
            tagSize = (tagSize << 7) | (size_t) (bytes[i] & 0x7f);
        offset = 10 + tagSize + ((bytes[5] & 0x10) != 0 ? 10 : 0);
    }

    // "fLaC", then the first metadata block's header (type 0 is STREAMINFO, 34 bytes) and body.
    if (offset > size || size - offset < 8 + 34 || std::memcmp (bytes + offset, "fLaC", 4) != 0)
        return -1;

    const auto* header = bytes + offset + 4;
    const auto length = ((size_t) header[1] << 16) | ((size_t) header[2] << 8) | header[3];
    if ((header[0] & 0x7f) != 0 || length < 34)
        return -1;

    return (juce::int64) offset + 8;
}

juce::int64 FlacLengthCheck::countFrames (const void* data, size_t size)
{
    if (data == nullptr)
        return -1;

    const auto streamInfo = findStreamInfo (static_cast<const juce::uint8*> (data), size);
    if (streamInfo < 0)
        return -1;

    std::unique_ptr<juce::AudioFormatReader> reader (
        juce::FlacAudioFormat().createReaderFor (new HiddenTotalStream (data, size, streamInfo), true));

    return reader != nullptr ? reader->lengthInSamples : -1;
}
} // namespace plvq
