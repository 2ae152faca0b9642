/*
 * Turns a drag of a band boundary in dB into an amount of weight and moves it between the layer
 * entries' "triggerWeight" values. weightToMove gives the amount; moveBoundary first takes it from
 * the givers, each kept at or above the floor, and then hands the takers exactly what was taken,
 * so the total weight stays the same.
 */
#include "ui/detector/GroupWeightDrag.h"

#include "frame/ProductKeys.h"
#include "generator/GroupLayout.h"

#include <algorithm>
#include <cmath>

float GroupWeightDrag::weightToMove(float levelDb, float bottomDb, float totalWeight, float lowerDb, float upperDb)
{
    const float span = upperDb - lowerDb;
    if (!(span > 0.0f))
        return 0.0f;
    // Example: bottom -30 dB, level -24 dB, total weight 3 and thresholds -40 to -10 (span 30)
    // give 6 × 3 / 30 = 0.6.
    const float d = (levelDb - bottomDb) * totalWeight / span;
    return std::isfinite(d) ? d : 0.0f;
}

void GroupWeightDrag::moveBoundary(const std::vector<juce::ValueTree>& entries, int k, float d, bool shift,
                                   juce::UndoManager* undoManager)
{
    const int n = static_cast<int>(entries.size());
    if (k < 0 || k >= n - 1 || !(d != 0.0f) || !std::isfinite(d))
        return;

    // Both lists start next to the boundary.
    std::vector<int> givers, takers;
    // Moving up, entries k down to 0 give and entries above k take; moving down, the two sides
    // swap.
    const bool up = d >= 0.0f;
    for (int i = k; i >= 0; --i)
        (up ? givers : takers).push_back(i);
    for (int i = k + 1; i < n; ++i)
        (up ? takers : givers).push_back(i);
    d = std::abs(d);

    float remaining = d;
    const float giveShare = d / static_cast<float>(givers.size());
    for (const int index : givers)
    {
        if (!(remaining > 0.0f))
            break;
        auto node = entries[static_cast<size_t>(index)];
        const float w = plvq::GroupLayout::readWeight(node);
        // Example without Shift: w 0.5 and remaining 0.6 give take 0.4, leaving 0.2 for the next
        // giver.
        const float take = std::min(w - floorWeight, shift ? giveShare : remaining);
        node.setProperty(idTriggerWeight, static_cast<double>(w - take), undoManager);
        remaining -= take;
    }

    // g is the weight actually given, which is less than d when the givers reach their floor.
    const float g = d - remaining;
    if (!(g > 0.0f))
        return;
    float rest = g;
    const float takeShare = g / static_cast<float>(takers.size());
    for (const int index : takers)
    {
        if (!(rest > 0.0f))
            break;
        auto node = entries[static_cast<size_t>(index)];
        const float w = plvq::GroupLayout::readWeight(node);
        // With Shift each taker gets an equal share; without it the nearest taker receives all of
        // g.
        const float add = shift ? takeShare : rest;
        node.setProperty(idTriggerWeight, static_cast<double>(w + add), undoManager);
        rest -= add;
    }
}
