/*
 * Checks the coefficient design of the VariFilter classes through their response curves. designed
 * sets poles, frequency, gain and bandwidth and then calls calcCoefficients, and the result is
 * read back in dB at 44100 Hz through getMagnitudeResponse. Tests cover the Butterworth pole
 * table, worked curve values, how gain shapes the low-pass knee and a first-order resonance
 * section, odd pole counts for even types, and order zero. Further tests cover the curve snapping
 * to the exact centre frequency, the correction biquad from mapSection, clamping of out-of-range
 * parameters, and factorisePowerCoefficients, which turns a power-response model into biquad
 * coefficients.
 */
#include "dsp/filters/VariFilterBandpass.h"
#include "dsp/filters/VariFilterBandstop.h"
#include "dsp/filters/VariFilterHighpass.h"
#include "dsp/filters/VariFilterHighshelf.h"
#include "dsp/filters/VariFilterLowpass.h"
#include "dsp/filters/VariFilterLowshelf.h"
#include "dsp/filters/VariFilterPeak.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>

namespace
{
using plvq::VariFilter;

struct Settings
{
    double poles;
    double frequencyHz;
    double gainDb;
    double bandwidthOctaves;
};

// setPoles must come before calcCoefficients, which designs from all four settings; the VariFilter
// return type gives access to the section list and cascade.
template <typename T>
std::unique_ptr<VariFilter> designed(const Settings& s)
{
    auto filter = std::make_unique<T>();
    filter->setPoles(s.poles);
    filter->frequencyHz = s.frequencyHz;
    filter->gainDb = s.gainDb;
    filter->bandwidthOctaves = s.bandwidthOctaves;
    filter->calcCoefficients();
    return filter;
}

// getMagnitudeResponse overwrites the frequencies in place with dB, so the single entry comes back
// as the gain.
double responseDb(const VariFilter& filter, double frequencyHz)
{
    std::vector<float> values{ static_cast<float>(frequencyHz) };
    filter.getMagnitudeResponse(values);
    return values[0];
}

TEST(ButterworthPoles, TableRows)
{
    // The second-order pole sits at 135 degrees on the unit circle, both parts 1/sqrt(2) in size;
    // only the upper half of the pair is stored.
    const auto p = plvq::ButterworthPoles::get(2, 0);
    EXPECT_NEAR(p.re, -0.7071067811865476, 1e-15);
    EXPECT_NEAR(p.im, 0.7071067811865476, 1e-15);

    for (int n = 1; n <= 16; ++n)
    {
        // An order-n row holds (n+1)/2 entries, one per conjugate pair plus the real pole of an
        // odd order: n = 5 gives 3.
        ASSERT_EQ(plvq::ButterworthPoles::getNumEntries(n), (n + 1) / 2);
        for (int k = 0; k < (n + 1) / 2; ++k)
        {
            const auto pole = plvq::ButterworthPoles::get(n, k);
            // Each stored pole lies on the unit circle in the left half plane.
            EXPECT_NEAR(pole.re * pole.re + pole.im * pole.im, 1.0, 1e-15);
            EXPECT_LT(pole.re, 0.0);
        }
        // Entry 0 is the least damped.
        EXPECT_GE(plvq::ButterworthPoles::get(n, 0).re, plvq::ButterworthPoles::get(n, n / 2).re);
    }

    // The last entry of an odd row is the real pole -1, with no imaginary part.
    const auto last = plvq::ButterworthPoles::get(5, 2);
    EXPECT_EQ(last.re, -1.0);
    EXPECT_EQ(last.im, 0.0);

    // No row beyond the table: the nearest entry is read, never past the end.
    EXPECT_EQ(plvq::ButterworthPoles::getNumEntries(17), 0);
    // Order 40, entry 30 clamps to order 16 and its last entry, 7.
    EXPECT_EQ(plvq::ButterworthPoles::get(40, 30).re, plvq::ButterworthPoles::get(16, 7).re);
}

// The worked values of the response curves at 44100 Hz.
struct WorkedValue
{
    const char* what;
    std::unique_ptr<VariFilter> (*make)(const Settings&);
    Settings settings;
    double frequencyHz;
    double expectedDb;
    double toleranceDb;
};

// Each row designs a filter and reads its curve at one frequency against an expected dB within a
// tolerance. A shelf reads half its gain, 2.5 of 5 dB, at its own frequency. A one-octave peak at
// 1000 Hz has its band edges at 1000/sqrt(2) and 1000*sqrt(2), where it shows half of 6.0206 dB.
// Corners without gain sit at -3.0103 dB, half power.
const WorkedValue workedValues[] = {
    { "high shelf 0 dB at 10 Hz", designed<plvq::VariFilterHighshelf>, { 4, 1500, 5, 1 }, 10, 0.0, 0.005 },
    { "high shelf half at 1500 Hz", designed<plvq::VariFilterHighshelf>, { 4, 1500, 5, 1 }, 1500, 2.5, 1e-9 },
    { "high shelf full at 20 kHz", designed<plvq::VariFilterHighshelf>, { 4, 1500, 5, 1 }, 20000, 5.0, 0.005 },
    { "low shelf full at 10 Hz", designed<plvq::VariFilterLowshelf>, { 4, 666, 5, 1 }, 10, 5.0, 0.005 },
    { "low shelf half at 666 Hz", designed<plvq::VariFilterLowshelf>, { 4, 666, 5, 1 }, 666, 2.5, 1e-9 },
    { "low shelf 0 dB at 20 kHz", designed<plvq::VariFilterLowshelf>, { 4, 666, 5, 1 }, 20000, 0.0, 0.005 },
    { "peak centre", designed<plvq::VariFilterPeak>, { 2, 1000, 6.0205999132796, 1 }, 1000, 6.0206, 1e-4 },
    { "peak lower edge",
      designed<plvq::VariFilterPeak>,
      { 2, 1000, 6.0205999132796, 1 },
      707.1067811865476,
      3.0103,
      1e-4 },
    { "peak upper edge",
      designed<plvq::VariFilterPeak>,
      { 2, 1000, 6.0205999132796, 1 },
      1414.213562373095,
      3.0103,
      1e-4 },
    { "peak cut centre", designed<plvq::VariFilterPeak>, { 4, 2000, -12, 2 }, 2000, -12.0, 1e-4 },
    { "peak cut edge", designed<plvq::VariFilterPeak>, { 4, 2000, -12, 2 }, 4000, -6.0, 1e-4 },
    { "band pass centre", designed<plvq::VariFilterBandpass>, { 2, 1000, 0, 2 }, 1000, 0.0, 1e-4 },
    { "band pass lower edge", designed<plvq::VariFilterBandpass>, { 2, 1000, 0, 2 }, 500, -3.0103, 1e-4 },
    { "band pass upper edge", designed<plvq::VariFilterBandpass>, { 2, 1000, 0, 2 }, 2000, -3.0103, 1e-4 },
    { "band pass gain at centre", designed<plvq::VariFilterBandpass>, { 6, 3000, -39.9, 1 }, 3000, -39.9, 1e-4 },
    { "band pass at range start", designed<plvq::VariFilterBandpass>, { 2, 1000, -40, 1 }, 1000, -144.0, 1e-4 },
    { "band stop edge", designed<plvq::VariFilterBandstop>, { 4, 1000, 0, 2 }, 500, -3.0103, 1e-4 },
    { "band stop far", designed<plvq::VariFilterBandstop>, { 4, 1000, 0, 2 }, 10, 0.0, 1e-3 },
    { "low pass 2 at corner", designed<plvq::VariFilterLowpass>, { 2, 1000, 0, 1 }, 1000, -3.0103, 1e-4 },
    { "low pass 2 resonant", designed<plvq::VariFilterLowpass>, { 2, 1000, 6.0205999132796, 1 }, 1000, 4.1782, 1e-4 },
    { "low pass 1 at corner", designed<plvq::VariFilterLowpass>, { 1, 1000, 0, 1 }, 1000, -3.0103, 1e-4 },
    { "low pass 0 is first order", designed<plvq::VariFilterLowpass>, { 0, 1000, 0, 1 }, 1000, -3.0103, 1e-4 },
    { "low pass 1 corner moved",
      designed<plvq::VariFilterLowpass>,
      { 1, 1000, -6.0205999132796, 1 },
      500,
      -3.0103,
      1e-4 },
    { "high pass 4 at corner", designed<plvq::VariFilterHighpass>, { 4, 1000, 0, 1 }, 1000, -3.0103, 1e-4 },
    { "high pass 1 at corner", designed<plvq::VariFilterHighpass>, { 1, 1000, 0, 1 }, 1000, -3.0103, 1e-4 },
    { "high pass 1 corner moved",
      designed<plvq::VariFilterHighpass>,
      { 1, 1000, -6.0205999132796, 1 },
      2000,
      -3.0103,
      1e-4 },
    { "high pass 2 passes high", designed<plvq::VariFilterHighpass>, { 2, 100, 0, 1 }, 15000, 0.0, 1e-3 },
};

TEST(VariFilterDesign, WorkedResponseValues)
{
    for (const auto& c : workedValues)
    {
        SCOPED_TRACE(c.what);
        const auto filter = c.make(c.settings);
        // The tolerance is per row, from 1e-9 at shelf midpoints up to 0.005 dB far out on a
        // shelf.
        EXPECT_NEAR(responseDb(*filter, c.frequencyHz), c.expectedDb, c.toleranceDb);
    }
}

TEST(VariFilterDesign, LowPassWithoutGainIsThreeDecibelsDownAtTheCornerForEveryOrder)
{
    // For orders 1 to 16 with zero gain the corner sits at half power and the curve is flat at 10
    // Hz.
    for (int n = 1; n <= 16; ++n)
    {
        SCOPED_TRACE(n);
        const auto filter = designed<plvq::VariFilterLowpass>({ (double) n, 2500, 0, 1 });
        EXPECT_NEAR(responseDb(*filter, 2500), -3.0103, 1e-4);
        EXPECT_NEAR(responseDb(*filter, 10), 0.0, 1e-4);
    }
}

TEST(VariFilterDesign, LowPassGainShapesTheKnee)
{
    // Starting at -100 lets the first gain pass; each larger gain must then raise the level at the
    // corner strictly.
    double previous = -100.0;
    for (const double gain : { -12.0, -6.0, 0.0, 3.0, 6.0, 12.0, 24.0 })
    {
        SCOPED_TRACE(gain);
        const auto filter = designed<plvq::VariFilterLowpass>({ 4, 1000, gain, 1 });
        const double atCorner = responseDb(*filter, 1000);
        EXPECT_GT(atCorner, previous); // more gain, higher corner; less gain, softer knee
        previous = atCorner;
    }
}

TEST(VariFilterDesign, FirstOrderResonanceSection)
{
    // A negative gain moves the corner; the resonance section stays neutral, yet the cascade runs
    // four biquads (two analog sections).
    const auto moved = designed<plvq::VariFilterLowpass>({ 1, 1000, -6.0205999132796, 1 });
    // One pole with gain designs order 3: the first-order part plus a resonance section at index
    // 1, here neutral.
    EXPECT_EQ(moved->getSectionList().order, 3);
    EXPECT_TRUE(moved->getSectionList().sections[1].isNeutral());
    EXPECT_EQ(moved->getCascade().getNumSections(), 4);

    // With 12 dB the resonance section peaks at the frequency.
    const auto resonant = designed<plvq::VariFilterLowpass>({ 1, 1000, 12, 1 });
    const double peak = responseDb(*resonant, 1000);
    // Higher than at 900 and 1100 Hz, so the resonance peak sits on the frequency itself.
    EXPECT_GT(peak, responseDb(*resonant, 900));
    EXPECT_GT(peak, responseDb(*resonant, 1100));
    EXPECT_GT(peak, 9.0);
}

TEST(VariFilterDesign, OddPoleCountsOfEvenTypes)
{
    // Band stop at 3 poles: order 4 from a prototype of order 2, two sections, four biquads.
    const auto bandstop = designed<plvq::VariFilterBandstop>({ 3, 1000, 0, 1 });
    EXPECT_EQ(bandstop->getSectionList().order, 4);
    // Four biquads from two analog sections: mapSection turns each into a matched biquad plus a
    // correction biquad.
    EXPECT_EQ(bandstop->getCascade().getNumSections(), 4);

    // Peak at 3 poles: a shelf prototype of order 2, band order 4.
    const auto peak = designed<plvq::VariFilterPeak>({ 3, 1000, 6, 1 });
    EXPECT_EQ(peak->getSectionList().order, 4);

    // Order 16 runs 16 biquads.
    const auto big = designed<plvq::VariFilterPeak>({ 16, 1000, 6, 1 });
    // Band order 16 means eight second-order sections at two biquads each.
    EXPECT_EQ(big->getCascade().getNumSections(), 16);
}

TEST(VariFilterDesign, OrderZeroPassesThroughExceptLowAndHighPass)
{
    for (const auto make :
         { designed<plvq::VariFilterPeak>, designed<plvq::VariFilterBandpass>, designed<plvq::VariFilterBandstop>,
           designed<plvq::VariFilterLowshelf>, designed<plvq::VariFilterHighshelf> })
    {
        // With 0 poles these classes design no section, while low pass falls back to first order,
        // as the "low pass 0" row shows.
        const auto filter = make({ 0, 1000, 6, 1 });
        SCOPED_TRACE(filter->getName());
        EXPECT_EQ(filter->getCascade().getNumSections(), 0);
    }
}

TEST(VariFilterDesign, ResponsePassesThroughTheExactFrequency)
{
    const auto peak = designed<plvq::VariFilterPeak>({ 2, 1000, 6, 1 });

    // 990 and 1020 Hz bracket 1000 Hz, so one of them, here 990, is evaluated at 1000 Hz exactly
    // and the drawn curve reaches the 6 dB peak.
    std::vector<float> near{ 500.0f, 990.0f, 1020.0f, 2000.0f };
    peak->getMagnitudeResponse(near);
    EXPECT_NEAR(near[1], 6.0, 1e-4); // 990 Hz was replaced by 1000 Hz

    // No listed value lies below 1000 Hz, so nothing is snapped and the first entry is the plain
    // 1100 Hz response.
    std::vector<float> above{ 1100.0f, 2000.0f };
    std::vector<float> aboveCopy = above;
    peak->getMagnitudeResponse(above);
    EXPECT_NEAR(above[0], responseDb(*peak, 1100.0), 1e-6); // nothing replaced
    EXPECT_LT(above[0], 6.0 - 0.1);

    // Low pass: only with a gain above 6 dB.
    const auto sharp = designed<plvq::VariFilterLowpass>({ 2, 1000, 12, 1 });
    std::vector<float> aroundCorner{ 500.0f, 990.0f, 1020.0f };
    sharp->getMagnitudeResponse(aroundCorner);
    EXPECT_NEAR(aroundCorner[1], responseDb(*sharp, 1000.0), 1e-6);
}

TEST(VariFilterDesign, NyquistCorrectionIsNeutralWhenTheMatchedSectionAgrees)
{
    // A high pass far below Nyquist: its matched section is within 0.01 dB at Nyquist, so the
    // correction biquad is neutral, yet the analog section still runs two biquads.
    const auto filter = designed<plvq::VariFilterHighpass>({ 2, 50, 0, 1 });
    ASSERT_EQ(filter->getCascade().getNumSections(), 2);

    // mapSection splits one analog section into a matched biquad and a correction biquad that
    // fixes the level at Nyquist.
    VariFilter::Section matched, correction;
    VariFilter::mapSection(filter->getSectionList().sections[0], matched, correction);
    EXPECT_TRUE(correction.isNeutral());

    // Near Nyquist the correction is needed.
    const auto high = designed<plvq::VariFilterLowpass>({ 2, 15000, 0, 1 });
    VariFilter::mapSection(high->getSectionList().sections[0], matched, correction);
    EXPECT_FALSE(correction.isNeutral());
}

// A value beyond the design's tables gives the filter of the nearest bound: poles 16, frequency
// 1 Hz to Nyquist, bandwidth 0.01 to 8 octaves, gain ±120 dB.
TEST(VariFilterDesign, OutOfRangeParametersDesignTheClampedFilter)
{
    const struct
    {
        const char* what;
        std::unique_ptr<VariFilter> (*make)(const Settings&);
        Settings bad;
        Settings clamped;
    } cases[] = {
        { "poles", designed<plvq::VariFilterLowpass>, { 40, 1000, 0, 1 }, { 16, 1000, 0, 1 } },
        { "above Nyquist", designed<plvq::VariFilterLowpass>, { 4, 30000, 6, 1 }, { 4, 22050, 6, 1 } },
        { "frequency 0", designed<plvq::VariFilterHighpass>, { 2, 0, 0, 1 }, { 2, 1, 0, 1 } },
        { "bandwidth 0", designed<plvq::VariFilterBandpass>, { 2, 1000, 0, 0 }, { 2, 1000, 0, 0.01 } },
        { "bandwidth 20", designed<plvq::VariFilterPeak>, { 2, 1000, 6, 20 }, { 2, 1000, 6, 8 } },
        { "shelf +300 dB", designed<plvq::VariFilterHighshelf>, { 4, 1500, 300, 1 }, { 4, 1500, 120, 1 } },
        { "shelf -300 dB", designed<plvq::VariFilterLowshelf>, { 4, 666, -300, 1 }, { 4, 666, -120, 1 } },
        { "resonance +250 dB", designed<plvq::VariFilterLowpass>, { 2, 1000, 250, 1 }, { 2, 1000, 120, 1 } },
    };

    // Each out-of-range design must give exactly the same target coefficients as its clamped twin,
    // compared with exact equality.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto bad = c.make(c.bad);
        const auto clamped = c.make(c.clamped);
        const auto& a = bad->getCascade();
        const auto& b = clamped->getCascade();
        ASSERT_EQ(a.getNumSections(), b.getNumSections());
        for (int k = 0; k < a.getNumSections(); ++k)
        {
            EXPECT_EQ(a.getSection(k).target.a1, b.getSection(k).target.a1);
            EXPECT_EQ(a.getSection(k).target.a2, b.getSection(k).target.a2);
            EXPECT_EQ(a.getSection(k).target.b0, b.getSection(k).target.b0);
        }
    }
}

