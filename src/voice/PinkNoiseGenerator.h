#pragma once

#include <array>
#include <cstdint>

namespace plvq
{
/** Pink noise (power falling 3 dB per octave) made 16 values at a time from a 32-bit linear
    feedback shift register.

    Twelve octaves each keep one random bit; the octave of period 2^k values toggles its bit at
    random every 2^k values (the four fastest inside a block, the eight slower once every 2 .. 256
    blocks). The bits are integrated in the mantissa of a float held near 3.0, each octave adding
    the same peak contribution (its mask times its period is 2^19 in every octave), and a 12-tap
    filter over the newest register bits (tables A and B) supplies the top of the spectrum. Values
    come out at the generator's own level, about -1 .. 1, not scaled to the +-0.5 of the white and
    brown noise.

    How the render loop uses it: the voice owns one for its whole life; voice start leaves it
    alone, so a voice's pink sequence, and a block part-read by an earlier sound, run on. Per
    sample: signal[i] = pink.next();

    Threads: construction on the thread that builds the voices (a process-wide atomic count gives
    every generator its own register); next and generateBlock on the audio thread, allocation-free.
*/
class PinkNoiseGenerator
{
public:
    static constexpr int blockSize = 16;
    static constexpr std::uint32_t registerStart = 0x5eed41f5u;
    static constexpr std::uint32_t feedbackMask = 0x46000001u;

    /** Register registerStart + the number of generators made before this one in the process;
        the first read makes the first block. */
    PinkNoiseGenerator() noexcept;

    /** A generator whose register starts at shiftRegisterStart (tests that compare sequences). */
    explicit PinkNoiseGenerator (std::uint32_t shiftRegisterStart) noexcept : shiftRegister (shiftRegisterStart) {}

    /** The next value: refills the block when it is used up, then hands out block[readIndex++]. */
    float next() noexcept
    {
        if (readIndex >= blockSize)
        {
            generateBlock (block.data());
            readIndex = 0;
        }
        return block[static_cast<std::size_t> (readIndex++)];
    }

    /** Writes the next 16 values of the sequence to out[0 .. 15] and advances the state. */
    void generateBlock (float* out) noexcept;

    std::uint32_t getShiftRegister() const noexcept { return shiftRegister; }
    std::uint8_t getBlockCount() const noexcept { return blockCount; }

    std::array<float, blockSize> block {}; ///< the current run of values
    int readIndex = blockSize;              ///< next entry of block to hand out; 16 means used up

private:
    std::uint32_t shiftRegister;
    std::uint32_t incBits = 0x0004cccc;  ///< newest random bit of every octave
    std::uint32_t decBits = 0x0004cccc;  ///< previous random bit of every octave
    std::uint32_t accumulator = 0x40400000; ///< bits of the float 3.0 plus the integrated octaves
    std::uint8_t blockCount = 0;         ///< blocks modulo 256: which slow octave a block updates
};
} // namespace plvq
