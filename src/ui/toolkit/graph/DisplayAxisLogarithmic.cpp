/*
 * Base-2 frequency axis: update derives the octave span and the pixel scale from the range, and
 * the conversions pass through log2 or exp2 around an affine step that uses those terms.
 */
#include "ui/toolkit/graph/DisplayAxisLogarithmic.h"

#include <algorithm>
#include <cmath>

namespace plvq
{
namespace
{
float normalOrZero(float v) noexcept
{
    return std::isnormal(v) ? v : 0.0f;
}
} // namespace

DisplayAxisLogarithmic::DisplayAxisLogarithmic() = default;

DisplayAxisLogarithmic::DisplayAxisLogarithmic(float minimum, float maximum, float start, float end)
{
    minValue = minimum;
    maxValue = maximum;
    startPosition = start;
    endPosition = end;
    update();
}

void DisplayAxisLogarithmic::update()
{
    // Also false for NaN; until one update succeeds pixelsPerOctave is 0, so every value maps to
    // startPosition and every position to exp2(0) = 1.
    if (!(minValue > 0.0f))
        return;
    const auto newOctaves = std::log2(maxValue / minValue);
    const auto newPixelsPerOctave = (endPosition - startPosition) / newOctaves;
    // A range without octaves (max <= min) or a zero-length span would divide by zero below.
    if (!std::isnormal(newOctaves) || !std::isnormal(newPixelsPerOctave))
        return;
    octaves = newOctaves;
    pixelsPerOctave = newPixelsPerOctave;
    octavesPerPixel = 1.0f / pixelsPerOctave;
    log2Min = std::log2(minValue);
}

void DisplayAxisLogarithmic::valuesToPositions(const float* values, float* positions, int count) const
{
    const auto low = minValue * 0.5f;
    // std::max keeps high at least as large as low, which std::clamp needs when twice maxValue is
    // below half of minValue.
    const auto high = std::max(low, maxValue * 2.0f);
    // The passes of the design: clip, log2 with the non-normal replacement, then the affine step.
    for (int i = 0; i < count; ++i)
        positions[i] = std::clamp(values[i], low, high);
    for (int i = 0; i < count; ++i)
        positions[i] = normalOrZero(std::log2(positions[i]));
    // Example: 20..20000 Hz over 0..500 px spans about 9.97 octaves at about 50.2 px each, so 1000
    // Hz lands near x 283.
    for (int i = 0; i < count; ++i)
        positions[i] = (positions[i] - log2Min) * pixelsPerOctave + startPosition;
}

void DisplayAxisLogarithmic::positionsToValues(const float* positions, float* values, int count) const
{
    for (int i = 0; i < count; ++i)
        values[i] = normalOrZero(std::exp2((positions[i] - startPosition) * octavesPerPixel + log2Min));
}
} // namespace plvq
