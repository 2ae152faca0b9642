/*
 * Checks that the float vec routines give bit-for-bit the same results as plain scalar loops over
 * several lengths. Each routine starts one element into its buffer, so the data is unaligned, and
 * the test checks that nothing is written before that start. A second test checks the double
 * overloads on a short fixed array.
 */
#include "dsp/VectorOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <random>
#include <vector>

namespace
{
// Odd lengths and a one-element offset exercise the SIMD head and tail paths.
constexpr int lengths[] = { 0, 1, 3, 7, 16, 33, 257 };
// With a fixed seed every run uses the same data, and the seed is put in the trace so that a
// failure can be repeated.
constexpr unsigned seed = 20240611u;

// One extra element is allocated so that the tests can start at index 1 and keep index 0 as a
// guard value.
std::vector<float> randomFloats (std::mt19937& rng, int n)
{
    std::uniform_real_distribution<float> dist (-4.0f, 4.0f);
    std::vector<float> v ((size_t) n + 1);
    for (auto& x : v)
        x = dist (rng);
    return v;
}
} // namespace

TEST (VectorOps, FloatOperationsMatchScalarLoopsExactly)
{
    std::mt19937 rng (seed);
    SCOPED_TRACE ("seed " + std::to_string (seed));

    for (int n : lengths)
    {
        SCOPED_TRACE ("length " + std::to_string (n));
        auto a = randomFloats (rng, n);
        auto b = randomFloats (rng, n);
        auto* pa = a.data() + 1; // unaligned on purpose
        auto* pb = b.data() + 1;

        // Each case pairs the routine under test, applied in place to the destination, with a
        // scalar formula of the destination value and the matching value of b; cases that do not
        // use b ignore the second argument.
        struct Case
        {
            const char* name;
            std::function<void (float*)> vector;
            std::function<float (float, float)> scalar;
        };
        const Case cases[] = {
            { "clear", [&] (float* d) { plvq::vec::clear (d, n); }, [] (float, float) { return 0.0f; } },
            { "fill", [&] (float* d) { plvq::vec::fill (d, 1.25f, n); }, [] (float, float) { return 1.25f; } },
            { "add", [&] (float* d) { plvq::vec::add (d, pb, n); }, [] (float x, float y) { return x + y; } },
            { "addScalar", [&] (float* d) { plvq::vec::addScalar (d, -0.5f, n); }, [] (float x, float) { return x - 0.5f; } },
            { "multiply", [&] (float* d) { plvq::vec::multiply (d, pb, n); }, [] (float x, float y) { return x * y; } },
            { "multiplyScalar", [&] (float* d) { plvq::vec::multiplyScalar (d, 0.3f, n); }, [] (float x, float) { return x * 0.3f; } },
            { "clip", [&] (float* d) { plvq::vec::clip (d, d, -1.0f, 2.0f, n); },
              [] (float x, float) { return std::min (std::max (x, -1.0f), 2.0f); } },
            { "abs", [&] (float* d) { plvq::vec::abs (d, d, n); }, [] (float x, float) { return std::abs (x); } },
        };

        for (const auto& c : cases)
        {
            // Each case starts from a fresh copy of a, so the cases do not feed into each other;
            // pa still points into the untouched a and gives the inputs for the scalar formula.
            auto work = a;
            c.vector (work.data() + 1);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (work[(size_t) i + 1], c.scalar (pa[i], pb[i])) << c.name << " at " << i;
            // work[0] lies before the region the routine was given, so any change to it means a
            // write before the buffer.
            EXPECT_EQ (work[0], a[0]) << c.name << " wrote before the buffer";
        }
    }
}

TEST (VectorOps, DoubleOperations)
{
    // All these values are exact in binary, so exact comparison holds: 1 + 0.5 = 1.5, -2 + 0.25 =
    // -1.75 and 3.5 - 1 = 2.5; these are then doubled, and clearing 2 elements leaves the third
    // unchanged.
    std::vector<double> a { 1.0, -2.0, 3.5 }, b { 0.5, 0.25, -1.0 };
    plvq::vec::add (a.data(), b.data(), 3);
    EXPECT_EQ (a, (std::vector<double> { 1.5, -1.75, 2.5 }));
    plvq::vec::multiplyScalar (a.data(), 2.0, 3);
    EXPECT_EQ (a, (std::vector<double> { 3.0, -3.5, 5.0 }));
    plvq::vec::clear (a.data(), 2);
    EXPECT_EQ (a, (std::vector<double> { 0.0, 0.0, 5.0 }));
}
