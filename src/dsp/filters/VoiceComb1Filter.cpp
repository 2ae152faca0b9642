/*
 * Builds a voice's comb with its ring storage sized once, then renew returns it in place to the
 * state of a newly built comb.
 */
#include "dsp/filters/VoiceComb1Filter.h"

namespace plvq
{
VoiceComb1Filter::VoiceComb1Filter (double preparedSampleRate)
{
    prepare (preparedSampleRate, maxChannels);
    renew();
}

void VoiceComb1Filter::renew() noexcept
{
    sampleRate = defaultSampleRate;
    samplePeriod = 1.0 / defaultSampleRate;
    poles = defaultPoles;
    frequencyHz = defaultFrequencyHz;
    gainDb = defaultGainDb;
    q = constructionQ;
    bandwidthOctaves = defaultBandwidthOctaves;
    dirty = false;

    // Each ramp is replaced whole before its length is set, so no glide left by an earlier voice
    // survives.
    delayRamp = LinearRamp {};
    delayRamp.length = rampLengthSamples;
    feedbackRamp = LinearRamp {};
    feedbackRamp.length = rampLengthSamples;

    setNumChannels (1); // clears the rings, as a new comb's are
}
} // namespace plvq
