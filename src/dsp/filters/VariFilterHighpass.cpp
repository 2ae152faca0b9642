#include "dsp/filters/VariFilterHighpass.h"

#include <cmath>

namespace plvq
{
void VariFilterHighpass::calcCoefficients()
{
    double x = getDesignFrequency();
    const double g = getDesignGainDb();
    sectionList.clear();

    if (order >= 2)
    {
        designLowpassSections(sectionList, order, g);

        for (int i = 0; i < sectionList.getNumSections(); ++i)
            lowpassToHighpass(sectionList.sections[(size_t) i]);

        // Section gains stay 1: unity at high frequencies.
        sectionList.scaleRoots(x);
    }
    else
    {
        // First order has no pole pair to damp: a negative gain moves the corner up instead.
        if (g < 0.0)
            x *= std::pow(10.0, -g / 20.0);

        sectionList.order = 1;
        auto& section = sectionList.sections[0];
        section.poles = RootPair::realPair(-1.0, FilterSection::absent);
        section.zeros = RootPair::realPair(FilterSection::absent, FilterSection::absent);
        lowpassToHighpass(section);
        section.scaleRoots(x);
        addResonanceSection(sectionList, x, g);
    }

    sectionsToBiquads();
}

void VariFilterHighpass::getMagnitudeResponse(std::vector<float>& values) const
{
    const double exactHz = gainDb > 6.0 ? getDesignFrequency() * sampleRate : 0.0;
    getMagnitudeResponse(values, sampleRate, exactHz);
}
} // namespace plvq
