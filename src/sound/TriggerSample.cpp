/*
 * Keeps a sample layer's active range and fade positions consistent with its audio, and mirrors
 * the published block's length, channel count and active start into atomics for the lock-free
 * queries. Every Settings setter ends by recomputing the fade positions, so fadeInEnd and
 * fadeOutStart always follow the latest audio, range and fade lengths.
 */
#include "sound/TriggerSample.h"

#include <algorithm>
#include <cmath>

namespace plvq
{
void TriggerSample::Settings::setAudio (SampleData::Ptr newAudio)
{
    sampleAudio = newAudio != nullptr ? std::move (newAudio) : SampleData::Ptr (new SampleData());
    // Re-clamps the old range to the new length: range 100..5000 with 3000-sample audio becomes
    // 100..3000.
    setActiveRange (activeStart, activeEnd);
}

void TriggerSample::Settings::setActiveRange (int start, int end)
{
    const int length = getNumSamples();
    activeStart = std::clamp (start, 0, length);
    activeEnd = std::clamp (end, activeStart, length);
    updateFadePositions();
}

void TriggerSample::Settings::setFadeLengths (double fadeInSamples, double fadeOutSamples)
{
    const auto usable = [] (double length) { return length > 0.0 && std::isfinite (length); };
    fadeInLength = usable (fadeInSamples) ? fadeInSamples : 0.0;
    fadeOutLength = usable (fadeOutSamples) ? std::floor (fadeOutSamples) : 0.0;
    updateFadePositions();
}

void TriggerSample::Settings::updateFadePositions() noexcept
{
    // A fade under one sample gets slope 1, so the gain is still 0 at its edge and reaches 1 one
    // sample later.
    fadeInSlope = (float) (1.0 / std::max (fadeInLength, 1.0));
    fadeInEnd = activeStart + fadeInLength;
    fadeOutSlope = (float) (1.0 / std::max (fadeOutLength, 1.0));
    fadeOutStart = activeEnd - fadeOutLength;
}

TriggerSample::TriggerSample (int id) : TriggerSound (id, std::make_unique<Settings>())
{
    // Called here rather than in the base constructor, where the virtual call would not reach this
    // override.
    announceInitialSettings();
}

void TriggerSample::settingsPublished (const TriggerSound::Settings& settings)
{
    if (const auto* sample = dynamic_cast<const Settings*> (&settings))
    {
        publishedNumSamples.store (sample->getNumSamples());
        publishedNumChannels.store (sample->sampleAudio->getNumChannels());
        publishedActiveStart.store (sample->activeStart);
    }
}
} // namespace plvq
