#include "dsp/filters/VariFilterPeak.h"

#include <cmath>

namespace plvq
{
void VariFilterPeak::calcCoefficients()
{
    const double x = getDesignFrequency();
    const double g = getDesignGainDb();
    const int m = (order + (order % 2)) / 2;

    // A shelf prototype of half the order, turned into a band around x: G at the centre, G/2 at
    // the band edges.
    sectionList.clear();
    designShelfSections(sectionList, m, -g);
    lowpassToBandpass(sectionList, x, x * std::pow(0.5, getDesignBandwidth() / 2.0));
    normalise(sectionList, x, g <= -200.0 ? 0.0 : std::pow(10.0, g / 20.0));
    sectionsToBiquads();
}

void VariFilterPeak::getMagnitudeResponse(std::vector<float>& values) const
{
    getMagnitudeResponse(values, sampleRate, getDesignFrequency() * sampleRate);
}
} // namespace plvq
