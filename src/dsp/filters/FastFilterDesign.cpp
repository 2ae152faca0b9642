#include "dsp/filters/FastFilterDesign.h"

#include <algorithm>
#include <cmath>

namespace plvq
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// The matched section is kept when its Nyquist power is within ±0.01 dB of the analog one.
constexpr double nyquistToleranceLow = 0.9977000638225533; // 10^(−0.001)
constexpr double nyquistToleranceHigh = 1.0023052380778996; // 10^(+0.001)

// Points of the analog curve below this power (−60 dB) do not steer the choice of a fit.
constexpr double checkFloorPower = 1.0e-6;

bool isAbsent(double root) noexcept
{
    return root == FilterSection::absent;
}

using RootPair = FilterSection::RootPair;
using Factors = VariFilter::BiquadFactors;

/** Roots of z² + p·z + q. */
RootPair quadraticRoots(double p, double q) noexcept
{
    const double d = p * p - 4.0 * q;

    if (d >= 0.0)
        return RootPair::realPair(-(p + std::sqrt(d)) / 2.0, (std::sqrt(d) - p) / 2.0);

    return RootPair::complexPair(-p / 2.0, std::sqrt(-d) / 2.0);
}

/** The monic polynomial 1 + a1·z⁻¹ + a2·z⁻² of a digital root pair (absent roots are 0). */
void polynomialOf(const RootPair& pair, double& a1, double& a2) noexcept
{
    if (pair.complex)
    {
        a1 = -2.0 * pair.u;
        a2 = pair.u * pair.u + pair.v * pair.v;
        return;
    }

    const double r1 = isAbsent(pair.u) ? 0.0 : pair.u;
    const double r2 = isAbsent(pair.v) ? 0.0 : pair.v;
    a1 = -(r1 + r2);
    a2 = r1 * r2;
}

/** c0 + c1·F + c2·F² = the pair's analog power at F = f². */
struct PowerPolynomial
{
    double c0 = 1.0, c1 = 0.0, c2 = 0.0;
};

PowerPolynomial powerPolynomial(const RootPair& pair) noexcept
{
    if (pair.complex)
    {
        const double m = pair.u * pair.u + pair.v * pair.v;
        return { m * m, 2.0 * (pair.u * pair.u - pair.v * pair.v), 1.0 };
    }

    PowerPolynomial p;
    for (const double r : { pair.u, pair.v })
    {
        if (isAbsent(r))
            continue;

        // Multiply by (r² + F).
        const double r2 = r * r;
        p = { p.c0 * r2, p.c0 + p.c1 * r2, p.c1 + p.c2 * r2 };
    }
    return p;
}

/** The basis of the power domain at f. */
struct PowerBasis
{
    double phi0, phi1, phi2;

    explicit PowerBasis(double f) noexcept
        : phi0(std::cos(pi * f) * std::cos(pi * f)),
          phi1(std::sin(pi * f) * std::sin(pi * f)),
          phi2(4.0 * phi0 * phi1)
    {
    }
};

double biquadPower(const Factors& k, double f) noexcept
{
    const double w = 2.0 * pi * f;
    const double c1 = std::cos(w), s1 = std::sin(w), c2 = std::cos(2.0 * w), s2 = std::sin(2.0 * w);
    const double nr = k.b0 + k.b1 * c1 + k.b2 * c2, ni = k.b1 * s1 + k.b2 * s2;
    const double dr = 1.0 + k.a1 * c1 + k.a2 * c2, di = k.a1 * s1 + k.a2 * s2;
    return (nr * nr + ni * ni) / (dr * dr + di * di);
}

bool isUsable(const Factors& k) noexcept
{
    const bool finite = std::isfinite(k.a1) && std::isfinite(k.a2) && std::isfinite(k.b0) && std::isfinite(k.b1)
                        && std::isfinite(k.b2);

    // Both poles inside the unit circle (the stability triangle of a monic quadratic).
    return finite && k.b0 != 0.0 && std::abs(k.a2) < 1.0 && std::abs(k.a1) < 1.0 + k.a2;
}

