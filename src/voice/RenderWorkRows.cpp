#include "voice/RenderWorkRows.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace plvq
{
namespace
{
    constexpr std::size_t rowAlignment = 64;

    float* allocateRow (int numFloats)
    {
        // aligned_alloc wants a size that is a multiple of the alignment.
        auto bytes = (std::size_t) numFloats * sizeof (float);
        bytes = (bytes + rowAlignment - 1) / rowAlignment * rowAlignment;
        auto* row = static_cast<float*> (std::aligned_alloc (rowAlignment, bytes));
        if (row == nullptr)
            throw std::bad_alloc();
        std::memset (row, 0, bytes);
        return row;
    }
} // namespace

void RenderWorkRows::ensure (int numSamples)
{
    if (numSamples < 0 || numSamples + padding <= rowLength)
        return;

    release();
    const int length = numSamples + padding;
    const int controlLength = numSamples / 32 + 9;
    for (int row = 0; row < numRows; ++row)
        rows[(size_t) row] = allocateRow (row < numFullRateRows ? length : controlLength);
    rowLength = length;
}

void RenderWorkRows::release() noexcept
{
    for (auto& row : rows)
    {
        std::free (row);
        row = nullptr;
    }
    rowLength = 0;
}
} // namespace plvq
