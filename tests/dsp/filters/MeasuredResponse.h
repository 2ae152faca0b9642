#pragma once

#include "dsp/filters/Filter.h"

#include <cmath>
#include <complex>
#include <vector>

namespace measured
{
/** Gain in dB of a filter for a sine of frequencyHz, measured by running the sine through
    filter.process in blocks of 256 samples, dropping settleSamples and taking the amplitude of
    the next measureSamples by a Hann-windowed correlation (leakage below -100 dB once the window
    spans a few dozen periods). The filter must be prepared; it is reset first. */
inline double sineGainDb(plvq::Filter& filter, double frequencyHz, int settleSamples = 8192,
                         int measureSamples = 32768)
{
    constexpr double pi = 3.14159265358979323846;
    const double sampleRate = filter.getSampleRate();
    const double omega = 2.0 * pi * frequencyHz / sampleRate;

    filter.reset();

    const int total = settleSamples + measureSamples;
    constexpr int blockSize = 256;
    juce::AudioBuffer<double> block(1, blockSize);

    std::complex<double> sum;
    double weightSum = 0.0;

    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min(blockSize, total - start);
        block.setSize(1, n, false, false, true);

        for (int i = 0; i < n; ++i)
            block.setSample(0, i, std::sin(omega * (start + i)));

        filter.process(block);

        for (int i = 0; i < n; ++i)
        {
            const int k = start + i - settleSamples;
            if (k < 0)
                continue;

            const double w = 0.5 - 0.5 * std::cos(2.0 * pi * (k + 0.5) / measureSamples);
            sum += w * block.getSample(0, i) * std::polar(1.0, -omega * (start + i));
            weightSum += w;
        }
    }

    const double amplitude = 2.0 * std::abs(sum) / weightSum;
    return 20.0 * std::log10(amplitude);
}

/** The filter's own response curve (getMagnitudeResponse) at the given frequencies, in dB. */
inline std::vector<float> computedDb(const plvq::Filter& filter, std::vector<float> frequencies)
{
    filter.getMagnitudeResponse(frequencies);
    return frequencies;
}
} // namespace measured
