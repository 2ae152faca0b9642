#pragma once

#include <limits>

namespace plvq
{
/** One second-order section of a filter design: a pole pair, a zero pair and a gain. Its
    transfer function is gain × Π(s − zero) / Π(s − pole) over the roots present.

    Analog sections hold s-plane roots in cycles per sample (Hz / sample rate); the digital
    sections handed to the biquad cascade hold z-plane roots. A neutral section has all four root
    numbers 0 and gain 1 (poles and zeros cancel). Plain data, any thread.
*/
struct FilterSection
{
    /** Marks an absent analog root (a first-order section has one real pole and an absent one). */
    static constexpr double absent = std::numeric_limits<double>::infinity();

    /** Two roots: the conjugate pair u ± j·v (v ≥ 0) when complex, else the real roots u and v. */
    struct RootPair
    {
        double u = 0.0;
        double v = 0.0;
        bool complex = false;

        static RootPair complexPair(double re, double im) noexcept { return { re, im < 0.0 ? -im : im, true }; }
        static RootPair realPair(double r1, double r2) noexcept { return { r1, r2, false }; }

        bool isZero() const noexcept { return u == 0.0 && v == 0.0; }

        /** Multiplies every root number by k; an absent root stays absent for k > 0. */
        void scale(double k) noexcept
        {
            u *= k;
            v *= k;
        }
    };

    RootPair poles;
    RootPair zeros;
    double gain = 1.0;

    bool isNeutral() const noexcept { return gain == 1.0 && poles.isZero() && zeros.isZero(); }

    void scaleRoots(double k) noexcept
    {
        poles.scale(k);
        zeros.scale(k);
    }
};
} // namespace plvq