TEST(VariFilterDesign, FactorisationReproducesThePowerResponse)
{
    // (B0·φ0 + B1·φ1 + B2·φ2) / (φ0 + A1·φ1 + A2·φ2) must equal |H|² of the factorised biquad,
    // both in the real and in the complex branch.
    const struct
    {
        double b1, b2, a1, a2;
    } cases[] = { { 0.5, 0.1, 2.0, 0.3 }, { 1.5, -0.05, 0.8, -0.1 }, { 0.9, 0.02, 1.1, 0.0 } };

    // The first row has only positive coefficients, the real branch; the second has negative b2
    // and a2, the complex branch; the third has a2 at zero.
    for (const auto& c : cases)
    {
        // k holds the biquad coefficients whose squared magnitude must match the model, with B0
        // fixed at 1.
        const auto k = VariFilter::factorisePowerCoefficients(1.0, c.b1, c.b2, c.a1, c.a2);
        for (const double f : { 0.0, 0.1, 0.25, 0.4, 0.5 })
        {
            const double pi = 3.14159265358979323846;
            // f runs in cycles per sample from 0 to 0.5, Nyquist: phi0 = cos^2(pi*f), phi1 =
            // sin^2(pi*f) and phi2 = 4*phi0*phi1.
            const double phi0 = std::cos(pi * f) * std::cos(pi * f);
            const double phi1 = std::sin(pi * f) * std::sin(pi * f);
            const double phi2 = 4.0 * phi0 * phi1;
            const double model = (phi0 + c.b1 * phi1 + c.b2 * phi2) / (phi0 + c.a1 * phi1 + c.a2 * phi2);

            // z = e^(-j*2*pi*f), so std::norm(h) is |H|^2 of the factorised biquad at f.
            const std::complex<double> z = std::polar(1.0, -2.0 * pi * f);
            const auto h = (k.b0 + k.b1 * z + k.b2 * z * z) / (1.0 + k.a1 * z + k.a2 * z * z);
            EXPECT_NEAR(std::norm(h), model, 1e-12) << "f " << f << " b1 " << c.b1;
        }
    }
}

