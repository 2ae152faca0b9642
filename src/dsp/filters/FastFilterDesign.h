#pragma once

#include "dsp/filters/VariFilter.h"

namespace plvq
{
/** The lean design of the fast voice filters: a plain Butterworth low or high pass straight from
    the pole table, and one biquad per analog section (the designed filters add a correction
    biquad to each).

    A section keeps its matched z-transform when that is within ±0.01 dB of the analog power at
    the Nyquist frequency. Otherwise it is refitted in the power domain, where a biquad's power is
    (B0·φ0 + B1·φ1 + B2·φ2) / (A0·φ0 + A1·φ1 + A2·φ2) with φ0 = cos²(πf), φ1 = sin²(πf),
    φ2 = 4·φ0·φ1:

    - no zero at DC (low pass): the matched poles stay (stable by construction) and the numerator
      is fitted to the analog power at DC, at the Nyquist frequency and at the section's first
      power extremum below it (else its corner, at most 0.45);
    - zeros at DC (high pass): the numerator keeps its zeros at z = 1 and the analog
      low-frequency asymptote K·f^(2n) (so the power is equal at 0.0001 and below), the
      denominator is refitted to the Nyquist power and, for a second-order section, to one more
      point, taken from the section's extrema and multiples of its corner as the one whose fit
      stays closest to the analog curve. An unstable or unrealisable fit keeps the matched section.

    Frequencies are in cycles per sample. Static functions, no state, no allocation: safe on the
    audio thread.
*/
class FastFilterDesign
{
public:
    /** frequencyHz / rate, clamped to 1 Hz .. the Nyquist frequency; NaN gives 1000 Hz (or the
        Nyquist frequency when lower). */
    static double designFrequency(double frequencyHz, double rate) noexcept;

    /** The analog Butterworth list of the order at x: low pass with unity gain at DC, or high
        pass with unity gain at high frequencies (its zeros at DC). */
    static void designSections(VariFilter::SectionList& list, int order, double x, bool highpass) noexcept;

    /** One digital section (z-plane roots) for analog section A, as described above. */
    static FilterSection mapSection(const FilterSection& analog) noexcept;

    /** Maps every section of the list and hands them to the cascade, which ramps to them. */
    static void sectionsToBiquads(BiquadCascade& cascade, const VariFilter::SectionList& list) noexcept;

    /** Power of the analog section at f (gain included). */
    static double analogPower(const FilterSection& analog, double f) noexcept;

    /** Power of the digital section at f (gain included). */
    static double digitalPower(const FilterSection& digital, double f) noexcept;

    /** Frequencies 0 < f < 0.5 at which the analog section's power has a maximum or minimum;
        returns how many (0 to 2) were written. */
    static int findExtrema(const FilterSection& analog, double (&frequencies)[2]) noexcept;

private:
    static bool refitWithoutDcZero(const FilterSection& analog, const FilterSection& matched,
                                   FilterSection& result) noexcept;
    static bool refitWithDcZeros(const FilterSection& analog, FilterSection& result) noexcept;
};
} // namespace plvq
