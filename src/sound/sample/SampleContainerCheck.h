#pragma once

#include <juce_core/juce_core.h>

namespace plvq
{
/** Walks the chunk list of a WAV (RIFF, RF64) or AIFF (FORM) container before JUCE's readers see
    it, and refuses a container in which a chunk claims more bytes than the stream holds where a
    reader would trust that claim: the audio chunk ("data", "SSND"), the metadata chunks that
    JUCE's readers allocate at their stated size ("bext", "smpl", "inst", "INST", "cue "), and
    "LIST", whose sub-chunks the WAV reader walks until the stated end (forever, when that end
    lies beyond the stream). A 32-bit length field can claim 4 GiB, so a few flipped bits would
    otherwise make the reader allocate gigabytes for a file of a few hundred bytes, or hang.

    The walk visits every chunk up to the end of the stream (not only up to the size that the
    container header states), so it sees at least the chunks that a reader visits. It also gives
    the bytes of audio that the audio chunk holds, against which the decoder checks the frame
    count of the header (an AIFF "COMM" chunk states its own). Streams that are not such a
    container pass unchecked. Chunk lengths are in bytes.

    Threads: any; the stream is the caller's and is left at an unspecified position.
*/
class SampleContainerCheck
{
public:
    struct Result
    {
        /** False when a WAV or AIFF container claims more than the stream holds. */
        bool fits = true;

        /** Bytes of audio in the audio chunk (the smallest, should there be several); -1 when the
            stream is no WAV or AIFF container or has no audio chunk. */
        juce::int64 audioBytes = -1;
    };

    /** Checks the container that starts at the stream's position. */
    static Result check (juce::InputStream& stream);

    /** check (stream).fits */
    static bool chunksFitInside (juce::InputStream& stream) { return check (stream).fits; }

private:
    static Result walkWav (juce::InputStream& stream, juce::int64 size, bool isRf64);
    static Result walkAiff (juce::InputStream& stream, juce::int64 size);
};
} // namespace plvq
