#include "processor/mix/OutputMix.h"

#include "generator/modulation/FastExp2.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float dbToLog2 = 0.1660964f;

/** A sample that is not finite (NaN, infinity) becomes 0; written so that it vectorises. */
inline float finiteOrZero (float x) noexcept
{
    return std::abs (x) <= 3.40282347e38f ? x : 0.0f;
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

    // The ramps advance whatever the channel counts. Outside a ramp the gain array holds the
    // constant gain; dry x gain + wet x gain rounds exactly as scaling both buffers and adding
    // them one after the other would (the library is built without contraction).
    const bool dryRamp = drySmoother.samplesLeft >= 1.0f;
    const bool wetRamp = wetSmoother.samplesLeft >= 1.0f;
    drySmoother.fillGains (dryGain, numSamples);
    wetSmoother.fillGains (wetGain, numSamples);

    if (numOutputs == 0)
        return;

    // Output channels are written from the highest down, so that a channel copied from the last
    // input (mono in, stereo out) still reads the unscaled input.
    for (int c = numOutputs - 1; c >= 0; --c)
    {
        float* const out = audio[c] + offset;
        const float* const in = numInputs > 0 ? audio[std::min (c, numInputs - 1)] + offset : nullptr;
        const float* const generated = wet != nullptr && wet[c] != nullptr ? wet[c] + offset : nullptr;

        if (in != nullptr && generated != nullptr)
        {
            if (dryRamp || wetRamp)
            {
                for (int j = 0; j < numSamples; ++j)
                    out[j] = finiteOrZero (in[j] * dryGain[j] + generated[j] * wetGain[j]);
            }
            else
            {
                const float gd = dryGain[0], gw = wetGain[0];
                for (int j = 0; j < numSamples; ++j)
                    out[j] = finiteOrZero (in[j] * gd + generated[j] * gw);
            }
        }
        else if (in != nullptr)
        {
            for (int j = 0; j < numSamples; ++j)
                out[j] = finiteOrZero (in[j] * dryGain[j]);
        }
        else if (generated != nullptr)
        {
            for (int j = 0; j < numSamples; ++j)
                out[j] = finiteOrZero (generated[j] * wetGain[j]);
        }
        else
        {
            std::fill (out, out + numSamples, 0.0f);
        }
    }
}
