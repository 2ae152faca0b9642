#pragma once

#include "dsp/filters/BiquadCascadeFilter.h"
#include "dsp/filters/ButterworthPoles.h"

#include <array>

namespace plvq
{
/** Base of the designed filters (low pass, band pass, high pass, band stop, peak, low shelf,
    high shelf) and of the fast voice filters.

    A design builds an analog prototype from Butterworth poles as second-order sections, with
    frequencies in cycles per sample, transforms and normalises it, then maps every analog section
    to two biquads (matched z-transform plus a correction biquad that restores the analog
    magnitude near the Nyquist frequency) and hands them to the cascade, which ramps to them.
    The response curve is computed from the analog sections.

    Parameters from states and presets are clamped where the design stops: order 0..16, frequency
    1 Hz to the Nyquist frequency, bandwidth 0.01..8 octaves, gain ±120 dB; NaN gives the default.

    Threads: as Filter; calcCoefficients allocates nothing and runs on the audio thread.
*/
class VariFilter : public BiquadCascadeFilter
{
public:
    using Section = FilterSection;
    using RootPair = FilterSection::RootPair;

    static constexpr int maxListSections = 14;
    static constexpr int maxOrder = ButterworthPoles::maxOrder;
    static constexpr double minFrequencyHz = 1.0;
    static constexpr double minBandwidthOctaves = 0.01;
    static constexpr double maxBandwidthOctaves = 8.0;
    static constexpr double maxGainDb = 120.0;

    /** An analog design: N roots (its order) in (N + 1) / 2 sections; odd N ends with a
        first-order section. */
    struct SectionList
    {
        int order = 0;
        std::array<Section, maxListSections> sections{};

        int getNumSections() const noexcept;
        void clear() noexcept;
        void scaleRoots(double k) noexcept;
    };

    /** Coefficients of a biquad from a power-domain description. */
    struct BiquadFactors
    {
        double a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;
    };

    VariFilter() = default;

    /** As Filter::setPoles; the order becomes the integer part of the (clamped) argument itself,
        so a band stop set to 3 poles has pole count 4 and order 3. */
    void setPoles(double n) override;

    int getOrder() const noexcept { return order; }
    const SectionList& getSectionList() const noexcept { return sectionList; }

    /** Analog response of the last design at each frequency (Hz) in values, in dB. When
        exactFrequencyHz is above 0, the entry nearest it (first not below it or the one before)
        is replaced by it so that the curve passes through a peak or notch exactly. */
    void getMagnitudeResponse(std::vector<float>& values, double rate, double exactFrequencyHz) const;
    using Filter::getMagnitudeResponse;

    //==============================================================================
    // Design routines, shared with the fast voice filters.

    /** |(j·f − r1)(j·f − r2)|², absent roots contributing 1. */
    static double analogPairPower(const RootPair& pair, double f) noexcept;
    /** |(e^(j2πf) − r1)(e^(j2πf) − r2)|². */
    static double digitalPairPower(const RootPair& pair, double f) noexcept;

    static void designShelfSections(SectionList& list, int n, double gainDb) noexcept;
    static void designLowpassSections(SectionList& list, int n, double gainDb) noexcept;
    static void addResonanceSection(SectionList& list, double x, double gainDb) noexcept;
    static void lowpassToHighpass(Section& section) noexcept;
    static void lowpassToBandpass(SectionList& list, double x, double xLower) noexcept;
    static void designBandpassSections(SectionList& list, int m, double x, double gainDb, double bandwidth) noexcept;
    static void designBandstopSections(SectionList& list, int m, double x, double bandwidth) noexcept;

    /** Sets the section gains so that the list has the magnitude at frequency f. */
    static void normalise(SectionList& list, double f, double magnitude) noexcept;

    /** Maps every analog section to a matched and a correction biquad and hands them to the cascade. */
    static void sectionsToBiquads(BiquadCascade& cascade, const SectionList& list) noexcept;
    static void mapSection(const Section& analog, Section& matched, Section& correction) noexcept;
    static Section matchedZ(const Section& analog) noexcept;
    static double powerRatio(const Section& analog, const Section& digital, double f) noexcept;
    static BiquadFactors factorisePowerCoefficients(double b0, double b1, double b2, double a1, double a2) noexcept;

protected:
    /** Frequency / sample rate, clamped to 1 Hz .. the Nyquist frequency. */
    double getDesignFrequency() const noexcept;
    double getDesignGainDb() const noexcept;
    double getDesignBandwidth() const noexcept;

    /** resetToDefaults with a type's own defaults: poles first, then the four values together
        when any differs (Q becomes 0.71), then always a recalculation. */
    void resetToDefaultsWith(double defaultPoleCount, double frequency, double gain, double bandwidth);

    /** The design runs sectionsToBiquads on this filter's cascade. */
    void sectionsToBiquads() noexcept { sectionsToBiquads(cascade, sectionList); }

    int order = 2;
    SectionList sectionList;
};
} // namespace plvq
