#include "voice/ThudraGeneratorVoice.h"

#include "dsp/VectorOps.h"
#include "sound/modulation/FastExp2.h"
#include "voice/AmplitudeCurve.h"
#include "voice/SampleRowReaderWide.h"
#include "voice/SteadySampleRun.h"
#include "voice/SteadySineRun.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace plvq
{
/* One render loop, compiled once per render-flags word: every feature is a compile-time branch,
   so the per-sample loop tests no flag. A sample word with nothing that changes within a call but
   the position takes the steady loop, the other sample words the sample loop, synth words the
   synth loops. */
template <int word>
void ThudraGeneratorVoice::renderVariant (int numSamples, RenderWorkRows& rows) noexcept
{
    constexpr bool isSample = (word & renderflags::sample) != 0;
    constexpr bool isStereo = isSample && (word & renderflags::stereo) != 0;
    constexpr bool isSteadySample = isSample && (word & renderflags::noVolumeEnvelope) != 0
                                    && (word & (renderflags::modulationEnvelope | renderflags::filterEnvelope
                                                | renderflags::layerFilter))
                                           == 0;

    if constexpr (isSteadySample)
    {
        renderSteadySample<isStereo> (numSamples, rows);
        applyEndOfVoiceRule<isSample>();
    }
    else if constexpr (isSample)
    {
        renderSample<word> (numSamples, rows);
    }
    else
    {
        renderSynth<word> (numSamples, rows);
    }
}

/* The sample loop. Per sample, in this order: the play position; the modulation envelope's step
   and its hand-off to source 2; the filter envelope's step and its hand-off to source 3; the play
   rate; the next speed factors of those two envelopes; the control tick; the volume level; the
   gain and pan rows; the position advance. Then over whole rows: the sample reads at the stored
   positions, four at a time, and finishRows. */
template <int word>
void ThudraGeneratorVoice::renderSample (int numSamples, RenderWorkRows& rows) noexcept
{
    constexpr bool isStereo = (word & renderflags::stereo) != 0;
    constexpr bool volumeFollowsPitch = (word & renderflags::volumeFollowsPitch) != 0;
    constexpr bool noVolumeEnvelope = (word & renderflags::noVolumeEnvelope) != 0;
    constexpr bool runsModulationEnvelope = (word & renderflags::modulationEnvelope) != 0;
    constexpr bool modulationFollowsPitch = (word & renderflags::modulationEnvelopeFollowsPitch) != 0;
    constexpr bool runsFilterEnvelope = (word & renderflags::filterEnvelope) != 0;
    constexpr bool filterEnvelopeFollowsPitch = (word & renderflags::filterEnvelopeFollowsPitch) != 0;
    constexpr bool runsLayerFilter = (word & renderflags::layerFilter) != 0;

    float* const signal = rows[0];
    float* const signal2 = rows[1];
    float* const envelopeRow = rows[2];
    float* const gainRow = rows[3];
    float* const panRow = rows[4];
    [[maybe_unused]] double* const positionRow = rows.positions();
    [[maybe_unused]] int numTicks = 0;

    const auto& settings = *sound.get();
    const float soundPan = settings.pan;
    const ModulationEngine::Target& pitchTarget = room->targets.pitch;
    const ModulationEngine::Target& gainTarget = room->targets.gain;
    const ModulationEngine::Target& panTarget = room->targets.pan;

    // The word's channel count came from this same held block, so channel 1 exists when read.
    const TriggerSample::Settings* sample = sampleSettings;
    const float* channel0 = sample->sampleAudio->getChannelData (0);
    [[maybe_unused]] const float* channel1 = isStereo ? sample->sampleAudio->getChannelData (1) : nullptr;
    const auto end = (double) sample->activeEnd;

    // The speeds the two envelope sources stored for their next step, carried in registers.
    [[maybe_unused]] double modulationSpeed = room->modulationEnvelope.envelope.speed;
    [[maybe_unused]] double filterSpeed = room->filterEnvelope.envelope.speed;

    for (int i = 0; i < numSamples; ++i)
    {
        positionRow[i] = playPosition;

        // The two envelope sources step with the speed written in the previous sample and hand
        // their value on at once, so every reader below sees this sample's room->modulation.
        if constexpr (runsModulationEnvelope)
            room->modulation.setSourceValue (room->targets.modulationEnvelope, room->modulationEnvelope.stepAtSpeed (modulationSpeed));
        if constexpr (runsFilterEnvelope)
            room->modulation.setSourceValue (room->targets.filterEnvelope, room->filterEnvelope.stepAtSpeed (filterSpeed));

        const float rate = increment * pitchTarget.output;

        if constexpr (runsModulationEnvelope)
            modulationSpeed = room->modulationEnvelope.setSpeed (modulationFollowsPitch ? rate : 1.0f);
        if constexpr (runsFilterEnvelope)
            filterSpeed = room->filterEnvelope.setSpeed (filterEnvelopeFollowsPitch ? rate : 1.0f);

        if constexpr (runsLayerFilter)
        {
            if (controlCounter == 0)
                recordFilterTick (rows, numTicks, i);
            controlCounter = (controlCounter + 1) & 31;
        }

        if constexpr (noVolumeEnvelope)
            envelopeRow[i] = room->volumeEnvelope.level (0);
        else if constexpr (volumeFollowsPitch)
            envelopeRow[i] = room->volumeEnvelope.step (rate);
        else
            envelopeRow[i] = room->volumeEnvelope.step (1.0f);

        gainRow[i] = signedGain * gainTarget.output;
        panRow[i] = panTarget.output + soundPan;
        playPosition += (double) rate;
    }

    // A negative position (a negative pitch from outside input) is out of the data as well.
    if (readSampleRow<isStereo> (*sample, channel0, channel1, end, positionRow, numSamples, signal, signal2))
        finished = true;

    finishRows<word> (numTicks, numSamples, rows);
}

/* The layer filter's control point at sample i: the index and the filter's frequency target,
   gain and bandwidth as they stand, into rows 5 to 8 (the index row holds int32 entries in the
   generator's float storage; it is only ever read back as int32). */
void ThudraGeneratorVoice::recordFilterTick (RenderWorkRows& rows, int& numTicks, int i) noexcept
{
    const auto& settings = *sound.get();
    reinterpret_cast<std::int32_t*> (rows[5])[numTicks] = i;
    rows[6][numTicks] = room->targets.filterFrequency.output;
    rows[7][numTicks] = clampFilterValue ((float) settings.filterGain + room->targets.filterGain.output,
                                          minFilterGainDb, maxFilterGainDb);
    rows[8][numTicks] = clampFilterValue ((float) settings.filterBandwidth + room->targets.filterBandwidth.output,
                                          minFilterBandwidthOctaves, maxFilterBandwidthOctaves);
    ++numTicks;
}

/* What every loop of a word with per-sample rows ends with, over whole rows: the noise's high
   pass, the layer filter, the amplitude curve, the gain products, the pan law and the
   end-of-voice rule. */
template <int word>
void ThudraGeneratorVoice::finishRows (int numTicks, int numSamples, RenderWorkRows& rows) noexcept
{
    constexpr bool isSample = (word & renderflags::sample) != 0;
    constexpr bool isStereo = isSample && (word & renderflags::stereo) != 0;
    constexpr bool isNoise = ! isSample && (word & renderflags::noise) != 0;
    constexpr bool runsLayerFilter = (word & renderflags::layerFilter) != 0;
    float* const signal = rows[0];
    float* const signal2 = rows[1];
    float* const envelopeRow = rows[2];
    float* const gainRow = rows[3];
    const float* const panRow = rows[4];

    if constexpr (isNoise)
        noise.highpass.finishBlock (signal, numSamples);
    if constexpr (runsLayerFilter)
        runLayerFilter (numTicks, numSamples, isStereo ? 2 : 1, rows);
    else
        juce::ignoreUnused (numTicks);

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

/* The loops of a synth word, in the per-sample order of the sample loop above with the source
   values taken out of it: the noise is drawn for the whole call first (its draws depend on
   nothing else), and the oscillator only records the phase and increment each sample reads, its
   values formed afterwards over the whole row (the sine four at a time). Where no envelope moves
   a target within the call (no modulation or filter envelope), the play rate, the gain and the
   pan hold for the call: the loop keeps the volume envelope, the play position and the phase,
   three independent chains, and the control ticks go by in steps of 32. Every value is computed
   with the same operations in the same order as one sample at a time, so the output is the same
   to the bit. */
template <int word>
void ThudraGeneratorVoice::renderSynth (int numSamples, RenderWorkRows& rows) noexcept
{
    constexpr bool isNoise = (word & renderflags::noise) != 0;
    constexpr bool isOscillator = ! isNoise;
    constexpr int noiseColour = word & (renderflags::pinkNoise | renderflags::whiteNoise | renderflags::brownNoise);
    constexpr int waveform = (word & renderflags::triangleOscillator) != 0 ? PolyBLEP::triangleCode
                             : (word & renderflags::squareOscillator) != 0 ? PolyBLEP::squareCode
                             : (word & renderflags::sawOscillator) != 0    ? PolyBLEP::sawCode
                                                                           : PolyBLEP::sineCode;
    constexpr bool recordsIncrements = isOscillator && waveform != PolyBLEP::sineCode;
    constexpr bool runsModulationEnvelope = (word & renderflags::modulationEnvelope) != 0;
    constexpr bool runsFilterEnvelope = (word & renderflags::filterEnvelope) != 0;
    constexpr bool runsLayerFilter = (word & renderflags::layerFilter) != 0;
    constexpr bool takesControlTicks = runsLayerFilter || isNoise;
    constexpr bool steady = ! runsModulationEnvelope && ! runsFilterEnvelope;

    float* const signal = rows[0];
    float* const envelopeRow = rows[2];
    float* const gainRow = rows[3];
    float* const panRow = rows[4];
    double* const phaseRow = rows.positions();
    double* const incrementRow = rows.increments();
    int numTicks = 0;

    const auto& settings = *sound.get();
    const TriggerSynth::Settings& synth = *synthSettings;
    const float soundPan = settings.pan;
    const ModulationEngine::Target& pitchTarget = room->targets.pitch;
    const ModulationEngine::Target& gainTarget = room->targets.gain;
    const ModulationEngine::Target& panTarget = room->targets.pan;

    if constexpr (renderflags::isSteadySine (word))
    {
        // Nothing stands between the sine and the gain: one pass forms each sample's output.
        renderSteadySine<false> (numSamples, signal, rows[1]);
        return;
    }

    if constexpr (isNoise)
        for (int i = 0; i < numSamples; ++i)
            signal[i] = noise.next<noiseColour>();

    // The control tick at sample i, when the control counter reads 0 there.
    [[maybe_unused]] const auto controlTick = [&] (int i, float rate)
    {
        if constexpr (isNoise)
            noise.highpass.controlTick (synth.frequency, rate, signal, i);
        if constexpr (runsLayerFilter)
            recordFilterTick (rows, numTicks, i);
    };

    if constexpr (steady)
    {
        const float rate = increment * pitchTarget.output;
        const auto positionStep = (double) rate;
        double position = playPosition;

        if constexpr (isOscillator)
        {
            const double phaseStep = oscillator.incrementFor (rate, synth.frequency);
            double phase = oscillator.phase;
            room->volumeEnvelope.stepRow (1.0f, envelopeRow, numSamples, [&] (int i) {
                phaseRow[i] = phase;
                phase = PolyBLEP::wrapped (phase + phaseStep);
                position += positionStep;
            });
            if (numSamples > 0)
            {
                if constexpr (recordsIncrements)
                {
                    incrementRow[0] = oscillator.phaseIncrement;
                    for (int i = 1; i < numSamples; ++i)
                        incrementRow[i] = phaseStep;
                }
                oscillator.phaseIncrement = phaseStep;
                oscillator.phase = phase;
            }
        }
        else
        {
            room->volumeEnvelope.stepRow (1.0f, envelopeRow, numSamples, [&] (int) { position += positionStep; });
        }
        playPosition = position;

        if constexpr (takesControlTicks)
        {
            for (int i = (32 - controlCounter) & 31; i < numSamples; i += 32)
                controlTick (i, rate);
            controlCounter = (controlCounter + numSamples) & 31;
        }

    }
    else
    {
        [[maybe_unused]] double modulationSpeed = room->modulationEnvelope.envelope.speed;
        [[maybe_unused]] double filterSpeed = room->filterEnvelope.envelope.speed;

        for (int i = 0; i < numSamples; ++i)
        {
            if constexpr (isOscillator)
            {
                phaseRow[i] = oscillator.phase;
                if constexpr (recordsIncrements)
                    incrementRow[i] = oscillator.phaseIncrement;
            }

            if constexpr (runsModulationEnvelope)
                room->modulation.setSourceValue (room->targets.modulationEnvelope,
                                           room->modulationEnvelope.stepAtSpeed (modulationSpeed));
            if constexpr (runsFilterEnvelope)
                room->modulation.setSourceValue (room->targets.filterEnvelope, room->filterEnvelope.stepAtSpeed (filterSpeed));

            const float rate = increment * pitchTarget.output;

            if constexpr (runsModulationEnvelope)
                modulationSpeed = room->modulationEnvelope.setSpeed (1.0f);
            if constexpr (runsFilterEnvelope)
                filterSpeed = room->filterEnvelope.setSpeed (1.0f);

            if constexpr (takesControlTicks)
            {
                if (controlCounter == 0)
                    controlTick (i, rate);
                controlCounter = (controlCounter + 1) & 31;
            }

            envelopeRow[i] = room->volumeEnvelope.step (1.0f);
            gainRow[i] = signedGain * gainTarget.output;
            panRow[i] = panTarget.output + soundPan;
            playPosition += (double) rate;
            if constexpr (isOscillator)
                oscillator.advance (rate, synth.frequency);
        }
    }

    if constexpr (isOscillator)
        oscillator.valuesForRow<waveform> (phaseRow, incrementRow, signal, numSamples);

    if constexpr (steady)
    {
        // The gain and pan rows would hold one value each: the products and the pan law take it
        // as it stands (gain times the shaped level, then the signal times that).
        if constexpr (isNoise)
            noise.highpass.finishBlock (signal, numSamples);
        if constexpr (runsLayerFilter)
            runLayerFilter (numTicks, numSamples, 1, rows);

        AmplitudeCurve::applyToRow (envelopeRow, numSamples);
        const float gain = signedGain * gainTarget.output;
        float* __restrict out = signal;
        const float* __restrict levels = envelopeRow;
        for (int i = 0; i < numSamples; ++i)
            out[i] = out[i] * (gain * levels[i]);
        panLaw.processMonoAt (panTarget.output + soundPan, signal, rows[1], numSamples);
        applyEndOfVoiceRule<false>();
    }
    else
    {
        finishRows<word> (numTicks, numSamples, rows);
    }
}

/* The steady sine loop: the rate, gain and pan of the call, the volume envelope's runs with the
   phase beside them (SteadySineRun), and the play position, in the operations of renderSynth's
   steady loop and its row stages. */
template <bool adding>
void ThudraGeneratorVoice::renderSteadySine (int numSamples, float* left, float* right) noexcept
{
    const float rate = increment * room->targets.pitch.output;
    panLaw.update (room->targets.pan.output + sound->pan);
    SteadySineRun<adding> run { oscillator.phase,
                                oscillator.incrementFor (rate, synthSettings->frequency),
                                signedGain * room->targets.gain.output,
                                panLaw.monoLeft,
                                panLaw.monoRight,
                                left,
                                right,
                                wideReads };

    if (numSamples == 1)
    {
        // The level window renders its group one sample at a time: the envelope's own step
        // serves it without setting up a run.
        run.single (0, room->volumeEnvelope.step (1.0f));
    }
    else
    {
        room->volumeEnvelope.stepRuns (
            1.0f, numSamples,
            [&run] (int first, int count, double& progress, double step, const VoiceEnvelope::LevelLine& line,
                    float& lastShape) { return run.straight (first, count, progress, step, line, lastShape); },
            [&run] (int i, float level) { run.single (i, level); });
    }

    if (numSamples > 0)
    {
        oscillator.phaseIncrement = run.phaseStep;
        oscillator.phase = run.phase;

        // The play position takes one step per sample; where every sum is exact, all at once
        // (a short call, as in the level window's single samples, steps rather than checks).
        const auto positionStep = (double) rate;
        if (numSamples > 16 && SteadySampleRun::stepsAreExact (playPosition, positionStep, numSamples))
            playPosition = playPosition + (double) numSamples * positionStep;
        else
            for (int i = 0; i < numSamples; ++i)
                playPosition += positionStep;
    }
    applyEndOfVoiceRule<false>();
}

template <int word>
constexpr ThudraGeneratorVoice::AddingVariant ThudraGeneratorVoice::addingVariantOf() noexcept
{
    if constexpr (renderflags::isSteadySine (word))
        return &ThudraGeneratorVoice::renderSteadySine<true>;
    else
        return nullptr;
}

template <bool stereo>
bool ThudraGeneratorVoice::readSampleRow (const TriggerSample::Settings& s, const float* d0, const float* d1,
                                            double end, const double* positions, int n, float* out0,
                                            float* out1) const noexcept
{
#if PLVQ_AVX2_READS
    if (wideReads)
        return SampleRowReaderWide::readRow<stereo> (s, d0, d1, end, positions, n, out0, out1);
#endif
    return SampleRowReader::readRow<stereo> (s, d0, d1, end, positions, n, out0, out1);
}

template <bool isSample>
void ThudraGeneratorVoice::applyEndOfVoiceRule() noexcept
{
    // A synth ends with its volume envelope; a sample only when that envelope ends silent (one
    // ending at another level holds it until the sample ends).
    if (room->volumeEnvelope.envelope.isFinished())
    {
        if constexpr (isSample)
        {
            if (room->volumeEnvelope.lastStoredLevel() == 0.0)
                finished = true;
        }
        else
        {
            finished = true;
        }
    }
}

/* The loop of a sample voice whose every per-sample value but the play position is fixed for the
   call (SteadySampleRun): the play rate, the gain row's value (signed gain times the gain target,
   times the shaped volume level) and the pan are formed once. */
template <bool stereo>
void ThudraGeneratorVoice::renderSteadySample (int numSamples, RenderWorkRows& rows) noexcept
{
    const TriggerSample::Settings& s = *sampleSettings;
    const auto step = (double) (increment * room->targets.pitch.output);
    const float gain = (signedGain * room->targets.gain.output) * AmplitudeCurve::apply (room->volumeEnvelope.level (0));
    panLaw.update (room->targets.pan.output + sound->pan);

    SteadySampleRun run { s, s.sampleAudio->getChannelData (0), stereo ? s.sampleAudio->getChannelData (1) : nullptr,
                          (double) s.activeEnd, step, gain, panLaw, rows[0], rows[1], playPosition };
    run.exactSteps = SteadySampleRun::stepsAreExact (playPosition, step, numSamples);
    run.render<stereo> (wideReads, 0, numSamples);
    if (run.outside)
        finished = true;
    playPosition = run.position;
}

void ThudraGeneratorVoice::runLayerFilter (int numTicks, int numSamples, int numChannels,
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
constexpr std::array<ThudraGeneratorVoice::VariantEntry, sizeof...(I)>
    ThudraGeneratorVoice::makeVariantTable (std::index_sequence<I...>) noexcept
{
    return { { VariantEntry { renderflags::sortedWords[I],
                              &ThudraGeneratorVoice::renderVariant<renderflags::sortedWords[I]>,
                              addingVariantOf<renderflags::sortedWords[I]>() }... } };
}

const ThudraGeneratorVoice::VariantEntry* ThudraGeneratorVoice::findVariant (int word) noexcept
{
    static constexpr auto table = makeVariantTable (std::make_index_sequence<renderflags::numWords>());
    const auto* entry = std::lower_bound (table.begin(), table.end(), word,
                                          [] (const VariantEntry& e, int w) { return e.word < w; });
    return entry != table.end() && entry->word == word ? entry : nullptr;
}

bool ThudraGeneratorVoice::hasRenderVariant (int word) noexcept { return findVariant (word) != nullptr; }

void ThudraGeneratorVoice::renderKernel (int word, int numSamples, RenderWorkRows& rows) noexcept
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
