#pragma once

#include "generator/preview/AudioFrameRing.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>

/** One file preview in flight: reads an audio file, resamples it to the host rate and keeps the
    result ready in a single-producer, single-consumer ring that the audio thread takes it from.

    The producing side reads the file through a format reader and JUCE's resampler in pieces of
    1024 host-rate samples, turns non-finite samples into 0 and appends each piece to the ring.
    It runs first on the message thread (fill, for the file's first samples), then on the
    preview's worker thread (useTimeSlice, registered by the player), never on both at once. The
    audio thread only reads the ring: no file access, lock, wait or heap call. The stream is
    lengthSamples long (the file's length at the host rate); once the audio thread has taken all
    of it, the stream has ended.

    Threads: construction, fill (before registration) and destruction (after removal from the
    worker thread) on the message thread; useTimeSlice on the worker thread; read on the audio
    thread; hasEnded and getLengthSamples on any thread. Units: samples at the host rate.
*/
class SamplePreviewStream : public juce::TimeSliceClient
{
public:
    /** Host-rate samples resampled and appended per step. */
    static constexpr int pieceSamples = 1024;
    /** Host-rate samples the ring holds: the read-ahead (1.4 s at 48 kHz). */
    static constexpr int ringSamples = 65536;
    /** Pieces a worker-thread slice produces at most, so that removing the stream from the
        worker thread never waits long. */
    static constexpr int piecesPerSlice = 16;
    /** How long the worker thread leaves the stream alone when the ring is full. */
    static constexpr int fullRingWaitMs = 10;

    /** Streams from reader (its rate and channel count already checked) at hostSampleRate; the
        caller checks that the file rate / host rate ratio is positive and finite. Previews the
        first two channels. */
    SamplePreviewStream (std::unique_ptr<juce::AudioFormatReader> reader, double hostSampleRate);
    ~SamplePreviewStream() override;

    /** Producer: resamples and appends up to maxPieces pieces while the ring has room for them.
        Returns true once the whole stream has been appended. */
    bool fill (int maxPieces);

    /** Worker thread: fills the ring; leaves the thread (returns -1) once the stream is complete. */
    int useTimeSlice() override;

    /** Preview channels: 1 or 2. */
    int getNumChannels() const noexcept { return ring.getNumChannels(); }
    std::int64_t getLengthSamples() const noexcept { return lengthSamples; }

    /** Audio thread: takes up to maxSamples ready samples, in order, handing them to
        use (const float* const* channels, int numSamples) in at most two pieces. Returns the
        samples taken: fewer than asked when the ring has run dry or the stream ends. */
    template <typename Use>
    int read (int maxSamples, Use&& use) noexcept
    {
        return ring.read (maxSamples, std::forward<Use> (use));
    }

    /** Samples not yet taken by the audio thread. */
    std::int64_t getRemainingSamples() const noexcept { return lengthSamples - (std::int64_t) ring.getNumRead(); }
    bool hasEnded() const noexcept { return getRemainingSamples() <= 0; }

private:
    std::unique_ptr<juce::AudioFormatReaderSource> fileSource; // owns the format reader
    std::unique_ptr<juce::ResamplingAudioSource> resampler;    // reads the file source
    juce::AudioBuffer<float> piece;
    plvq::AudioFrameRing ring;
    std::int64_t lengthSamples = 0;
    std::int64_t producedSamples = 0; // producer only

    JUCE_DECLARE_NON_COPYABLE (SamplePreviewStream)
};
