#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** The offline host's input file, opened through the checks the sample decoder makes and read
    block by block without ever holding the whole file.

    The formats are the sample pool's (WAV and AIFF by content, FLAC and Ogg Vorbis by
    extension). Before a block is read, the chunk list of a WAV or AIFF file must fit in the file
    and its header must describe audio the file holds in a depth that can be decoded
    (SampleContainerCheck, SampleDecoder::isReaderStreamable); a FLAC stream's stated length is
    cut to the frames it really holds (FlacLengthCheck). So a header claiming gigabytes or hours
    in a few bytes, a depth such as 12 bits, or a file cut after its header is refused with a
    reason, never turned into output. Should a WAV or AIFF file still end early while it is read
    (it shrank, say), read reports it. Ogg Vorbis lengths are bounded by the decoder's limit on
    samples per compressed byte only.

    Units: samples (frames), Hz. Message thread.
*/
class CheckedInputReader
{
public:
    CheckedInputReader();
    ~CheckedInputReader();

    /** Opens the file (a regular file, checked by the caller); a failed result says why it
        cannot be decoded. */
    juce::Result open(const juce::File& file);

    int getNumChannels() const noexcept;
    double getSampleRate() const noexcept;
    /** Frames to read: the header's count, cut to what a FLAC stream holds. */
    juce::int64 getLengthSamples() const noexcept { return lengthSamples; }

    /** Reads numSamples frames from position into the first channels of buffer, a non-finite
        sample becoming 0 as in decoded samples. False when the file ended early or the read
        failed. */
    bool read(juce::AudioBuffer<float>& buffer, int numSamples, juce::int64 position);

private:
    class ShortReadNotingStream;

    juce::AudioFormatManager formats;
    std::unique_ptr<juce::AudioFormatReader> reader;
    ShortReadNotingStream* stream = nullptr; ///< owned by reader
    juce::int64 lengthSamples = 0;
    bool uncompressed = false;
};
