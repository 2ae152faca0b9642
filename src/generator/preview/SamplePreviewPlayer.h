#pragma once

#include "generator/preview/SamplePreviewStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

/** Plays an audio file from disk into the wet signal, resampled to the host rate: the file
    preview of the sample file chooser.

    The file is streamed (SamplePreviewStream): playFile reads and resamples its first 32768
    host-rate samples on the message thread, then one worker thread ("sample preview file
    buffer", created at the first preview and kept until destruction) keeps up to 65536 samples
    ready in a lock-free single-producer, single-consumer ring. The audio thread only copies
    from that ring: it never reads the file, resamples, waits, allocates or takes a lock other
    than the player's spin lock. When the ring runs dry (the disk fell behind), the rest of the
    block plays as silence, the preview goes on from where it stood, and the block is counted
    (getNumDryBlocks).

    The spin lock guards the playing stream. It is never held while a file is opened, read or
    closed: the message thread builds the new stream without it and holds it only to swap the
    stream in or out; the old stream leaves the worker thread and is deleted after the lock is
    let go. A preview that reaches the end of its file falls silent on the audio thread, which
    neither frees nor deletes anything; the message thread deletes the spent stream at the next
    playFile or stop, at releaseFinished (call it from a timer), or at destruction.

    Files are opened through the formats given at construction (the sample pool's list), with the
    same guards as sample loading: the chunk list of a WAV or AIFF file is checked before a reader
    parses it, and a reader whose header claims more than the file can hold, an unsupported depth,
    a rate outside 1 kHz .. 768 kHz or more than 64 channels is refused. Files with more than two
    channels preview their first two. Non-finite samples of float files never reach the mix: they
    play as 0 (and once the resampler's down-sampling filter has taken one up, so does the rest).

    Threads: construction, playFile, stop, releaseFinished and destruction on the message thread;
    addToBuffer on the audio thread; isPlaying and getNumDryBlocks on any thread. Units: samples,
    Hz.
*/
class SamplePreviewPlayer
{
public:
    /** Host-rate samples that playFile reads and resamples itself before the preview starts, so
        that it starts with the file's first sample rather than with silence. */
    static constexpr int firstReadSamples = 32768;

    /** Largest file rate / host rate accepted: bounds the file frames read for one piece of 1024
        host-rate samples to 64 K, and for the first read to 2 M. */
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

    /** Deletes the stream of a preview that has reached the end of its file. */
    void releaseFinished();

    /** True from a successful playFile until the file has ended or the preview was stopped. */
    bool isPlaying() const noexcept { return sounding.load (std::memory_order_acquire); }

    /** Blocks in which the preview's ring ran dry and part of the block played as silence,
        since construction. */
    unsigned getNumDryBlocks() const noexcept { return dryBlocks.load (std::memory_order_relaxed); }

    /** Adds the next numSamples samples of the file to wet[0 .. numWetChannels - 1]. Preview
        channel c goes to output channel min (c, numWetChannels - 1); the last preview channel also
        goes to every output channel at or above the file's channel count (a mono file sounds on
        both sides, a stereo file on a mono output is summed). Never allocates, frees or waits. */
    void addToBuffer (float* const* wet, int numWetChannels, int numSamples) noexcept;

private:
    std::unique_ptr<SamplePreviewStream> openStream (const juce::File& file, double hostSampleRate);
    /** Swaps next in under the lock and takes the old stream off the worker thread; the caller
        deletes what it returns. */
    std::unique_ptr<SamplePreviewStream> exchangeStream (std::unique_ptr<SamplePreviewStream> next);

    juce::AudioFormatManager& formats;
    std::unique_ptr<juce::TimeSliceThread> workerThread;

    juce::SpinLock lock;
    std::unique_ptr<SamplePreviewStream> stream; // guarded by lock
    std::atomic<bool> sounding { false };
    std::atomic<unsigned> dryBlocks { 0 };

    JUCE_DECLARE_NON_COPYABLE (SamplePreviewPlayer)
};
