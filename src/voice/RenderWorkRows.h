#pragma once

#include <array>
#include <cstddef>

namespace plvq
{
/** The generator's nine scratch rows, lent to one voice render call at a time: rows 0 to 4 of
    capacity floats (signal, second signal, envelope, gain, pan) and rows 5 to 8 of
    (capacity - 8) / 32 + 9 floats for control-rate values, each 64-byte aligned, and two rows
    of capacity doubles: the play positions of a sample voice, or an oscillator's phases and
    increments. After a render call rows 0 and 1
    hold the voice's left and right output.

    Threads: ensure and release on the message thread (prepare) or wherever the owner allows an
    allocation; the rows themselves are used on the audio thread.
*/
class RenderWorkRows
{
public:
    static constexpr int numRows = 9;
    static constexpr int numFullRateRows = 5;
    /** Floats of padding beyond the longest render call. */
    static constexpr int padding = 8;

    RenderWorkRows() = default;
    ~RenderWorkRows() { release(); }

    /** Makes room for render calls of up to numSamples samples: when numSamples + padding
        exceeds the row length, every row is freed and made anew (contents not kept). Rows never
        shrink. Allocates. */
    void ensure (int numSamples);

    /** Frees every row. */
    void release() noexcept;

    /** The longest render call the rows serve: row length less the padding (0 before ensure). */
    int getMaxSamples() const noexcept { return rowLength > padding ? rowLength - padding : 0; }
    int getRowLength() const noexcept { return rowLength; }

    float* operator[] (int row) const noexcept { return rows[(size_t) row]; }
    float* const* data() const noexcept { return rows.data(); }
    /** The play positions of a sample voice, one per sample, read back after its loop; an
        oscillator's phase per sample. */
    double* positions() const noexcept { return positionRow; }

    /** An oscillator's phase increment per sample, beside its phases. */
    double* increments() const noexcept { return incrementRow; }

private:
    std::array<float*, numRows> rows {};
    double* positionRow = nullptr;
    double* incrementRow = nullptr;
    int rowLength = 0;

    RenderWorkRows (const RenderWorkRows&) = delete;
    RenderWorkRows& operator= (const RenderWorkRows&) = delete;
};
} // namespace plvq
