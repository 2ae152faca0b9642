#include "voice/ThudraGeneratorVoice.h"

#include "dsp/VectorOps.h"
#include "frame/ProcessWideObjects.h"
#include "generator/sound/TriggerSynth.h"

#include <cmath>

namespace plvq
{
namespace
{
    /** The volume envelope's level (0..1) as an amplitude: 0 gives 0, 1 gives 1, 0.5 about -20 dB. */
    inline float amplitudeCurve (float x) noexcept
    {
        const float xx = x * x;
        return ((2.266927f * x - 3.2364821f) * xx + (2.373033f * x - 0.54234707f)) * xx + 0.13886917f * x;
    }

    int synthFlags (int oscType) noexcept
    {
        switch (oscType)
        {
            case 0: return 0x4002;
            case 1: return 0x8002;
            case 2: return 0x20002;
            case 3: return 0x10002;
            case 4: return 0x1a;
            case 5: return 0x2a;
            case 6: return 0x4a;
            default: return ThudraGenerator::Voice::flagSynth;
        }
    }
} // namespace

/** The target and source records the voice registers with its engine: the six plain targets
    that rules may feed, and the two envelope sources. */
struct ThudraGenerator::Voice::Targets
{
    ModulationEngine::Target gain { modulationtarget::gain };
    ModulationEngine::Target pitch { modulationtarget::pitch };
    ModulationEngine::Target filterFrequency { modulationtarget::filterFrequency };
    ModulationEngine::Target filterBandwidth { modulationtarget::filterBandwidth };
    ModulationEngine::Target filterGain { modulationtarget::filterGain };
    ModulationEngine::Target pan { modulationtarget::panorama };
    ModulationEngine::Source modulationEnvelope { modulationsource::modulationEnvelope };
    ModulationEngine::Source filterEnvelope { modulationsource::filterEnvelope };
};

ThudraGenerator::Voice::Voice() : targets (std::make_unique<Targets>())
{
    for (auto* target : { &targets->gain, &targets->pitch, &targets->filterFrequency, &targets->filterBandwidth,
                          &targets->filterGain, &targets->pan })
        modulation.addTarget (target);

    modulation.addSource (&targets->modulationEnvelope);
    modulation.addSource (&targets->filterEnvelope);

    for (auto* envelope : { &volumeEnvelope, &modulationEnvelope, &filterEnvelope })
        envelope->reserveForVoice();
}

ThudraGenerator::Voice::~Voice()
{
    // The rules point into the target records: empty them before the records go.
    modulation.clearRules();
    sound.reset();
}

float ThudraGenerator::Voice::getGainTargetOutput() const noexcept { return targets->gain.output; }

float ThudraGenerator::Voice::getPitchTargetOutput() const noexcept { return targets->pitch.output; }

void ThudraGenerator::Voice::start (TriggerSound* soundToPlay, int triggerNumberOfHit, bool gate,
                                    const float* sourceValues, double startOffsetSeconds, double hostSampleRate,
                                    float pitchRatio, float gain) noexcept
{
    triggerNumber = triggerNumberOfHit;
    renderGain = gain;
    finished = false;

    sound = TriggerSound::SettingsHold (TriggerSound::Ptr (soundToPlay));
    const auto& settings = *sound.get();
    sampleSettings = sound.getAs<TriggerSample::Settings>();
    const auto* synthSettings = sound.getAs<TriggerSynth::Settings>();

    sampleRate = (hostSampleRate > 0.0 && std::isfinite (hostSampleRate)) ? hostSampleRate : 44100.0;
    samplePeriod = 1.0 / sampleRate;
    fadeFactor = std::pow (fadeOutFloor, 1.0 / (fadeOutSeconds * sampleRate));

    volumeEnvelope.copyFrom (settings.volumeEnvelope);
    modulationEnvelope.copyFrom (settings.modEnvelope);
    filterEnvelope.copyFrom (settings.filterEnvelope);
    for (auto* envelope : { &volumeEnvelope, &modulationEnvelope, &filterEnvelope })
        envelope->setSampleRate (sampleRate);

    volumeEnvelope.loopIsSustain = gate;
    if (! gate)
        volumeEnvelope.setLoop (-1, -1);

    modulation.loadRules (settings.userRules.get(), settings.fixedRules.data(), TriggerSound::numFixedRules);
    modulation.startSourceValues (sourceValues, modulationsource::numIds, sharedRandom);

    if (sampleSettings == nullptr)
        for (auto* envelope : { &volumeEnvelope, &modulationEnvelope, &filterEnvelope })
            envelope->pitchTrack = false;

    const double offsetMs = startOffsetSeconds * 1000.0;
    for (auto* envelope : { &volumeEnvelope, &modulationEnvelope, &filterEnvelope })
        envelope->start (offsetMs);

    layerGain = settings.gain;
    increment = pitchRatio * settings.pitchRatio;
    if (sampleSettings != nullptr)
    {
        if (sampleSettings->phaseInvert)
            layerGain = -layerGain;
        increment *= (float) (samplePeriod * sampleSettings->sampleAudio->sampleRate);
    }
    effectiveGain = layerGain * renderGain;

    playPosition = sampleSettings != nullptr ? (double) sampleSettings->activeStart : 0.0;
    if (startOffsetSeconds != 0.0 && std::isfinite (startOffsetSeconds))
        playPosition += (double) increment * (startOffsetSeconds * sampleRate) * (double) targets->pitch.output;

    fadeGain = 0.0;

    if (sampleSettings != nullptr)
    {
        flags = flagSample | (sampleSettings->sampleAudio->getNumChannels() > 1 ? flagStereo : 0);
        if (volumeEnvelope.getNumSegments() < 2)
            flags |= flagNoVolumeEnvelope;
        else if (volumeEnvelope.pitchTrack)
            flags |= flagVolumeFollowsPitch;
    }
    else
    {
        flags = synthSettings != nullptr ? synthFlags (synthSettings->oscType) : 0;
    }
}

void ThudraGenerator::Voice::release() noexcept
{
    if ((flags & flagNoVolumeEnvelope) != 0)
        startFadeOut();
    else
        volumeEnvelope.release();
}

void ThudraGenerator::Voice::stop() noexcept
{
    sound.reset();
    sampleSettings = nullptr;
    finished = true;
}

float ThudraGenerator::Voice::volumeLevel (int segment) const noexcept
{
    return (float) volumeEnvelope.segments[(size_t) segment].targetLevel;
}

void ThudraGenerator::Voice::renderSample (int numSamples, RenderWorkRows& rows, float rate) noexcept
{
    const auto& s = *sampleSettings;
    const auto& audio = *s.sampleAudio;
    const bool stereo = (flags & flagStereo) != 0;
    const float* channel0 = audio.getNumChannels() > 0 ? audio.getChannelData (0) : nullptr;
    const float* channel1 = stereo ? audio.getChannelData (1) : nullptr;
    const double end = (double) s.activeEnd;
    float* out0 = rows[0];
    float* out1 = rows[1];

    for (int i = 0; i < numSamples; ++i)
    {
        if (playPosition < end && playPosition >= 0.0 && channel0 != nullptr)
        {
            // Linear interpolation; the padding after the last sample makes index + 1 readable.
            const double whole = std::floor (playPosition);
            const int index = (int) whole;
            const float fraction = (float) (playPosition - whole);

            float fade = 1.0f;
            if (playPosition < s.fadeInEnd)
                fade *= 1.0f + s.fadeInSlope * (float) (playPosition - s.fadeInEnd);
            if (playPosition > s.fadeOutStart)
                fade *= 1.0f + s.fadeOutSlope * (float) (s.fadeOutStart - playPosition);

            out0[i] = (channel0[index] + fraction * (channel0[index + 1] - channel0[index])) * fade;
            if (stereo)
                out1[i] = (channel1[index] + fraction * (channel1[index + 1] - channel1[index])) * fade;
        }
        else
        {
            finished = true;
            out0[i] = 0.0f;
            if (stereo)
                out1[i] = 0.0f;
        }

        playPosition += (double) rate;
    }
}

void ThudraGenerator::Voice::stepVolumeEnvelope (float* levels, int numSamples, float rate) noexcept
{
    const int numSegments = volumeEnvelope.getNumSegments();
    if (numSegments == 0)
    {
        vec::fill (levels, 1.0f, numSamples);
        return;
    }

    if ((flags & flagNoVolumeEnvelope) != 0)
    {
        vec::fill (levels, volumeLevel (0), numSamples);
        return;
    }

    const bool followsPitch = (flags & flagVolumeFollowsPitch) != 0;
    for (int i = 0; i < numSamples; ++i)
    {
        const int k = volumeEnvelope.levelSegment;
        volumeEnvelope.speed = followsPitch ? (double) rate : 1.0;
        const float t = volumeEnvelope.getNextValue();
        levels[i] = k >= 1 ? (volumeLevel (k) - volumeLevel (k - 1)) * t + volumeLevel (k - 1) : volumeLevel (0);
    }
}

void ThudraGenerator::Voice::applyFade (float* left, float* right, int numSamples) noexcept
{
    if (fadeGain == 0.0)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] *= (float) fadeGain;
        right[i] *= (float) fadeGain;
        fadeGain *= fadeFactor;
    }

    if (fadeGain < fadeOutFloor)
        finished = true;
}

