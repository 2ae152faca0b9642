#include "processor/detector/QuadratureEnvelope.h"

#include "dsp/Sse2.h"

#include <cmath>

namespace
{
// Smoothing of the magnitude; 0.100000024 (not 0.1) is the single-precision value the envelope
// has always used, and the display and thresholds are tuned to it.
constexpr float envelopeKeep = 0.9f;
constexpr float envelopeTake = 0.100000024f;

/** q^n for a whole n >= 0 by repeated squaring. */
double powerBySquaring (double base, long long exponent) noexcept
{
    double result = 1.0;
    while (exponent > 0)
    {
        if ((exponent & 1) != 0)
            result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}
} // namespace

std::array<double, 6> QuadratureEnvelope::designCoefficients() noexcept
{
    // Order-13 elliptic half-band filter, transition band 0.01: the nome q of its modulus and the
    // derived constants, worked out once.
    constexpr double q = 0.13050084989019262;
    constexpr double qQuarter = 0.6010399435041747;
    constexpr double k = 0.9390916590666495;
    constexpr double inverseK = 1.0648587817230604;
    constexpr double theta = 0.241660973353061; // pi / 13
    constexpr double negligible = 1.0e-100;

    std::array<double, 6> result {};

    for (int i = 1; i <= 6; ++i)
    {
        double numerator = 0.0;
        for (long long j = 0;; ++j)
        {
            const double sign = (j % 2 == 0) ? 1.0 : -1.0;
            const double term = sign * powerBySquaring (q, j * (j + 1))
                                * std::sin (static_cast<double> (2 * j + 1) * i * theta);
            numerator += term;
            if (std::abs (term) <= negligible)
                break;
        }

        double denominator = 0.5;
        for (long long j = 1;; ++j)
        {
            const double sign = (j % 2 == 0) ? 1.0 : -1.0;
            const double term = sign * powerBySquaring (q, j * j) * std::cos (static_cast<double> (2 * j) * i * theta);
            denominator += term;
            if (std::abs (term) <= negligible)
                break;
        }

        const double w = numerator * qQuarter / denominator;
        const double ww = w * w;
        const double x = std::sqrt ((1.0 - k * ww) * (1.0 - ww * inverseK)) / (1.0 + ww);
        result[static_cast<size_t> (i - 1)] = (1.0 - x) / (1.0 + x);
    }

    return result;
}

QuadratureEnvelope::QuadratureEnvelope() : coefficients (designCoefficients())
{
    const auto c = [this] (int index) { return static_cast<float> (coefficients[static_cast<size_t> (index)]); };
    laneC1[0] = c (1);
    laneC1[1] = c (0);
    laneC1[2] = c (3);
    laneC1[3] = c (2);
    laneC2[0] = c (5);
    laneC2[1] = c (4);
    laneC2[2] = 0.0f;
    laneC2[3] = 0.0f;
}

void QuadratureEnvelope::clear() noexcept
{
    for (int lane = 0; lane < 4; ++lane)
        for (int slot = 0; slot < 2; ++slot)
        {
            stateA[lane][slot] = 0.0f;
            stateB[lane][slot] = 0.0f;
            stateE[lane][slot] = 0.0f;
        }

    envelope = 0.0f;
}

void QuadratureEnvelope::process (const float* src, float* dest, int numSamples) noexcept
{
    // One sample through the slot in turn, lane by lane exactly as described: the reference
    // for the paired loop below, and used for a leading or trailing odd sample.
    const auto single = [this] (float x) noexcept
    {
        const int s = slotIndex;
        const float a[4] = { previousInput, x, stateE[0][s], stateE[1][s] };
        float e2 = 0.0f, e3 = 0.0f;

        for (int lane = 0; lane < 4; ++lane)
        {
            const float b = (a[lane] + stateB[lane][s]) * laneC1[lane] - stateA[lane][s];
            const float e = (b + stateE[lane][s]) * laneC2[lane] - stateB[lane][s];
            stateA[lane][s] = a[lane];
            stateB[lane][s] = b;
            stateE[lane][s] = e;
            (lane == 2 ? e2 : e3) = e;
        }

        previousInput = x;
        slotIndex = 1 - s;

        const float m = std::sqrt (e2 * e2 + e3 * e3);
        envelope = envelopeKeep * envelope + envelopeTake * m;
        return envelope;
    };

    int i = 0;

    if (numSamples > 0 && slotIndex == 1)
    {
        dest[0] = single (src[0]);
        i = 1;
    }

#if PLVQ_SSE2
    // Two samples per step: sample t through slot 0 and t + 1 through slot 1. The first sections
    // of both paths (lanes 0 and 1) of both slots form one vector, the second sections (lanes 2
    // and 3) another. Lanes 2 and 3 take lanes 0 and 1's outputs of two samples earlier, which
    // is the first vector's E as it stood before this step: no shuffle, and the two groups' loops
    // do not wait on each other. Every lane does the same float operations as `single`.
    if (numSamples - i >= 2)
    {
        __m128 a1 = _mm_load_ps (&stateA[0][0]), b1 = _mm_load_ps (&stateB[0][0]), e1 = _mm_load_ps (&stateE[0][0]);
        __m128 a2 = _mm_load_ps (&stateA[2][0]), b2 = _mm_load_ps (&stateB[2][0]), e2 = _mm_load_ps (&stateE[2][0]);
        const __m128 c1First = _mm_setr_ps (laneC1[0], laneC1[0], laneC1[1], laneC1[1]);
        const __m128 c2First = _mm_setr_ps (laneC2[0], laneC2[0], laneC2[1], laneC2[1]);
        const __m128 c1Second = _mm_setr_ps (laneC1[2], laneC1[2], laneC1[3], laneC1[3]);
        const __m128 c2Second = _mm_setr_ps (laneC2[2], laneC2[2], laneC2[3], laneC2[3]);

        const __m128 take = _mm_set1_ps (envelopeTake);
        // (x0, x1, 0, 0) of the pair before: lane 1 is the previous input.
        __m128 pairBefore = _mm_set1_ps (previousInput);
        float env = envelope;

        for (; i + 1 < numSamples; i += 2)
        {
            // (previous, x0, x0, x1) from one 8-byte load and two shuffles.
            const __m128 pair = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (src + i)));
            const __m128 previousAndX0 = _mm_shuffle_ps (pairBefore, pair, _MM_SHUFFLE (0, 0, 1, 1));
            const __m128 input = _mm_shuffle_ps (previousAndX0, pair, _MM_SHUFFLE (1, 0, 2, 0));
            pairBefore = pair;
            const __m128 newB1 = _mm_sub_ps (_mm_mul_ps (_mm_add_ps (input, b1), c1First), a1);
            const __m128 newE1 = _mm_sub_ps (_mm_mul_ps (_mm_add_ps (newB1, e1), c2First), b1);
            const __m128 newB2 = _mm_sub_ps (_mm_mul_ps (_mm_add_ps (e1, b2), c1Second), a2);
            const __m128 newE2 = _mm_sub_ps (_mm_mul_ps (_mm_add_ps (newB2, e2), c2Second), b2);

            a2 = e1;
            a1 = input;
            b1 = newB1;
            e1 = newE1;
            b2 = newB2;
            e2 = newE2;

            // (lane 2 of t, lane 2 of t+1, lane 3 of t, lane 3 of t+1): square, add the halves;
            // the magnitudes' share of the envelope is one vector product.
            const __m128 squares = _mm_mul_ps (newE2, newE2);
            const __m128 sums = _mm_add_ps (squares, _mm_movehl_ps (squares, squares));
            const __m128 shares = _mm_mul_ps (_mm_sqrt_ps (sums), take);

            env = envelopeKeep * env + _mm_cvtss_f32 (shares);
            dest[i] = env;
            env = envelopeKeep * env + _mm_cvtss_f32 (_mm_shuffle_ps (shares, shares, _MM_SHUFFLE (1, 1, 1, 1)));
            dest[i + 1] = env;
        }

        _mm_store_ps (&stateA[0][0], a1);
        _mm_store_ps (&stateB[0][0], b1);
        _mm_store_ps (&stateE[0][0], e1);
        _mm_store_ps (&stateA[2][0], a2);
        _mm_store_ps (&stateB[2][0], b2);
        _mm_store_ps (&stateE[2][0], e2);
        previousInput = _mm_cvtss_f32 (_mm_shuffle_ps (pairBefore, pairBefore, _MM_SHUFFLE (1, 1, 1, 1)));
        envelope = env;
    }
#endif

    for (; i < numSamples; ++i)
        dest[i] = single (src[i]);
}
