#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

/** Plays an audio file from disk into the wet signal, resampled to the host rate: the file
    preview of the sample file chooser.

    The file is streamed: a buffering reader keeps two blocks of 32768 frames read ahead on one
    worker thread ("sample preview file buffer", created at the first preview and kept until
    destruction), so the audio thread reads only memory. A spin lock guards the playing sources.
    It is never held while a file is opened, read or closed: the message thread builds the new
    sources and waits for their first block without it, and holds it only to swap the sources in
    or out; old sources are released and deleted after the lock is let go.

    A preview that reaches the end of its file falls silent on the audio thread, which neither
    frees nor deletes anything; the message thread deletes the spent sources at the next playFile
    or stop, at releaseFinished (call it from a timer), or at destruction.

    Files are opened through the formats given at construction (the sample pool's list), with the
    same guards as sample loading: the chunk list of a WAV or AIFF file is checked before a reader
    parses it, and a reader whose header claims more than the file can hold, an unsupported depth,
    a rate outside 1 kHz .. 768 kHz or more than 64 channels is refused. Files with more than two
    channels preview their first two. Non-finite samples of float files never reach the mix: they
    play as 0 (and once the resampler's down-sampling filter has taken one up, so does the rest).

    Threads: construction, playFile, stop, releaseFinished and destruction on the message thread;
    addToBuffer on the audio thread; isPlaying on any thread. Units: samples, Hz.
*/
class SamplePreviewPlayer
{
public:
    /** Samples per call of the resampler; addToBuffer cuts longer blocks into pieces of this size. */
    static constexpr int blockSamples = 1024;

    /** Frames that the buffering reader keeps read ahead of the play position (two of its
        32768-frame blocks). */
    static constexpr int readAheadSamples = 32768;

    /** How long playFile waits for the worker thread to read the file's first block, so that the
        preview starts with the file's first sample rather than with silence. */
    static constexpr int firstBlockTimeoutMs = 2000;

    /** Largest file rate / host rate accepted: bounds the frames that one block of 1024 output
        samples reads to 64 K, the size of the read-ahead. */
    static constexpr double maxResamplingRatio = 64.0;

    /** formats must outlive the player; they are used on the message thread only. */
    explicit SamplePreviewPlayer (juce::AudioFormatManager& formats);
    ~SamplePreviewPlayer();

    /** Replaces the running preview with a stream of the file at path, resampled to
        hostSampleRate. An empty path, a relative path, a missing file or a folder stops the
        preview; so does a file that no format can read, a refused header or a host rate that is
        not a positive number. Returns true when the new file plays. */
    bool playFile (const juce::String& path, double hostSampleRate);

    /** Stops and deletes the running preview. The worker thread keeps running. */
    void stop();

    /** Deletes the sources of a preview that has reached the end of its file. */
    void releaseFinished();

    /** True from a successful playFile until the file has ended or the preview was stopped. */
    bool isPlaying() const noexcept { return sounding.load (std::memory_order_acquire); }

    /** Adds the next numSamples samples of the file to wet[0 .. numWetChannels - 1]. Preview
        channel c goes to output channel min (c, numWetChannels - 1); the last preview channel also
        goes to every output channel at or above the file's channel count (a mono file sounds on
        both sides, a stereo file on a mono output is summed). Never allocates or frees. */
    void addToBuffer (float* const* wet, int numWetChannels, int numSamples) noexcept;

private:
    /** The resampler reads the file source, which owns the buffering reader, which owns the
        format reader; members are destroyed resampler first. */
    struct Sources;

    std::unique_ptr<Sources> openSources (const juce::File& file, double hostSampleRate);
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file);
    std::unique_ptr<Sources> exchangeSources (std::unique_ptr<Sources> next) noexcept;
    void renderPiece (Sources& playing, float* const* wet, int numWetChannels, int offset, int numSamples) noexcept;

    juce::AudioFormatManager& formats;
    std::unique_ptr<juce::TimeSliceThread> workerThread;

    juce::SpinLock lock;
    std::unique_ptr<Sources> sources; // guarded by lock
    std::atomic<bool> sounding { false };

    juce::AudioBuffer<float> buffer; // 2 x blockSamples; audio thread, under the lock

    JUCE_DECLARE_NON_COPYABLE (SamplePreviewPlayer)
};
