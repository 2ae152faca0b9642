#include "dsp/filters/Filter.h"

#include <algorithm>
#include <cmath>

namespace plvq
{
void Filter::setSampleRate(const double& rate)
{
    if (rate == sampleRate)
        return;

    // A host or state can hand over 0, a negative or a non-finite rate; every design divides by it.
    sampleRate = (rate > 0.0 && std::isfinite(rate)) ? rate : defaultSampleRate;
    samplePeriod = 1.0 / sampleRate;
    dirty = false;
    calcCoefficients();
    reset();
}

void Filter::prepare(const double& newSampleRate, const int& newNumChannels)
{
    setNumChannels(newNumChannels);
    setSampleRate(newSampleRate);

    if (dirty)
    {
        dirty = false;
        calcCoefficients();
    }
}

double Filter::clampPoles(double n) noexcept
{
    return clampParameter(n, 0.0, maxPoles, defaultPoles);
}

void Filter::setPoles(double requested)
{
    // The Butterworth pole table ends at 16; a state asking for more gets 16.
    const double n = clampPoles(requested);
    double v = n;

    if (hasTypeFlag(TypeFlags::evenPoles) && std::fmod(std::trunc(n), 2.0) != 0.0)
        v = n + 1.0;

    if (v != poles)
    {
        poles = v;
        dirty = true;
        reset();
    }
}

void Filter::resetToDefaults()
{
    setPoles(defaultPoles);

    if (frequencyHz != defaultFrequencyHz || gainDb != defaultGainDb || q != defaultQ
        || bandwidthOctaves != defaultBandwidthOctaves)
    {
        frequencyHz = defaultFrequencyHz;
        gainDb = defaultGainDb;
        q = defaultQ;
        bandwidthOctaves = defaultBandwidthOctaves;
        dirty = true;
    }

    calcCoefficients();
}

void Filter::getMagnitudeResponseRange(std::vector<float>& values, std::vector<std::pair<float, float>>& ranges) const
{
    getMagnitudeResponse(values);

    // The caller sizes ranges beforehand; a shorter list is filled as far as it goes.
    const auto count = std::min(values.size(), ranges.size());

    for (size_t i = 0; i < count; ++i)
        ranges[i] = { values[i], values[i] };
}

double Filter::clampParameter(double v, double lo, double hi, double fallback) noexcept
{
    if (std::isnan(v))
        return fallback;

    return std::clamp(v, lo, hi);
}
} // namespace plvq
