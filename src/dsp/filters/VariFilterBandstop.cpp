/*
 * Designs the band stop from the clamped frequency and bandwidth, and draws its curve exactly
 * through the notch.
 */
#include "dsp/filters/VariFilterBandstop.h"

namespace plvq
{
void VariFilterBandstop::calcCoefficients()
{
    // Rounds odd orders up, so 3 gives 4.
    const int m = order + (order % 2);
    sectionList.clear();
    designBandstopSections(sectionList, m, getDesignFrequency(), getDesignBandwidth());
    sectionsToBiquads();
}

void VariFilterBandstop::getMagnitudeResponse(std::vector<float>& values) const
{
    getMagnitudeResponse(values, sampleRate, getDesignFrequency() * sampleRate);
}
} // namespace plvq
