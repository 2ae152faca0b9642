#pragma once

#include <array>

/** The "energy" trigger algorithm: the smoothed magnitude of the detector signal's analytic form.

    Two allpass paths (the polyphase pair of an order-13 elliptic half-band filter, transition
    band 0.01 of the sample rate) turn the signal into two outputs 90 degrees apart over most of
    the band; the magnitude of the pair follows the oscillation energy rather than single peaks.
    Each path is two cascaded second-order allpass sections y = c (u + y2) - u2 plus a section
    with coefficient 0; the two-sample memory alternates between two state slots. The magnitude
    is smoothed by envelope = 0.9 envelope + 0.100000024 m (single precision).

    The coefficients are designed once at construction and do not depend on the sample rate.

    Threads: construction and `clear` where audio is stopped; `process` on the audio thread, no
    allocation. Units: linear amplitude in and out.
*/
class QuadratureEnvelope
{
public:
    QuadratureEnvelope();

    /** Replaces the samples with the envelope (in place allowed: dest == src). */
    void process (const float* src, float* dest, int numSamples) noexcept;
    void process (float* samples, int numSamples) noexcept { process (samples, samples, numSamples); }

    /** First- and second-section states of both slots and the envelope become 0; the previous
        input and the slot index stay. */
    void clear() noexcept;

    /** The six allpass coefficients c0 .. c5 (rising from about 0.13 to about 0.98). */
    const std::array<double, 6>& getCoefficients() const noexcept { return coefficients; }

    float getEnvelope() const noexcept { return envelope; }

    /** The coefficient design, exposed for tests. */
    static std::array<double, 6> designCoefficients() noexcept;

private:
    std::array<double, 6> coefficients {};

    // State per slot s (0, 1) and lane k (0 .. 3), as the per-sample description has it:
    // A = first section input, B = first section output, E = second section output, all two
    // samples old. Kept as [lane][slot] so that the block loop can treat "lanes 0 and 1 of both
    // slots" and "lanes 2 and 3 of both slots" as two 4-float groups without shuffling.
    alignas (16) float stateA[4][2] {};
    alignas (16) float stateB[4][2] {};
    alignas (16) float stateE[4][2] {};
    float laneC1[4] {}; // (c1, c0, c3, c2)
    float laneC2[4] {}; // (c5, c4, 0, 0)

    float previousInput = 0.0f;
    int slotIndex = 0;
    float envelope = 0.0f;
};
