#pragma once

#include "generator/ThudraGenerator.h"
#include "generator/envelope/Envelope.h"
#include "generator/modulation/ModulationEngine.h"
#include "generator/sound/TriggerSample.h"

#include <memory>

namespace plvq
{
/** One voice of the generator: plays one layer's sound once, from a hit, from a record started
    late in a level-update window, or from an audition.

    This is the plain form of the voice: a sample voice reads its sample's active range with
    linear interpolation and the sample's fades, shaped by its volume envelope (the envelope's
    point levels through the amplitude curve) and scaled by its effective gain and its gain
    target; a synth voice renders silence while its volume envelope runs. Filters, pan,
    oscillators, noise and the envelope targets are the full renderer's; its interface is this
    one, so it replaces this class without the generator changing.

    The generator builds 128 voices once and never creates or deletes one in between. A voice
    holds its sound (and the sound's settings block) from start until it finishes; the render
    call that finishes it releases the sound, which the generator sees as hasSound() false.

    Threads: construction and destruction on the message thread; everything else on the audio
    thread, allocation-free and lock-free. Units: seconds, samples, linear gains.
*/
class ThudraGenerator::Voice
{
public:
    /** Bits of the render-flags word. */
    static constexpr int flagSample = 0x1;
    static constexpr int flagSynth = 0x2;
    static constexpr int flagStereo = 0x4;
    static constexpr int flagVolumeFollowsPitch = 0x400;
    /** The volume envelope has fewer than two points: a release fades the voice out. */
    static constexpr int flagNoVolumeEnvelope = 0x2000;

    /** Length of a fade-out, and the fade gain at which it ends. */
    static constexpr double fadeOutSeconds = 0.05;
    static constexpr double fadeOutFloor = 1.0e-4;

    /** An idle voice: no sound, fade gain 0, gains 1, 44100 Hz, with its own modulation engine
        and its gain, pitch, filter and pan targets. */
    Voice();
    ~Voice();

    /** Binds the voice to sound (releasing any sound it still held) and starts it: trigger
        number, render gain = gain, envelopes copied and started startOffsetSeconds into their
        course (the volume envelope keeps its loop as a sustain only with gate), modulation rules
        built and given sourceValues (indexed by source id, modulationsource::numIds entries),
        increment = pitchRatio * the sound's pitch ratio (for a sample also * its rate / the host
        rate), play position = the sound's start position advanced by the distance it would have
        played since the hit. sound must not be null. */
    void start (TriggerSound* sound, int triggerNumber, bool gate, const float* sourceValues, double startOffsetSeconds,
                double sampleRate, float pitchRatio, float gain) noexcept;

    /** Overwrites rows 0 and 1 of rows with the voice's left and right output for numSamples
        samples (at most rows.getMaxSamples()). A voice whose sample or volume envelope ends, or
        whose fade-out runs below fadeOutFloor, releases its sound at the end of the call. */
    void render (int numSamples, RenderWorkRows& rows) noexcept;

    /** The generator's release: a voice without a volume envelope starts its fade-out; otherwise
        its volume envelope leaves its sustain loop. */
    void release() noexcept;

    /** Starts the 50 ms fade-out unless one runs already. */
    void startFadeOut() noexcept
    {
        if (fadeGain == 0.0)
            fadeGain = 1.0;
    }

    /** Drops the sound at once, without a fade (a record left behind by a level glide). */
    void stop() noexcept;

    bool hasSound() const noexcept { return static_cast<bool> (sound); }
    TriggerSound* getSound() const noexcept { return sound.getSound(); }

    /** The gain of the voice's group: render gain = gain, effective gain = layer gain * gain. */
    void setRenderGain (float gain) noexcept
    {
        renderGain = gain;
        effectiveGain = layerGain * gain;
    }

    /** Scales the layer gain (a voice that becomes a tail of a preset switch). */
    void scaleLayerGain (float factor) noexcept
    {
        layerGain *= factor;
        effectiveGain *= factor;
    }

    int getTriggerNumber() const noexcept { return triggerNumber; }
    double getFadeGain() const noexcept { return fadeGain; }
    int getFlags() const noexcept { return flags; }
    float getLayerGain() const noexcept { return layerGain; }
    float getRenderGain() const noexcept { return renderGain; }
    float getEffectiveGain() const noexcept { return effectiveGain; }
    double getPlayPosition() const noexcept { return playPosition; }
    float getIncrement() const noexcept { return increment; }
    const Envelope& getVolumeEnvelope() const noexcept { return volumeEnvelope; }
    ModulationEngine& getModulationEngine() noexcept { return modulation; }
    /** Output of the gain target (a linear factor) and of the pitch target (a frequency ratio). */
    float getGainTargetOutput() const noexcept;
    float getPitchTargetOutput() const noexcept;

private:
    float volumeLevel (int segment) const noexcept;
    void renderSample (int numSamples, RenderWorkRows& rows, float rate) noexcept;
    void stepVolumeEnvelope (float* levels, int numSamples, float rate) noexcept;
    void applyFade (float* left, float* right, int numSamples) noexcept;
    bool volumeEnvelopeEndedAtZero() const noexcept;

    ModulationEngine modulation;
    int triggerNumber = 0;
    TriggerSound::SettingsHold sound;
    const TriggerSample::Settings* sampleSettings = nullptr; ///< the held block as a sample's, or null
    double playPosition = 0.0;
    double fadeGain = 0.0;
    double fadeFactor = 1.0;
    Envelope volumeEnvelope, modulationEnvelope, filterEnvelope;
    int flags = 0;
    float layerGain = 1.0f;
    float increment = 1.0f;
    double sampleRate = 44100.0;
    double samplePeriod = 1.0 / 44100.0;
    float renderGain = 1.0f;
    float effectiveGain = 1.0f;
    bool finished = false;

    struct Targets;
    std::unique_ptr<Targets> targets;

    JUCE_DECLARE_NON_COPYABLE (Voice)
};
} // namespace plvq
