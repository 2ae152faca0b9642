#pragma once

#include "ui/toolkit/graph/DisplayAxis.h"

namespace plvq
{
/** A base-2 logarithmic display axis (frequency). Values are clipped to half the minimum .. twice
    the maximum before the logarithm, so a curve's ends stay at most one octave outside the span;
    logarithms and results that are not normal numbers become 0. update runs only for a positive
    minimum (and a range whose octave count is a finite non-zero number); otherwise the derived
    terms keep their previous values. Message thread. */
class DisplayAxisLogarithmic : public DisplayAxis
{
public:
    DisplayAxisLogarithmic();
    DisplayAxisLogarithmic(float minimum, float maximum, float start, float end);

    void update() override;
    void valuesToPositions(const float* values, float* positions, int count) const override;
    void positionsToValues(const float* positions, float* values, int count) const override;

    float octaves = 0.0f;
    float pixelsPerOctave = 0.0f;
    float octavesPerPixel = 0.0f;
    float log2Min = 0.0f;
};
} // namespace plvq
