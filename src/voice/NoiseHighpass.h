#pragma once

#include "dsp/filters/FastHighpassFilter.h"

namespace plvq
{
/** The second-order Butterworth high pass that shapes a noise voice, its cutoff following the
    pitch the oscillator would play at (synth frequency * play rate), re-checked on the voice's
    32-sample control tick.

    The filter runs in place on the voice's signal row over runs of samples: the run since the last
    filter pass ends at a tick whose cutoff differs from the current one (that run gets the new
    design, reached through the cascade's 32-sample coefficient ramp) or at the end of the render
    call. An unchanged cutoff does not cut the run, so a voice at a steady pitch filters each call
    in one pass and designs nothing.

    How a noise render loop uses it (the voice owns one, inside VoiceNoise):

        // voice start: noise.start (sampleRate, synth.frequency, pitchTarget.output)
        // per sample i, after the play rate: when the voice's control counter reads 0,
        highpass.controlTick (synth.frequency, rate, signal, i);
        // ... then the voice filter's control point, if any; the counter advances every sample
        // after the loop, before any other stage touches the signal row:
        highpass.finishBlock (signal, numSamples);

    A cutoff that is not a number compares as unchanged and keeps the last design; the design
    itself limits the cutoff to 1 Hz .. the Nyquist frequency. Only the frequency, the sample rate
    and the order count; gain 0 dB, Q 0.71 and 1 octave are written for the record.

    Threads: construction on the thread that builds the voices (the cascade allocates its storage
    there); everything else on the audio thread, allocation-free.
*/
class NoiseHighpass
{
public:
    static constexpr double qValue = 0.71;

    /** Voice start: one channel, the voice's sample rate, cutoff synthFrequencyHz * pitchRatio,
        designed and put in place without a ramp, state cleared, no run pending. */
    void start (double sampleRate, double synthFrequencyHz, float pitchRatio) noexcept;

    /** The control tick at sample index of the signal row (samples 0 .. index written): with a
        changed cutoff synthFrequencyHz * rate, designs anew and filters the pending run up to and
        including index. */
    void controlTick (double synthFrequencyHz, float rate, float* signal, int index) noexcept
    {
        const double cutoffHz = synthFrequencyHz * static_cast<double> (rate);
        if (cutoffHz < filter.frequencyHz || cutoffHz > filter.frequencyHz)
        {
            setCutoff (cutoffHz);
            filter.calcCoefficients();
            run (signal + runStart, index + 1 - runStart);
            runStart = index + 1;
        }
    }

    /** After the per-sample loop: filters what is still pending of signal[0 .. numSamples - 1];
        nothing stays pending between render calls. */
    void finishBlock (float* signal, int numSamples) noexcept
    {
        if (numSamples > runStart)
            run (signal + runStart, numSamples - runStart);
        runStart = 0;
    }

    double getCutoffHz() const noexcept { return filter.frequencyHz; }
    const FastHighpassFilter& getFilter() const noexcept { return filter; }

private:
    void setCutoff (double cutoffHz) noexcept;

    /** The cascade on one channel, without building a buffer. The design is always current here:
        start designs, and a changed cutoff designs before its run. */
    void run (float* samples, int numSamples) noexcept;

    FastHighpassFilter filter;
    int runStart = 0; ///< first sample of the signal row not yet filtered in this call
};
} // namespace plvq
