/*
 * Builds shelf sections for the negated gain, moves them to the design frequency and normalises
 * them to half the gain (dB) there.
 */
#include "dsp/filters/VariFilterLowshelf.h"

#include <cmath>

namespace plvq
{
void VariFilterLowshelf::calcCoefficients()
{
    const double g = getDesignGainDb();
    sectionList.clear();
    designShelfSections(sectionList, order, -g);
    sectionList.scaleRoots(getDesignFrequency());
    // Half the gain in dB as a magnitude is 10^(g/40): 12 dB gives about 1.995.
    normalise(sectionList, getDesignFrequency(), g / 2.0 <= -200.0 ? 0.0 : std::pow(10.0, g / 40.0));
    sectionsToBiquads();
}

void VariFilterLowshelf::getMagnitudeResponse(std::vector<float>& values) const
{
    getMagnitudeResponse(values, sampleRate, 0.0);
}

void VariFilterLowshelf::resetToDefaults()
{
    resetToDefaultsWith(4.0, 666.0, 5.0, 1.0);
}
} // namespace plvq
