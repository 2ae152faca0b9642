/*
 * Tests QuadratureEnvelope, which turns a signal in place into a smoothed magnitude from two
 * filter paths built on six designed coefficients. ReferenceEnvelope spells the block loop out per
 * sample and must match it bit for bit. Further tests check the coefficient design, the level on a
 * steady sine, and that clear resets the level but keeps the coefficients.
 */
#include "processor/detector/QuadratureEnvelope.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{
/** The energy algorithm written out sample by sample, four lanes, two slots, as a reference for
    the paired vector loop. */
class ReferenceEnvelope
{
public:
    explicit ReferenceEnvelope (const std::array<double, 6>& c)
        : c1 { (float) c[1], (float) c[0], (float) c[3], (float) c[2] }, c2 { (float) c[5], (float) c[4], 0.0f, 0.0f }
    {
    }

    float next (float x)
    {
        // Each slot is revisited every other sample, so each stage computes c times (its input
        // plus its own output two samples back) minus its input two samples back.
        const int s = slot;
        // Lanes 0 and 1 start the two paths on the previous and the current input; lanes 2 and 3
        // feed the slot's older second-stage results of lanes 0 and 1 into a third stage with c[3]
        // and c[2]. Their second coefficient is zero, so newE there is just minus the stored stage
        // result.
        const float a[4] = { previous, x, e[s][0], e[s][1] };
        float newB[4], newE[4];
        for (int k = 0; k < 4; ++k)
        {
            newB[k] = (a[k] + b[s][k]) * c1[k] - in[s][k];
            newE[k] = (newB[k] + e[s][k]) * c2[k] - b[s][k];
        }
        for (int k = 0; k < 4; ++k)
        {
            in[s][k] = a[k];
            b[s][k] = newB[k];
            e[s][k] = newE[k];
        }
        previous = x;
        slot = 1 - s;
        // The two path outputs are the two sides of the magnitude; an all-zero pair gives 0
        // without calling the square root.
        const float sum = newE[2] * newE[2] + newE[3] * newE[3];
        const float m = sum == 0.0f ? 0.0f : std::sqrt (sum);
        // One-pole smoothing: 0.9 of the old level plus about 0.1 of the new magnitude.
        envelope = 0.9f * envelope + 0.100000024f * m;
        return envelope;
    }

private:
    float c1[4], c2[4];
    float in[2][4] {}, b[2][4] {}, e[2][4] {};
    float previous = 0.0f, envelope = 0.0f;
    int slot = 0;
};

std::vector<float> sine (double frequencyHz, double sampleRate, float amplitude, int numSamples)
{
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
        out[static_cast<size_t> (i)] =
            amplitude * static_cast<float> (std::sin (2.0 * 3.14159265358979323846 * frequencyHz * i / sampleRate));
    return out;
}
} // namespace

TEST (QuadratureEnvelope, CoefficientsRiseFromAbout013ToAbout098)
{
    const auto c = QuadratureEnvelope::designCoefficients();
    EXPECT_NEAR (c[0], 0.13, 0.02);
    EXPECT_NEAR (c[5], 0.98, 0.01);
    // Six coefficients, strictly increasing from about 0.13 to about 0.98.
    for (size_t i = 1; i < c.size(); ++i)
        EXPECT_GT (c[i], c[i - 1]) << "coefficient " << i;
}

TEST (QuadratureEnvelope, BlockLoopMatchesThePerSampleReferenceBitForBit)
{
    const unsigned seed = 20240605u;
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    // Zero-length blocks are included as well.
    std::uniform_int_distribution<int> blockLength (0, 37);

    std::vector<float> input (20000);
    for (auto& x : input)
        x = value (random);

    QuadratureEnvelope envelope;
    ReferenceEnvelope reference (envelope.getCoefficients());

    // Odd and even block lengths, so blocks start on either slot.
    size_t position = 0;
    while (position < input.size())
    {
        const auto length = std::min (input.size() - position, static_cast<size_t> (blockLength (random)));
        // process overwrites the block, so the input is copied first and the reference is fed from
        // the untouched input.
        std::vector<float> block (input.begin() + (long) position, input.begin() + (long) (position + length));
        envelope.process (block.data(), static_cast<int> (length));
        for (size_t i = 0; i < length; ++i)
            ASSERT_EQ (block[i], reference.next (input[position + i])) << "sample " << position + i << ", seed " << seed;
        position += length;
    }
}

TEST (QuadratureEnvelope, SineSettlesAtItsAmplitudeWithLittleRipple)
{
    // A 1 kHz sine of amplitude 0.5 at 48 kHz; the two paths are 90 degrees apart, so their
    // magnitude is the amplitude, and the smoothing leaves a small ripple.
    QuadratureEnvelope envelope;
    auto signal = sine (1000.0, 48000.0, 0.5f, 9600);
    envelope.process (signal.data(), static_cast<int> (signal.size()));

    float low = 1.0f, high = 0.0f;
    // Only the second half, from 100 ms on, is checked, after the level has settled.
    for (size_t i = 4800; i < signal.size(); ++i)
    {
        low = std::min (low, signal[i]);
        high = std::max (high, signal[i]);
    }
    EXPECT_NEAR (low, 0.5f, 0.01f);
    EXPECT_NEAR (high, 0.5f, 0.01f);
}

TEST (QuadratureEnvelope, ClearForgetsTheSignalButKeepsTheCoefficients)
{
    QuadratureEnvelope envelope;
    auto signal = sine (1000.0, 48000.0, 0.5f, 1000);
    envelope.process (signal.data(), static_cast<int> (signal.size()));
    ASSERT_GT (envelope.getEnvelope(), 0.4f);

    envelope.clear();
    EXPECT_EQ (envelope.getEnvelope(), 0.0f);

    std::vector<float> silence (64, 0.0f);
    // Silence after clear; from sample 8 on the level must stay below 0.2.
    envelope.process (silence.data(), 64);
    // Only the previous input (kept by clear) enters the paths once; it dies away at once.
    for (size_t i = 8; i < silence.size(); ++i)
        EXPECT_LT (silence[i], 0.2f);
    EXPECT_EQ (envelope.getCoefficients(), QuadratureEnvelope::designCoefficients());
}
