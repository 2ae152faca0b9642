#pragma once

namespace plvq
{
/** Maps the values a graph shows (Hz, dB, seconds, envelope values) to pixel positions along one
    direction of a component and back. Owners assign the range and the two end positions, call
    update, then convert; the conversions use only what update derived. The positions need not grow
    with the value: vertical value axes run from the component's height (start) to 0 (end).

    A small value object without listeners or locking. Message thread. */
class DisplayAxis
{
public:
    virtual ~DisplayAxis() = default;

    /** Recomputes the derived terms from the range and the positions. */
    virtual void update() = 0;
    /** Converts count values to positions; values and positions may be the same array; a count of
        0 or less does nothing. Never allocates. */
    virtual void valuesToPositions(const float* values, float* positions, int count) const = 0;
    /** The inverse conversion, same conventions. */
    virtual void positionsToValues(const float* positions, float* values, int count) const = 0;

    /** One value's position, one position's value. */
    float toPosition(float value) const
    {
        valuesToPositions(&value, &value, 1);
        return value;
    }

    float toValue(float position) const
    {
        positionsToValues(&position, &position, 1);
        return position;
    }

    float minValue = 0.0f;
    float maxValue = 1.0f;
    float startPosition = 0.0f;
    float endPosition = 100.0f;
};
} // namespace plvq
