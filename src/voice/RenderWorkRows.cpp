/*
 * Allocates and frees the scratch rows of RenderWorkRows. ensure only grows them, and release
 * frees every row and resets the length to 0.
 */
#include "voice/RenderWorkRows.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace plvq
{
namespace
{
    constexpr std::size_t rowAlignment = 64;

    template <typename Value>
    Value* allocateRow (int numValues)
    {
        // aligned_alloc wants a size that is a multiple of the alignment.
        auto bytes = (std::size_t) numValues * sizeof (Value);
        // Rounds the byte count up to a multiple of 64. For example, 100 floats are 400 bytes,
        // which become 448.
        bytes = (bytes + rowAlignment - 1) / rowAlignment * rowAlignment;
        auto* row = static_cast<Value*> (std::aligned_alloc (rowAlignment, bytes));
        if (row == nullptr)
            throw std::bad_alloc();
        std::memset (row, 0, bytes);
        return row;
    }
} // namespace

void RenderWorkRows::ensure (int numSamples)
{
    // A negative count, or one whose rows already fit, keeps the current rows.
    if (numSamples < 0 || numSamples + padding <= rowLength)
        return;

    // Frees the old rows first, so their contents are lost.
    release();
    const int length = numSamples + padding;
    // Rows 5 to 8 hold one value per 32 samples plus 9. For 512 samples that is 25 floats.
    const int controlLength = numSamples / 32 + 9;
    for (int row = 0; row < numRows; ++row)
        rows[(size_t) row] = allocateRow<float> (row < numFullRateRows ? length : controlLength);
    positionRow = allocateRow<double> (length);
    incrementRow = allocateRow<double> (length);
    rowLength = length;
}

void RenderWorkRows::release() noexcept
{
    for (auto& row : rows)
    {
        std::free (row);
        row = nullptr;
    }
    std::free (positionRow);
    positionRow = nullptr;
    std::free (incrementRow);
    incrementRow = nullptr;
    rowLength = 0;
}
} // namespace plvq
