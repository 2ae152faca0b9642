#pragma once

#include "dsp/filters/Processor.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace plvq
{
/** The one filter interface: parameters (sample rate, pole count, frequency, gain, Q,
    bandwidth, channel count), block and per-sample processing, a coefficient ramp, a magnitude
    response for the editors' curves, reset and clone.

    Parameters are public data written by the callers, who then set `dirty`; the next block (or
    an explicit `calcCoefficients`) designs the filter. The pole count changes only through
    `setPoles`.

    Units: frequencyHz in Hz, gainDb in dB, bandwidthOctaves in octaves, sample rate in Hz.

    Threads: a filter belongs to one thread. Filters of voices and of the input filter chain are
    designed and run on the audio thread, so `calcCoefficients`, `setPoles`, `process`,
    `processSample`, `advanceRamp`, `reset` and `setSampleRate` never allocate or lock (the comb
    is the exception for delay capacity, sized on the message thread). Prototypes and the filters
    behind the editors' curves live on the message thread.
*/
class Filter : public Processor
{
public:
    /** The capability word returned by getTypeFlags: which controls the editors offer. */
    struct TypeFlags
    {
        static constexpr std::uint32_t usesBandwidth = 0x1;
        static constexpr std::uint32_t usesGain = 0x4;
        static constexpr std::uint32_t noFrequency = 0x10;
        static constexpr std::uint32_t usesPoles = 0x20;
        static constexpr std::uint32_t evenPoles = 0x40; ///< odd pole counts are raised by one
        static constexpr std::uint32_t hidden = 0x8000; ///< not offered by the filter chooser

        // Carried by the classes as a kind marker; nothing tests them.
        static constexpr std::uint32_t lowShelfKind = 0x10000;
        static constexpr std::uint32_t highShelfKind = 0x20000;
        static constexpr std::uint32_t highPassKind = 0x100000;
        static constexpr std::uint32_t lowPassKind = 0x200000;
        static constexpr std::uint32_t bandStopKind = 0x400000;
    };

    static constexpr double defaultSampleRate = 44100.0;
    static constexpr double defaultFrequencyHz = 1000.0;
    static constexpr double defaultGainDb = 6.0205999132796; // 20 log10(2)
    static constexpr double constructionQ = 0.7071067812;
    static constexpr double defaultQ = 0.71;
    static constexpr double defaultBandwidthOctaves = 1.0;
    static constexpr double defaultPoles = 2.0;
    static constexpr double maxPoles = 16.0; ///< the last row of the Butterworth pole table

    Filter() = default;
    ~Filter() override = default;

    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    //==============================================================================
    // Processor
    void process(juce::AudioBuffer<float>& buffer, double timeSeconds) noexcept override = 0;
    void process(juce::AudioBuffer<double>& buffer) noexcept override = 0;

    /** When rate differs from the present one: takes it (44100 when not above 0 or not finite),
        clears the dirty flag, recalculates, then resets. */
    void setSampleRate(const double& rate) override;

    void reset() noexcept override = 0;

    //==============================================================================
    /** setNumChannels (numChannels), setSampleRate (sampleRate), then recalculates when dirty. */
    virtual void prepare(const double& sampleRate, const int& numChannels);

    /** Takes a new pole count, clamped to 0..16 (2 for NaN) and raised by one when the type needs
        even counts and the integer part is odd. A changed count sets the dirty flag and resets
        the signal state. */
    virtual void setPoles(double n);

    /** The pole count a new equaliser band of this type starts with (an editor hint). */
    virtual float getDefaultPoles() const noexcept { return 2.0f; }

    /** Length in samples of the ramp that follows each recalculation; at least 1. */
    virtual void setRampLength(int samples) noexcept = 0;

    /** A new filter of the same class with the constructor's values; nothing is copied. */
    virtual std::unique_ptr<Filter> clone() const = 0;

    /** Constant display name; never null. */
    virtual const char* getName() const noexcept = 0;

    /** The class's capability word (TypeFlags bits). */
    virtual std::uint32_t getTypeFlags() const noexcept = 0;

    bool hasTypeFlag(std::uint32_t flag) const noexcept { return (getTypeFlags() & flag) != 0; }

    /** Number of channels whose signal state the filter keeps; that state is cleared. */
    virtual void setNumChannels(int n) = 0;

    /** Designs new target coefficients from the parameters and starts the ramp towards them. */
    virtual void calcCoefficients() = 0;

    /** On entry: ascending frequencies in Hz. On return: the magnitude response in dB at each.
        Rewritten in place, nothing allocated. */
    virtual void getMagnitudeResponse(std::vector<float>& values) const = 0;

    /** Runs getMagnitudeResponse, then writes (value, value) into ranges. Only as many entries as
        both lists hold are written. */
    virtual void getMagnitudeResponseRange(std::vector<float>& values,
                                           std::vector<std::pair<float, float>>& ranges) const;

    /** Advances every ramped coefficient or parameter by one sample; a caller running the filter
        sample by sample calls it once per sample frame. */
    virtual void advanceRamp() noexcept = 0;

    /** setPoles (2), the four default parameter values, then always a recalculation. */
    virtual void resetToDefaults();

    /** Filters one sample of one channel with the present coefficients (the ramp is not
        advanced). A channel the filter keeps no state for passes unchanged. */
    virtual float processSample(int channel, float sample) noexcept
    {
        return static_cast<float>(processSample(channel, static_cast<double>(sample)));
    }

    /** Subclasses overriding only this form add `using Filter::processSample;`. */
    virtual double processSample(int channel, double sample) noexcept = 0;

    //==============================================================================
    double getSampleRate() const noexcept { return sampleRate; }
    double getSamplePeriod() const noexcept { return samplePeriod; }
    double getPoles() const noexcept { return poles; }
    int getNumChannels() const noexcept { return numChannels; }
    bool isRamping() const noexcept { return ramping; }

    //==============================================================================
    double frequencyHz = defaultFrequencyHz; ///< corner, centre or comb frequency
    double gainDb = defaultGainDb;
    double q = constructionQ; ///< kept and compared by callers; no design reads it
    double bandwidthOctaves = defaultBandwidthOctaves;
    bool dirty = false; ///< the coefficients must be recalculated before the next block
    int typeIndex = -1; ///< position of the filter's prototype in its factory

protected:
    /** v when finite and within [lo, hi]; the nearer bound when outside; fallback when NaN.
        Parameters come from states and presets and are clamped where the designs stop. */
    static double clampParameter(double v, double lo, double hi, double fallback) noexcept;

    /** A requested pole count clamped to 0..maxPoles, NaN giving the default. */
    static double clampPoles(double n) noexcept;

    double sampleRate = defaultSampleRate;
    double samplePeriod = 1.0 / defaultSampleRate;
    bool ramping = false; ///< a parameter ramp runs (gain filter)
    double poles = defaultPoles;
    int numChannels = 1;
};
} // namespace plvq
