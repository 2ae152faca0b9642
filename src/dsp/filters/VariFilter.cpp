#include "dsp/filters/VariFilter.h"

#include "dsp/filters/FastPowerOfTwo.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace plvq
{
namespace
{
constexpr double twoPi = 6.28318530717958647692;

bool isAbsent(double root) noexcept
{
    return root == FilterSection::absent;
}

/** cos(2πf) at the frequencies every design evaluates (the gain match at 0 and 0.0001, the
    correction fit at 0.5, 0.42, 1/3 and 0.25), taken once from the same library call before main
    (the frequencies are read through a volatile so that the compiler cannot fold them into
    constants of its own rounding). A design of a 4-pole low pass evaluated 20 cosines of these
    frequencies, a quarter of the voice filter's redesign time. A design that runs before the
    table is filled (a static object elsewhere) calls the library itself. */
constexpr int numFixedFrequencies = 6;
constexpr double fixedFrequencies[numFixedFrequencies] = { 0.5, 0.42, 1.0 / 3.0, 0.25, 0.0, 0.0001 };

struct FixedCosines
{
    double cosines[numFixedFrequencies];
    bool ready; // zero before the constructor has run

    FixedCosines() noexcept
    {
        for (int i = 0; i < numFixedFrequencies; ++i)
        {
            volatile double f = fixedFrequencies[i];
            cosines[i] = std::cos(twoPi * f);
        }
        ready = true;
    }
};

const FixedCosines fixedCosines;

double cosTwoPi(double f) noexcept
{
    if (fixedCosines.ready)
        for (int i = 0; i < numFixedFrequencies; ++i)
            if (f == fixedFrequencies[i])
                return fixedCosines.cosines[i];

    return std::cos(twoPi * f);
}

/** The correction biquad is left out when the matched section is within ±0.01 dB at Nyquist. */
constexpr double nyquistToleranceLow = 0.9977000638225533; // 10^(−0.001)
constexpr double nyquistToleranceHigh = 1.0023052380778996; // 10^(+0.001)

/** Roots of s² + 2·u·s + 1, the resonance section's polynomials. */
FilterSection::RootPair unitQuadraticRoots(double u) noexcept
{
    const double d = u * u - 1.0;

    if (d >= 0.0)
        return FilterSection::RootPair::realPair(std::sqrt(d) - u, -u - std::sqrt(d));

    return FilterSection::RootPair::complexPair(-u, std::sqrt(1.0 - u * u));
}

/** Roots of z² + p·z + q. */
FilterSection::RootPair quadraticRoots(double p, double q) noexcept
{
    const double d = p * p - 4.0 * q;

    if (d >= 0.0)
        return FilterSection::RootPair::realPair(-(p + std::sqrt(d)) / 2.0, (std::sqrt(d) - p) / 2.0);

    return FilterSection::RootPair::complexPair(-p / 2.0, std::sqrt(-d) / 2.0);
}

/** The band transform of one real low-pass root r: the two roots r ± sqrt(r² − x²). An absent
    root (a zero at infinity) gives one zero at s = 0 and one at infinity. */
FilterSection::RootPair bandTransformRealRoot(double r, double x) noexcept
{
    if (isAbsent(r))
        return FilterSection::RootPair::realPair(0.0, FilterSection::absent);

    const double d = r * r - x * x;

    if (d >= 0.0)
        return FilterSection::RootPair::realPair(r + std::sqrt(d), r - std::sqrt(d));

    return FilterSection::RootPair::complexPair(r, std::sqrt(x * x - r * r));
}

/** The band transform of a complex pair u ± jv: the pairs of p + w and p − w with
    w = sqrt(p² − x²), p = u + jv. */
void bandTransformComplexPair(const FilterSection::RootPair& pair, double x, FilterSection::RootPair& first,
                              FilterSection::RootPair& second) noexcept
{
    const double u = pair.u;
    const double v = pair.v;
    const double re = u * u - v * v - x * x;
    const double im = 2.0 * u * v;
    std::complex<double> w;

    if (im == 0.0 && re < 0.0)
        w = { 0.0, -std::sqrt(x * x + v * v - u * u) };
    else
        w = std::sqrt(std::complex<double>(re, im));

    first = FilterSection::RootPair::complexPair(u + w.real(), std::abs(v + w.imag()));
    second = FilterSection::RootPair::complexPair(u - w.real(), std::abs(v - w.imag()));
}

/** The band transform of a whole pair into two pairs (for a second-order section). */
void bandTransformPair(const FilterSection::RootPair& pair, double x, FilterSection::RootPair& first,
                       FilterSection::RootPair& second) noexcept
{
    if (pair.complex)
    {
        bandTransformComplexPair(pair, x, first, second);
        return;
    }

    first = bandTransformRealRoot(pair.u, x);
    second = bandTransformRealRoot(pair.v, x);
}

/** Square root for the power factorisation: a negative real gives −j·sqrt(−v), otherwise the
    principal root (non-negative real part). */
std::complex<double> powerSqrt(std::complex<double> v) noexcept
{
    if (v.imag() == 0.0 && v.real() < 0.0)
        return { 0.0, -std::sqrt(-v.real()) };

    return std::sqrt(v);
}

/** powerSqrt of a real number v + 0j, without the complex library call where the result is
    known exactly: the library's root of a number with a zero imaginary part is (|sqrt(v)|, +0)
    for v >= 0, and powerSqrt gives (0, -sqrt(-v)) for v < 0. NaN keeps the library's answer. */
std::complex<double> realPowerSqrt(double v) noexcept
{
    if (std::isnan(v))
        return powerSqrt(std::complex<double>(v));

    if (v < 0.0)
        return { 0.0, -std::sqrt(-v) };

    return { std::abs(std::sqrt(v)), 0.0 };
}

FilterSection::RootPair matchedRootPair(const FilterSection::RootPair& pair) noexcept
{
    if (!pair.complex)
    {
        const auto map = [](double r) { return isAbsent(r) ? 0.0 : std::exp(twoPi * r); };
        return FilterSection::RootPair::realPair(map(pair.u), map(pair.v));
    }

    double u = pair.u;
    double v = pair.v;

    // A resonance above the Nyquist frequency keeps its distance from the origin and moves to it.
    if (v > 0.5)
    {
        u = -std::sqrt(u * u + v * v - 0.25);
        v = 0.5;
    }

    const double magnitude = std::exp(twoPi * u);
    return FilterSection::RootPair::complexPair(magnitude * std::cos(twoPi * v),
                                                std::abs(magnitude * std::sin(twoPi * v)));
}
} // namespace

//==============================================================================
int VariFilter::SectionList::getNumSections() const noexcept
{
    return std::clamp((order + 1) / 2, 0, maxListSections);
}

void VariFilter::SectionList::clear() noexcept
{
    order = 0;
    sections.fill(Section{});
}

void VariFilter::SectionList::scaleRoots(double k) noexcept
{
    for (int i = 0; i < getNumSections(); ++i)
        sections[(size_t) i].scaleRoots(k);
}

//==============================================================================
void VariFilter::setPoles(double n)
{
    Filter::setPoles(n);
    order = static_cast<int>(std::trunc(clampPoles(n)));
}

void VariFilter::resetToDefaultsWith(double defaultPoleCount, double frequency, double gain, double bandwidth)
{
    setPoles(defaultPoleCount);

    if (frequencyHz != frequency || gainDb != gain || q != defaultQ || bandwidthOctaves != bandwidth)
    {
        frequencyHz = frequency;
        gainDb = gain;
        q = defaultQ;
        bandwidthOctaves = bandwidth;
        dirty = true;
    }

    calcCoefficients();
}

double VariFilter::getDesignFrequency() const noexcept
{
    const double nyquistHz = std::max(minFrequencyHz, 0.5 * sampleRate);
    return clampParameter(frequencyHz, minFrequencyHz, nyquistHz, std::min(defaultFrequencyHz, nyquistHz)) / sampleRate;
}

double VariFilter::getDesignGainDb() const noexcept
{
    return clampParameter(gainDb, -maxGainDb, maxGainDb, 0.0);
}

double VariFilter::getDesignBandwidth() const noexcept
{
    return clampParameter(bandwidthOctaves, minBandwidthOctaves, maxBandwidthOctaves, defaultBandwidthOctaves);
}

//==============================================================================
namespace
{
/** analogPairPower, inlined into the fits that evaluate it at several frequencies. */
forcedinline double analogPairPowerInline(const FilterSection::RootPair& pair, double f) noexcept
{
    if (pair.complex)
    {
        if (std::isinf(pair.u) || std::isinf(pair.v))
            return FilterSection::absent;

        const double re = pair.u * pair.u - pair.v * pair.v + f * f;
        const double im = 2.0 * pair.u * pair.v;

        if (std::isinf(re) || std::isinf(im))
            return FilterSection::absent;

        return re * re + im * im;
    }

    double power = 1.0;

    if (!isAbsent(pair.u))
        power *= pair.u * pair.u + f * f;

    if (!isAbsent(pair.v))
        power *= pair.v * pair.v + f * f;

    return power;
}
} // namespace

double VariFilter::analogPairPower(const RootPair& pair, double f) noexcept
{
    return analogPairPowerInline(pair, f);
}

namespace
{
/** digitalPairPower with c = cos(2πf) given, so that the two pairs of a section share one. */
forcedinline double digitalPairPowerAtCosine(const FilterSection::RootPair& pair, double c) noexcept
{
    if (pair.complex)
    {
        const double a = 2.0 * (pair.u - c) * pair.v;
        const double b = pair.u * pair.u - 2.0 * c * pair.u - pair.v * pair.v + 1.0;

        if (std::isinf(a) || std::isinf(b))
            return FilterSection::absent;

        return a * a + b * b;
    }

    // In digital sections an absent root is a root at 0.
    const auto term = [c](double r) { return isAbsent(r) ? 1.0 : 1.0 - 2.0 * c * r + r * r; };
    return term(pair.u) * term(pair.v);
}
} // namespace

double VariFilter::digitalPairPower(const RootPair& pair, double f) noexcept
{
    return digitalPairPowerAtCosine(pair, cosTwoPi(f));
}

//==============================================================================
void VariFilter::designShelfSections(SectionList& list, int n, double gainDb) noexcept
{
    n = std::clamp(n, 0, maxOrder);
    list.order = n;

    if (n == 0)
        return;

    const double g = gainDb <= -200.0 ? 0.0 : std::pow(10.0, gainDb / 20.0);
    const double s = std::pow(g, 1.0 / (2.0 * n));
    const double t = 1.0 / s;

    for (int k = 0; k < n / 2; ++k)
    {
        const auto pole = ButterworthPoles::get(n, k);
        auto& section = list.sections[(size_t) k];
        section.poles = RootPair::complexPair(s * pole.re, s * pole.im);
        section.zeros = RootPair::complexPair(t * pole.re, t * pole.im);
    }

    if (n % 2 != 0)
    {
        auto& section = list.sections[(size_t) (n / 2)];
        section.poles = RootPair::realPair(-s, FilterSection::absent);
        section.zeros = RootPair::realPair(-t, FilterSection::absent);
    }
}

void VariFilter::designLowpassSections(SectionList& list, int n, double gainDb) noexcept
{
    n = std::clamp(n, 0, maxOrder);
    list.order = n;

    for (int k = 0; k < n / 2; ++k)
    {
        const auto pole = ButterworthPoles::get(n, k);
        auto& section = list.sections[(size_t) k];
        section.poles = RootPair::complexPair(pole.re, pole.im);
        section.zeros = RootPair::realPair(FilterSection::absent, FilterSection::absent);
    }

    if (n % 2 != 0)
    {
        auto& section = list.sections[(size_t) (n / 2)];
        section.poles = RootPair::realPair(-1.0, FilterSection::absent);
        section.zeros = RootPair::realPair(FilterSection::absent, FilterSection::absent);
    }

    if (n < 2 || gainDb == 0.0)
        return;

    // Resonance: move one complex pole pair towards (G > 0) or away from (G < 0) the axis, keeping
    // its distance from the origin. The square-root term makes G the peak height in dB.
    const double sign = gainDb > 0.0 ? 1.0 : -1.0;
    const double shapedDb = gainDb + 3.01029995663981 * std::sqrt(0.025 * std::abs(gainDb)) * sign;
    const double r = shapedDb >= 200.0 ? 0.0 : std::pow(10.0, -shapedDb / 20.0);

    auto& section = list.sections[(size_t) (gainDb > 0.0 ? 0 : n / 2 - 1)];
    const double u = section.poles.u;
    const double v = section.poles.v;
    const double m = (std::isinf(u) || std::isinf(v)) ? FilterSection::absent : u * u + v * v;
    const double shiftedU = r * u;

    if (gainDb > 0.0 || shiftedU >= -1.0)
        section.poles = RootPair::complexPair(shiftedU, std::sqrt(std::max(0.0, m - shiftedU * shiftedU)));
    else
        section.poles = RootPair::realPair(1.0 / shiftedU, shiftedU);
}

void VariFilter::addResonanceSection(SectionList& list, double x, double gainDb) noexcept
{
    const int index = (list.order + 1) / 2;

    if (index >= maxListSections)
        return;

    list.order += 2;
    auto& section = list.sections[(size_t) index];
    section = Section{};

    const double shapedDb = gainDb + 3.01029995663981 * std::sqrt(std::abs(0.025 * gainDb));

    if (shapedDb < 0.05)
        return;

    // A ≈ 10^(G'/20) from the single-precision power of two; G' ≥ 0.05 here, so its integer part is
    // the floor.
    const double a = fastPowerOfTwo(static_cast<float>(0.16609640474437 * shapedDb));
    const double w = std::pow(2.0, 3.0 / (1.0 + 0.4 * shapedDb));
    const double d = (w * w - 1.0) / (2.0 * w);

    section.zeros = unitQuadraticRoots(d * std::sqrt(a));
    section.poles = unitQuadraticRoots(d / std::sqrt(a));
    section.scaleRoots(x);
    section.gain = 1.0;
}

void VariFilter::lowpassToHighpass(Section& section) noexcept
{
    const auto invert = [](RootPair& pair)
    {
        if (pair.complex)
        {
            const double m = pair.u * pair.u + pair.v * pair.v;
            pair = RootPair::complexPair(pair.u / m, pair.v / m);
            return;
        }

        const auto invertRoot = [](double r)
        {
            if (r == 0.0)
                return FilterSection::absent;
            return isAbsent(r) ? 0.0 : 1.0 / r;
        };
        pair = RootPair::realPair(invertRoot(pair.u), invertRoot(pair.v));
    };

    invert(section.poles);
    invert(section.zeros);
}

void VariFilter::lowpassToBandpass(SectionList& list, double x, double xLower) noexcept
{
    const int n = list.order;

    // 2N roots must fit the list; designs stay at 16.
    if (n <= 0 || 2 * n > 2 * maxListSections)
        return;

    const double h = (x * x / xLower - xLower) / 2.0;
    list.scaleRoots(h);
    list.order = 2 * n;

    // Written from the last section to the first: band sections 2k and 2k + 1 never overwrite a
    // low-pass section that is still to be read.
    if (n % 2 != 0)
    {
        const Section source = list.sections[(size_t) (n / 2)];
        auto& target = list.sections[(size_t) (n - 1)];
        target.poles = bandTransformRealRoot(source.poles.u, x);
        target.zeros = source.zeros.complex ? source.zeros : bandTransformRealRoot(source.zeros.u, x);
        target.gain = source.gain;
    }

    for (int k = n / 2 - 1; k >= 0; --k)
    {
        const Section source = list.sections[(size_t) k];
        auto& first = list.sections[(size_t) (2 * k)];
        auto& second = list.sections[(size_t) (2 * k + 1)];
        RootPair poles1, poles2, zeros1, zeros2;
        bandTransformPair(source.poles, x, poles1, poles2);
        bandTransformPair(source.zeros, x, zeros1, zeros2);
        first.poles = poles1;
        first.zeros = zeros1;
        first.gain = source.gain;
        second.poles = poles2;
        second.zeros = zeros2;
        second.gain = source.gain;
    }
}

void VariFilter::designBandpassSections(SectionList& list, int m, double x, double gainDb, double bandwidth) noexcept
{
    designLowpassSections(list, m / 2, 0.0);
    lowpassToBandpass(list, x, x * std::pow(0.5, bandwidth / 2.0));
    normalise(list, x, gainDb <= -200.0 ? 0.0 : std::pow(10.0, gainDb / 20.0));
}

void VariFilter::designBandstopSections(SectionList& list, int m, double x, double bandwidth) noexcept
{
    designLowpassSections(list, m / 2, 0.0);

    for (int i = 0; i < list.getNumSections(); ++i)
        lowpassToHighpass(list.sections[(size_t) i]);

    lowpassToBandpass(list, x, x * std::pow(0.5, bandwidth / 2.0));
    normalise(list, 0.0, 1.0);
}

void VariFilter::normalise(SectionList& list, double f, double magnitude) noexcept
{
    const int numSections = list.getNumSections();

    if (numSections == 0)
        return;

    // pow(1, y) is 1 for every y: the unity-gain designs skip the library call.
    const double perSection = magnitude == 1.0 ? 1.0 : std::pow(magnitude, 1.0 / numSections);

    for (int i = 0; i < numSections; ++i)
    {
        auto& section = list.sections[(size_t) i];
        const double p = analogPairPower(section.poles, f);
        const double z = analogPairPower(section.zeros, f);
        section.gain = perSection / std::sqrt(z / p);
    }
}

//==============================================================================
void VariFilter::sectionsToBiquads(BiquadCascade& cascade, const SectionList& list) noexcept
{
    const int numAnalog = std::min(list.getNumSections(), BiquadCascade::maxSections / 2);
    Section digital[BiquadCascade::maxSections];

    for (int i = 0; i < numAnalog; ++i)
        mapSection(list.sections[(size_t) i], digital[2 * i], digital[2 * i + 1]);

    cascade.setSections(digital, 2 * numAnalog, 0);
}

void VariFilter::mapSection(const Section& analog, Section& matched, Section& correction) noexcept
{
    correction = Section{};

    if (analog.isNeutral())
    {
        matched = Section{};
        return;
    }

    matched = matchedZ(analog);

    const double e0 = powerRatio(analog, matched, 0.5);

    // A ratio that is not finite (degenerate section) gets no correction rather than a NaN fit.
    if (!std::isfinite(e0) || (e0 >= nyquistToleranceLow && e0 <= nyquistToleranceHigh))
        return;

    const double e1 = powerRatio(analog, matched, 0.42);
    const double e2 = powerRatio(analog, matched, 1.0 / 3.0);
    const double e3 = powerRatio(analog, matched, 0.25);

    if (!std::isfinite(e1) || !std::isfinite(e2) || !std::isfinite(e3))
        return;

    // Power response of the correction (B0·φ0 + B1·φ1 + B2·φ2) / (φ0 + A1·φ1 + A2·φ2) with
    // φ0 = cos²(πf), φ1 = sin²(πf), φ2 = 4·φ0·φ1, matched at 0, 0.25, 1/3, 0.42 and 0.5.
    constexpr double s1 = 0.9381533400219317, c1 = 0.061846659978068264, q1 = 0.2320866025105019;
    constexpr double h1 = 0.11604330125525095;
    constexpr double s2 = 0.75, c2 = 0.25, q2 = 0.75, h2 = 0.375;

    const double t1 = (e0 - e1) * s1 + (e3 - e0) * h1;
    const double t2 = (e0 - e2) * s2 + (e3 - e0) * h2;
    const double u1 = (e3 - e2) * q2;
    const double u2 = (e3 - e1) * q1;
    const double v1 = (e1 - 1.0) * c1 - (e3 - 1.0) * h1;
    const double v2 = (e2 - 1.0) * c2 - (e3 - 1.0) * h2;
    const double det = t1 * u1 - t2 * u2;

    double a1 = 0.0, a2 = 0.0;

    if (det != 0.0)
    {
        a1 = (u1 * v1 - u2 * v2) / det;
        a2 = (t1 * v2 - t2 * v1) / det;
    }

    const double b1 = e0 * a1;
    const double b2 = ((e3 - e0) * a1 + e3 - 1.0) / 2.0 + e3 * a2;
    const auto k = factorisePowerCoefficients(1.0, b1, b2, a1, a2);

    if (k.b0 == 0.0 || !std::isfinite(k.b0) || !std::isfinite(k.b1) || !std::isfinite(k.b2) || !std::isfinite(k.a1)
        || !std::isfinite(k.a2))
        return;

    correction.poles = quadraticRoots(k.a1, k.a2);
    correction.zeros = quadraticRoots(k.b1 / k.b0, k.b2 / k.b0);
    correction.gain = k.b0;
}

VariFilter::Section VariFilter::matchedZ(const Section& analog) noexcept
{
    Section digital;
    digital.poles = matchedRootPair(analog.poles);
    digital.zeros = matchedRootPair(analog.zeros);

    // Match the gain at DC, or just above it when a zero sits at DC.
    const bool zeroAtDc = !analog.zeros.complex && (analog.zeros.u == 0.0 || analog.zeros.v == 0.0);
    const double f0 = zeroAtDc ? 0.0001 : 0.0;

    const double c = cosTwoPi(f0);
    digital.gain = analog.gain
                   * std::sqrt((analogPairPowerInline(analog.zeros, f0) * digitalPairPowerAtCosine(digital.poles, c))
                               / (analogPairPowerInline(analog.poles, f0) * digitalPairPowerAtCosine(digital.zeros, c)));
    return digital;
}

double VariFilter::powerRatio(const Section& analog, const Section& digital, double f) noexcept
{
    // A root on the axis exactly at f makes the denominator 0: step down until it is not. The
    // bound keeps a degenerate section from looping; such a ratio counts as 1 (no correction).
    for (int attempt = 0; attempt < 10000; ++attempt, f -= 0.0001)
    {
        const double c = cosTwoPi(f);
        const double analogPoles = analogPairPowerInline(analog.poles, f);
        const double digitalZeros = digitalPairPowerAtCosine(digital.zeros, c);

        if (analogPoles * digitalZeros == 0.0)
            continue;

        return (analogPairPowerInline(analog.zeros, f) * digitalPairPowerAtCosine(digital.poles, c) * analog.gain
                * analog.gain)
               / (analogPoles * digitalZeros * digital.gain * digital.gain);
    }

    return 1.0;
}

VariFilter::BiquadFactors VariFilter::factorisePowerCoefficients(double b0, double b1, double b2, double a1,
                                                                 double a2) noexcept
{
    BiquadFactors k;

    if (b0 >= 0.0 && b1 >= 0.0 && b2 >= 0.0 && a1 >= 0.0 && a2 >= 0.0)
    {
        const double wb = (std::sqrt(b0) + std::sqrt(b1)) / 2.0;
        const double pb = wb + std::sqrt(wb * wb + b2);
        const double wa = (1.0 + std::sqrt(a1)) / 2.0;
        const double pa = wa + std::sqrt(wa * wa + a2);
        const double g = 1.0 / pa;
        k.a1 = (1.0 - std::sqrt(a1)) * g;
        k.a2 = -a2 * g * g;
        k.b0 = pb * g;
        k.b1 = (std::sqrt(b0) - std::sqrt(b1)) * g;
        k.b2 = (-b2 / pb) * g;
        return k;
    }

    using C = std::complex<double>;
    const C rootB0 = realPowerSqrt(b0), rootB1 = realPowerSqrt(b1), rootA1 = realPowerSqrt(a1);
    const C wb = (rootB0 + rootB1) / 2.0;
    const C pb = wb + powerSqrt(wb * wb + b2);
    const C wa = (1.0 + rootA1) / 2.0;
    const C pa = wa + powerSqrt(wa * wa + a2);
    const C g = 1.0 / pa;
    k.a1 = ((1.0 - rootA1) * g).real();
    k.a2 = (-a2 * g * g).real();
    k.b0 = (pb * g).real();
    k.b1 = ((rootB0 - rootB1) * g).real();
    k.b2 = ((-b2 / pb) * g).real();
    return k;
}

//==============================================================================
void VariFilter::getMagnitudeResponse(std::vector<float>& values, double rate, double exactFrequencyHz) const
{
    if (exactFrequencyHz > 0.0 && !values.empty())
    {
        const auto next =
            std::find_if(values.begin(), values.end(), [exactFrequencyHz](float f) { return !(f < exactFrequencyHz); });

        if (next != values.begin() && next != values.end())
        {
            const auto before = next - 1;

            if (exactFrequencyHz - *before <= *next - exactFrequencyHz)
                *before = static_cast<float>(exactFrequencyHz);
            else
                *next = static_cast<float>(exactFrequencyHz);
        }
    }

    const int numSections = sectionList.getNumSections();

    for (auto& value : values)
    {
        const double nu = value / rate;
        double polePower = 1.0;
        double zeroPower = 1.0;

        for (int i = 0; i < numSections; ++i)
        {
            const auto& section = sectionList.sections[(size_t) i];
            polePower *= analogPairPower(section.poles, nu);
            zeroPower *= analogPairPower(section.zeros, nu) * section.gain * section.gain;
        }

        const double r = polePower == 0.0 ? 0.0 : zeroPower / polePower;
        value = (r > 0.0 && std::isnormal(r)) ? static_cast<float>(std::max(10.0 * std::log10(r), -200.0)) : -1000.0f;
    }
}
} // namespace plvq
