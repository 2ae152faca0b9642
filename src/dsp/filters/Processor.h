#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace plvq
{
/** Anything that processes an audio buffer in place at a sample rate: every filter and the
    input filter chain.

    Threads: an object belongs to one thread at a time. `process` and `reset` run on the audio
    thread and never allocate, lock or log; `setSampleRate` may be called from `prepare`.
*/
class Processor
{
public:
    virtual ~Processor() = default;

    /** Filters every channel of the buffer in place. timeSeconds is the audio time processed
        so far; only the input filter chain reads it. */
    virtual void process(juce::AudioBuffer<float>& buffer, double timeSeconds) noexcept = 0;

    /** Filters every channel of the buffer in place, in double precision. */
    virtual void process(juce::AudioBuffer<double>& buffer) noexcept = 0;

    /** Sets the sample rate in Hz; a rate of 0 or less (or not finite) is taken as 44100. */
    virtual void setSampleRate(const double& rate) = 0;

    /** Clears the signal state without allocating. */
    virtual void reset() noexcept = 0;
};
} // namespace plvq
