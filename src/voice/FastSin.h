#pragma once

#include <cmath>
#include <cstdint>

namespace plvq
{
/** sin (angle) in single precision without a library call: the angle in half turns is split
    into a whole part k and a fraction, and a 4th-degree polynomial in f^2 approximates
    cos (pi f) on -0.5 <= f <= 0.5; the sign follows k's parity.

    Over a period the result is within 1e-6 of the true sine and its magnitude never exceeds 1;
    fastSin (pi / 2) is exactly 1. Every product and sum is single precision in the order written
    (a fused multiply-add would change the last bits), so the engine is built without
    floating-point contraction.

    The oscillators pass angles of 0 .. 2 pi; |angle| must stay below 6.7e9 (the half-turn count
    must fit an int32). Any thread; no allocation.
*/
inline float fastSin (float angle) noexcept
{
    const float x = angle * 0.31830987f; // 1 / pi: half turns

    // Truncated toward zero, one lower when the sign bit is set, so the fraction is in [0, 1].
    auto k = static_cast<std::int32_t> (x);
    if (std::signbit (x))
        --k;

    const float f = (x - static_cast<float> (k)) - 0.5f;
    const float z = f * f;
    const float s = (((0.22017372f * z - 1.3321544f) * z + 4.0584617f) * z - 4.934796f) * z + 1.0f;

    const float magnitude = std::fabs (s);
    return (k & 1) != 0 ? -magnitude : magnitude;
}
} // namespace plvq
