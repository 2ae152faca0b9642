#pragma once

#include "dsp/filters/FilterSection.h"

namespace plvq
{
/** The Butterworth pole table for orders 1 to 16, on the unit circle in the left half plane.

    Entry k (k = 0 .. (N + 1)/2 − 1) of row N is the pole (−sin((2k + 1)π / 2N), cos((2k + 1)π / 2N)):
    entry 0 is the least damped, entry N/2 − 1 the most damped complex pole; odd orders end with
    the real pole (−1, 0). The table is built before main and only read afterwards, so any thread
    may use it.
*/
class ButterworthPoles
{
public:
    static constexpr int maxOrder = 16;
    static constexpr int maxEntries = (maxOrder + 1) / 2;

    struct Pole
    {
        double re = -1.0;
        double im = 0.0;
    };

    /** Entry index of row order. Orders are clamped to 1..16 and indices to the row, so a bad
        request reads the nearest entry of the table rather than beyond it. */
    static Pole get(int order, int index) noexcept;

    /** Number of entries in the row: (order + 1) / 2 for an order within 1..16, else 0. */
    static int getNumEntries(int order) noexcept;
};
} // namespace plvq
