/*
 * Straight-line mapping between a value range and a pixel span, with update deriving both scale
 * factors once so that each conversion is one multiply and one add.
 */
#include "ui/toolkit/graph/DisplayAxisLinear.h"

#include <cmath>

namespace plvq
{
DisplayAxisLinear::DisplayAxisLinear(float minimum, float maximum, float start, float end)
{
    minValue = minimum;
    maxValue = maximum;
    startPosition = start;
    endPosition = end;
    update();
}

void DisplayAxisLinear::update()
{
    origin = minValue;
    const auto range = maxValue - minValue;
    // Example: -12..12 dB over 24..0 px gives -1 px per dB, so 6 dB lands at y 6; equal start and
    // end positions make ppu 0, whose inverse is infinite, so they also fall into the flat case.
    const auto ppu = (endPosition - startPosition) / range;
    // An empty range, or one whose ends are not finite, has no scale: flat mapping both ways.
    if (range == 0.0f || !std::isfinite(ppu) || !std::isfinite(1.0f / ppu))
    {
        pixelsPerUnit = 0.0f;
        unitsPerPixel = 0.0f;
        origin = std::isfinite(minValue) ? minValue : 0.0f;
        return;
    }
    pixelsPerUnit = ppu;
    unitsPerPixel = 1.0f / ppu;
}

void DisplayAxisLinear::valuesToPositions(const float* values, float* positions, int count) const
{
    for (int i = 0; i < count; ++i)
        positions[i] = (values[i] - origin) * pixelsPerUnit + startPosition;
}

void DisplayAxisLinear::positionsToValues(const float* positions, float* values, int count) const
{
    for (int i = 0; i < count; ++i)
        values[i] = (positions[i] - startPosition) * unitsPerPixel + origin;
}
} // namespace plvq