bool ThudraGenerator::Voice::volumeEnvelopeEndedAtZero() const noexcept
{
    const int numSegments = volumeEnvelope.getNumSegments();
    return volumeEnvelope.isFinished() && numSegments > 0 && volumeLevel (numSegments - 1) == 0.0f;
}

void ThudraGenerator::Voice::render (int numSamples, RenderWorkRows& rows) noexcept
{
    float* left = rows[0];
    float* right = rows[1];

    if (! sound || numSamples <= 0)
    {
        if (numSamples > 0)
        {
            vec::clear (left, numSamples);
            vec::clear (right, numSamples);
        }
        return;
    }

    const auto* playedSound = sound.getSound();
    if (playedSound->removed.load() && playedSound->fadeOutOnRemoval.load())
        startFadeOut();

    const float rate = increment * targets->pitch.output;
    const bool stereo = (flags & flagStereo) != 0;

    if (sampleSettings != nullptr)
        renderSample (numSamples, rows, rate);
    else
        vec::clear (left, numSamples);

    float* levels = rows[2];
    stepVolumeEnvelope (levels, numSamples, rate);

    const float gain = effectiveGain * targets->gain.output;
    for (int i = 0; i < numSamples; ++i)
        levels[i] = amplitudeCurve (levels[i]) * gain;

    vec::multiply (left, levels, numSamples);
    if (stereo)
        vec::multiply (right, levels, numSamples);
    else
        vec::copy (right, left, numSamples);

    applyFade (left, right, numSamples);

    // A sample ends with its active range or with a volume envelope that ends silent; a synth
    // (and a sound of neither kind) when its volume envelope ends.
    if (sampleSettings != nullptr ? volumeEnvelopeEndedAtZero() : volumeEnvelope.isFinished())
        finished = true;

    if (finished)
    {
        sound.reset();
        sampleSettings = nullptr;
    }
}
} // namespace plvq
