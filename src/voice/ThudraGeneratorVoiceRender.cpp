#include "voice/ThudraGeneratorVoice.h"

#include "dsp/VectorOps.h"
#include "voice/AmplitudeCurve.h"
#include "voice/SampleInterpolator.h"
#include "voice/ThudraGeneratorVoiceTargets.h"

#include <utility>

namespace plvq
{
/* One render loop, compiled once per render-flags word: every feature is a compile-time branch,
   so the per-sample loop tests no flag. Per sample: the source value, the play rate, the volume
   level, the gain and pan rows, the position advance; then over whole rows the amplitude curve,
   the gain products, the pan law and the end-of-voice rule. */
template <int word>
void ThudraGenerator::Voice::renderVariant (int numSamples, RenderWorkRows& rows) noexcept
{
    constexpr bool isSample = (word & renderflags::sample) != 0;
    constexpr bool isStereo = isSample && (word & renderflags::stereo) != 0;
    constexpr bool volumeFollowsPitch = (word & renderflags::volumeFollowsPitch) != 0;
    constexpr bool noVolumeEnvelope = (word & renderflags::noVolumeEnvelope) != 0;

    float* const signal = rows[0];
    float* const signal2 = rows[1];
    float* const envelopeRow = rows[2];
    float* const gainRow = rows[3];
    float* const panRow = rows[4];

    const auto& settings = *sound.get();
    const float soundPan = settings.pan;
    const ModulationEngine::Target& pitchTarget = targets->pitch;
    const ModulationEngine::Target& gainTarget = targets->gain;
    const ModulationEngine::Target& panTarget = targets->pan;

    [[maybe_unused]] const TriggerSample::Settings* sample = sampleSettings;
    [[maybe_unused]] const float* channel0 = nullptr;
    [[maybe_unused]] const float* channel1 = nullptr;
    [[maybe_unused]] double end = 0.0;
    if constexpr (isSample)
    {
        // The word's channel count came from this same held block, so channel 1 exists when read.
        channel0 = sample->sampleAudio->getChannelData (0);
        if constexpr (isStereo)
            channel1 = sample->sampleAudio->getChannelData (1);
        end = (double) sample->activeEnd;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if constexpr (isSample)
        {
            // A negative position (a negative pitch from outside input) is out of the data as well.
            if (playPosition < end && playPosition >= 0.0)
            {
                signal[i] = SampleInterpolator::read (*sample, channel0, playPosition);
                if constexpr (isStereo)
                    signal2[i] = SampleInterpolator::read (*sample, channel1, playPosition);
            }
            else
            {
                finished = true;
                signal[i] = 0.0f;
                if constexpr (isStereo)
                    signal2[i] = 0.0f;
            }
        }
        else
        {
            signal[i] = 0.0f; // oscillators and noise join with their own stages
        }

        const float rate = increment * pitchTarget.output;

        if constexpr (noVolumeEnvelope)
            envelopeRow[i] = volumeEnvelope.level (0);
        else if constexpr (volumeFollowsPitch)
            envelopeRow[i] = volumeEnvelope.step (rate);
        else
            envelopeRow[i] = volumeEnvelope.step (1.0f);

        gainRow[i] = signedGain * gainTarget.output;
        panRow[i] = panTarget.output + soundPan;
        playPosition += (double) rate;
    }

    AmplitudeCurve::applyToRow (envelopeRow, numSamples);
    vec::multiply (gainRow, envelopeRow, numSamples);
    vec::multiply (signal, gainRow, numSamples);
    if constexpr (isStereo)
    {
        vec::multiply (signal2, gainRow, numSamples);
        panLaw.processStereo (signal, signal2, panRow, numSamples);
    }
    else
    {
        panLaw.processMono (signal, signal2, panRow, numSamples);
    }

    // A synth ends with its volume envelope; a sample only when that envelope ends silent (one
    // ending at another level holds it until the sample ends).
    if (volumeEnvelope.envelope.isFinished())
    {
        if constexpr (isSample)
        {
            if (volumeEnvelope.lastStoredLevel() == 0.0)
                finished = true;
        }
        else
        {
            finished = true;
        }
    }
}

template <std::size_t... I>
constexpr std::array<ThudraGenerator::Voice::VariantEntry, sizeof...(I)>
    ThudraGenerator::Voice::makeVariantTable (std::index_sequence<I...>) noexcept
{
    return { { VariantEntry { renderflags::words[I], &Voice::renderVariant<renderflags::words[I]> }... } };
}

const ThudraGenerator::Voice::VariantEntry* ThudraGenerator::Voice::findVariant (int word) noexcept
{
    static constexpr auto table = makeVariantTable (std::make_index_sequence<renderflags::numWords>());
    for (const auto& entry : table)
        if (entry.word == word)
            return &entry;
    return nullptr;
}

bool ThudraGenerator::Voice::hasRenderVariant (int word) noexcept { return findVariant (word) != nullptr; }

void ThudraGenerator::Voice::renderKernel (int word, int numSamples, RenderWorkRows& rows) noexcept
{
    if (const auto* entry = findVariant (word))
    {
        (this->*(entry->variant)) (numSamples, rows);
        return;
    }

    // No variant (a sound of neither kind, an unknown oscillator type): silence, and the voice
    // ends instead of being mixed with stale rows for ever.
    vec::clear (rows[0], numSamples);
    vec::clear (rows[1], numSamples);
    finished = true;
}
} // namespace plvq
