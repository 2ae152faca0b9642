/*
 * Plays one layer of a trigger sound (a sample or a synth) as a voice. The constructors give the
 * voice a room, either its own or one from a keeper, and build its layer filters. start must come
 * first: it holds the sound's settings block, checks that the room can hold it, and loads the
 * envelopes, modulation, filter, gain and play position. It then sums the render flags and looks
 * up a rendering variant for them. render and renderInto run that variant, or renderKernel when
 * none was found, and then apply any fade-out; releaseSound drops the hold once the voice has
 * finished.
 */
#include "voice/ThudraGeneratorVoice.h"

#include "dsp/Avx2.h"
#include "dsp/VectorOps.h"
#include "dsp/filters/FilterFactory.h"
#include "frame/ProcessWideObjects.h"
#include "sound/TriggerSynth.h"
#include "sound/modulation/FastExp2.h"

#include <cmath>

namespace plvq
{
// Owns a room of the largest capacity and points room at it, so the capacity test in start passes
// whenever any room could hold the sound.
ThudraGeneratorVoice::ThudraGeneratorVoice()
    : ownRoom (std::make_unique<VoiceRoom> (VoiceRoom::Capacity::largest())), room (ownRoom.get())
{
    makeLayerFilters();
}

ThudraGeneratorVoice::ThudraGeneratorVoice (VoiceRoomKeeper& keeperToUse, int index)
    : keeper (&keeperToUse), roomIndex (index), room (keeperToUse.takeRoom (index, roomGeneration))
{
    makeLayerFilters();
}

void ThudraGeneratorVoice::makeLayerFilters()
{
    // Wide reads are asked for here, but setWideReads keeps them only on a processor that runs
    // AVX2.
    setWideReads (true);

    // One filter of each layer type but the comb, so that a start only picks one; the comb (the
    // largest by far) comes with the room of a sound that uses it.
    for (int code = 1; code < combCode; ++code)
        layerFilters[(size_t) (code - 1)] = createFilterByType (code);
}

void ThudraGeneratorVoice::setWideReads (bool wide) noexcept
{
#if PLVQ_AVX2_READS
    // Both conditions are needed: a request for wide reads on a processor without AVX2 leaves them
    // off.
    wideReads = wide && processorRunsAvx2();
#else
    juce::ignoreUnused (wide);
#endif
}

// Active only when the source has rules and the envelope moves or holds a level: one segment with
// target 0 counts as inactive, so its flag bit is left out.
bool ThudraGeneratorVoice::envelopeIsActive (const VoiceEnvelope& voiceEnvelope,
                                               const ModulationEngine::Source& source) noexcept
{
    const auto& envelope = voiceEnvelope.envelope;
    return source.hasRules()
           && (envelope.getNumSegments() > 1
               || (envelope.getNumSegments() == 1 && envelope.segments[0].targetLevel != 0.0));
}

void ThudraGeneratorVoice::startLayerFilter (const TriggerSound::Settings& settings) noexcept
{
    const int code = settings.filterType;
    // Picks the comb from the room, types 1 to combCode - 1 from slots 0 onward, and otherwise no
    // filter; a null layerFilter makes the start return here and leaves the voice unfiltered.
    layerFilter = code == combCode                 ? room->comb.get()
                  : code >= 1 && code < combCode ? layerFilters[(size_t) (code - 1)].get()
                                                 : nullptr;
    if (layerFilter == nullptr)
        return;

    if (code == combCode)
        room->comb->renew();

    // The base preparation: two channels and the host rate. The comb's own prepare would grow its
    // rings for a higher rate, which is an allocation; its delay is clamped to the rings instead.
    layerFilter->Filter::prepare (sampleRate, 2);
    layerFilter->setPoles (settings.filterPoles);

    // The frequency target works in octaves through fastExp2: a base of 1000 Hz with a target
    // output of 1 gives about 2000 Hz before clamping. Gain and bandwidth instead add their target
    // outputs.
    const float frequency = (float) settings.filterFrequency * fastExp2 (room->targets.filterFrequency.output);
    const float gainDb = (float) settings.filterGain + room->targets.filterGain.output;
    const float bandwidth = (float) settings.filterBandwidth + room->targets.filterBandwidth.output;
    layerFilter->frequencyHz = (double) clampFilterValue (frequency, minFilterFrequencyHz, maxFilterFrequencyHz);
    layerFilter->gainDb = (double) clampFilterValue (gainDb, minFilterGainDb, maxFilterGainDb);
    layerFilter->bandwidthOctaves =
        (double) clampFilterValue (bandwidth, minFilterBandwidthOctaves, maxFilterBandwidthOctaves);
    layerFilter->q = layerFilterQ;
    // Marking the filter dirty and computing the coefficients before reset sets the new values
    // first and then clears any state left over from the last note.
    layerFilter->dirty = true;
    layerFilter->calcCoefficients();
    layerFilter->reset();
}

ThudraGeneratorVoice::~ThudraGeneratorVoice() { sound.reset(); }

float ThudraGeneratorVoice::getGainTargetOutput() const noexcept { return room->targets.gain.output; }

float ThudraGeneratorVoice::getPitchTargetOutput() const noexcept { return room->targets.pitch.output; }

void ThudraGeneratorVoice::start (TriggerSound* soundToPlay, int triggerNumberOfHit, bool gate,
                                    const float* sourceValues, double startOffsetSeconds, double hostSampleRate,
                                    float pitchRatio, float gain) noexcept
{
    triggerNumber = triggerNumberOfHit;
    // A non-finite gain becomes 0, so the voice renders silence instead of NaN.
    renderGain = std::isfinite (gain) ? gain : 0.0f;
    finished = false;

    // A new hold takes the sound's newest block; everything below is read from that one block.
    sound = TriggerSound::SettingsHold (TriggerSound::Ptr (soundToPlay));
    const auto& settings = *sound.get();

    // The room is taken after the block: the keeper made one that holds the block before the
    // block was published.
    if (keeper != nullptr)
        room = keeper->takeRoom (roomIndex, roomGeneration);
    // When the room cannot hold the sound, the voice ends at once with no hold and no flags;
    // render then sees no sound and clears its rows.
    if (! room->capacity.holds (VoiceRoomKeeper::needsOf (settings, room->capacity.envelopePoints)))
    {
        releaseSound();
        flags = 0;
        variant = nullptr;
        finished = true;
        return;
    }

    sampleSettings = sound.getAs<TriggerSample::Settings>();
    synthSettings = sound.getAs<TriggerSynth::Settings>();

    // A rate that is not positive or not finite falls back to 44100, which keeps samplePeriod and
    // fadeFactor finite.
    sampleRate = (hostSampleRate > 0.0 && std::isfinite (hostSampleRate)) ? hostSampleRate : 44100.0;
    samplePeriod = 1.0 / sampleRate;
    // Raised to the power fadeOutSeconds * sampleRate, this factor equals fadeOutFloor, so a fade
    // starting at 1 reaches the floor after fadeOutSeconds.
    fadeFactor = std::pow (fadeOutFloor, 1.0 / (fadeOutSeconds * sampleRate));
    oscillator.setSampleRate (sampleRate);

    room->volumeEnvelope.copyFrom (settings.volumeEnvelope, sampleRate);
    room->modulationEnvelope.copyFrom (settings.modEnvelope, sampleRate);
    room->filterEnvelope.copyFrom (settings.filterEnvelope, sampleRate);
    // With a gate the loop acts as the sustain; without one the loop is cleared, so the envelope
    // runs straight through.
    room->volumeEnvelope.envelope.loopIsSustain = gate;
    if (! gate)
        room->volumeEnvelope.envelope.setLoop (-1, -1);

    room->modulation.loadRules (settings.userRules.get(), settings.fixedRules.data(), TriggerSound::numFixedRules);
    room->modulation.startSourceValues (sourceValues, modulationsource::numIds, sharedRandom);

    for (auto* envelope : { &room->volumeEnvelope, &room->filterEnvelope, &room->modulationEnvelope })
        envelope->setLevelBases();

    if (synthSettings != nullptr)
    {
        for (auto* envelope : { &room->volumeEnvelope, &room->modulationEnvelope, &room->filterEnvelope })
            envelope->envelope.pitchTrack = false;
        oscillator.startWaveform (synthSettings->oscType);
        noise.start (sampleRate, synthSettings->frequency, room->targets.pitch.output);
    }

    const double offsetMs = startOffsetSeconds * 1000.0;
    for (auto* envelope : { &room->volumeEnvelope, &room->modulationEnvelope, &room->filterEnvelope })
        envelope->envelope.start (offsetMs);

    startLayerFilter (settings);

    layerGain = settings.gain;
    // For a sample, the increment is in samples of the sample's audio per host sample. A 48000 Hz
    // sample on a 44100 Hz host at ratio 1 gives about 1.088.
    increment = pitchRatio * settings.pitchRatio;
    if (sampleSettings != nullptr)
    {
        if (sampleSettings->phaseInvert)
            layerGain = -layerGain;
        increment *= (float) (samplePeriod * sampleSettings->sampleAudio->sampleRate);
    }
    signedGain = layerGain * renderGain;

    playPosition = sampleSettings != nullptr ? (double) sampleSettings->activeStart : 0.0;
    // The offset moves the start forward by the samples it covers. With an offset of 0.01 s at
    // 44100 Hz, an increment of 1 and a pitch output of 1, play starts 441 samples past
    // activeStart.
    if (startOffsetSeconds != 0.0 && std::isfinite (startOffsetSeconds))
        playPosition += (double) increment * (startOffsetSeconds * sampleRate) * (double) room->targets.pitch.output;

    fadeGain = 0.0;
    controlCounter = 1;

    if (sampleSettings != nullptr)
    {
        flags = sampleSettings->sampleAudio->getNumChannels() > 1 ? (renderflags::sample | renderflags::stereo)
                                                                  : renderflags::sample;
        // A volume envelope of fewer than two segments sets noVolumeEnvelope, and release then
        // fades the voice out instead of releasing the envelope.
        if (room->volumeEnvelope.envelope.getNumSegments() < 2)
            flags |= renderflags::noVolumeEnvelope;
        else if (room->volumeEnvelope.envelope.pitchTrack)
            flags |= renderflags::volumeFollowsPitch;
    }
    else
    {
        flags = synthSettings != nullptr ? renderflags::synthWord (synthSettings->oscType) : 0;
    }

    // The envelope bits. Synth copies had their pitch-tracking flags cleared above, so only a
    // sample voice gets a tracking bit. A filter type outside 1..8 has no filter: the voice plays
    // unfiltered, without the filter and filter-envelope bits.
    if (envelopeIsActive (room->modulationEnvelope, room->targets.modulationEnvelope))
        flags |= room->modulationEnvelope.envelope.pitchTrack ? (renderflags::modulationEnvelope
                                                           | renderflags::modulationEnvelopeFollowsPitch)
                                                        : renderflags::modulationEnvelope;
    if (layerFilter != nullptr)
    {
        if (envelopeIsActive (room->filterEnvelope, room->targets.filterEnvelope))
            flags |= room->filterEnvelope.envelope.pitchTrack ? (renderflags::filterEnvelope
                                                           | renderflags::filterEnvelopeFollowsPitch)
                                                        : renderflags::filterEnvelope;
        flags |= renderflags::layerFilter;
    }
    // findVariant can return null; render then falls back to renderKernel with these flags.
    variant = findVariant (flags);
}

void ThudraGeneratorVoice::release() noexcept
{
    if ((flags & flagNoVolumeEnvelope) != 0)
        startFadeOut();
    else
        room->volumeEnvelope.envelope.release();
}

void ThudraGeneratorVoice::stop() noexcept
{
    releaseSound();
    finished = true;
}

void ThudraGeneratorVoice::releaseSound() noexcept
{
    sound.reset();
    sampleSettings = nullptr;
    synthSettings = nullptr;
}

void ThudraGeneratorVoice::render (int numSamples, RenderWorkRows& rows) noexcept
{
    // The count is clamped to the rows, so a count that is too large or negative never writes past
    // them.
    numSamples = juce::jlimit (0, rows.getMaxSamples(), numSamples);
    float* left = rows[0];
    float* right = rows[1];

    if (! sound)
    {
        vec::clear (left, numSamples);
        vec::clear (right, numSamples);
        return;
    }

    if (variant != nullptr)
        (this->*(variant->variant)) (numSamples, rows);
    else
        renderKernel (flags, numSamples, rows);

    // The fade multiplies what the variant wrote, one sample at a time, each step after the decay
    // of the last. Returning here skips endCall, so the removal check does not restart a fade that
    // is already running.
    if (fadeGain != 0.0)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float g = (float) fadeGain;
            left[i] *= g;
            right[i] *= g;
            fadeGain *= fadeFactor;
        }
        if (fadeGain < fadeOutFloor)
        {
            finished = true;
            fadeGain = 0.0;
        }
        if (finished)
            releaseSound();
        return;
    }

    endCall();
}

