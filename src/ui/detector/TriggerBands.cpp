/*
 * Builds the level bands from the top-level entries of the layer list. It collects each entry's
 * weight, falls back to equal weights when the sum is unusable, and stacks the bands from tmax
 * down to tmin in proportion to their weights. It then narrows each band's inner zone by the
 * crossfade.
 */
#include "ui/detector/TriggerBands.h"

#include "generator/GroupLayout.h"

#include <cmath>

TriggerBands::Layout TriggerBands::build(const juce::ValueTree& layerList, float tmin, float tmax,
                                         float crossfadePercent, std::vector<Band>& bands)
{
    bands.clear();
    Layout layout;
    float sum = 0.0f;
    for (const auto& child : layerList)
    {
        if (!plvq::GroupLayout::isEntry(child))
            continue;
        Band band;
        band.node = child;
        band.weight = plvq::GroupLayout::readWeight(child);
        sum += band.weight;
        bands.push_back(band);
    }
    // A sum that is 0, infinite or NaN makes every weight 1, which keeps the division below
    // finite.
    layout.weightsAreStored = sum > 0.0f && std::isfinite(sum);
    if (!layout.weightsAreStored)
    {
        sum = 0.0f;
        for (auto& band : bands)
        {
            band.weight = 1.0f;
            sum += 1.0f;
        }
    }
    layout.totalWeight = sum;

    const auto n = bands.size();
    float acc = 0.0f;
    float prev = tmax;
    for (auto& band : bands)
    {
        acc += band.weight;
        // With tmax 0, tmin -40 and weights 1 and 3, the first boundary is 0.25 × -40 = -10 and
        // the second is -40.
        const float b = acc * (1.0f / sum) * (tmin - tmax) + tmax;
        band.innerTop = prev;
        band.innerBottom = b;
        band.bottom = b;
        band.centre = (prev + b) * 0.5f;
        prev = b;
    }

    if (n >= 2)
    {
        // At 50 %, a first band from 0 to -10 gets an inner bottom of -10 + 10 × 0.5 = -5. Each
        // middle band loses crossfadePercent / 2 % of its height at each side.
        const float x = crossfadePercent * 0.01f;
        bands.front().innerBottom += (tmax - bands.front().innerBottom) * x;
        bands.back().innerTop += (tmin - bands.back().innerTop) * x;
        for (size_t i = 1; i + 1 < n; ++i)
        {
            auto& band = bands[i];
            const float d = (band.innerTop - band.innerBottom) * (crossfadePercent * 0.005f);
            band.innerTop -= d;
            band.innerBottom += d;
        }
    }
    return layout;
}
