/*
 * Builds the producing side of one preview: a format reader, wrapped in a file source and then a
 * resampler at the host rate, whose output is cleaned of non-finite samples and appended to the
 * ring piece by piece. fill is the only producer path; useTimeSlice drives it on the worker thread
 * and tells the thread when to call again.
 */
#include "generator/preview/SamplePreviewStream.h"

#include <cmath>

SamplePreviewStream::SamplePreviewStream (std::unique_ptr<juce::AudioFormatReader> reader, double hostSampleRate)
    : ring (juce::jmin (2, (int) reader->numChannels), ringSamples)
{
    // A file at 96000 Hz on a 48000 Hz host gives 2, so a 1000-frame file lasts ceil (1000 / 2) =
    // 500 host-rate samples.
    const double ratio = reader->sampleRate / hostSampleRate;
    // The header's length is checked against the file size for WAV and AIFF only; keep the
    // conversion defined for any count a compressed format may claim.
    const double length = std::ceil ((double) reader->lengthInSamples / ratio);
    // Clamped before the cast so the conversion stays defined; a non-finite length gives 0, and
    // that stream has ended as soon as it is built.
    lengthSamples = std::isfinite (length) ? (std::int64_t) juce::jlimit (0.0, 1.0e15, length) : 0;

    fileSource = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
    fileSource->setLooping (false);
    fileSource->prepareToPlay (pieceSamples, hostSampleRate);

    // The resampler does not own the file source (false); both are reset separately in the
    // destructor, the resampler first.
    resampler = std::make_unique<juce::ResamplingAudioSource> (fileSource.get(), false, 2);
    resampler->setResamplingRatio (ratio);
    resampler->prepareToPlay (pieceSamples, hostSampleRate);

    piece.setSize (ring.getNumChannels(), pieceSamples);
}

SamplePreviewStream::~SamplePreviewStream()
{
    resampler->releaseResources(); // releases the file source too
    resampler.reset();
    fileSource.reset();
}

bool SamplePreviewStream::fill (int maxPieces)
{
    for (int done = 0; done < maxPieces; ++done)
    {
        // The last piece is shorter: a length of 2500 gives pieces of 1024, 1024 and 452.
        const auto numSamples = (int) juce::jmin ((std::int64_t) pieceSamples, lengthSamples - producedSamples);
        if (numSamples <= 0)
            break;
        // A piece is appended whole or not at all, so a full ring delays production and drops
        // nothing.
        if (ring.getFreeSpace() < numSamples)
            return false;

        // avoidReallocating (true) lets the short last piece reuse the storage sized in the
        // constructor.
        piece.setSize (ring.getNumChannels(), numSamples, false, false, true);
        resampler->getNextAudioBlock (juce::AudioSourceChannelInfo (&piece, 0, numSamples));

        for (int channel = 0; channel < piece.getNumChannels(); ++channel)
        {
            auto* samples = piece.getWritePointer (channel);
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (samples[i]))
                    samples[i] = 0.0f;
        }

        ring.write (piece.getArrayOfReadPointers(), numSamples);
        producedSamples += numSamples;
    }
    // Also true for a zero-length stream, which produces nothing.
    return producedSamples >= lengthSamples;
}

int SamplePreviewStream::useTimeSlice()
{
    // Returning -1 takes the stream off the worker thread once everything is in the ring.
    if (fill (piecesPerSlice))
        return -1;

    // Comes back in 1 ms while a piece still fits; otherwise waits for the audio thread to drain
    // the ring.
    return ring.getFreeSpace() >= pieceSamples ? 1 : fullRingWaitMs;
}
