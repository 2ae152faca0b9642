/*
 * Builds the Butterworth pole table for orders 1 to maxOrder once, before main, and serves lookups
 * from it with order and index clamped into each row's filled entries.
 */
#include "dsp/filters/ButterworthPoles.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plvq
{
namespace
{
constexpr double pi = 3.14159265358979323846;

using Row = std::array<ButterworthPoles::Pole, ButterworthPoles::maxEntries>;
using Table = std::array<Row, ButterworthPoles::maxOrder + 1>;

Table buildTable()
{
    Table table{};

    for (int order = 1; order <= ButterworthPoles::maxOrder; ++order)
    {
        for (int k = 0; k < order / 2; ++k)
        {
            // Order 4 gives angles π/8 and 3π/8, so entry 0 is about (−0.383, 0.924), the least
            // damped pole, and entry 1 is about (−0.924, 0.383).
            const double angle = (2 * k + 1) * pi / (2 * order);
            table[(size_t) order][(size_t) k] = { -std::sin(angle), std::cos(angle) };
        }

        // Odd orders put the real pole after the (order − 1)/2 complex ones: order 3 gives the π/6
        // pole at entry 0 and (−1, 0) at entry 1.
        if (order % 2 != 0)
            table[(size_t) order][(size_t) (order / 2)] = { -1.0, 0.0 };
    }

    return table;
}

// Built during static initialisation, so the audio thread never meets a first-use guard.
const Table poleTable = buildTable();
} // namespace

ButterworthPoles::Pole ButterworthPoles::get(int order, int index) noexcept
{
    const int row = std::clamp(order, 1, maxOrder);
    // row is already within 1..16, so getNumEntries(row) − 1 is at least 0 and the clamp's bounds
    // never cross.
    const int entry = std::clamp(index, 0, getNumEntries(row) - 1);
    return poleTable[(size_t) row][(size_t) entry];
}

int ButterworthPoles::getNumEntries(int order) noexcept
{
    return (order >= 1 && order <= maxOrder) ? (order + 1) / 2 : 0;
}
} // namespace plvq
