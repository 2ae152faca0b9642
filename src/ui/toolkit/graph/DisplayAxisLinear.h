#pragma once

#include "ui/toolkit/graph/DisplayAxis.h"

namespace plvq
{
/** A linear display axis. An empty range (maxValue equal to minValue, or either not finite) is
    taken as no scale at all: every value maps to startPosition and every position to minValue (0 when that is not finite), so
    that no caller ever divides by zero or sees NaN. Message thread. */
class DisplayAxisLinear : public DisplayAxis
{
public:
    DisplayAxisLinear() = default;
    DisplayAxisLinear(float minimum, float maximum, float start, float end);

    void update() override;
    void valuesToPositions(const float* values, float* positions, int count) const override;
    void positionsToValues(const float* positions, float* values, int count) const override;

    /** False while the range is empty (see the class comment). */
    bool hasScale() const noexcept { return pixelsPerUnit != 0.0f; }

    float pixelsPerUnit = 0.0f;
    float unitsPerPixel = 0.0f;
    float origin = 0.0f;
};
} // namespace plvq
