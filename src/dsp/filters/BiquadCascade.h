#pragma once

#include "dsp/filters/FilterSection.h"

#include <array>
#include <memory>

namespace plvq
{
/** Up to 18 biquads in series on one or two channels, in double precision (direct form I), with
    a linear coefficient ramp after every setSections so that parameter changes do not click.

    Storage for coefficients and signal state is allocated once, 64-byte aligned, in the
    constructor; nothing afterwards allocates. Channels beyond the second have no state and pass
    through unchanged.

    Threads: one thread at a time; setSections, process, processSample, advanceRamp and reset are
    audio-thread safe.
*/
class BiquadCascade
{
public:
    static constexpr int maxSections = 18;
    static constexpr int maxChannels = 2;
    static constexpr int defaultRampLength = 32;

    struct Coefficients
    {
        double a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;
    };

    /** Current coefficients (used for the next sample), per-sample step while ramping, target. */
    struct Section
    {
        Coefficients current;
        Coefficients step;
        Coefficients target;
    };

    /** Last two inputs and outputs of one section on one channel. */
    struct State
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    /** One sample through one section in direct form I. Every loop computes this expression in
        this order, so that all of them agree bit for bit. The newest output is subtracted last:
        a block loop then waits one multiplication and one subtraction per sample for its own
        feedback instead of a multiplication and two subtractions (a2·y2 is ready a sample
        earlier), 2.54 against 3.1 ns per sample for the mono mix and a 4-pole high pass. */
    static double tick(const Coefficients& c, State& s, double x) noexcept
    {
        const double y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 - c.a2 * s.y2 - c.a1 * s.y1;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return y;
    }

    BiquadCascade();
    ~BiquadCascade();

    BiquadCascade(const BiquadCascade&) = delete;
    BiquadCascade& operator=(const BiquadCascade&) = delete;

    /** Writes digital section i into cascade slot offset + n − 1 − i (reverse order) as new
        targets and starts a ramp of rampLength samples from the present coefficients. Sections
        that would lie beyond the 18 slots are dropped. */
    void setSections(const FilterSection* sections, int n, int offset) noexcept;

    /** Filters the channels in place. Every section ramps over the head of the block; the rest
        runs with fixed coefficients, pass-through sections skipped and the others in groups that
        work on the block together (BiquadCascadeWavefront). The result is bit for bit that of
        running each section over the whole block in turn (a skipped section keeps the sign of
        a zero and lets an infinite or NaN input pass without keeping it). */
    void process(float* const* channels, int numSamples, int numChannels) noexcept;
    void process(double* const* channels, int numSamples, int numChannels) noexcept;

    /** One sample of one channel through the sections in design order (last slot first), with
        the present coefficients; the ramp is not advanced. */
    double processSample(int channel, double x) noexcept;

    /** One ramp step for every section in use. */
    void advanceRamp() noexcept;

    /** Ramp length in samples (at least 1); a running ramp keeps its steps and count. */
    void setRampLength(int samples) noexcept;

    /** Clears the state of the sections in use for channels below numChannels and ends a running
        ramp (coefficients jump to their targets). */
    void reset(int numChannels) noexcept;

    int getNumSections() const noexcept { return numSections; }
    int getRampStepsLeft() const noexcept { return rampStepsLeft; }
    int getRampLength() const noexcept { return rampLength; }
    const Section& getSection(int index) const noexcept { return sectionBlock->sections[(size_t) index]; }

private:
    struct alignas(64) SectionBlock
    {
        std::array<Section, maxSections> sections;
    };

    struct alignas(64) StateBlock
    {
        std::array<std::array<State, maxSections>, maxChannels> states;
    };

    template <typename Sample>
    void processBlock(Sample* const* channels, int numSamples, int numChannels) noexcept;

    /** All sections over n samples with fixed coefficients (no ramp running). */
    template <int numChannels, typename Sample>
    void processSteady(Sample* const* channels, int n) noexcept;

    std::unique_ptr<SectionBlock> sectionBlock;
    std::unique_ptr<StateBlock> stateBlock;
    int numSections = 0;
    int rampStepsLeft = 0;
    int rampLength = defaultRampLength;
    double rampStep = 1.0 / defaultRampLength;
};
} // namespace plvq
