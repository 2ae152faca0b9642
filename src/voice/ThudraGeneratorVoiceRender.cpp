#include "voice/ThudraGeneratorVoice.h"

#include "dsp/VectorOps.h"
#include "generator/modulation/FastExp2.h"
#include "voice/AmplitudeCurve.h"
#include "voice/SampleInterpolator.h"
#include "voice/SampleRowReader.h"
#include "voice/ThudraGeneratorVoiceTargets.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace plvq
{
namespace
{
/** SampleInterpolator::read of one or both channels at one position, inlined into the loop: the
    same operations per channel, the fade gains formed once for both. */
template <bool stereo>
forcedinline void readSampleFrame (const TriggerSample::Settings& s, const float* d0, const float* d1, double position,
                                   float& v0, float& v1) noexcept
{
    float a, b = 0.0f;
    if constexpr (stereo)
        SampleInterpolator::interpolateStereo (d0, d1, position, a, b);
    else
        a = SampleInterpolator::interpolate (d0, position);
    if (! (position >= s.fadeInEnd))
    {
        const auto g = (float) ((double) s.fadeInSlope * (position - s.fadeInEnd) + 1.0);
        a = a * g;
        if constexpr (stereo)
            b = b * g;
    }
    if (position > s.fadeOutStart)
    {
        const auto g = (float) ((double) s.fadeOutSlope * (s.fadeOutStart - position) + 1.0);
        a = a * g;
        if constexpr (stereo)
            b = b * g;
    }
    v0 = a;
    if constexpr (stereo)
        v1 = b;
}
} // namespace

/* One render loop, compiled once per render-flags word: every feature is a compile-time branch,
   so the per-sample loop tests no flag. Per sample, in this order: the source value (a synth's) or
   the play position (a sample's); the modulation envelope's step and its hand-off to source 2;
   the filter envelope's step and its hand-off to source 3; the play rate; the next speed factors
   of those two envelopes; the control tick; the volume level; the gain and pan rows; the position
   advance. Then over whole rows: the sample reads at the stored positions, four at a time; the
   layer filter, the amplitude curve, the gain products, the pan law and the end-of-voice rule.
   A sample word with nothing that changes within a call but the position takes the steady loop. */
template <int word>
void ThudraGenerator::Voice::renderVariant (int numSamples, RenderWorkRows& rows) noexcept
{
    constexpr bool isSample = (word & renderflags::sample) != 0;
    constexpr bool isStereo = isSample && (word & renderflags::stereo) != 0;
    constexpr bool isNoise = ! isSample && (word & renderflags::noise) != 0;
    constexpr bool isOscillator = ! isSample && ! isNoise;
    constexpr int noiseColour = word & (renderflags::pinkNoise | renderflags::whiteNoise | renderflags::brownNoise);
    constexpr int waveform = (word & renderflags::triangleOscillator) != 0 ? PolyBLEP::triangleCode
                             : (word & renderflags::squareOscillator) != 0 ? PolyBLEP::squareCode
                             : (word & renderflags::sawOscillator) != 0    ? PolyBLEP::sawCode
                                                                           : PolyBLEP::sineCode;
    constexpr bool volumeFollowsPitch = (word & renderflags::volumeFollowsPitch) != 0;
    constexpr bool noVolumeEnvelope = (word & renderflags::noVolumeEnvelope) != 0;
    constexpr bool runsModulationEnvelope = (word & renderflags::modulationEnvelope) != 0;
    constexpr bool modulationFollowsPitch = (word & renderflags::modulationEnvelopeFollowsPitch) != 0;
    constexpr bool runsFilterEnvelope = (word & renderflags::filterEnvelope) != 0;
    constexpr bool filterEnvelopeFollowsPitch = (word & renderflags::filterEnvelopeFollowsPitch) != 0;
    constexpr bool runsLayerFilter = (word & renderflags::layerFilter) != 0;
    constexpr bool takesControlTicks = runsLayerFilter || isNoise;
    constexpr bool isSteadySample =
        isSample && noVolumeEnvelope && ! runsModulationEnvelope && ! runsFilterEnvelope && ! runsLayerFilter;

    if constexpr (isSteadySample)
    {
        renderSteadySample<isStereo> (numSamples, rows);
        applyEndOfVoiceRule<isSample>();
        return;
    }

    float* const signal = rows[0];
    float* const signal2 = rows[1];
    float* const envelopeRow = rows[2];
    float* const gainRow = rows[3];
    float* const panRow = rows[4];
    // The tick index row holds int32 entries in the generator's float storage; it is only ever
    // read back as int32.
    [[maybe_unused]] auto* const tickRow = reinterpret_cast<std::int32_t*> (rows[5]);
    [[maybe_unused]] float* const tickFrequencyRow = rows[6];
    [[maybe_unused]] float* const tickGainRow = rows[7];
    [[maybe_unused]] float* const tickBandwidthRow = rows[8];
    [[maybe_unused]] double* const positionRow = rows.positions();
    [[maybe_unused]] int numTicks = 0;

    const auto& settings = *sound.get();
    const float soundPan = settings.pan;
    const ModulationEngine::Target& pitchTarget = targets->pitch;
    const ModulationEngine::Target& gainTarget = targets->gain;
    const ModulationEngine::Target& panTarget = targets->pan;
    [[maybe_unused]] const float soundFilterGainDb = (float) settings.filterGain;
    [[maybe_unused]] const float soundFilterBandwidth = (float) settings.filterBandwidth;

    [[maybe_unused]] const TriggerSample::Settings* sample = sampleSettings;
    [[maybe_unused]] const TriggerSynth::Settings* synth = synthSettings;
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

    // The speeds the two envelope sources stored for their next step, carried in registers.
    [[maybe_unused]] double modulationSpeed = modulationEnvelope.envelope.speed;
    [[maybe_unused]] double filterSpeed = filterEnvelope.envelope.speed;

    for (int i = 0; i < numSamples; ++i)
    {
        if constexpr (isSample)
        {
            positionRow[i] = playPosition;
        }
        else if constexpr (isNoise)
        {
            signal[i] = noise.next<noiseColour>();
        }
        else
        {
            signal[i] = oscillator.getValue<waveform>();
        }

        // The two envelope sources step with the speed written in the previous sample and hand
        // their value on at once, so every reader below sees this sample's modulation.
        if constexpr (runsModulationEnvelope)
            modulation.setSourceValue (targets->modulationEnvelope, modulationEnvelope.stepAtSpeed (modulationSpeed));
        if constexpr (runsFilterEnvelope)
            modulation.setSourceValue (targets->filterEnvelope, filterEnvelope.stepAtSpeed (filterSpeed));

        const float rate = increment * pitchTarget.output;

        if constexpr (runsModulationEnvelope)
            modulationSpeed = modulationEnvelope.setSpeed (modulationFollowsPitch ? rate : 1.0f);
        if constexpr (runsFilterEnvelope)
            filterSpeed = filterEnvelope.setSpeed (filterEnvelopeFollowsPitch ? rate : 1.0f);

        if constexpr (takesControlTicks)
        {
            if (controlCounter == 0)
            {
                if constexpr (isNoise)
                    noise.highpass.controlTick (synth->frequency, rate, signal, i);
                if constexpr (runsLayerFilter)
                {
                    tickRow[numTicks] = i;
                    tickFrequencyRow[numTicks] = targets->filterFrequency.output;
                    tickGainRow[numTicks] = clampFilterValue (soundFilterGainDb + targets->filterGain.output,
                                                              minFilterGainDb, maxFilterGainDb);
                    tickBandwidthRow[numTicks] =
                        clampFilterValue (soundFilterBandwidth + targets->filterBandwidth.output,
                                          minFilterBandwidthOctaves, maxFilterBandwidthOctaves);
                    ++numTicks;
                }
            }
            controlCounter = (controlCounter + 1) & 31;
        }

        if constexpr (noVolumeEnvelope)
            envelopeRow[i] = volumeEnvelope.level (0);
        else if constexpr (volumeFollowsPitch)
            envelopeRow[i] = volumeEnvelope.step (rate);
        else
            envelopeRow[i] = volumeEnvelope.step (1.0f);

        gainRow[i] = signedGain * gainTarget.output;
        panRow[i] = panTarget.output + soundPan;
        playPosition += (double) rate;
        if constexpr (isOscillator)
            oscillator.advance (rate, synth->frequency);
    }

    // A negative position (a negative pitch from outside input) is out of the data as well.
    if constexpr (isSample)
        if (SampleRowReader::readRow<isStereo> (*sample, channel0, channel1, end, positionRow, numSamples, signal,
                                                signal2))
            finished = true;

    if constexpr (isNoise)
        noise.highpass.finishBlock (signal, numSamples);
    if constexpr (runsLayerFilter)
        runLayerFilter (numTicks, numSamples, isStereo ? 2 : 1, rows);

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

    applyEndOfVoiceRule<isSample>();
}

template <bool isSample>
void ThudraGenerator::Voice::applyEndOfVoiceRule() noexcept
{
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

/* The loop of a sample voice whose every per-sample value but the play position is fixed for the
   call: no volume, modulation or filter envelope and no layer filter, as a new sample layer
   plays. The play rate, the gain and the pan that the general loop writes into rows are then the
   same numbers on every sample, so they are formed once, and each group of four samples goes from
   its positions straight to the panned output. Per sample these are the general loop's operations
   in its order: the position advance, the read (0 outside the active range), the read times the
   gain row (signed gain times the gain target, times the shaped volume level), the pan law. */
template <bool stereo>
void ThudraGenerator::Voice::renderSteadySample (int numSamples, RenderWorkRows& rows) noexcept
{
    const TriggerSample::Settings& s = *sampleSettings;
    const float* const d0 = s.sampleAudio->getChannelData (0);
    const float* const d1 = stereo ? s.sampleAudio->getChannelData (1) : nullptr;
    const auto end = (double) s.activeEnd;
    const auto step = (double) (increment * targets->pitch.output);
    const float gain = (signedGain * targets->gain.output) * AmplitudeCurve::apply (volumeEnvelope.level (0));
    panLaw.update (targets->pan.output + sound->pan);
    const PanLaw pan = panLaw;

    float* const left = rows[0];
    float* const right = rows[1];
    double position = playPosition;
    int i = 0;
#if PLVQ_SSE2
    const __m128 g = _mm_set1_ps (gain);
    const auto output = [&] (int at, __m128 x, __m128 y)
    {
        if constexpr (stereo)
        {
            _mm_storeu_ps (left + at, _mm_add_ps (_mm_mul_ps (_mm_set1_ps (pan.leftFromLeft), x),
                                                  _mm_mul_ps (_mm_set1_ps (pan.leftFromRight), y)));
            _mm_storeu_ps (right + at, _mm_add_ps (_mm_mul_ps (_mm_set1_ps (pan.rightFromLeft), x),
                                                   _mm_mul_ps (_mm_set1_ps (pan.rightFromRight), y)));
        }
        else
        {
            _mm_storeu_ps (left + at, _mm_mul_ps (_mm_set1_ps (pan.monoLeft), x));
            _mm_storeu_ps (right + at, _mm_mul_ps (_mm_set1_ps (pan.monoRight), x));
        }
    };

    // With a step of 0 or more the four positions of a group rise (or stay), so the first and the
    // last tell whether all four lie in the active range and outside both fades: the usual case,
    // read without the range masks and the fade gains.
    const bool rising = step >= 0.0;
    for (; i + 4 <= numSamples; i += 4)
    {
        const double p1 = position + step, p2 = p1 + step, p3 = p2 + step;
        const __m128d p01 = _mm_set_pd (p1, position), p23 = _mm_set_pd (p3, p2);
        if (rising && position >= 0.0 && position >= s.fadeInEnd && p3 < end && p3 <= s.fadeOutStart)
        {
            const SampleRowReader::Quad q (p01, p23);
            const __m128 x = _mm_mul_ps (SampleRowReader::interpolate (d0, q), g);
            output (i, x, stereo ? _mm_mul_ps (SampleRowReader::interpolate (d1, q), g) : x);
        }
        else
        {
            const SampleRowReader::Quad q (p01, p23, end);
            if (q.anyOutside())
                finished = true;
            const SampleRowReader::Fades fades (s, q);
            const __m128 x = _mm_mul_ps (q.keepInside (fades.apply (SampleRowReader::interpolate (d0, q))), g);
            output (i, x,
                    stereo ? _mm_mul_ps (q.keepInside (fades.apply (SampleRowReader::interpolate (d1, q))), g) : x);
        }
        position = p3 + step;
    }
#endif
    for (; i < numSamples; ++i)
    {
        float a = 0.0f, b = 0.0f;
        if (position < end && position >= 0.0)
            readSampleFrame<stereo> (s, d0, d1, position, a, b);
        else
            finished = true;
        position += step;

        const float x = a * gain;
        if constexpr (stereo)
        {
            const float y = b * gain;
            left[i] = pan.leftFromLeft * x + pan.leftFromRight * y;
            right[i] = pan.rightFromLeft * x + pan.rightFromRight * y;
        }
        else
        {
            left[i] = pan.monoLeft * x;
            right[i] = pan.monoRight * x;
        }
    }
    playPosition = position;
}

void ThudraGenerator::Voice::runLayerFilter (int numTicks, int numSamples, int numChannels,
                                             RenderWorkRows& rows) noexcept
{
    auto* const tickRow = reinterpret_cast<std::int32_t*> (rows[5]);
    float* const frequencyRow = rows[6];
    const float* const gainRow = rows[7];
    const float* const bandwidthRow = rows[8];
    tickRow[numTicks] = numSamples;

    // The frequency target is in octaves from the sound's frequency, read once per block.
    const float baseFrequency = (float) sound->filterFrequency;
    for (int j = 0; j < numTicks; ++j)
        frequencyRow[j] = clampFilterValue (baseFrequency * fastExp2 (frequencyRow[j]), minFilterFrequencyHz,
                                            maxFilterFrequencyHz);

    // The channel pointers for the in-place buffers; a run may start anywhere in the rows.
    float* channels[2] = { rows[0], rows[1] };
    const auto runFilter = [&] (int from, int to)
    {
        juce::AudioBuffer<float> run (channels, numChannels, from, to - from);
        layerFilter->process (run, 0.0);
    };

    Filter& filter = *layerFilter;
    int runStart = 0;
    for (int j = 0; j < numTicks && tickRow[j] < numSamples; ++j)
    {
        // A tick that brings the values the filter holds neither redesigns it nor cuts the run.
        if (frequencyRow[j] == (float) filter.frequencyHz && gainRow[j] == (float) filter.gainDb
            && bandwidthRow[j] == (float) filter.bandwidthOctaves)
            continue;

        filter.frequencyHz = (double) frequencyRow[j];
        filter.gainDb = (double) gainRow[j];
        filter.bandwidthOctaves = (double) bandwidthRow[j];
        filter.q = layerFilterQ;
        filter.dirty = true;
        runFilter (runStart, tickRow[j]);
        runStart = tickRow[j];
    }
    runFilter (runStart, numSamples);
}

template <std::size_t... I>
constexpr std::array<ThudraGenerator::Voice::VariantEntry, sizeof...(I)>
    ThudraGenerator::Voice::makeVariantTable (std::index_sequence<I...>) noexcept
{
    return { { VariantEntry { renderflags::sortedWords[I], &Voice::renderVariant<renderflags::sortedWords[I]> }... } };
}

const ThudraGenerator::Voice::VariantEntry* ThudraGenerator::Voice::findVariant (int word) noexcept
{
    static constexpr auto table = makeVariantTable (std::make_index_sequence<renderflags::numWords>());
    const auto* entry = std::lower_bound (table.begin(), table.end(), word,
                                          [] (const VariantEntry& e, int w) { return e.word < w; });
    return entry != table.end() && entry->word == word ? entry : nullptr;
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
