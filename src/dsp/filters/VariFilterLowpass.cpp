#include "dsp/filters/VariFilterLowpass.h"

#include <cmath>

namespace plvq
{
void VariFilterLowpass::calcCoefficients()
{
    double x = getDesignFrequency();
    const double g = getDesignGainDb();
    sectionList.clear();

    if (order >= 2)
    {
        designLowpassSections(sectionList, order, g);
        sectionList.scaleRoots(x);
        normalise(sectionList, 0.0, 1.0);
    }
    else
    {
        // First order has no pole pair to damp: a negative gain moves the corner down instead.
        if (g < 0.0)
            x *= std::pow(10.0, g / 20.0);

        sectionList.order = 1;
        auto& section = sectionList.sections[0];
        section.poles = RootPair::realPair(-x, FilterSection::absent);
        section.zeros = RootPair::realPair(FilterSection::absent, FilterSection::absent);
        normalise(sectionList, 0.0, 1.0);
        addResonanceSection(sectionList, x, g);
    }

    sectionsToBiquads();
}

void VariFilterLowpass::getMagnitudeResponse(std::vector<float>& values) const
{
    // Above 6 dB the resonance peak is sharp enough to be missed between curve points.
    const double exactHz = gainDb > 6.0 ? getDesignFrequency() * sampleRate : 0.0;
    getMagnitudeResponse(values, sampleRate, exactHz);
}
} // namespace plvq
