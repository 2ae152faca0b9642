#include "processor/recorder/SampleRecorder.h"

#include "frame/RecordingRanges.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Stored values are outside input: not a number reads as 0, the rest is clamped to the range
    the recording tab offers. A post-roll of minutes would hold every later take back until the
    ring had long overwritten it. */
double clampMs(double ms, float low, float high) noexcept
{
    if (! std::isfinite(ms))
        return 0.0;
    return std::clamp(ms, static_cast<double>(low), static_cast<double>(high));
}

/** integer part of (ms x 0.001 in single precision x rate + 0.5); a rate that is not a positive
    number gives 0. */
int msToSamples(double ms, double sampleRate) noexcept
{
    if (! (sampleRate > 0.0) || ! std::isfinite(sampleRate))
        return 0;
    const float seconds = static_cast<float>(ms) * 0.001f;
    const double samples = static_cast<double>(seconds) * sampleRate + 0.5;
    return samples < static_cast<double>(SampleRecorder::ringSamples) ? static_cast<int>(samples)
                                                                       : SampleRecorder::ringSamples;
}
} // namespace

SampleRecorder::SampleRecorder() = default;

int SampleRecorder::prerollToSamples(double prerollMs, double sampleRate) noexcept
{
    return msToSamples(clampMs(prerollMs, rangeRecPreroll.start, rangeRecPreroll.end), sampleRate);
}

int SampleRecorder::postrollToSamples(double postrollMs, double sampleRate) noexcept
{
    return msToSamples(clampMs(postrollMs, rangeRecPostroll.start, rangeRecPostroll.end), sampleRate);
}

//==============================================================================
void SampleRecorder::arm(int count)
{
    takesLeft.store(count, std::memory_order_release);

    if (ring.empty())
    {
        ring.assign(static_cast<size_t>(ringChannels) * static_cast<size_t>(ringSamples), 0.0f);
        for (int channel = 0; channel < ringChannels; ++channel)
            ringChannelData[static_cast<size_t>(channel)] = ring.data() + static_cast<size_t>(channel) * ringSamples;
    }

    // Last: a block that sees the flag also sees the count and the ring.
    armed.store(true, std::memory_order_release);
}

void SampleRecorder::reset() noexcept
{
    openTakeStart.store(-1);
    takesLeft.store(0);
    prerollSamples.store(0);
    postrollSamples.store(0);
    writeSlot = 0;
    blockStartPosition = 0;
    samplesWritten.store(0);
    takeQueue.reset();
}

//==============================================================================
void SampleRecorder::capture(const juce::AudioBuffer<float>& input, int numInputs, int numSamples, double prerollMs,
                             double postrollMs, double sampleRate) noexcept
{
    prerollSamples.store(prerollToSamples(prerollMs, sampleRate), std::memory_order_relaxed);
    postrollSamples.store(postrollToSamples(postrollMs, sampleRate), std::memory_order_relaxed);

    // The ring has two channels; a wider input keeps its first two.
    const int channels = std::clamp(std::min(numInputs, input.getNumChannels()), 0, ringChannels);
    numChannels.store(channels, std::memory_order_relaxed);

    const std::int64_t written = samplesWritten.load(std::memory_order_relaxed);
    blockStartPosition = written;
    if (numSamples <= 0 || ! isArmed())
        return;

    const bool silent = input.hasBeenCleared();
    int done = 0;
    while (done < numSamples)
    {
        // Pieces end at the ring's end and continue at slot 0.
        const int piece = std::min(numSamples - done, ringSamples - writeSlot);
        for (int channel = 0; channel < channels; ++channel)
        {
            float* const destination = ringChannelData[static_cast<size_t>(channel)] + writeSlot;
            if (silent)
                juce::FloatVectorOperations::clear(destination, piece);
            else
                juce::FloatVectorOperations::copy(destination, input.getReadPointer(channel, done), piece);
        }
        done += piece;
        writeSlot += piece;
        if (writeSlot >= ringSamples)
            writeSlot = 0;
    }

    // Published after the copy: the reader trusts every slot below this count.
    samplesWritten.store(written + numSamples, std::memory_order_release);
}

