#include "voice/PinkNoiseGenerator.h"

#include <atomic>
#include <cstring>

namespace plvq
{
namespace
{
std::atomic<std::uint32_t> pinkGeneratorsMade { 0 };

constexpr int trailingZeros (unsigned v) noexcept
{
    int n = 0;
    while ((v & 1u) == 0u)
    {
        v >>= 1;
        ++n;
    }
    return n;
}

/** The slow octave of block i: the octave whose period in blocks is the largest power of two
    dividing i (block 0 updates none). */
constexpr std::array<std::uint32_t, 256> makeOctaveMasks() noexcept
{
    std::array<std::uint32_t, 256> masks {};
    for (unsigned i = 1; i < 256; ++i)
        masks[i] = 0x4000u >> trailingZeros (i);
    return masks;
}

/** The fast octave of value j = 1 .. 15 of a block (entry 0 is the block's slow octave). */
constexpr std::array<std::uint32_t, 16> makeInBlockMasks() noexcept
{
    std::array<std::uint32_t, 16> masks {};
    for (unsigned j = 1; j < 16; ++j)
        masks[j] = 0x40000u >> trailingZeros (j);
    return masks;
}

/** The 12-tap filter over the register's newest bits, six taps per table: each set bit adds
    0.0625 * tap, each clear bit subtracts it; table A also removes the accumulator's 3.0. Summed
    in double, then rounded. */
constexpr std::array<float, 64> makeTapTable (const double (&taps)[6], double offset) noexcept
{
    std::array<float, 64> table {};
    for (unsigned n = 0; n < 64; ++n)
    {
        double sum = 0.0;
        for (unsigned k = 0; k < 6; ++k)
            sum += 0.0625 * taps[k] * (((n >> k) & 1u) != 0u ? 1.0 : -1.0);
        table[n] = static_cast<float> (sum - offset);
    }
    return table;
}

constexpr double tapsA[6] { 1.190566, 0.162580, 0.002208, 0.025475, -0.001522, 0.007322 };
constexpr double tapsB[6] { 0.001774, 0.004529, -0.001561, 0.000776, -0.000486, 0.002017 };

constexpr auto octaveMasks = makeOctaveMasks();
constexpr auto inBlockMasks = makeInBlockMasks();
constexpr auto tableA = makeTapTable (tapsA, 3.0);
constexpr auto tableB = makeTapTable (tapsB, 0.0);

static_assert (octaveMasks[1] == 0x4000u && octaveMasks[2] == 0x2000u && octaveMasks[128] == 0x80u);
static_assert (inBlockMasks[1] == 0x40000u && inBlockMasks[8] == 0x8000u && inBlockMasks[15] == 0x40000u);
} // namespace

PinkNoiseGenerator::PinkNoiseGenerator() noexcept
    : shiftRegister (registerStart + pinkGeneratorsMade.fetch_add (1, std::memory_order_relaxed))
{
}

void PinkNoiseGenerator::generateBlock (float* out) noexcept
{
    const std::uint32_t slowMask = octaveMasks[blockCount];
    blockCount = static_cast<std::uint8_t> (blockCount + 1);

    for (int j = 0; j < blockSize; ++j)
    {
        const std::uint32_t m = j == 0 ? slowMask : inBlockMasks[static_cast<std::size_t> (j)];
        // All ones when the register's top bit is set: the random bit selects by masking, since a
        // branch on it would be mispredicted half the time.
        const std::uint32_t bitMask = 0u - (shiftRegister >> 31);

        decBits = (decBits & ~m) | (incBits & m);
        incBits ^= m & bitMask;

        const std::uint32_t before = accumulator;
        accumulator = accumulator + incBits - decBits;
        shiftRegister = (shiftRegister << 1) ^ (feedbackMask & bitMask);

        float level;
        std::memcpy (&level, &before, sizeof (level));
        out[j] = (tableB[(shiftRegister >> 6) & 63u] + tableA[shiftRegister & 63u]) + level;
    }
}
} // namespace plvq
