#pragma once

#include "dsp/filters/Filter.h"
#include "dsp/filters/LinearRamp.h"

namespace plvq
{
/** The machinery of a comb: one delay ring per channel read at a fractional delay, and two
    100-step ramps (delay in samples, feedback coefficient) so that parameter changes glide.
    A subclass supplies the design (calcCoefficients), the per-sample recursion and the curves.

    Threads: `prepare` (message thread) is the only place that allocates: it sizes the rings
    for the lowest comb frequency at the new rate. Everything else, including calcCoefficients
    and setNumChannels, runs allocation-free on the audio thread; a delay longer than the rings
    hold is clamped to what they hold.

    Units: delays in samples, ring capacity in samples per channel.
*/
class CombFilter : public Filter
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int initialCapacity = 4096;
    static constexpr double rampLengthSamples = 100.0;

    /** prepare makes room for a comb this low at the new rate (20 Hz is the bottom of hearing;
        an octave of headroom for modulation). */
    static constexpr double lowestPreparedFrequencyHz = 10.0;

    /** Samples beyond the integer delay that the interpolation reads (nodes up to +4, and one
        for the sample being written). */
    static constexpr int capacityMargin = 5;

    /** Upper bound of the ring length (16 MB for two channels): a 1 Hz comb at 768 kHz fits,
        an absurd rate from a host cannot ask for gigabytes. */
    static constexpr int maxCapacity = 1 << 20;

    CombFilter();
    ~CombFilter() override = default;

    //==============================================================================
    void process(juce::AudioBuffer<float>& buffer, double timeSeconds) noexcept override;
    void process(juce::AudioBuffer<double>& buffer) noexcept override;

    /** Silences the rings; write positions and ramps stay. */
    void reset() noexcept override;

    /** Grows the rings (never shrinks them) so that the lowest prepared frequency and the
        present frequency fit at sampleRate, then does what every filter's prepare does. */
    void prepare(const double& sampleRate, const int& numChannels) override;

    /** The comb's ramps have a fixed length of 100 steps. */
    void setRampLength(int) noexcept override {}

    /** Takes n clamped to 1..2 and silences the rings; storage for both channels exists from
        construction, so nothing is allocated. */
    void setNumChannels(int n) override;

    /** One step of the feedback ramp (the delay ramp steps in processSample). */
    void advanceRamp() noexcept override { feedbackRamp.advance(); }

    //==============================================================================
    int getCapacity() const noexcept { return capacity; }
    double getDelaySamples() const noexcept { return delayRamp.current; }
    double getDelayTarget() const noexcept { return delayRamp.target; }
    double getFeedback() const noexcept { return feedbackRamp.current; }
    double getFeedbackTarget() const noexcept { return feedbackRamp.target; }

    /** The longest delay the rings hold now, in samples. */
    double getMaxDelaySamples() const noexcept { return static_cast<double>(capacity - capacityMargin); }

    /** Ring value delaySamples behind the write position of channel, read with the 10-node
        Lagrange interpolator (8 taps at -3..+4; the end nodes -4 and 5 carry no sample). */
    double readDelayed(int channel, double delaySamples) const noexcept;

protected:
    /** Stores value at channel's write position and moves the position on. */
    void writeAndAdvance(int channel, double value) noexcept
    {
        ringData[channel][writePositions[channel]] = value;
        ringsClear = false;

        if (++writePositions[channel] >= capacity)
            writePositions[channel] = 0;
    }

    /** Ring length for a comb at frequencyHz and rate; message thread. */
    static int capacityFor(double rate, double frequencyHz) noexcept;

    LinearRamp delayRamp;
    LinearRamp feedbackRamp;

private:
    template <typename Sample>
    void processBuffer(juce::AudioBuffer<Sample>& buffer) noexcept;

    void growCapacity(int newCapacity);
    void clearRings() noexcept;

    juce::AudioBuffer<double> delayLine;
    double* ringData[maxChannels] = {};
    int capacity = initialCapacity;
    int writePositions[maxChannels] = {};
    bool ringsClear = true;
};
} // namespace plvq
