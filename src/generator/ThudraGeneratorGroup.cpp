/*
 * Carries out a group record's part of a hit: starting voices from the shared free list, logging
 * playback and choosing the next layer, rendering with a gain and handing voices on. trigger
 * starts the layer at nextLayerIndex, and recordPlaybackAndAdvance logs that same layer before
 * moving the index, so the log names the layer that sounded if nothing changes the index between
 * the two calls. Silent voices return to the free list through renderList.
 */
#include "generator/ThudraGeneratorGroup.h"

#include "frame/ProcessWideObjects.h"
#include "voice/ThudraGeneratorVoice.h"

#include <cmath>

#include <algorithm>

namespace plvq
{
ThudraGenerator::Group::Group()
{
    // Reserved up front, so push_back on the audio thread does not reallocate while a record holds
    // at most numVoices voices.
    voices.reserve ((size_t) numVoices);
}

void ThudraGenerator::Group::startLayer (TriggerSound* sound, VoiceList& freeVoices, int triggerNumber, bool gate,
                                         const float* sourceValues, double startOffsetSeconds, double sampleRate,
                                         float pitchRatio, float gain) noexcept
{
    // With no free voice the layer is skipped without notice.
    if (sound == nullptr || freeVoices.empty() || ! sound->isPlayable())
        return;

    auto* voice = freeVoices.back();
    freeVoices.pop_back();
    voice->start (sound, triggerNumber, gate, sourceValues, startOffsetSeconds, sampleRate, pitchRatio, gain);
    voices.push_back (voice);
}

void ThudraGenerator::Group::trigger (VoiceList& freeVoices, int triggerNumber, bool gate, const float* sourceValues,
                                      double startOffsetSeconds, double sampleRate, float pitchRatio, float gain) noexcept
{
    if (numLayers == 0)
        return;

    // These modes start the same stored index; the choice of the next layer happens in
    // recordPlaybackAndAdvance.
    if (mode == random || mode == randomNoRepeat || mode == sequence)
    {
        if (nextLayerIndex >= 0 && nextLayerIndex < numLayers)
            startLayer (getLayer (nextLayerIndex), freeVoices, triggerNumber, gate, sourceValues, startOffsetSeconds,
                        sampleRate, pitchRatio, gain);
    }
    else if (mode == stack)
    {
        // Layers are started in order until the free voices run out, so earlier layers take
        // precedence.
        for (int i = 0; i < numLayers && ! freeVoices.empty(); ++i)
            startLayer (getLayer (i), freeVoices, triggerNumber, gate, sourceValues, startOffsetSeconds, sampleRate,
                        pitchRatio, gain);
    }
}

void ThudraGenerator::Group::recordPlaybackAndAdvance (LocatedDataCollector<SoundPlaybackEvent>& collector,
                                                       const double& time, const float& gain) noexcept
{
    // Returning before advancing means the next hit plays the same layer again.
    if (gain == 0.0f || std::isnan (gain))
        return;

    if (mode == stack)
    {
        for (int i = 0; i < numLayers; ++i)
            if (auto* sound = getLayer (i))
                collector.add ({ time, sound->soundId, gain });
        return;
    }

    if (mode != random && mode != randomNoRepeat && mode != sequence)
        return;

    if (nextLayerIndex >= 0 && nextLayerIndex < numLayers)
        if (auto* sound = getLayer (nextLayerIndex))
            collector.add ({ time, sound->soundId, gain });

    const int n = numLayers;
    if (mode == random)
    {
        nextLayerIndex = n < 2 ? 0 : sharedRandom.nextInt (n);
    }
    else if (mode == randomNoRepeat)
    {
        if (n < 2)
        {
            nextLayerIndex = 0;
        }
        else
        {
            // Uniform over the n - 1 other layers: the draw that names the layer just played
            // stands for the last one, which the draw never names.
            const int r = sharedRandom.nextInt (n - 1);
            // With n = 4 and layer 1 just played, draws 0, 1 and 2 give layers 0, 3 and 2.
            nextLayerIndex = r == nextLayerIndex ? n - 1 : r;
        }
    }
    else
    {
        // With three layers the order runs 0, 1, 2, 0.
        nextLayerIndex = nextLayerIndex + 1 >= n ? 0 : nextLayerIndex + 1;
    }
}

void ThudraGenerator::Group::render (VoiceList& freeVoices, float* left, float* right, int numSamples,
                                     RenderWorkRows& rows, float gain) noexcept
{
    // The gain is set on each call, so a record's share follows the current weight.
    for (auto* voice : voices)
        voice->setRenderGain (gain);

    renderList (voices, freeVoices, rows, left, right, numSamples);
}

void ThudraGenerator::Group::setLayers (const TriggerSound::Ptr* newLayers, int count) noexcept
{
    // A count of 0 or below leaves the record without layers, and trigger then starts nothing.
    layers = count > 0 ? newLayers : nullptr;
    numLayers = count > 0 ? count : 0;
}

void ThudraGenerator::Group::moveVoicesFrom (size_t first, VoiceList& list) noexcept
{
    for (size_t i = first; i < voices.size(); ++i)
        list.push_back (voices[i]);
    // With five voices and first 3, voices 3 and 4 are appended and three stay; a first past the
    // end moves nothing.
    voices.resize (std::min (first, voices.size())); // shrinking never reallocates
}
} // namespace plvq
