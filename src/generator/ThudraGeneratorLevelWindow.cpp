#include "generator/ThudraGenerator.h"

#include "generator/ThudraGeneratorGroup.h"
#include "sound/modulation/FastExp2.h"
#include "voice/ThudraGeneratorVoice.h"

#include <algorithm>
#include <cmath>

// Dynamic layer choice: a level in dB as a position among the group records, and the 50 ms
// window after a hit in which a rising level glides the position towards louder records.

namespace plvq
{
namespace
{
    /** t limited to 0..1; a negative t or NaN gives 0. */
    float clampUnit (float t) noexcept
    {
        if (! (t >= 0.0f))
            return 0.0f;
        return std::min (t, 1.0f);
    }
} // namespace

float ThudraGenerator::levelToDecibels (float linearLevel) const noexcept
{
    if (! (linearLevel > 0.0f))
        return -1000.0f;

    return std::min (6.0206f * fastLog2 (linearLevel), upperThreshold);
}

float ThudraGenerator::computeDynamicPosition (float d) const noexcept
{
    const int n = recordsInUse;
    if (n < 2)
        return 0.0f;

    const auto L = [this] (int k) { return record (k).dynamicLevel; };
    const float X = crossfade;

    int e = n - 1;
    for (int k = 0; k <= n - 2; ++k)
    {
        if (d > L (k))
        {
            e = k;
            break;
        }
    }

    if (e == 0)
    {
        // Entry 0 measures its zone against its whole slice, up to the upper threshold.
        const float w = 0.5f + 0.5f * clampUnit ((d - L (0)) / ((upperThreshold - L (0)) * X));
        return 1.0f - w;
    }

    if (e < n - 1)
    {
        const float mid = (L (e - 1) + L (e)) / 2.0f;
        if (d > mid)
        {
            const float w = 0.5f - 0.5f * clampUnit ((L (e - 1) - d) / ((L (e - 1) - mid) * X));
            return (float) e - w;
        }

        const float w = 0.5f + 0.5f * clampUnit ((d - L (e)) / ((mid - L (e)) * X));
        return (float) (e + 1) - w;
    }

    // The last entry measures its zone against its whole slice, down to the lower threshold.
    const float w = 0.5f - 0.5f * clampUnit ((L (n - 2) - d) / ((L (n - 2) - lowerThreshold) * X));
    return (float) (n - 1) - w;
}

void ThudraGenerator::setLevelSources (float d) noexcept
{
    sourceValues[(size_t) modulationsource::levelAbsolute] = 1.0f + dynamics * (d - upperThreshold) / 60.0f;

    // A threshold range of 0 (or inverted) has no inside: a hit at or above the lower threshold
    // counts as the top of it.
    float r = 0.0f;
    if (thresholdRange > 0.0f)
        r = std::max (0.0f, (d - lowerThreshold) / thresholdRange);
    else
        r = d >= lowerThreshold ? 1.0f : 0.0f;

    sourceValues[(size_t) modulationsource::levelRelative] = (r - 1.0f) * dynamics + 1.0f;
}

void ThudraGenerator::startLevelWindow() noexcept
{
    smoothedLevel = level;
    peakLevel = level;
    lastProcessedSmoothedLevel = level;
    rampSamplesRemaining = 0.0f;

    const float d = levelToDecibels (level);
    setLevelSources (d);

    const float position = computeDynamicPosition (d);
    currentPosition = position;
    targetPosition = position;
    groupIndex = (int) std::floor (position);
    groupWeight = 1.0f - (position - (float) groupIndex);
}

void ThudraGenerator::renderCurrentPair (float* left, float* right, int numSamples) noexcept
{
    record (groupIndex).render (freeVoices, left, right, numSamples, workRows, groupWeight);
    if (groupWeight < 1.0f)
        record (groupIndex + 1).render (freeVoices, left, right, numSamples, workRows, 1.0f - groupWeight);
}

void ThudraGenerator::renderLevelWindow (float* left, float* right, int n, double t) noexcept
{
    int m = 0;
    const double remaining = (triggerTime + levelWindowSeconds - t) * sampleRate;

    if (remaining >= 0.0)
    {
        const int k = (int) remaining; // at most 50 ms of samples
        m = std::min (n, k);

        if (m > 0)
        {
            if (rampSamplesRemaining == 0.0f && level == smoothedLevel)
            {
                renderCurrentPair (left, right, m);
                timeSinceHit += (double) m / sampleRate;
            }
            else
            {
                for (int s = 0; s < m;)
                {
                    const int run = levelWindowRunLength (m - s);
                    if (run > 1)
                    {
                        renderCurrentPair (left + s, right + s, run);
                        for (int i = 0; i < run; ++i)
                            timeSinceHit += 1.0 / sampleRate;
                        s += run;
                    }
                    else
                    {
                        stepLevelWindowSample (left + s, right + s);
                        ++s;
                    }
                }
            }
        }

        if (n >= k)
        {
            // The window ends at sample m: the hit's gains are final.
            writePendingPlayback (t + (double) m / sampleRate);

            windowEndVoices.clear();
            moveCurrentPairTo (windowEndVoices);
            renderList (windowEndVoices, freeVoices, workRows, left + m, right + m, n - m);
            for (auto* voice : windowEndVoices)
                releasedVoices.push_back (voice);
            windowEndVoices.clear();
        }
    }

    const int rest = n - m;
    timeSinceHit += (double) rest / sampleRate;
    rampSamplesRemaining = std::max (0.0f, rampSamplesRemaining - (float) rest);
    smoothedLevel = peakLevel - rampSamplesRemaining * rampSlope;
}

int ThudraGenerator::levelWindowRunLength (int maxSamples) const noexcept
{
    // Samples in which a step would change nothing but the time render in one call: no rise to
    // follow, no new smoothed level to pass on and no glide, so the pair and its gains stay those
    // the last step (or the hit) set from the position. A voice that ends inside such a call would
    // leave its list in another order for the samples after it, so the call stops short of any
    // voice's possible end.
    if (maxSamples < 2 || level > peakLevel || rampSamplesRemaining > 0.0f
        || ! (smoothedLevel == lastProcessedSmoothedLevel) || ! (currentPosition == targetPosition))
        return 1;

    int run = maxSamples;
    const auto limitBy = [&run] (const Group& r)
    {
        for (const auto* voice : r.voices)
        {
            run = voice->samplesSurelySounding (run);
            if (run < 2)
                return;
        }
    };
    limitBy (record (groupIndex));
    if (run > 1 && groupWeight < 1.0f)
        limitBy (record (groupIndex + 1));
    return run;
}

void ThudraGenerator::stepLevelWindowSample (float* left, float* right) noexcept
{
    if (level > peakLevel)
    {
        peakLevel = level;
        rampSlope = (peakLevel - smoothedLevel) / rampLength;
        rampSamplesRemaining = rampLength;
    }

    if (smoothedLevel != lastProcessedSmoothedLevel)
    {
        lastProcessedSmoothedLevel = smoothedLevel;
        const float d = levelToDecibels (smoothedLevel);
        setLevelSources (d);

        if (groupIndex < recordsInUse)
        {
            const float levelAbsolute = sourceValues[(size_t) modulationsource::levelAbsolute];
            const float levelRelative = sourceValues[(size_t) modulationsource::levelRelative];
            for (int k = groupIndex; k <= groupIndex + 1; ++k)
            {
                for (auto* voice : record (k).voices)
                {
                    voice->getModulationEngine().setSourceValue (modulationsource::levelAbsolute, levelAbsolute);
                    voice->getModulationEngine().setSourceValue (modulationsource::levelRelative, levelRelative);
                }
            }
        }

        targetPosition = computeDynamicPosition (d);
    }

    if (currentPosition < targetPosition)
        currentPosition = std::min (currentPosition + positionStep, targetPosition);
    else if (currentPosition > targetPosition)
        currentPosition = std::max (currentPosition - positionStep, targetPosition);

    const int newIndex = (int) std::floor (currentPosition);
    groupWeight = 1.0f - (currentPosition - (float) newIndex);

    if (newIndex != groupIndex)
        startPairLate (newIndex);

    renderCurrentPair (left, right, 1);

    timeSinceHit += 1.0 / sampleRate;
    if (rampSamplesRemaining > 0.0f)
    {
        rampSamplesRemaining -= 1.0f;
        smoothedLevel = peakLevel - rampSamplesRemaining * rampSlope;
    }
}

void ThudraGenerator::startPairLate (int newIndex) noexcept
{
    const auto& previous = record (groupIndex).voices;
    const int triggerNumber = previous.empty() ? -1 : previous.front()->getTriggerNumber();
    groupIndex = newIndex;

    // Records left behind have faded to within one position step of 0: they stop at once.
    for (int k = 0; k < newIndex; ++k)
        stopRecordVoices (record (k));

    const bool gate = isGateMode();
    auto& first = record (newIndex);
    if (first.voices.empty())
        first.trigger (freeVoices, triggerNumber, gate, sourceValues.data(), timeSinceHit, sampleRate, pitchRatio,
                       groupWeight);

    // At a weight of exactly 1 the next record's gain is 0: it starts nothing.
    auto& second = record (newIndex + 1);
    if (second.voices.empty() && groupWeight < 1.0f)
        second.trigger (freeVoices, triggerNumber, gate, sourceValues.data(), timeSinceHit, sampleRate, pitchRatio,
                        1.0f - groupWeight);

    for (int k = newIndex + 2; k < recordsInUse; ++k)
        stopRecordVoices (record (k));
}

void ThudraGenerator::stopRecordVoices (Group& r) noexcept
{
    for (auto* voice : r.voices)
    {
        voice->stop();
        freeVoices.push_back (voice);
    }
    r.voices.clear();
}
} // namespace plvq