FilterSection sectionFrom(const Factors& k) noexcept
{
    FilterSection digital;
    digital.poles = quadraticRoots(k.a1, k.a2);
    digital.zeros = quadraticRoots(k.b1 / k.b0, k.b2 / k.b0);
    digital.gain = k.b0;
    return digital;
}

/** Distance from the origin of the section's poles: its corner frequency. */
double cornerOf(const FilterSection& analog) noexcept
{
    const auto& p = analog.poles;
    if (p.complex)
        return std::sqrt(p.u * p.u + p.v * p.v);

    if (!isAbsent(p.u) && !isAbsent(p.v))
        return std::sqrt(std::abs(p.u * p.v));

    return std::abs(isAbsent(p.u) ? p.v : p.u);
}

/** A real pole at 0 over a real zero at 0 (the high-pass form of a first-order section) cancel;
    removing them keeps the power but avoids a digital pole on the unit circle. */
FilterSection withoutCommonDcRoot(FilterSection section) noexcept
{
    auto& p = section.poles;
    auto& z = section.zeros;

    if (p.complex || z.complex)
        return section;

    double* poleAtDc = p.u == 0.0 ? &p.u : (p.v == 0.0 ? &p.v : nullptr);
    double* zeroAtDc = z.u == 0.0 ? &z.u : (z.v == 0.0 ? &z.v : nullptr);

    if (poleAtDc != nullptr && zeroAtDc != nullptr)
    {
        *poleAtDc = FilterSection::absent;
        *zeroAtDc = FilterSection::absent;
        if (isAbsent(p.u)) // keep a present root first
            std::swap(p.u, p.v);
        if (isAbsent(z.u))
            std::swap(z.u, z.v);
    }

    return section;
}
} // namespace

//==============================================================================
double FastFilterDesign::designFrequency(double frequencyHz, double rate) noexcept
{
    const double nyquistHz = 0.5 * rate;

    if (std::isnan(frequencyHz))
        frequencyHz = std::min(Filter::defaultFrequencyHz, nyquistHz);

    return std::clamp(frequencyHz, std::min(VariFilter::minFrequencyHz, nyquistHz), nyquistHz) / rate;
}

void FastFilterDesign::designSections(VariFilter::SectionList& list, int order, double x, bool highpass) noexcept
{
    list.clear();
    list.order = std::clamp(order, 0, ButterworthPoles::maxOrder);

    const int complexPairs = list.order / 2;
    const int numSections = list.getNumSections();

    for (int k = 0; k < numSections; ++k)
    {
        const auto pole = ButterworthPoles::get(list.order, k);
        auto& section = list.sections[(size_t) k];

        section.poles = k < complexPairs ? RootPair::complexPair(pole.re, pole.im)
                                         : RootPair::realPair(pole.re, FilterSection::absent);
        section.zeros = RootPair::realPair(FilterSection::absent, FilterSection::absent);
        section.gain = 1.0;

        if (highpass)
            VariFilter::lowpassToHighpass(section); // absent zeros become zeros at DC
    }

    list.scaleRoots(x);

    if (highpass)
        return; // gain 1 is unity at high frequencies

    for (int k = 0; k < numSections; ++k)
    {
        auto& section = list.sections[(size_t) k];
        section.gain = std::sqrt(VariFilter::analogPairPower(section.poles, 0.0)
                                 / VariFilter::analogPairPower(section.zeros, 0.0));
    }
}

void FastFilterDesign::sectionsToBiquads(BiquadCascade& cascade, const VariFilter::SectionList& list) noexcept
{
    const int n = std::min(list.getNumSections(), BiquadCascade::maxSections);
    FilterSection digital[BiquadCascade::maxSections];

    for (int i = 0; i < n; ++i)
        digital[i] = mapSection(list.sections[(size_t) i]);

    cascade.setSections(digital, n, 0);
}

double FastFilterDesign::analogPower(const FilterSection& analog, double f) noexcept
{
    return analog.gain * analog.gain * VariFilter::analogPairPower(analog.zeros, f)
           / VariFilter::analogPairPower(analog.poles, f);
}

