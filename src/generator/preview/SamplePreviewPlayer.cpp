#include "generator/preview/SamplePreviewPlayer.h"

#include "sound/sample/SampleAudioFormats.h"
#include "sound/sample/SampleDecoder.h"

#include <cmath>

SamplePreviewPlayer::SamplePreviewPlayer (juce::AudioFormatManager& formatsToUse) : formats (formatsToUse)
{
}

SamplePreviewPlayer::~SamplePreviewPlayer()
{
    exchangeStream (nullptr).reset();

    if (workerThread != nullptr)
        workerThread->stopThread (100);

    workerThread.reset();
}

bool SamplePreviewPlayer::playFile (const juce::String& path, double hostSampleRate)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
    {
        stop();
        return false;
    }

    const juce::File file (path);
    if (! file.existsAsFile())
    {
        stop();
        return false;
    }

    // Opening the file and reading its first samples happen here, outside the lock.
    auto next = openStream (file, hostSampleRate);
    if (next == nullptr)
    {
        stop();
        return false;
    }

    exchangeStream (std::move (next)).reset();
    return true;
}

void SamplePreviewPlayer::stop()
{
    exchangeStream (nullptr).reset();
}

void SamplePreviewPlayer::releaseFinished()
{
    bool ended = false;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        ended = stream != nullptr && stream->hasEnded();
    }
    // Only the message thread replaces the stream, so it is still the ended one.
    if (ended)
        exchangeStream (nullptr).reset();
}

std::unique_ptr<SamplePreviewStream> SamplePreviewPlayer::exchangeStream (std::unique_ptr<SamplePreviewStream> next)
{
    const bool playsNext = next != nullptr;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        std::swap (stream, next);
        sounding.store (playsNext, std::memory_order_release);
    }

    if (workerThread != nullptr)
    {
        if (playsNext)
            workerThread->addTimeSliceClient (stream.get());

        // Waits for a slice that is filling the old stream, after which the worker never touches it.
        if (next != nullptr)
            workerThread->removeTimeSliceClient (next.get());
    }

    return next; // the old stream, for the caller to delete without the lock
}

std::unique_ptr<SamplePreviewStream> SamplePreviewPlayer::openStream (const juce::File& file, double hostSampleRate)
{
    if (! (std::isfinite (hostSampleRate) && hostSampleRate > 0.0))
        return nullptr;

    auto reader = openCheckedSampleReader (formats, file, &plvq::SampleDecoder::isReaderStreamable);
    if (reader == nullptr)
        return nullptr;

    const double ratio = reader->sampleRate / hostSampleRate;
    if (! (ratio > 0.0 && ratio <= maxResamplingRatio))
        return nullptr;

    if (workerThread == nullptr)
    {
        workerThread = std::make_unique<juce::TimeSliceThread> ("sample preview file buffer");
        // Below the message and audio threads (3 on the older 0..10 scale, where 5 was normal).
        if (! workerThread->startThread (juce::Thread::Priority::low))
        {
            workerThread.reset(); // no thread to read ahead: refuse, and try again next time
            return nullptr;
        }
    }

    auto next = std::make_unique<SamplePreviewStream> (std::move (reader), hostSampleRate);
    next->fill (firstReadSamples / SamplePreviewStream::pieceSamples);
    return next;
}

void SamplePreviewPlayer::addToBuffer (float* const* wet, int numWetChannels, int numSamples) noexcept
{
    if (wet == nullptr || numWetChannels <= 0 || numSamples <= 0 || ! isPlaying())
        return;

    const juce::SpinLock::ScopedLockType sl (lock);

    if (stream == nullptr || stream->hasEnded())
        return;

    const int wanted = (int) juce::jmin ((std::int64_t) numSamples, stream->getRemainingSamples());
    const int numChannels = stream->getNumChannels();
    int offset = 0;
    stream->read (wanted, [&] (const float* const* channels, int n)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::add (wet[juce::jmin (channel, numWetChannels - 1)] + offset, channels[channel], n);

        for (int output = numChannels; output < numWetChannels; ++output)
            juce::FloatVectorOperations::add (wet[output] + offset, channels[numChannels - 1], n);

        offset += n;
    });

    // The disk fell behind: the rest of the block stays silent and the preview resumes there.
    if (offset < wanted)
        dryBlocks.fetch_add (1, std::memory_order_relaxed);

    if (stream->hasEnded())
        sounding.store (false, std::memory_order_release);
}
