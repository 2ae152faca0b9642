#pragma once

#include <cstdint>
#include <cstring>

namespace plvq
{
/** 2^x in single precision from a rational approximation of 2^t on [0, 1] and an exponent
    written straight into the float's bits. The rational part is within 7.2e-7 of 2^t (about
    6e-6 dB when used as 2^(dB × log2(10) / 20)); single-precision rounding adds a few 1e-7.

    Valid for -126 <= x < 128; callers clamp their arguments to that range first.
    Any thread; no allocation.
*/
inline float fastPowerOfTwo(float x) noexcept
{
    // Integer part, one less for negative x (so -2 gives -3 and t = 1).
    auto whole = static_cast<std::int32_t>(x);
    if (x < 0.0f)
        --whole;

    const float t = x - static_cast<float>(whole);
    const float tt = t * t;
    const float numerator = 1.0f + 0.3668551445007324f * t + 0.047886017709970474f * tt;
    const float denominator = 1.0f - 0.3262717127799988f * t + 0.033642303198575974f * tt;

    const auto bits = static_cast<std::uint32_t>(whole + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof(scale));

    return numerator / denominator * scale;
}
} // namespace plvq