double FastFilterDesign::digitalPower(const FilterSection& digital, double f) noexcept
{
    return digital.gain * digital.gain * VariFilter::digitalPairPower(digital.zeros, f)
           / VariFilter::digitalPairPower(digital.poles, f);
}

int FastFilterDesign::findExtrema(const FilterSection& analog, double (&frequencies)[2]) noexcept
{
    // With F = f², power = N(F) / D(F) for quadratics N and D; its derivative vanishes where
    // N'·D − N·D' = q0 + q1·F + q2·F² is 0 (the cubic terms cancel).
    const auto n = powerPolynomial(analog.zeros);
    const auto d = powerPolynomial(analog.poles);
    const double q0 = n.c1 * d.c0 - n.c0 * d.c1;
    const double q1 = 2.0 * (n.c2 * d.c0 - n.c0 * d.c2);
    const double q2 = n.c2 * d.c1 - n.c1 * d.c2;

    double roots[2];
    int numRoots = 0;

    if (q2 == 0.0)
    {
        if (q1 != 0.0)
            roots[numRoots++] = -q0 / q1;
    }
    else
    {
        const double disc = q1 * q1 - 4.0 * q2 * q0;
        if (disc >= 0.0)
        {
            // The numerically stable pair of quadratic roots.
            const double t = -0.5 * (q1 + std::copysign(std::sqrt(disc), q1));
            roots[numRoots++] = t / q2;
            if (t != 0.0)
                roots[numRoots++] = q0 / t;
        }
    }

    std::sort(roots, roots + numRoots);

    // A root within rounding of 0 is the flat top of a maximally flat section (the second-order
    // Butterworth pair gives F of order 1e-17 × corner²), not an extremum.
    const double corner = cornerOf(analog);
    const double smallest = 1.0e-6 * corner * corner;

    int found = 0;
    for (int i = 0; i < numRoots; ++i)
        if (roots[i] > smallest && roots[i] < 0.25 && std::isfinite(roots[i]))
            frequencies[found++] = std::sqrt(roots[i]);

    return found;
}

//==============================================================================
FilterSection FastFilterDesign::mapSection(const FilterSection& original) noexcept
{
    if (original.isNeutral())
        return {};

    const FilterSection analog = withoutCommonDcRoot(original);
    const FilterSection matched = VariFilter::matchedZ(analog);

    // A resonance above the Nyquist frequency cannot be matched: straight to the refit.
    const bool aboveNyquist = (analog.poles.complex && analog.poles.v > 0.5)
                              || (analog.zeros.complex && analog.zeros.v > 0.5);

    if (!aboveNyquist)
    {
        const double e0 = VariFilter::powerRatio(analog, matched, 0.5);
        if (e0 > nyquistToleranceLow && e0 < nyquistToleranceHigh)
            return matched;
    }

    const bool zeroAtDc = !analog.zeros.complex && (analog.zeros.u == 0.0 || analog.zeros.v == 0.0);

    FilterSection refitted;
    if (zeroAtDc ? refitWithDcZeros(analog, refitted) : refitWithoutDcZero(analog, matched, refitted))
        return refitted;

    return matched;
}

bool FastFilterDesign::refitWithoutDcZero(const FilterSection& analog, const FilterSection& matched,
                                          FilterSection& result) noexcept
{
    // Denominator: the matched poles, as power coefficients.
    double a1, a2;
    polynomialOf(matched.poles, a1, a2);
    const double powerA0 = (1.0 + a1 + a2) * (1.0 + a1 + a2);
    const double powerA1 = (1.0 - a1 + a2) * (1.0 - a1 + a2);
    const double powerA2 = -4.0 * a2;

    if (!(powerA0 > 0.0))
        return false;

    // Third point: the first extremum below the Nyquist frequency, else the corner.
    double extrema[2];
    double f3 = findExtrema(analog, extrema) > 0 ? extrema[0] : cornerOf(analog);
    if (!(f3 > 0.0 && f3 < 0.45)) // a corner near or beyond the Nyquist frequency: mid band
        f3 = 0.25;

    const PowerBasis at3(f3);
    const double denominator3 = powerA0 * at3.phi0 + powerA1 * at3.phi1 + powerA2 * at3.phi2;

    const double b0 = analogPower(analog, 0.0) * powerA0;
    const double b1 = analogPower(analog, 0.5) * powerA1;
    double b2 = (analogPower(analog, f3) * denominator3 - b0 * at3.phi0 - b1 * at3.phi1) / at3.phi2;

    // The nearest realisable numerator (zeros on the unit circle) when the fit asks for more.
    const double w = 0.5 * (std::sqrt(b0) + std::sqrt(b1));
    b2 = std::max(b2, -w * w);

    const auto k = VariFilter::factorisePowerCoefficients(b0 / powerA0, b1 / powerA0, b2 / powerA0,
                                                          powerA1 / powerA0, powerA2 / powerA0);
    if (!isUsable(k))
        return false;

    result = sectionFrom(k);
    return true;
}

