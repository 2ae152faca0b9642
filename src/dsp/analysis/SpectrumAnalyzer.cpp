#include "dsp/analysis/SpectrumAnalyzer.h"

#include "dsp/VectorOps.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// 1e8 is 160 dB above full scale: far beyond any real input, small enough that the power of a
// full frame stays a finite float.
constexpr float sampleLimit = 1.0e8f;
constexpr float heldFloor = 1.0e-18f;
constexpr float signalThreshold = 1.0e-15f;
constexpr float silentLevelDb = -200.0f;

float levelDb (float power) noexcept
{
    return power > 0.0f ? 10.0f * std::log10 (2.0f * power) : silentLevelDb;
}
} // namespace

SpectrumAnalyzer::SpectrumAnalyzer()
{
    inputRing.assign ((size_t) maxFftSize, 0.0f);
    framePower.assign ((size_t) maxFftSize / 2, 0.0f);
    held.assign ((size_t) maxFftSize / 2, silentHeldValue);

    for (size_t i = 0; i < fftSizes.size(); ++i)
    {
        windows[i] = AnalyzerWindow (AnalyzerWindow::blackmanHarris, fftSizes[i]);
        windows[i].build();
        ffts[i] = std::make_unique<plvq::RealFft> (fftSizes[i]);
    }

    setFftSize (fftSizes[0]);
    setRates (44100.0, 20.0);
}

SpectrumAnalyzer::~SpectrumAnalyzer() = default;

int SpectrumAnalyzer::sizeIndexFor (int n) noexcept
{
    for (size_t i = 0; i < fftSizes.size(); ++i)
        if (n <= fftSizes[i])
            return (int) i;

    return (int) fftSizes.size() - 1;
}

void SpectrumAnalyzer::setFftSize (int n) noexcept
{
    const int index = sizeIndexFor (n);

    if (fftSizes[(size_t) index] == fftSize)
        return;

    sizeIndex = index;
    fftSize = fftSizes[(size_t) index];
    updateDecayRate();
    restart();
}

void SpectrumAnalyzer::setRates (double newSampleRate, double newFrameRate) noexcept
{
    newSampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;
    newFrameRate = newFrameRate > 0.0 && std::isfinite (newFrameRate) ? newFrameRate : 1.0;

    if (newSampleRate == sampleRate && newFrameRate == frameRate)
        return;

    sampleRate = newSampleRate;
    frameRate = newFrameRate;
    // Limited before the conversion: a tiny frame rate would overflow the int.
    hopSamples = (int) std::clamp (sampleRate / frameRate, 1.0, (double) (INT_MAX / 2));
    updateDecayRate();
    restart();
}

void SpectrumAnalyzer::setDecay (float newDecay) noexcept
{
    decay = newDecay > 0.0f ? newDecay : 0.0f; // NaN fails the comparison too
    updateDecayRate();
}

void SpectrumAnalyzer::updateDecayRate() noexcept
{
    if (decay == 0.0f || sampleRate <= 0.0)
    {
        decayRate = 0.0f;
        return;
    }

    // 100 / decay is a time in seconds, from which one frame length is taken off.
    const float frameSeconds = (float) (fftSize / sampleRate);
    decayRate = 100.0f / std::max (0.01f, 100.0f / decay - frameSeconds);
}

void SpectrumAnalyzer::takeFramePhaseFrom (const SpectrumAnalyzer& other) noexcept
{
    samplesSinceFrame = std::clamp (other.samplesSinceFrame, 0, hopSamples - 1);
    writePosition = std::clamp (other.writePosition, 0, fftSize - 1);
}

void SpectrumAnalyzer::restart() noexcept
{
    samplesSinceFrame = 0;
    writePosition = 0;
    plvq::vec::clear (inputRing.data(), fftSize);
    plvq::vec::fill (held.data(), silentHeldValue, fftSize / 2);
    publishHeld();
}

