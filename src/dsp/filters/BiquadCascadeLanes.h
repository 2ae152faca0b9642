#pragma once

#include "dsp/Sse2.h"

namespace plvq
{
/** Two doubles computed together: the vector unit of BiquadCascade's block loops (two channels
    of one section, or two sections of one channel). Every operation is the IEEE operation of
    each lane on its own, so a lane gives bit for bit what the same scalar expression gives; SSE2
    on x86, two plain doubles elsewhere.

    Loads and stores take one element address per lane. Float elements are widened on load and
    rounded to float on store, as the scalar loops convert them.

    Plain value type, any thread; nothing allocates.
*/
class BiquadCascadeLanes
{
public:
    BiquadCascadeLanes() noexcept = default;

#if PLVQ_SSE2
    BiquadCascadeLanes(double lane0, double lane1) noexcept : v(_mm_set_pd(lane1, lane0)) {}

    static BiquadCascadeLanes load(const float* lane0, const float* lane1) noexcept
    {
        return BiquadCascadeLanes(_mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(lane0), _mm_load_ss(lane1))));
    }

    static BiquadCascadeLanes load(const double* lane0, const double* lane1) noexcept
    {
        return BiquadCascadeLanes(_mm_loadh_pd(_mm_load_sd(lane0), lane1));
    }

    void store(float* lane0, float* lane1) const noexcept
    {
        const __m128 f = _mm_cvtpd_ps(v);
        _mm_store_ss(lane0, f);
        _mm_store_ss(lane1, _mm_shuffle_ps(f, f, 1));
    }

    void store(double* lane0, double* lane1) const noexcept
    {
        _mm_storel_pd(lane0, v);
        _mm_storeh_pd(lane1, v);
    }

    /** Each lane rounded to float and widened again: what a float buffer would hand on. */
    BiquadCascadeLanes roundedToFloat() const noexcept { return BiquadCascadeLanes(_mm_cvtps_pd(_mm_cvtpd_ps(v))); }

    /** Lane 0, or lane 1, in both lanes. */
    BiquadCascadeLanes broadcastLane0() const noexcept { return BiquadCascadeLanes(_mm_unpacklo_pd(v, v)); }
    BiquadCascadeLanes broadcastLane1() const noexcept { return BiquadCascadeLanes(_mm_unpackhi_pd(v, v)); }

    double lane0() const noexcept { return _mm_cvtsd_f64(v); }
    double lane1() const noexcept { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

    friend BiquadCascadeLanes operator+(BiquadCascadeLanes a, BiquadCascadeLanes b) noexcept
    {
        return BiquadCascadeLanes(_mm_add_pd(a.v, b.v));
    }

    friend BiquadCascadeLanes operator-(BiquadCascadeLanes a, BiquadCascadeLanes b) noexcept
    {
        return BiquadCascadeLanes(_mm_sub_pd(a.v, b.v));
    }

    friend BiquadCascadeLanes operator*(BiquadCascadeLanes a, BiquadCascadeLanes b) noexcept
    {
        return BiquadCascadeLanes(_mm_mul_pd(a.v, b.v));
    }

private:
    explicit BiquadCascadeLanes(__m128d value) noexcept : v(value) {}

    __m128d v;
#else
    BiquadCascadeLanes(double lane0, double lane1) noexcept : a(lane0), b(lane1) {}

    template <typename Sample>
    static BiquadCascadeLanes load(const Sample* lane0, const Sample* lane1) noexcept
    {
        return { static_cast<double>(*lane0), static_cast<double>(*lane1) };
    }

    template <typename Sample>
    void store(Sample* lane0, Sample* lane1) const noexcept
    {
        *lane0 = static_cast<Sample>(a);
        *lane1 = static_cast<Sample>(b);
    }

    BiquadCascadeLanes roundedToFloat() const noexcept
    {
        return { static_cast<double>(static_cast<float>(a)), static_cast<double>(static_cast<float>(b)) };
    }

    BiquadCascadeLanes broadcastLane0() const noexcept { return { a, a }; }
    BiquadCascadeLanes broadcastLane1() const noexcept { return { b, b }; }

    double lane0() const noexcept { return a; }
    double lane1() const noexcept { return b; }

    friend BiquadCascadeLanes operator+(BiquadCascadeLanes x, BiquadCascadeLanes y) noexcept
    {
        return { x.a + y.a, x.b + y.b };
    }

    friend BiquadCascadeLanes operator-(BiquadCascadeLanes x, BiquadCascadeLanes y) noexcept
    {
        return { x.a - y.a, x.b - y.b };
    }

    friend BiquadCascadeLanes operator*(BiquadCascadeLanes x, BiquadCascadeLanes y) noexcept
    {
        return { x.a * y.a, x.b * y.b };
    }

private:
    double a = 0.0, b = 0.0;
#endif
};
} // namespace plvq