bool FastFilterDesign::refitWithDcZeros(const FilterSection& analog, FilterSection& result) noexcept
{
    const auto& z = analog.zeros;
    const int dcZeros = (z.u == 0.0 ? 1 : 0) + (z.v == 0.0 ? 1 : 0);
    const bool otherZeroAbsent = dcZeros == 2 || isAbsent(z.u) || isAbsent(z.v);
    const auto& p = analog.poles;
    const int poleOrder = p.complex ? 2 : (isAbsent(p.u) ? 0 : 1) + (isAbsent(p.v) ? 0 : 1);

    // Only the high-pass shapes: n zeros at DC over n poles.
    if (!otherZeroAbsent || dcZeros != poleOrder)
        return false;

    // Below the corner the power follows K·f^(2n); a digital (1 − z⁻¹)^n gives (πf)^(2n)·B1.
    const double k = analog.gain * analog.gain / VariFilter::analogPairPower(analog.poles, 0.0);
    const double nyquistPower = analogPower(analog, 0.5);

    if (dcZeros == 1)
    {
        const double b1 = k / (pi * pi);
        const auto factors = VariFilter::factorisePowerCoefficients(0.0, b1, 0.0, b1 / nyquistPower, 0.0);
        if (!isUsable(factors))
            return false;

        result = sectionFrom(factors);
        return true;
    }

    const double b1 = k / (pi * pi * pi * pi);
    const double b2 = -0.25 * b1; // a double zero at z = 1
    const double a1 = b1 / nyquistPower;
    const double corner = cornerOf(analog);

    // Candidates for the last point; the one whose fit stays nearest the analog curve wins.
    double candidates[11];
    int numCandidates = 0;
    double extrema[2];
    const int numExtrema = findExtrema(analog, extrema);
    for (int i = 0; i < numExtrema; ++i)
        candidates[numCandidates++] = extrema[i];
    for (const double m : { 0.5, 0.75, 1.0, 1.25, 1.5 })
        candidates[numCandidates++] = m * corner;
    candidates[numCandidates++] = 0.25;
    candidates[numCandidates++] = 0.4;

    const double checkMultiples[] = { 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0 };

    double bestError = 0.0;
    bool found = false;

    for (int c = 0; c < numCandidates; ++c)
    {
        const double f = candidates[c];
        if (!(f > 0.0005 && f < 0.49))
            continue;

        const PowerBasis at(f);
        const double a2 = (b1 * at.phi1 * at.phi1 / analogPower(analog, f) - at.phi0 - a1 * at.phi1) / at.phi2;
        const auto factors = VariFilter::factorisePowerCoefficients(0.0, b1, b2, a1, a2);

        if (!isUsable(factors))
            continue;

        double error = 0.0;
        for (const double check : { 0.3, 0.4, 0.45, 0.49 })
            error = std::max(error, std::abs(std::log(biquadPower(factors, check) / analogPower(analog, check))));
        for (const double m : checkMultiples)
        {
            const double check = m * corner;
            if (check >= 0.5)
                break;
            const double target = analogPower(analog, check);
            if (target >= checkFloorPower)
                error = std::max(error, std::abs(std::log(biquadPower(factors, check) / target)));
        }

        if (std::isfinite(error) && (!found || error < bestError))
        {
            bestError = error;
            result = sectionFrom(factors);
            found = true;
        }
    }

    return found;
}
} // namespace plvq