void SpectrumAnalyzer::pushSamples (const float* samples, int count) noexcept
{
    while (count > 0)
    {
        const int chunk = std::min ({ count, fftSize - writePosition, hopSamples - samplesSinceFrame });
        float* ring = inputRing.data() + writePosition;

        for (int i = 0; i < chunk; ++i)
        {
            float v = samples[i];
            v = v > sampleLimit ? sampleLimit : v;
            v = v < -sampleLimit ? -sampleLimit : v;
            ring[i] = v == v ? v : 0.0f; // NaN fails v == v
        }

        samples += chunk;
        count -= chunk;
        writePosition += chunk;
        samplesSinceFrame += chunk;

        if (writePosition >= fftSize)
            writePosition = 0;

        if (samplesSinceFrame < hopSamples)
            continue;

        runFrame();
        samplesSinceFrame = 0;
    }
}

void SpectrumAnalyzer::runFrame() noexcept
{
    auto& fft = *ffts[(size_t) sizeIndex];
    float* in = fft.getInput();
    const int n = fftSize;
    const int bins = n / 2;

    // The ring in time order: oldest sample at the write position.
    const int older = n - writePosition;
    plvq::vec::copy (in, inputRing.data() + writePosition, older);
    plvq::vec::copy (in + older, inputRing.data(), writePosition);
    plvq::vec::multiply (in, windows[(size_t) sizeIndex].values.data(), n);

    fft.perform();

    const float* out = fft.getOutput();
    const float scale = 1.0f / (float) bins;
    const float scaleSquared = scale * scale;
    float* power = framePower.data();

    for (int k = 0; k < bins; ++k)
    {
        const float re = out[2 * k];
        const float im = out[2 * k + 1];
        power[k] = (re * re + im * im) * scaleSquared;
    }

    const float g = std::pow (10.0f, -0.1f * (float) hopSamples * decayRate / (float) sampleRate);
    const float gSquared = g * g;
    float* h = held.data();

    // Kept free of a running reduction so that the loop vectorises; the maximum follows as a
    // vector search.
    for (int k = 0; k < bins; ++k)
    {
        const float decayed = h[k] * gSquared + heldFloor;
        h[k] = decayed < power[k] ? power[k] : decayed;
    }

    if (juce::FloatVectorOperations::findMaximum (h, bins) >= signalThreshold)
        signalFlag = 1;

    publishHeld();
}

void SpectrumAnalyzer::publishHeld() noexcept
{
    auto& slot = exchange.writeSlot();
    slot.numBins = fftSize / 2;
    slot.sampleRate = sampleRate;
    plvq::vec::copy (slot.values.data(), held.data(), slot.numBins);
    exchange.publish();
}

void SpectrumAnalyzer::getSpectrumPoints (std::vector<Point>& points, float minFrequency, float maxFrequency, float numPoints)
{
    points.clear();

    // The log axis needs a positive, rising range and at least two points.
    if (! (minFrequency > 0.0f && maxFrequency > minFrequency && numPoints >= 2.0f)
        || ! std::isfinite (maxFrequency) || ! std::isfinite (numPoints))
        return;

    const auto& slot = exchange.latest();
    const int bins = slot.numBins;

    if (bins < 1)
        return;

    const float* values = slot.values.data();
    const double binsPerHz = bins / (slot.sampleRate / 2.0);
    const double hzPerBin = 1.0 / binsPerHz;
    const double logMax = std::log2 ((double) maxFrequency);
    const double step = (logMax - std::log2 ((double) minFrequency)) / ((double) numPoints - 1.0);
    const double ratio = std::pow (2.0, step);

    const auto binAt = [bins] (double position) {
        return (int) std::clamp (position, 0.0, (double) (bins - 1));
    };

    // Below the frequency where one log step spans a bin: one point per bin.
    int k = (int) std::min ((double) minFrequency * binsPerHz, (double) bins);

    while (k < bins && ratio * k < k + 1)
    {
        points.push_back ({ k * hzPerBin, levelDb (values[k]) });
        ++k;
    }

    // Above it: one point per log step, carrying the loudest bin of its interval so that narrow
    // peaks survive the reduction.
    double f = k * hzPerBin;

    while (std::log2 (f) < logMax)
    {
        const double f2 = std::pow (2.0, std::log2 (f) + step);
        const int a = binAt (f * binsPerHz);
        const int b = binAt (f2 * binsPerHz);

        float loudest = -1.0f;
        for (int i = a; i < b; ++i)
            loudest = std::max (loudest, values[i]);

        points.push_back ({ f, levelDb (loudest) });

        if (! (f2 > f))
            break; // a step too small for double precision would never end
        f = f2;
    }
}