void ThudraGeneratorVoice::endCall() noexcept
{
    // A sound removed from the pool fades its voices from the next call on.
    const auto* playedSound = sound.getSound();
    // Only a voice that is not fading yet starts the fade, and only when the sound is removed with
    // fadeOutOnRemoval set.
    if (fadeGain == 0.0 && playedSound->removed.load (std::memory_order_relaxed)
        && playedSound->fadeOutOnRemoval.load (std::memory_order_relaxed))
        fadeGain = 1.0;

    if (finished)
        releaseSound();
}

int ThudraGeneratorVoice::samplesSurelySounding (int maxSamples) const noexcept
{
    // A synth ends only with its volume envelope (or a fade-out); the steady loops step that
    // envelope at a pitch factor of 1 with the speed its targets hold for the call.
    constexpr int movingTargets = renderflags::modulationEnvelope | renderflags::filterEnvelope;
    // Only a synth with a steady variant, no fade and no modulation or filter envelope gets a
    // count; every other case answers 0.
    if (! sound || fadeGain != 0.0 || variant == nullptr || (flags & flagSynth) == 0 || (flags & movingTargets) != 0)
        return 0;

    return room->volumeEnvelope.stepsSurelyRunning (1.0f, maxSamples);
}

void ThudraGeneratorVoice::renderInto (int numSamples, RenderWorkRows& rows, float* left, float* right) noexcept
{
    numSamples = juce::jlimit (0, rows.getMaxSamples(), numSamples);
    // The adding variant writes into left and right directly, so it is used only without a fade,
    // because the fade scales rows after rendering. Every other case renders into rows and adds
    // them.
    if (sound && fadeGain == 0.0 && variant != nullptr && variant->adding != nullptr)
    {
        (this->*(variant->adding)) (numSamples, left, right);
        endCall();
        return;
    }

    render (numSamples, rows);
    vec::add (left, rows[0], numSamples);
    vec::add (right, rows[1], numSamples);
}
} // namespace plvq
