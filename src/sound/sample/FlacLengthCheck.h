#pragma once

#include <juce_core/juce_core.h>

namespace plvq
{
/** Finds how many frames a FLAC stream really holds. The total in its STREAMINFO block is a
    36-bit field without a checksum, so a damaged or forged header can claim hours of audio in a
    file of a few kilobytes, and JUCE's reader fills every frame it cannot decode with zeros. With
    that total hidden (read as 0, "unknown"), JUCE's reader counts the frames by decoding the
    stream once, allocating no more than one FLAC block.

    Threads: message thread (decodes the whole stream).
*/
class FlacLengthCheck
{
public:
    /** Frames decodable from the FLAC stream in the bytes; -1 when the bytes do not start with a
        FLAC stream ("fLaC" and its STREAMINFO block, after an ID3v2 tag if there is one). */
    static juce::int64 countFrames (const void* data, size_t size);

private:
    /** Offset of the STREAMINFO block's body, or -1. */
    static juce::int64 findStreamInfo (const juce::uint8* bytes, size_t size) noexcept;
};
} // namespace plvq