void SampleRecorder::finishOpenTake(std::int64_t end) noexcept
{
    const std::int64_t start = openTakeStart.load(std::memory_order_relaxed);
    if (start < 0)
        return;

    // Queued before the open take and the count change, so that the timer never sees the count
    // used up, no open take and an empty queue while a take is still on its way.
    int startIndex1 = 0, blockSize1 = 0, startIndex2 = 0, blockSize2 = 0;
    takeQueue.prepareToWrite(1, startIndex1, blockSize1, startIndex2, blockSize2);
    if (blockSize1 > 0)
    {
        takes[static_cast<size_t>(startIndex1)] = { start, end };
        takeQueue.finishedWrite(1);
    }
    else
    {
        lostTakes.fetch_add(1, std::memory_order_relaxed);
    }

    openTakeStart.store(-1, std::memory_order_release);

    // A negative count never reaches 0: recording then goes on until switched off.
    int left = takesLeft.load(std::memory_order_relaxed);
    while (left > 0 && ! takesLeft.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel))
    {
    }
}

void SampleRecorder::startTake(int offset) noexcept
{
    const std::int64_t position = blockStartPosition + offset;
    finishOpenTake(position);
    if (takesLeft.load(std::memory_order_acquire) != 0)
        openTakeStart.store(position, std::memory_order_release);
}

void SampleRecorder::endTake(int offset) noexcept
{
    finishOpenTake(blockStartPosition + offset);
}

void SampleRecorder::applyTakeNotes(const DecisionNoteList& notes) noexcept
{
    for (const auto& note : notes)
    {
        if (note.kind == DecisionNote::Kind::startTake)
            startTake(note.offset);
        else if (note.kind == DecisionNote::Kind::endTake)
            endTake(note.offset);
    }
}

//==============================================================================
SampleRecorder::CutResult SampleRecorder::cutNextTake(CutTake& out)
{
    if (takeQueue.getNumReady() == 0)
        return CutResult::none;

    // A look at the front; the take leaves the queue only once it has been cut.
    int startIndex1 = 0, blockSize1 = 0, startIndex2 = 0, blockSize2 = 0;
    takeQueue.prepareToRead(1, startIndex1, blockSize1, startIndex2, blockSize2);
    if (blockSize1 <= 0)
        return CutResult::none;
    const Take take = takes[static_cast<size_t>(startIndex1)];

    const int preroll = getPrerollSamples();
    const int postroll = getPostrollSamples();
    const int channels = getNumChannels();
    const std::int64_t end = take.end + postroll;
    std::int64_t written = getSamplesWritten();

    // The post-roll is not recorded yet: this take waits, and so do those behind it.
    if (end > written)
        return CutResult::waiting;

    std::int64_t start = std::max(take.start - preroll, std::max<std::int64_t>(0, written - ringSamples + safetyMarginSamples));

    // The audio thread may lap the ring during the copy (an offline render runs far faster than
    // the timer): after the copy, everything the next block may be writing must lie before start.
    bool intact = false;
    for (int attempt = 0; attempt < 4 && start < end; ++attempt)
    {
        copyFromRing(out.audio, channels, start, end);
        // The ring reads above come before the count read below.
        std::atomic_thread_fence(std::memory_order_acquire);
        written = getSamplesWritten();
        const std::int64_t oldestIntact = written + maxBlockSamples - ringSamples;
        if (start >= oldestIntact)
        {
            intact = true;
            break;
        }
        start = oldestIntact;
    }

    takeQueue.finishedRead(1);

    if (! intact)
    {
        lostTakes.fetch_add(1, std::memory_order_relaxed);
        out.audio.setSize(0, 0);
        return CutResult::overwritten;
    }

    // The nominal pre-roll even when the ring no longer held all of it.
    const int length = out.audio.getNumSamples();
    out.activeStart = preroll;
    out.activeEnd = std::max(length - postroll, preroll);
    return CutResult::cut;
}

void SampleRecorder::copyFromRing(juce::AudioBuffer<float>& out, int channels, std::int64_t start,
                                  std::int64_t end) const
{
    const int length = static_cast<int>(end - start);
    out.setSize(channels, length);
    const int first = static_cast<int>(start % ringSamples);
    const int firstPiece = std::min(length, ringSamples - first);

    for (int channel = 0; channel < channels; ++channel)
    {
        const float* const source = ringChannelData[static_cast<size_t>(channel)];
        if (source == nullptr)
        {
            out.clear(channel, 0, length);
            continue;
        }
        out.copyFrom(channel, 0, source + first, firstPiece);
        if (firstPiece < length)
            out.copyFrom(channel, firstPiece, source, length - firstPiece);
    }
}
