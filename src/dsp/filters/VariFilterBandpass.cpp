#include "dsp/filters/VariFilterBandpass.h"

#include "frame/StandardRanges.h"

namespace plvq
{
void VariFilterBandpass::calcCoefficients()
{
    const int m = order + (order % 2);

    // The bottom of the editors' gain range means "off": the band is silenced, not passed at -40 dB.
    const double g = gainDb == static_cast<double>(rangeFilterGain.start) ? -144.0 : getDesignGainDb();

    sectionList.clear();
    designBandpassSections(sectionList, m, getDesignFrequency(), g, getDesignBandwidth());
    sectionsToBiquads();
}

void VariFilterBandpass::getMagnitudeResponse(std::vector<float>& values) const
{
    getMagnitudeResponse(values, sampleRate, getDesignFrequency() * sampleRate);
}

void VariFilterBandpass::resetToDefaults()
{
    resetToDefaultsWith(2.0, 1000.0, 0.0, 2.0);
}
} // namespace plvq
