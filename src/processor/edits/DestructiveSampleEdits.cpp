#include "processor/edits/DestructiveSampleEdits.h"

#include "frame/FileReplacement.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerConversions.h"
#include "processor/edits/InternalSampleData.h"
#include "sound/sample/SampleWavEncoding.h"

#include <algorithm>
#include <cmath>

using namespace plvq;

namespace
{
/** A view-range end in ms as a frame of the cropped audio: ms at rate r, less the removed start
    a, truncated toward zero and cut to 0 .. length. A value that is not a number counts as 0. */
int viewFrameAfterCrop(double ms, double rateHz, int removedStart, int length)
{
    const double frames = ms * rateHz * 0.001 - static_cast<double>(removedStart);
    if (std::isnan(frames) || frames <= 0.0)
        return 0;
    return static_cast<int>(std::min(std::trunc(frames), static_cast<double>(length)));
}

/** The layer that plays sound id soundId with its internal sample decoded; valid only when
    read() succeeded. */
struct EditableSample
{
    juce::ValueTree layer;
    juce::AudioBuffer<float> audio;
    int bitsPerSample = 32;
    double sampleRate = layerconversion::defaultSampleRate;

    bool read(SamplePoolManager& pool, int soundId)
    {
        layer = pool.findLayerBySoundId(soundId);
        return InternalSampleData::read(pool, layer, audio, bitsPerSample, sampleRate);
    }
};

/** Writes the edited audio back and brings the pool in step. */
bool storeEdit(SamplePoolManager& pool, juce::ValueTree& layer, const juce::MemoryBlock& wav,
               juce::UndoManager* undoManager)
{
    if (! InternalSampleData::writeEncoded(pool, layer, wav, undoManager))
        return false;
    pool.syncSounds(false);
    return true;
}
} // namespace

//==============================================================================
bool DestructiveSampleEdits::exportSample(SamplePoolManager& pool, int soundId, const juce::File& file)
{
    const auto* sample = pool.getSample(soundId);
    if (sample == nullptr)
        return false;

    const auto& data = *sample->getSettingsAs<TriggerSample::Settings>()->sampleAudio;
    juce::MemoryBlock wav;
    encodeWavToMemory(data.sampleRate, data.getAudio(), data.bitsPerSample, wav);
    return replaceFileAtomically(file, wav);
}

//==============================================================================
bool DestructiveSampleEdits::cropInternalSample(SamplePoolManager& pool, int soundId, juce::UndoManager* undoManager)
{
    EditableSample sample;
    if (! sample.read(pool, soundId))
        return false;
    auto& layer = sample.layer;
    auto& audio = sample.audio;

    // The editor keeps 0 <= min <= max <= length; a range from elsewhere is cut to the audio. A
    // layer without an active range plays all of it, so all of it is kept.
    const int numFrames = audio.getNumSamples();
    auto activeRange = layer.getChildWithName(idActRange);
    const int start = juce::jlimit(0, numFrames, layerconversion::readInt(activeRange.getProperty(idMin, 0), 0));
    const int end = juce::jlimit(start, numFrames,
                                 layerconversion::readInt(activeRange.getProperty(idMax, numFrames), numFrames));
    const int length = end - start;

    auto viewRange = layer.getChildWithName(idVisRange);
    const double viewMinMs = layerconversion::finiteOr(layerconversion::readNumber(viewRange.getProperty(idMin)), 0.0);
    const double viewMaxMs =
        std::max(layerconversion::finiteOr(layerconversion::readNumber(viewRange.getProperty(idMax)), 0.0), viewMinMs);

    if (start > 0)
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        {
            auto* samples = audio.getWritePointer(channel);
            std::copy(samples + start, samples + end, samples);
        }
    audio.setSize(audio.getNumChannels(), length, true, false, true);

    // Encoded before the ranges change, so an edit that cannot be stored changes nothing.
    juce::MemoryBlock wav;
    encodeWavToMemory(sample.sampleRate, audio, sample.bitsPerSample, wav);
    if (wav.isEmpty())
        return false;

    if (activeRange.isValid())
    {
        activeRange.setProperty(idMin, 0, undoManager);
        activeRange.setProperty(idMax, length, undoManager);
    }

    if (viewRange.isValid())
    {
        const double rateHz =
            layerconversion::usableSampleRate(layerconversion::readNumber(layer.getProperty(idSampleRate)));
        const double minMs = layerconversion::framesToMs(viewFrameAfterCrop(viewMinMs, rateHz, start, length), rateHz);
        const double maxMs =
            std::max(layerconversion::framesToMs(viewFrameAfterCrop(viewMaxMs, rateHz, start, length), rateHz), minMs);
        viewRange.setProperty(idMin, minMs, undoManager);
        viewRange.setProperty(idMax, maxMs, undoManager);
    }

    return storeEdit(pool, layer, wav, undoManager);
}

bool DestructiveSampleEdits::mixInternalSampleToMono(SamplePoolManager& pool, int soundId,
                                                     juce::UndoManager* undoManager)
{
    EditableSample sample;
    if (! sample.read(pool, soundId))
        return false;
    auto& layer = sample.layer;
    auto& audio = sample.audio;

    const int numChannels = audio.getNumChannels();
    if (numChannels < 1)
        return false;

    for (int channel = 1; channel < numChannels; ++channel)
        audio.addFrom(0, 0, audio, channel, 0, audio.getNumSamples());
    audio.setSize(1, audio.getNumSamples(), true, false, true);

    const float gain = 1.0f / static_cast<float>(numChannels);
    if (gain != 1.0f)
        audio.applyGain(0, 0, audio.getNumSamples(), gain);

    juce::MemoryBlock wav;
    encodeWavToMemory(sample.sampleRate, audio, sample.bitsPerSample, wav);
    return storeEdit(pool, layer, wav, undoManager);
}
