#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>

/** Element-wise operations on whole buffers, the one place the engine names them.

    Float buffers go through juce::FloatVectorOperations (SIMD where the platform has it);
    double buffers use plain loops, which compilers vectorise well enough for the few double
    paths (sample mixdown, gain accumulators). Every function is a pure element-wise
    operation: result[i] depends only on the inputs at index i, so the vector and scalar forms
    agree exactly (no reassociation, no fused multiply-add; the engine libraries are built
    with -ffp-contract=off).

    Threads: any; nothing here allocates, locks or throws, so all of it is safe on the audio
    thread. Counts are numbers of elements; a count of 0 or below does nothing. In-place use
    (dest == src) is allowed.
*/
namespace plvq::vec
{
//==============================================================================
// float

/** dest[i] = 0 */
inline void clear (float* dest, int numValues) noexcept
{
    if (numValues > 0)
        juce::FloatVectorOperations::clear (dest, numValues);
}

/** dest[i] = value */
inline void fill (float* dest, float value, int numValues) noexcept
{
    if (numValues > 0)
        juce::FloatVectorOperations::fill (dest, value, numValues);
}

/** dest[i] = src[i] */
inline void copy (float* dest, const float* src, int numValues) noexcept
{
    if (numValues > 0)
        juce::FloatVectorOperations::copy (dest, src, numValues);
}

/** dest[i] += src[i] */
inline void add (float* dest, const float* src, int numValues) noexcept
{
    if (numValues > 0)
        juce::FloatVectorOperations::add (dest, src, numValues);
}

/** dest[i] = a[i] + b[i] */
inline void add (float* dest, const float* a, const float* b, int numValues) noexcept
{
    if (numValues > 0)
        juce::FloatVectorOperations::add (dest, a, b, numValues);
}

/** dest[i] += scalar */
inline void addScalar (float* dest, float scalar, int numValues) noexcept
{
    if (numValues > 0)
        juce::FloatVectorOperations::add (dest, scalar, numValues);
}

/** dest[i] *= src[i] */
inline void multiply (float* dest, const float* src, int numValues) noexcept
{
    if (numValues > 0)
        juce::FloatVectorOperations::multiply (dest, src, numValues);
}

/** dest[i] = a[i] * b[i] */
inline void multiply (float* dest, const float* a, const float* b, int numValues) noexcept
{
    if (numValues > 0)
        juce::FloatVectorOperations::multiply (dest, a, b, numValues);
}

/** dest[i] *= scalar */
inline void multiplyScalar (float* dest, float scalar, int numValues) noexcept
{
    if (numValues > 0)
        juce::FloatVectorOperations::multiply (dest, scalar, numValues);
}

/** dest[i] = src[i] * scalar */
inline void multiplyScalar (float* dest, const float* src, float scalar, int numValues) noexcept
{
    if (numValues > 0)
        juce::FloatVectorOperations::multiply (dest, src, scalar, numValues);
}

/** dest[i] += src[i] * scalar (a gain-scaled mix; two roundings, never fused) */
inline void addWithMultiply (float* dest, const float* src, float scalar, int numValues) noexcept
{
    if (numValues > 0)
        juce::FloatVectorOperations::addWithMultiply (dest, src, scalar, numValues);
}

/** dest[i] = min (max (src[i], low), high); low must not exceed high. */
inline void clip (float* dest, const float* src, float low, float high, int numValues) noexcept
{
    if (numValues > 0)
        juce::FloatVectorOperations::clip (dest, src, low, high, numValues);
}

/** dest[i] = |src[i]| */
inline void abs (float* dest, const float* src, int numValues) noexcept
{
    if (numValues > 0)
        juce::FloatVectorOperations::abs (dest, src, numValues);
}

//==============================================================================
// double

/** dest[i] = 0 */
inline void clear (double* dest, int numValues) noexcept
{
    for (int i = 0; i < numValues; ++i)
        dest[i] = 0.0;
}

/** dest[i] += src[i] */
inline void add (double* dest, const double* src, int numValues) noexcept
{
    for (int i = 0; i < numValues; ++i)
        dest[i] += src[i];
}

/** dest[i] *= scalar */
inline void multiplyScalar (double* dest, double scalar, int numValues) noexcept
{
    for (int i = 0; i < numValues; ++i)
        dest[i] *= scalar;
}
} // namespace plvq::vec
