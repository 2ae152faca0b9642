#pragma once

#include "processor/detector/HoldMaxFilter.h"
#include "processor/detector/QuadratureEnvelope.h"

/** The sample stages of the detector signal around the input filter chain: the mono mix of the
    input channels before the chain, and after it the trigger algorithm, rectification and the
    running maximum over the hold time. The block routine runs the analysers, the filter chain and
    the listen copy between `mixToMono` and `condition`.

    The mono mix also mends the input: NaN becomes 0 and values are limited to +-maxInputLevel
    (+120 dBFS), so that the filter chain, the energy algorithm and the decision never see a NaN
    or an infinity (one NaN would otherwise stay in the filter and envelope states for good).

    Threads: `prepare` where allocation is allowed; `reset` while audio is stopped; the rest on
    the audio thread, no allocation. Units: linear amplitude, hold time in ms.
*/
class DetectorSignal
{
public:
    /** "triggeralgorithm" values. */
    enum class Algorithm
    {
        peak = 0,  ///< "fast": the rectified signal itself
        energy = 1 ///< "precise": the smoothed magnitude of the analytic signal
    };

    /** The settings the stages read once per block. */
    struct Settings
    {
        int triggerAlgorithm = 0; ///< 1 = energy, anything else = peak
        float holdTimeMs = 20.0f; ///< host parameter 7 ("holdtime"), limited to 1 .. 500
    };

    /** 10^6: the largest magnitude the detector passes on. */
    static constexpr float maxInputLevel = 1.0e6f;

    /** Sizes the hold queue for the sample rate and clears both algorithm states. */
    void prepare (double sampleRate);
    /** Clears the hold queue and the energy algorithm's state. */
    void reset() noexcept;

    /** dest = mean of the channels (channel 0 alone for one channel), mended as described above.
        numChannels 0 gives silence. dest may be one of the channels. */
    static void mixToMono (float* dest, const float* const* channels, int numChannels, int numSamples) noexcept;

    /** The trigger algorithm, rectification and the hold maximum, in place. */
    void condition (const Settings& settings, float* samples, int numSamples) noexcept;

    QuadratureEnvelope& getQuadratureEnvelope() noexcept { return quadratureEnvelope; }
    HoldMaxFilter& getHoldMaxFilter() noexcept { return holdMaxFilter; }

private:
    double sampleRate = 44100.0;
    QuadratureEnvelope quadratureEnvelope;
    HoldMaxFilter holdMaxFilter;
};
