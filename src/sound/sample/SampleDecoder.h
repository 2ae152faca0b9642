#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>

namespace plvq
{
/** Turns the bytes of an audio file (a layer's "data" or a whole file read into memory) into a
    float buffer, by content: each format of the manager, in its order, is asked to open a reader
    on the bytes, and no file name is looked at.

    Decoding is bounded. Before a single sample is allocated, a reader's header must describe
    audio that the bytes can hold and that stays within the limits below; the WAV and AIFF chunk
    lists are checked before the readers parse them (SampleContainerCheck), and the frame count
    that a FLAC header states is checked against the frames its stream holds (FlacLengthCheck).
    A WAV or AIFF file whose audio still ends before its stated frame count is refused after
    reading, when the reader runs out of bytes. Ogg Vorbis pages carry checksums, so a length
    claim there is bounded by the limits below only. A refused input decodes like bytes that no format accepts:
    the caller gets the silent fallback sample from decodeOrSilence.

    Decoded float data are cleaned: a NaN or infinite sample (possible in float WAV and AIFF
    files) becomes 0, so that no voice can carry one into the mix.

    Threads: message thread (allocates and may take long for long samples); never the audio thread.
*/
class SampleDecoder
{
public:
    enum class Status
    {
        decoded,      ///< the outputs hold the audio
        unrecognised, ///< no format accepts the bytes (also for no bytes)
        refused,      ///< a format recognised the bytes, but their header lies or exceeds the limits
        tooLarge      ///< decodable, but the decoded audio would take more than the caller's maxStoredBytes
    };

    /** No limit beyond the ones below, for decode's maxStoredBytes. */
    static constexpr juce::int64 unlimited = std::numeric_limits<juce::int64>::max();

    /** Channels of one sample: far beyond the stereo that voices play, and small enough that a WAV
        reader's frame (channels x 4 bytes) fits its 5760-byte read buffer, which it needs. */
    static constexpr int maxChannels = 64;

    /** Samples over all channels: 2^27 floats (512 MiB), 25 minutes of stereo audio at 44.1 kHz. */
    static constexpr juce::int64 maxTotalSamples = juce::int64 (1) << 27;

    /** Sample rates accepted from a header, in Hz. */
    static constexpr double minSampleRate = 1000.0;
    static constexpr double maxSampleRate = 768000.0;

    /** Decoded samples (over all channels) that one byte of a FLAC or Ogg Vorbis file may claim.
        Digital silence, the most compressible input, measured with JUCE's encoders: about 1000
        (FLAC) and 1800 (Ogg Vorbis) for 8 channels; a FLAC encoder using the largest blocks
        (65535 frames, each channel one constant) reaches about 14500. */
    static constexpr juce::int64 maxSamplesPerCompressedByte = 16384;

    /** Files longer than this are not read into memory: 1 GiB, twice the largest decodable sample
        stored as 32-bit float. */
    static constexpr juce::int64 maxFileBytes = juce::int64 (1) << 30;

    /** The silent sample that stands in for audio that cannot be decoded: 1 channel of 8 zero
        samples, 32 bits, 44100 Hz. */
    static void makeSilence (juce::AudioBuffer<float>& out, int& bitsPerSample, double& sampleRate);

    /** Decodes size bytes at data. On any status but decoded the outputs are left untouched.
        Audio whose stored form (SampleData::memoryBytesFor its header's shape) would take more than
        maxStoredBytes answers tooLarge before a sample is allocated. */
    static Status decode (juce::AudioFormatManager& formats, const void* data, size_t size,
                          juce::AudioBuffer<float>& out, int& bitsPerSample, double& sampleRate,
                          juce::int64 maxStoredBytes = unlimited);

    static Status decode (juce::AudioFormatManager& formats, const juce::MemoryBlock& bytes,
                          juce::AudioBuffer<float>& out, int& bitsPerSample, double& sampleRate,
                          juce::int64 maxStoredBytes = unlimited);

    /** Decodes bytes, or gives the silent fallback sample when they cannot be decoded: always
        produces audio. Returns what decode answered. */
    static Status decodeOrSilence (juce::AudioFormatManager& formats, const juce::MemoryBlock& bytes,
                                   juce::AudioBuffer<float>& out, int& bitsPerSample, double& sampleRate,
                                   juce::int64 maxStoredBytes = unlimited);

    /** True when what the reader's header claims is decodable within the limits above from a
        stream of streamBytes bytes; nothing is read or allocated. For WAV and AIFF readers,
        audioBytes is what SampleContainerCheck found in the audio chunk (-1, none found, refuses
        them); compressed formats ignore it. */
    static bool isReaderAcceptable (const juce::AudioFormatReader& reader, juce::int64 streamBytes,
                                    juce::int64 audioBytes = -1);

    /** The checks of isReaderAcceptable without the cap on maxTotalSamples, for a file that is
        streamed and never held whole; a header of no frames is refused. */
    static bool isReaderStreamable (const juce::AudioFormatReader& reader, juce::int64 streamBytes,
                                    juce::int64 audioBytes);

    enum class FileStatus
    {
        read,       ///< bytes holds the whole file
        unreadable, ///< empty path, missing file, not a regular file (a folder, a FIFO, a device), or a short read
        tooLarge    ///< longer than maxBytes; nothing was read
    };

    /** Reads a whole regular file into bytes (replacing its content), through RegularFile. */
    static FileStatus readFile (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes = maxFileBytes);
};
} // namespace plvq