TEST(VariFilterDesign, FactorisationMatchesThePlainComplexFormulaToTheBit)
{
    // The plain form: every square root of the complex branch through std::sqrt of a complex
    // number (a negative real as −j·sqrt(−v)). The implementation takes the roots of the three
    // real coefficients without the complex call; the results must not change by a bit.
    using C = std::complex<double>;
    // A negative real maps to -j*sqrt(-v) instead of std::sqrt's +j branch, the sign convention
    // the comment above gives.
    const auto root = [](C v) { return v.imag() == 0.0 && v.real() < 0.0 ? C(0.0, -std::sqrt(-v.real())) : std::sqrt(v); };
    // Builds the reference coefficients in the order a1, a2, b0, b1, b2 with every root complex;
    // only the real parts are compared.
    const auto plain = [&](double b0, double b1, double b2, double a1, double a2)
    {
        const C wb = (root(C(b0)) + root(C(b1))) / 2.0;
        const C pb = wb + root(wb * wb + b2);
        const C wa = (1.0 + root(C(a1))) / 2.0;
        const C pa = wa + root(wa * wa + a2);
        const C g = 1.0 / pa;
        return std::array<double, 5> { ((1.0 - root(C(a1))) * g).real(), (-a2 * g * g).real(), (pb * g).real(),
                                       ((root(C(b0)) - root(C(b1))) * g).real(), ((-b2 / pb) * g).real() };
    };
    // Compares bit patterns, so 0.0 and -0.0 differ and rounding must agree exactly.
    const auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof(double)) == 0; };

    const unsigned seed = 20261214;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    // Signed zeros, tiny and subnormal values, infinities and NaN probe the edge cases of the root
    // routine.
    const double special[] = { 0.0, -0.0, 1.0e-300, -1.0e-300, 4.9e-324, std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::nan("") };

    for (int n = 0; n < 4000; ++n)
    {
        double c[5] = { 1.0, value(random), value(random), value(random), value(random) };
        // Every fourth draw replaces one coefficient, cycling the slot through 0 to 4 and the
        // special value through all eight: n = 0 puts 0.0 in c[0], and n = 20 puts -0.0 there.
        if (n % 4 == 0)
            c[(size_t) (n / 4) % 5] = special[(size_t) (n / 20) % 8];
        // Sets with no negative coefficient take the real branch, which plain does not model, so
        // they are skipped.
        if (c[0] >= 0.0 && c[1] >= 0.0 && c[2] >= 0.0 && c[3] >= 0.0 && c[4] >= 0.0)
            continue; // the real branch

        const auto k = VariFilter::factorisePowerCoefficients(c[0], c[1], c[2], c[3], c[4]);
        const auto e = plain(c[0], c[1], c[2], c[3], c[4]);
        const double got[] = { k.a1, k.a2, k.b0, k.b1, k.b2 };
        // NaN bit patterns may differ in payload, so two NaNs count as a match.
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(same(got[i], e[(size_t) i]) || (std::isnan(got[i]) && std::isnan(e[(size_t) i])))
                << "coefficient " << i << " of " << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " " << c[4]
                << ": " << got[i] << " against " << e[(size_t) i] << ", seed " << seed;
    }
}
} // namespace
