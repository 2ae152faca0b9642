#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace plvq
{
/** 2^x in single precision: a rational approximation of 2^f on [0, 1] times 2^i written straight
    into the float's exponent field. Within 1e-6 relative of 2^x; whole numbers give exact powers of
    two (the rational part is exactly 1 at f = 0 and exactly 2 at f = 1).

    Levels in dB become linear factors as fastExp2 (dB * 0.1660964f), semitones become frequency
    ratios as fastExp2 (st * 0.083333336f).

    Any thread; no allocation. Must be compiled without fast-math and without floating-point
    contraction: the results are compared bit for bit against worked values.

    The exponent field holds powers from 2^-126 to 2^127. Where it runs out the result saturates:
    x <= -126 gives 0 (the field's value 0 is a zero), x >= 128 gives infinity (the field's value
    255). Letting the field wrap round instead would turn a gain of -770 dB into infinity.
    A NaN comes back as NaN; the modulation engine never passes one in.
*/
// Always inlined: in a pitch-tracked voice it lies on the one chain that runs from sample to
// sample (envelope value, pitch ratio, play rate, next envelope speed), where a call adds its
// latency every sample.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline float fastExp2 (float x) noexcept
{
    if (std::isnan (x))
        return x;

    if (x <= -126.0f)
        return 0.0f;

    if (x >= 128.0f)
        return std::numeric_limits<float>::infinity();

    // Truncated toward zero, one lower when the sign bit is set: a negative whole number lands
    // one lower with f = 1, and -0 gives i = -1, f = 1.
    auto i = static_cast<std::int32_t> (x);
    if (std::signbit (x))
        --i;

    const float f = x - static_cast<float> (i);
    const float ff = f * f;
    const float p = 1.0f + 0.36685514f * f + 0.047886018f * ff;
    const float q = 1.0f - 0.3262717f * f + 0.033642303f * ff;

    // i lies in -127..127 here, so the field (i + 127) is 0..254: 0 gives a plain zero.
    const auto bits = static_cast<std::uint32_t> (i + 127) << 23;
    float powerOfTwo;
    std::memcpy (&powerOfTwo, &bits, sizeof (powerOfTwo));

    return (p / q) * powerOfTwo;
}

/** log2 (x) in single precision for x > 0: with E the exponent field of x (0..255) and m the
    number made of x's sign and mantissa with the exponent field 128 (so 2 <= m < 4),
    (0.7114995 m^2 + 2.1369512 m - 2.8286488) / (0.12113383 m^2 + 1.4033582 m + 1) + E - 128.

    Gains become dB as 6.0206f * fastLog2 (gain), frequency ratios become octaves.
    Any thread; no allocation.

    x <= 0 and NaN have no logarithm; they give -150, below the logarithm of the smallest
    positive float (-149), so that a caller that forgot its silence test still gets a finite,
    very low value. Subnormal x read as if their exponent were -127 (about -127 instead of -127
    to -149); infinity gives 128.
*/
inline float fastLog2 (float x) noexcept
{
    if (! (x > 0.0f))
        return -150.0f;

    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));

    const auto exponentField = static_cast<std::int32_t> ((bits >> 23) & 0xffu);
    const std::uint32_t mantissaBits = (bits & 0x807fffffu) | (128u << 23);

    float m;
    std::memcpy (&m, &mantissaBits, sizeof (m));

    const float mm = m * m;
    const float numerator = 0.7114995f * mm + 2.1369512f * m - 2.8286488f;
    const float denominator = 0.12113383f * mm + 1.4033582f * m + 1.0f;

    return numerator / denominator + static_cast<float> (exponentField - 128);
}
} // namespace plvq
