#include "processor/mix/OutputMix.h"

#include "dsp/Sse2.h"
#include "sound/modulation/FastExp2.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float dbToLog2 = 0.1660964f;

/** A sample that is not finite (NaN, infinity) becomes 0. */
inline float finiteOrZero (float x) noexcept
{
    return std::abs (x) <= 3.40282347e38f ? x : 0.0f;
}

/** out[j] = finiteOrZero (in[j] x gainIn + other[j] x gainOther) with constant gains; either
    source may be absent (nullptr), not both. finiteOrZero is one compare of |x| and one and,
    lane by lane the same expression. */
void mixConstant (float* out, const float* in, float gainIn, const float* other, float gainOther,
                  int numSamples) noexcept
{
    int j = 0;

#if PLVQ_SSE2
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 largest = _mm_set1_ps (3.40282347e38f);
    const __m128 gi = _mm_set1_ps (gainIn), go = _mm_set1_ps (gainOther);

    for (; j + 4 <= numSamples; j += 4)
    {
        __m128 x;
        if (in != nullptr && other != nullptr)
            x = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (in + j), gi), _mm_mul_ps (_mm_loadu_ps (other + j), go));
        else if (in != nullptr)
            x = _mm_mul_ps (_mm_loadu_ps (in + j), gi);
        else
            x = _mm_mul_ps (_mm_loadu_ps (other + j), go);

        _mm_storeu_ps (out + j, _mm_and_ps (_mm_cmple_ps (_mm_and_ps (x, magnitude), largest), x));
    }
#endif

    for (; j < numSamples; ++j)
    {
        if (in != nullptr && other != nullptr)
            out[j] = finiteOrZero (in[j] * gainIn + other[j] * gainOther);
        else if (in != nullptr)
            out[j] = finiteOrZero (in[j] * gainIn);
        else
            out[j] = finiteOrZero (other[j] * gainOther);
    }
}
} // namespace

void OutputMix::prepare (double sampleRate, int maxBlockSamples)
{
    wetSmoother.prepare (sampleRate);
    drySmoother.prepare (sampleRate);

    const auto room = static_cast<size_t> (std::max (maxBlockSamples, 1));
    dryGains.assign (room, 0.0f);
    wetGains.assign (room, 0.0f);
}

void OutputMix::reset() noexcept
{
    wetSmoother.reset();
    drySmoother.reset();
}

void OutputMix::targetGains (const Settings& settings, float& dryGain, float& wetGain) noexcept
{
    // NaN levels read as the floor (silence in sum mode); a NaN mix reads as 0 %.
    const float dryDb = std::isnan (settings.levelDryDb) ? levelFloorDb : settings.levelDryDb;
    const float wetDb = std::isnan (settings.levelWetDb) ? levelFloorDb : settings.levelWetDb;

    if (settings.dryWetMode == 0)
    {
        dryGain = dryDb > levelFloorDb ? plvq::fastExp2 (dryDb * dbToLog2) : 0.0f;
        wetGain = wetDb > levelFloorDb ? plvq::fastExp2 (wetDb * dbToLog2) : 0.0f;
        return;
    }

    float mix = settings.dryWetPercent * 0.01f;
    if (! (mix > 0.0f)) // also NaN
        mix = 0.0f;
    if (mix > 1.0f)
        mix = 1.0f;

    dryGain = 1.0f - mix;
    wetGain = mix * plvq::fastExp2 (wetDb * dbToLog2);
}

void OutputMix::setTargets (const Settings& settings) noexcept
{
    if (settings.presetLoading)
        return;

    float dryGain = 0.0f, wetGain = 0.0f;
    targetGains (settings, dryGain, wetGain);
    drySmoother.setTarget (dryGain);
    wetSmoother.setTarget (wetGain);
}

void OutputMix::process (float* const* audio, int numInputs, int numOutputs, const float* const* wet,
                         int numSamples) noexcept
{
    numInputs = std::clamp (numInputs, 0, maxChannels);
    numOutputs = std::clamp (numOutputs, 0, maxChannels);

    const int piece = static_cast<int> (dryGains.size());
    if (piece == 0)
        return;

    for (int offset = 0; offset < numSamples; offset += piece)
        processPiece (audio, numInputs, numOutputs, wet, offset, std::min (piece, numSamples - offset));
}

void OutputMix::processPiece (float* const* audio, int numInputs, int numOutputs, const float* const* wet,
                              int offset, int numSamples) noexcept
{
    float* const dryGain = dryGains.data();
    float* const wetGain = wetGains.data();

    // The ramps advance whatever the channel counts. Outside a ramp every sample has the same
    // gain, so the per-sample gain arrays are filled only while one ramps; dry x gain + wet x
    // gain rounds exactly as scaling both buffers and adding them one after the other would (the
    // library is built without contraction).
    const bool ramping = drySmoother.samplesLeft >= 1.0f || wetSmoother.samplesLeft >= 1.0f;
    if (ramping)
    {
        drySmoother.fillGains (dryGain, numSamples);
        wetSmoother.fillGains (wetGain, numSamples);
    }

    if (numOutputs == 0)
        return;

    const float gd = drySmoother.current, gw = wetSmoother.current;

    // Output channels are written from the highest down, so that a channel copied from the last
    // input (mono in, stereo out) still reads the unscaled input.
    for (int c = numOutputs - 1; c >= 0; --c)
    {
        float* const out = audio[c] + offset;
        const float* const in = numInputs > 0 ? audio[std::min (c, numInputs - 1)] + offset : nullptr;
        const float* const generated = wet != nullptr && wet[c] != nullptr ? wet[c] + offset : nullptr;

        if (in != nullptr && generated != nullptr)
        {
            if (ramping)
            {
                for (int j = 0; j < numSamples; ++j)
                    out[j] = finiteOrZero (in[j] * dryGain[j] + generated[j] * wetGain[j]);
            }
            else
            {
                mixConstant (out, in, gd, generated, gw, numSamples);
            }
        }
        else if (in != nullptr)
        {
            if (ramping)
            {
                for (int j = 0; j < numSamples; ++j)
                    out[j] = finiteOrZero (in[j] * dryGain[j]);
            }
            else
            {
                mixConstant (out, in, gd, nullptr, 0.0f, numSamples);
            }
        }
        else if (generated != nullptr)
        {
            if (ramping)
            {
                for (int j = 0; j < numSamples; ++j)
                    out[j] = finiteOrZero (generated[j] * wetGain[j]);
            }
            else
            {
                mixConstant (out, nullptr, 0.0f, generated, gw, numSamples);
            }
        }
        else
        {
            std::fill (out, out + numSamples, 0.0f);
        }
    }
}
