/*
 * Bridges a layer's "data" property and decoded audio. read decodes only for a valid layer with
 * storage location 0. writeEncoded stores new WAV bytes through the undo manager and, when the
 * pool's sound for the layer's id is this layer, updates its peak gain from that sound.
 */
#include "processor/edits/InternalSampleData.h"

#include "frame/ProductKeys.h"
#include "generator/layers/LayerConversions.h"
#include "sound/sample/SampleDecoder.h"

using namespace plvq;

bool InternalSampleData::read(SamplePoolManager& pool, const juce::ValueTree& layer, juce::AudioBuffer<float>& out,
                              int& bitsPerSample, double& sampleRate)
{
    if (! layer.isValid() || layerconversion::readInt(layer.getProperty(idStorLoc, 0), 0) != 0)
        return false;

    const auto* bytes = layer.getProperty(idData).getBinaryData();
    if (bytes == nullptr)
        return false;

    return SampleDecoder::decode(pool.getFormatManager(), *bytes, out, bitsPerSample, sampleRate)
           == SampleDecoder::Status::decoded;
}

bool InternalSampleData::writeEncoded(SamplePoolManager& pool, juce::ValueTree layer, const juce::MemoryBlock& wav,
                                      juce::UndoManager* undoManager)
{
    if (! layer.isValid() || wav.isEmpty())
        return false;

    // The tree is a shared handle, so this reaches the caller's layer even though the layer is
    // passed by value.
    layer.setProperty(idData, wav, undoManager);

    // Read before the storage id is overwritten below.
    const int soundId = layerconversion::readInt(layer.getProperty(idStorage, -1), -1);
    // The id must lead back to this same layer; otherwise only "data" changes.
    if (pool.findLayerBySoundId(soundId) == layer)
    {
        if (const auto* sample = pool.getSample(soundId))
        {
            // The old audio's active range is what the new audio plays after a crop; after a
            // mixdown the reload that follows recomputes the value from the new audio.
            const auto* settings = sample->getSettingsAs<TriggerSample::Settings>();
            const float peak = settings->sampleAudio->getPeakLevel(settings->activeStart, settings->activeEnd);
            // Both properties are set outside the undo manager, unlike "data".
            layer.setProperty(idStorage, -1, nullptr);
            layer.setProperty(idMaxPeakGain, layerconversion::maxPeakGainFromPeak(peak), nullptr);
        }
    }
    return true;
}
