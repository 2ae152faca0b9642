#include "generator/preview/SamplePreviewPlayer.h"

#include "generator/sample/SampleAudioFormats.h"
#include "generator/sample/SampleDecoder.h"

#include <cmath>

struct SamplePreviewPlayer::Sources
{
    ~Sources()
    {
        if (resampler != nullptr)
            resampler->releaseResources(); // releases the file source too
        resampler.reset();
        fileSource.reset();
    }

    std::unique_ptr<juce::AudioFormatReaderSource> fileSource;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    int numChannels = 1; // 1 or 2
    bool ended = false;  // written under the lock
};

SamplePreviewPlayer::SamplePreviewPlayer (juce::AudioFormatManager& formatsToUse) : formats (formatsToUse)
{
    // Sized by setSize, not by the sizing constructor: the constructor books 8 bytes fewer for the
    // channel list than setSize asks for, so a later setSize back to 2 x 1024 would reallocate.
    buffer.setSize (2, blockSamples);
}

SamplePreviewPlayer::~SamplePreviewPlayer()
{
    // The buffering reader unregisters from the worker thread as it is deleted, so the sources go
    // first.
    exchangeSources (nullptr).reset();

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

    // Opening the file and reading its first block happen here, outside the lock.
    auto next = openSources (file, hostSampleRate);
    if (next == nullptr)
    {
        stop();
        return false;
    }

    exchangeSources (std::move (next)).reset();
    return true;
}

void SamplePreviewPlayer::stop()
{
    exchangeSources (nullptr).reset();
}

void SamplePreviewPlayer::releaseFinished()
{
    std::unique_ptr<Sources> spent;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        if (sources != nullptr && sources->ended)
            spent = std::move (sources);
    }
    spent.reset();
}

std::unique_ptr<SamplePreviewPlayer::Sources> SamplePreviewPlayer::exchangeSources (std::unique_ptr<Sources> next) noexcept
{
    const bool playsNext = next != nullptr;
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        std::swap (sources, next);
        sounding.store (playsNext, std::memory_order_release);
    }
    return next; // the old sources, for the caller to delete without the lock
}

std::unique_ptr<juce::AudioFormatReader> SamplePreviewPlayer::openReader (const juce::File& file)
{
    return openCheckedSampleReader (formats, file, &plvq::SampleDecoder::isReaderStreamable);
}

std::unique_ptr<SamplePreviewPlayer::Sources> SamplePreviewPlayer::openSources (const juce::File& file,
                                                                               double hostSampleRate)
{
    if (! (std::isfinite (hostSampleRate) && hostSampleRate > 0.0))
        return nullptr;

    auto reader = openReader (file);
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

    auto next = std::make_unique<Sources>();
    next->numChannels = juce::jmin (2, (int) reader->numChannels);

    auto* buffering = new juce::BufferingAudioReader (reader.release(), *workerThread, readAheadSamples);

    // JUCE 7's buffering reader reads nothing in its constructor; without this wait the audio
    // thread would find no data for the first blocks and skip the file's attack as silence.
    {
        juce::AudioBuffer<float> first (next->numChannels, 1);
        buffering->setReadTimeout (firstBlockTimeoutMs);
        buffering->read (&first, 0, 1, 0, true, true);
        buffering->setReadTimeout (0); // the audio thread never waits for the disk
    }

    next->fileSource = std::make_unique<juce::AudioFormatReaderSource> (buffering, true);
    next->fileSource->setLooping (false);
    next->fileSource->prepareToPlay (blockSamples, hostSampleRate);

    next->resampler = std::make_unique<juce::ResamplingAudioSource> (next->fileSource.get(), false, 2);
    next->resampler->setResamplingRatio (ratio);
    // Sized for pieces of blockSamples at this ratio, so that the audio thread never regrows it.
    next->resampler->prepareToPlay (blockSamples, hostSampleRate);
    return next;
}

void SamplePreviewPlayer::addToBuffer (float* const* wet, int numWetChannels, int numSamples) noexcept
{
    if (wet == nullptr || numWetChannels <= 0 || numSamples <= 0 || ! isPlaying())
        return;

    const juce::SpinLock::ScopedLockType sl (lock);

    if (sources == nullptr)
        return;

    for (int offset = 0; offset < numSamples && ! sources->ended; offset += blockSamples)
        renderPiece (*sources, wet, numWetChannels, offset, juce::jmin (blockSamples, numSamples - offset));
}

void SamplePreviewPlayer::renderPiece (Sources& playing, float* const* wet, int numWetChannels, int offset,
                                       int numSamples) noexcept
{
    auto& fileSource = *playing.fileSource;
    if (fileSource.getNextReadPosition() >= fileSource.getTotalLength())
    {
        playing.ended = true;
        sounding.store (false, std::memory_order_release);
        return;
    }

    // Within the room made at construction: no allocation.
    buffer.setSize (playing.numChannels, numSamples, false, false, true);
    playing.resampler->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, numSamples));

    const int numChannels = playing.numChannels;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }

    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::add (wet[juce::jmin (channel, numWetChannels - 1)] + offset,
                                          buffer.getReadPointer (channel), numSamples);

    for (int output = numChannels; output < numWetChannels; ++output)
        juce::FloatVectorOperations::add (wet[output] + offset, buffer.getReadPointer (numChannels - 1), numSamples);

    // The file source runs a few samples ahead of the resampler's output; the preview ends when
    // it has handed out the file's last frame.
    if (fileSource.getNextReadPosition() >= fileSource.getTotalLength())
    {
        playing.ended = true;
        sounding.store (false, std::memory_order_release);
    }
}
