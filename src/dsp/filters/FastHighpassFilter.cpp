/*
 * Designs the high pass in three steps: frequency to cycles per sample, Butterworth analog
 * sections with zeros at DC, then one biquad per section.
 */
#include "dsp/filters/FastHighpassFilter.h"

#include "dsp/filters/FastFilterDesign.h"

namespace plvq
{
void FastHighpassFilter::calcCoefficients()
{
    const double x = FastFilterDesign::designFrequency(frequencyHz, sampleRate);
    FastFilterDesign::designSections(sectionList, order, x, true);
    FastFilterDesign::sectionsToBiquads(cascade, sectionList);
}

void FastHighpassFilter::getMagnitudeResponse(std::vector<float>& values) const
{
    getMagnitudeResponse(values, sampleRate, 0.0);
}
} // namespace plvq
