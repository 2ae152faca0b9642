/*
 * Designs the low pass in three steps: frequency to cycles per sample, Butterworth analog sections
 * scaled to unity gain at DC, then one biquad per section.
 */
#include "dsp/filters/FastLowpassFilter.h"

#include "dsp/filters/FastFilterDesign.h"

namespace plvq
{
void FastLowpassFilter::calcCoefficients()
{
    const double x = FastFilterDesign::designFrequency(frequencyHz, sampleRate);
    FastFilterDesign::designSections(sectionList, order, x, false);
    FastFilterDesign::sectionsToBiquads(cascade, sectionList);
}

void FastLowpassFilter::getMagnitudeResponse(std::vector<float>& values) const
{
    getMagnitudeResponse(values, sampleRate, 0.0);
}
} // namespace plvq
