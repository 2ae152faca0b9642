/*
 * Puts the threshold edit rules into practice. Each function takes the current pair and a new
 * value and returns the pair unchanged if that value is not finite. Otherwise it limits the value
 * to ±1000, moves the other threshold to keep the 1 dB gap and the -100..20 dB range, and finishes
 * with limited(). Lower-threshold drags keep their overshoot below the floor in a Gesture, so it
 * is added to the upper threshold only once.
 */
#include "ui/detector/ThresholdRules.h"

#include <algorithm>
#include <cmath>

namespace
{
/** Far beyond the thresholds' range, so that no rule loses the gap to float rounding. */
float withinReach(float v)
{
    return juce::jlimit(-1000.0f, 1000.0f, v);
}
} // namespace

ThresholdRules::Pair ThresholdRules::limited(Pair p)
{
    // The lower threshold is limited first, because the upper threshold's bound is computed from
    // the lower threshold after limiting.
    p.lowerDb = juce::jlimit(floorDb, ceilingDb - gapDb, p.lowerDb);
    p.upperDb = juce::jlimit(p.lowerDb + gapDb, ceilingDb, p.upperDb);
    return p;
}

ThresholdRules::Pair ThresholdRules::lowerDragged(Pair current, float v, Gesture& gesture)
{
    if (!std::isfinite(v))
        return current;
    v = withinReach(v);
    float up = std::max(current.upperDb, v + gapDb);
    float lo = v;
    if (v < floorDb)
    {
        lo = floorDb;
        // Only the overshoot this step gains beyond the deepest one already added.
        const float overshoot = floorDb - v;
        if (overshoot > gesture.overshootDb)
        {
            // With the floor at -100, a drag to -103 raises the upper threshold by 3; a later step
            // to -102 adds nothing, and one to -105 adds 2 more.
            up += overshoot - gesture.overshootDb;
            gesture.overshootDb = overshoot;
        }
    }
    if (up > ceilingDb)
    {
        // With the upper threshold at 20, a lower value of 19.5 wants an upper of 20.5; both move
        // down by 0.5, giving 19 and 20.
        lo -= up - ceilingDb;
        up = ceilingDb;
    }
    return limited({ lo, up });
}

ThresholdRules::Pair ThresholdRules::upperMoved(Pair current, float v)
{
    if (!std::isfinite(v))
        return current;
    v = withinReach(v);
    float lo = std::min(current.lowerDb, v - gapDb);
    float up = v;
    if (lo < floorDb)
    {
        up = v + (floorDb - lo);
        lo = floorDb;
    }
    up = std::min(up, ceilingDb);
    return limited({ lo, up });
}

ThresholdRules::Pair ThresholdRules::lowerTyped(Pair current, float v)
{
    if (!std::isfinite(v))
        return current;
    v = withinReach(v);
    float up = std::max(current.upperDb, v + gapDb);
    float lo = std::max(v, floorDb);
    if (up > ceilingDb)
    {
        lo -= up - ceilingDb;
        up = ceilingDb;
    }
    return limited({ lo, up });
}

float ThresholdRules::parseTyped(const juce::String& text)
{
    const auto v = static_cast<float>(text.trimStart().getDoubleValue());
    return std::isfinite(v) ? v : 0.0f;
}
