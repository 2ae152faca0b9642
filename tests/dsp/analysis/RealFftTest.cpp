/*
 * Checks RealFft against a direct DFT computed in long double, using the packed real layout in
 * which slot 0 holds DC, slot 1 holds Nyquist and slots 2k and 2k + 1 hold the real and imaginary
 * parts of bin k. It also checks the magnitude of a sine placed on a bin, and that odd, zero or
 * negative sizes are raised to an even size of at least 2.
 */
#include "dsp/analysis/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

namespace
{
// X[k] = sum x[n] e^(-2 pi i k n / N), in long double as the reference.
std::complex<long double> directDft (const std::vector<float>& x, int k)
{
    const long double n = (long double) x.size();
    std::complex<long double> sum = 0.0L;
    for (size_t i = 0; i < x.size(); ++i)
    {
        // The phase is computed in long double so that the error of the reference stays far below
        // the float tolerance.
        const long double phase = -2.0L * 3.14159265358979323846264338327950288L * (long double) k * (long double) i / n;
        sum += (long double) x[i] * std::complex<long double> (std::cos (phase), std::sin (phase));
    }
    return sum;
}
} // namespace

TEST (RealFft, MatchesDirectDftInOrderedLayout)
{
    constexpr unsigned seed = 7001u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);

    // For size 2 there is no bin between DC and Nyquist, so the bin loop does nothing and only the
    // first two checks run.
    for (int size : { 2, 8, 16, 64 })
    {
        SCOPED_TRACE ("size " + std::to_string (size));
        plvq::RealFft fft (size);
        std::vector<float> signal ((size_t) size);
        for (auto& v : signal)
            v = dist (rng);

        std::vector<float> spectrum ((size_t) size);
        fft.perform (signal.data(), spectrum.data());

        // Tolerance: a few float roundings per stage of an N-point transform of unit samples.
        const double tolerance = 1.0e-5 * size;
        EXPECT_NEAR (spectrum[0], (double) directDft (signal, 0).real(), tolerance) << "DC";
        // For real input, DC and Nyquist are both real, so these two slots hold them in full.
        EXPECT_NEAR (spectrum[1], (double) directDft (signal, size / 2).real(), tolerance) << "Nyquist";

        for (int k = 1; k < size / 2; ++k)
        {
            const auto expected = directDft (signal, k);
            EXPECT_NEAR (spectrum[(size_t) (2 * k)], (double) expected.real(), tolerance) << "re, bin " << k;
            EXPECT_NEAR (spectrum[(size_t) (2 * k + 1)], (double) expected.imag(), tolerance) << "im, bin " << k;
        }

        // The input buffer survives the transform, so a caller may transform it again.
        fft.perform();
        for (int i = 0; i < size; ++i)
            ASSERT_EQ (fft.getInput()[i], signal[(size_t) i]);
    }
}

TEST (RealFft, SineOnABinHasMagnitudeHalfTheSize)
{
    constexpr int size = 4096;
    constexpr int bin = 100;
    plvq::RealFft fft (size);
    for (int i = 0; i < size; ++i)
        fft.getInput()[i] = (float) std::sin (2.0 * M_PI * bin * i / size);

    fft.perform();
    const float* out = fft.getOutput();
    // A unit sine on an exact bin gives that bin a magnitude of N / 2: 2048 for 4096 points, with
    // a tolerance of 2.048.
    const double magnitude = std::hypot (out[2 * bin], out[2 * bin + 1]);
    EXPECT_NEAR (magnitude, size / 2.0, 1.0e-3 * size / 2.0);
    // The sine has a whole number of cycles, so nothing leaks into the next bin.
    EXPECT_NEAR (std::hypot (out[2 * (bin + 1)], out[2 * (bin + 1) + 1]), 0.0, 0.01);
}

TEST (RealFft, OddOrTinySizesAreRaisedToEven)
{
    // 7 is raised to 8, and 0 and -5 are raised to the minimum of 2.
    EXPECT_EQ (plvq::RealFft (7).getSize(), 8);
    EXPECT_EQ (plvq::RealFft (0).getSize(), 2);
    EXPECT_EQ (plvq::RealFft (-5).getSize(), 2);
}
