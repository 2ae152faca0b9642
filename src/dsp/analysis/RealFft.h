#pragma once

#include <memory>

namespace plvq
{
/** Forward transform of a real signal, single precision, over FFTW3.

    The output is the ordered real-spectrum layout: size floats holding (re, im) pairs of bins
    0 .. size/2 - 1, except that the first pair holds (DC, Nyquist), both purely real. The
    transform is unnormalised: a sine of amplitude A on an exact bin k gives |X[k]| = A * size / 2.

    Threads: construction and destruction on the message thread only (FFTW's planner is neither
    thread-safe nor real-time safe; every instance plans under one process-wide mutex).
    `perform` runs on any one thread at a time, typically the audio thread: it never allocates,
    locks or logs.
*/
class RealFft
{
public:
    enum class Planning
    {
        estimate, ///< quick planning from FFTW's heuristics (the default)
        measure   ///< times candidate plans once per size and process
    };
    // Measured on this project's x86-64 build machine (bench_dsp): measured plans were no faster
    // for 4096 to 16384 points (4.4 vs 4.7 us at 4096, 24.8 vs 21.4 us at 16384), while
    // planning one took about 0.25 s at 4096 points on the message thread.

    /** size: the transform length, even and at least 2 (an odd or smaller size is raised to
        the next even size of at least 2). */
    explicit RealFft (int size, Planning planning = Planning::estimate);
    ~RealFft();

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    int getSize() const noexcept { return size; }

    /** size floats, 16-byte aligned at least; write the signal here before perform. */
    float* getInput() noexcept { return input; }

    /** size floats in the ordered layout, valid after perform. */
    const float* getOutput() const noexcept { return output; }

    /** Transforms getInput() into getOutput(); the input is left intact. */
    void perform() noexcept;

    /** Copies size samples from signal, transforms them and writes size floats of spectrum. */
    void perform (const float* signal, float* spectrum) noexcept;

private:
    struct Plan;

    int size = 0;
    float* input = nullptr;
    float* output = nullptr; // size + 2 floats: FFTW writes size/2 + 1 complex bins
    std::unique_ptr<Plan> plan;
};
} // namespace plvq
