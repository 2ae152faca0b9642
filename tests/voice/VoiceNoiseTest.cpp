#include "dsp/analysis/RealFft.h"
#include "support/AllocationCounter.h"
#include "voice/PolyBLEP.h"
#include "voice/VoiceNoise.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace
{
using plvq::VoiceNoise;

constexpr double sampleRate = 48000.0;

/** Welch power spectrum (Hann window, no overlap) of numSegments segments of fftSize samples
    drawn from next; power per bin, bins 0 .. fftSize / 2 - 1. */
std::vector<double> averagedPowerSpectrum (const std::function<float()>& next, int fftSize, int numSegments)
{
    plvq::RealFft fft (fftSize);
    std::vector<double> window ((size_t) fftSize), power ((size_t) fftSize / 2, 0.0);
    for (int i = 0; i < fftSize; ++i)
        window[(size_t) i] = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / fftSize);
    for (int s = 0; s < numSegments; ++s)
    {
        float* in = fft.getInput();
        for (int i = 0; i < fftSize; ++i)
            in[i] = (float) (next() * window[(size_t) i]);
        fft.perform();
        const float* out = fft.getOutput();
        for (int k = 1; k < fftSize / 2; ++k)
            power[(size_t) k] += (double) out[2 * k] * out[2 * k] + (double) out[2 * k + 1] * out[2 * k + 1];
    }
    return power;
}

/** Mean power density in dB of the octave bands [lowestHz * 2^b, lowestHz * 2^(b+1)), and the
    least-squares slope of those levels in dB per octave. */
struct OctaveFit
{
    std::vector<double> levelsDb;
    double slopeDbPerOctave = 0.0;
    double worstDeviationDb = 0.0; ///< largest distance of a band from the fitted line
};

OctaveFit fitOctaves (const std::vector<double>& power, int fftSize, double lowestHz, int numBands)
{
    OctaveFit fit;
    const double binHz = sampleRate / fftSize;
    for (int b = 0; b < numBands; ++b)
    {
        const int first = (int) std::ceil (lowestHz * std::pow (2.0, b) / binHz);
        const int last = (int) std::ceil (lowestHz * std::pow (2.0, b + 1) / binHz);
        double sum = 0.0;
        for (int k = first; k < last; ++k)
            sum += power[(size_t) k];
        fit.levelsDb.push_back (10.0 * std::log10 (sum / (last - first)));
    }
    const double meanX = (numBands - 1) * 0.5;
    double meanY = 0.0;
    for (double y : fit.levelsDb)
        meanY += y / numBands;
    double sxy = 0.0, sxx = 0.0;
    for (int b = 0; b < numBands; ++b)
    {
        sxy += (b - meanX) * (fit.levelsDb[(size_t) b] - meanY);
        sxx += (b - meanX) * (b - meanX);
    }
    fit.slopeDbPerOctave = sxy / sxx;
    for (int b = 0; b < numBands; ++b)
        fit.worstDeviationDb = std::max (fit.worstDeviationDb, std::abs (fit.levelsDb[(size_t) b] - meanY
                                                                         - fit.slopeDbPerOctave * (b - meanX)));
    return fit;
}

/** A noise voice's high-pass steps over one render call of x, as the render loop takes them:
    control counter ticks at 0, the pending run filtered at the end. */
void renderHighpass (plvq::NoiseHighpass& highpass, int& controlCounter, double synthHz, float rate,
                     std::vector<float>& x)
{
    for (int i = 0; i < (int) x.size(); ++i)
    {
        if (controlCounter == 0)
            highpass.controlTick (synthHz, rate, x.data(), i);
        controlCounter = (controlCounter + 1) & 31;
    }
    highpass.finishBlock (x.data(), (int) x.size());
}

std::vector<float> whiteInput (int n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = dist (random);
    return x;
}

/** The start design of a noise voice, on a plain filter: the reference the voice's runs must match. */
void startReference (plvq::FastHighpassFilter& f, double cutoffHz)
{
    f.setNumChannels (1);
    f.setSampleRate (sampleRate);
    f.frequencyHz = cutoffHz;
    f.calcCoefficients();
    f.reset();
}

void runReference (plvq::FastHighpassFilter& f, std::vector<float>& x)
{
    float* channels[1] { x.data() };
    juce::AudioBuffer<float> buffer (channels, 1, (int) x.size());
    f.process (buffer, 0.0);
}
} // namespace

TEST (NoiseRandom, DrawsTheSequenceOfJuceRandom)
{
    for (const std::int64_t seed : { std::int64_t (1), std::int64_t (0x123456789abcLL), std::int64_t (-7) })
    {
        plvq::NoiseRandom own (seed);
        juce::Random reference (seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (own.nextInt(), reference.nextInt()) << "seed " << seed << " draw " << i;
    }
    // Voices built together still get different sequences.
    plvq::NoiseRandom a, b;
    EXPECT_NE (a.getSeed() & 0xffffffffffffLL, b.getSeed() & 0xffffffffffffLL);
}

TEST (VoiceNoise, WhiteNoiseEdgeValues)
{
    EXPECT_EQ (VoiceNoise::whiteFromDraw (0u), -0.5f);
    EXPECT_EQ (VoiceNoise::whiteFromDraw (0x80000000u), 0.0f);
    EXPECT_EQ (VoiceNoise::whiteFromDraw (0xffffffffu - 127u), 0.5f); // 2^32 - 128 rounds to 2^32
    EXPECT_EQ (VoiceNoise::whiteFromDraw (0xffffffffu), 0.5f);
    EXPECT_EQ (VoiceNoise::whiteFromDraw (0xffffffffu - 128u), 0.49999994f); // the next lower value
}

TEST (VoiceNoise, WhiteNoiseLevelAndRange)
{
    // Uniform on [-0.5, 0.5]: RMS 1 / sqrt (12) = 0.28868. Over 2^20 draws the RMS has a standard
    // error of about 1.3e-4; the tolerance is 5e-4.
    const std::int64_t seed = 20261214;
    VoiceNoise noise;
    noise.random.setSeed (seed);
    double sum = 0.0, sumSquares = 0.0;
    const int n = 1 << 20;
    for (int i = 0; i < n; ++i)
    {
        const float v = noise.nextWhite();
        ASSERT_TRUE (v >= -0.5f && v <= 0.5f) << "seed " << seed;
        sum += v;
        sumSquares += (double) v * v;
    }
    EXPECT_NEAR (std::sqrt (sumSquares / n), 0.2887, 5.0e-4) << "seed " << seed;
    EXPECT_NEAR (sum / n, 0.0, 1.5e-3) << "seed " << seed;
}

TEST (VoiceNoise, SeededSequencesRepeat)
{
    for (const std::int64_t seed : { std::int64_t (3), std::int64_t (987654321) })
    {
        VoiceNoise a, b;
        a.random.setSeed (seed);
        b.random.setSeed (seed);
        for (int i = 0; i < 4096; ++i)
        {
            ASSERT_EQ (a.nextWhite(), b.nextWhite()) << "seed " << seed;
            ASSERT_EQ (a.nextBrown(), b.nextBrown()) << "seed " << seed;
        }
    }
    VoiceNoise c, d;
    c.random.setSeed (1);
    d.random.setSeed (2);
    EXPECT_NE (c.nextWhite(), d.nextWhite());
}

TEST (VoiceNoise, BrownWalkReflectsAtItsBounds)
{
    struct Case
    {
        double state, step, expected;
    };
    const Case cases[] = { { 0.49, 0.02, 0.49 - 0.02 },       // 0.51 is reflected to 0.47
                           { -0.49, -0.02, -0.49 + 0.02 },
                           { 0.4375, 0.0625, 0.5 },           // exactly 0.5 is kept
                           { -0.4375, -0.0625, -0.5 },
                           { 0.1, 0.05, 0.1 + 0.05 } };
    for (const auto& c : cases)
    {
        VoiceNoise noise;
        noise.brownState = c.state;
        EXPECT_EQ (noise.takeBrownStep (c.step), (float) c.expected) << c.state << " " << c.step;
        EXPECT_EQ (noise.brownState, c.expected) << c.state << " " << c.step;
    }
    EXPECT_EQ (VoiceNoise::brownStepFromDraw (0u), -0.0625);
    EXPECT_EQ (VoiceNoise::brownStepFromDraw (0xffffffffu), 0.0625 - std::ldexp (1.0, -35));

    // A long run never leaves the bounds; a voice start puts the walk back to 0.
    VoiceNoise noise;
    noise.random.setSeed (77);
    for (int i = 0; i < 1 << 20; ++i)
        ASSERT_LE (std::abs (noise.nextBrown()), 0.5f) << "seed 77";
    noise.start (sampleRate, 440.0, 1.0f);
    EXPECT_EQ (noise.brownState, 0.0);
}

TEST (VoiceNoise, SpectralSlopes)
{
    // Octave-band densities of 2^22 samples (256 Hann segments of 16384), fitted with a line in
    // dB per octave. Pink should fall 3.01 dB per octave (1/f) from 31 Hz to 16 kHz and white stay
    // flat. Brown is a random walk, 6.02 dB per octave where f << fs; the discrete sum
    // (s2 / (4 sin^2 (pi f / fs))) and the reflections at the bounds make it a little less steep
    // from 250 Hz to 8 kHz (measured -5.80; the sum alone gives -5.96).
    constexpr int fftSize = 16384, segments = 256;
    const std::int64_t seed = 5109;

    struct Case
    {
        int colour;
        const char* name;
        double lowestHz;
        int bands;
        double slope, slopeTolerance, deviationTolerance;
    };
    const Case cases[] = { { plvq::renderflags::pinkNoise, "pink", 31.25, 9, -3.0103, 0.2, 0.3 },
                           { plvq::renderflags::brownNoise, "brown", 250.0, 5, -6.0206, 0.35, 0.3 },
                           { plvq::renderflags::whiteNoise, "white", 31.25, 9, 0.0, 0.1, 0.3 } };
    for (const auto& c : cases)
    {
        VoiceNoise noise;
        noise.random.setSeed (seed);
        std::function<float()> next;
        if (c.colour == plvq::renderflags::pinkNoise)
            next = [&] { return noise.next<plvq::renderflags::pinkNoise>(); };
        else if (c.colour == plvq::renderflags::brownNoise)
            next = [&] { return noise.next<plvq::renderflags::brownNoise>(); };
        else
            next = [&] { return noise.next<plvq::renderflags::whiteNoise>(); };

        const auto fit = fitOctaves (averagedPowerSpectrum (next, fftSize, segments), fftSize, c.lowestHz, c.bands);
        std::cout << c.name << ": " << fit.slopeDbPerOctave << " dB/octave (expected " << c.slope
                  << "), worst band off the line " << fit.worstDeviationDb << " dB\n";

        EXPECT_NEAR (fit.slopeDbPerOctave, c.slope, c.slopeTolerance) << c.name << " seed " << seed;
        EXPECT_LT (fit.worstDeviationDb, c.deviationTolerance) << c.name << " seed " << seed;
    }
}

TEST (PinkNoiseGenerator, BlocksAndRegisters)
{
    plvq::PinkNoiseGenerator first, second;
    EXPECT_EQ (second.getShiftRegister(), first.getShiftRegister() + 1u);

    // One block per 16 reads, whatever was read before.
    EXPECT_EQ (first.getBlockCount(), 0);
    first.next();
    EXPECT_EQ (first.getBlockCount(), 1);
    for (int i = 1; i < 16; ++i)
        first.next();
    EXPECT_EQ (first.getBlockCount(), 1);
    first.next();
    EXPECT_EQ (first.getBlockCount(), 2);

    // Different registers, different sequences; values at the generator's own level.
    plvq::PinkNoiseGenerator a, b;
    bool differ = false;
    double sumSquares = 0.0;
    for (int i = 0; i < 65536; ++i)
    {
        const float va = a.next(), vb = b.next();
        differ = differ || va != vb;
        ASSERT_TRUE (std::abs (va) < 2.0f) << i;
        sumSquares += (double) va * va;
    }
    EXPECT_TRUE (differ);
    std::cout << "pink RMS " << std::sqrt (sumSquares / 65536.0) << "\n";
}

TEST (PinkNoiseGenerator, MatchesAPlainBlockLoop)
{
    // The block algorithm written out with branches and tables filled at run time, over 300
    // blocks (the block counter wraps at 256), from the register a new generator starts with.
    plvq::PinkNoiseGenerator generator;
    std::uint32_t reg = generator.getShiftRegister(), inc = 0x4cccc, dec = 0x4cccc, accu = 0x40400000;
    const double a[6] { 1.190566, 0.162580, 0.002208, 0.025475, -0.001522, 0.007322 };
    const double b[6] { 0.001774, 0.004529, -0.001561, 0.000776, -0.000486, 0.002017 };
    float tableA[64], tableB[64];
    for (int n = 0; n < 64; ++n)
    {
        double sa = 0.0, sb = 0.0;
        for (int k = 0; k < 6; ++k)
        {
            const double sign = (n >> k) & 1 ? 1.0 : -1.0;
            sa += 0.0625 * a[k] * sign;
            sb += 0.0625 * b[k] * sign;
        }
        tableA[n] = (float) (sa - 3.0);
        tableB[n] = (float) sb;
    }
    auto maskFor = [] (std::uint32_t top, unsigned i) {
        int zeros = 0;
        while ((i & 1u) == 0u)
        {
            i >>= 1;
            ++zeros;
        }
        return top >> zeros;
    };
    for (int block = 0; block < 300; ++block)
    {
        const std::uint32_t slow = block % 256 == 0 ? 0u : maskFor (0x4000u, (unsigned) (block % 256));
        for (unsigned j = 0; j < 16; ++j)
        {
            const std::uint32_t m = j == 0 ? slow : maskFor (0x40000u, j);
            const bool bit = (reg & 0x80000000u) != 0;
            dec = (dec & ~m) | (inc & m);
            if (bit)
                inc ^= m;
            float level;
            std::memcpy (&level, &accu, sizeof (level));
            accu = accu + inc - dec;
            reg = (reg << 1) ^ (bit ? 0x46000001u : 0u);
            const float expected = (tableB[(reg >> 6) & 63] + tableA[reg & 63]) + level;
            ASSERT_EQ (generator.next(), expected) << "block " << block << " value " << j;
        }
    }
}

TEST (VoiceNoise, VoiceStartLeavesThePinkAndRandomSequencesRunning)
{
    VoiceNoise noise;
    noise.random.setSeed (11);
    for (int i = 0; i < 10; ++i)
        noise.nextPink();
    const float pending = noise.pink.block[10];
    const std::int64_t seedBefore = noise.random.getSeed();
    noise.start (sampleRate, 1000.0, 1.0f);
    EXPECT_EQ (noise.random.getSeed(), seedBefore);
    EXPECT_EQ (noise.nextPink(), pending); // value 10 of the part-read block
}

TEST (NoiseHighpass, ButterworthResponseAtTheStartCutoff)
{
    // Second-order Butterworth at 1 kHz: |H|^2 = r^4 / (1 + r^4) with r = f / 1 kHz.
    for (const double hz : { 250.0, 500.0, 1000.0, 4000.0 })
    {
        plvq::NoiseHighpass highpass;
        highpass.start (sampleRate, 500.0, 2.0f); // cutoff = synth frequency * pitch target
        EXPECT_EQ (highpass.getCutoffHz(), 1000.0);
        std::vector<float> x (19200);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (float) std::sin (2.0 * M_PI * hz * (double) i / sampleRate);
        for (size_t start = 0; start < x.size(); start += 480)
        {
            std::vector<float> block (x.begin() + (long) start, x.begin() + (long) start + 480);
            highpass.finishBlock (block.data(), 480); // no tick: one run per call
            std::copy (block.begin(), block.end(), x.begin() + (long) start);
        }
        double sumSquares = 0.0;
        for (size_t i = 9600; i < x.size(); ++i)
            sumSquares += (double) x[i] * x[i];
        const double gainDb = 10.0 * std::log10 (sumSquares / 9600.0 / 0.5);
        const double r4 = std::pow (hz / 1000.0, 4.0);
        EXPECT_NEAR (gainDb, 10.0 * std::log10 (r4 / (1.0 + r4)), 0.2) << hz;
    }
}

TEST (NoiseHighpass, CutoffFollowsThePlayRateAtTheControlTick)
{
    // A voice at 1 kHz whose play rate becomes 4: from the first tick on the cutoff is 4 kHz, so
    // a 1 kHz tone falls by 24.1 dB.
    plvq::NoiseHighpass highpass;
    highpass.start (sampleRate, 1000.0, 1.0f);
    int counter = 1;
    double sumSquares = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        std::vector<float> x (480);
        for (int i = 0; i < 480; ++i)
            x[(size_t) i] = (float) std::sin (2.0 * M_PI * 1000.0 * (block * 480 + i) / sampleRate);
        renderHighpass (highpass, counter, 1000.0, 4.0f, x);
        if (block >= 20)
            for (float v : x)
                sumSquares += (double) v * v;
    }
    EXPECT_EQ (highpass.getCutoffHz(), 4000.0);
    EXPECT_NEAR (10.0 * std::log10 (sumSquares / 9600.0 / 0.5), 10.0 * std::log10 (1.0 / 257.0), 0.3);
}

TEST (NoiseHighpass, RunsAndDesignsFallWhereTheTicksSay)
{
    // The sample-exact rules, against a plain filter run over the whole call:
    // - a changed cutoff at the first tick (voice sample 31) designs anew for samples 0 .. 31 and
    //   everything after (a play rate of 2 doubles the start cutoff);
    // - an unchanged or NaN cutoff, or a call too short for a tick, keeps the start design.
    struct Case
    {
        const char* name;
        float rate;
        int numSamples;
        double referenceCutoffHz;
    };
    const Case cases[] = { { "changed at the tick", 2.0f, 256, 2000.0 },
                           { "unchanged", 1.0f, 256, 1000.0 },
                           { "NaN", std::nanf (""), 256, 1000.0 },
                           { "no tick", 2.0f, 31, 1000.0 } };
    const unsigned seed = 31;
    for (const auto& c : cases)
    {
        auto voiceSignal = whiteInput (c.numSamples, seed);
        auto expected = voiceSignal;

        plvq::NoiseHighpass highpass;
        highpass.start (sampleRate, 1000.0, 1.0f);
        int counter = 1;
        renderHighpass (highpass, counter, 1000.0, c.rate, voiceSignal);

        plvq::FastHighpassFilter reference;
        startReference (reference, 1000.0);
        if (c.referenceCutoffHz != 1000.0)
        {
            reference.frequencyHz = c.referenceCutoffHz;
            reference.calcCoefficients(); // ramps over the first 32 samples
        }
        runReference (reference, expected);

        for (int i = 0; i < c.numSamples; ++i)
            ASSERT_EQ (voiceSignal[(size_t) i], expected[(size_t) i]) << c.name << " sample " << i << " seed " << seed;
        EXPECT_EQ (highpass.getCutoffHz(), c.referenceCutoffHz) << c.name;
    }
}

TEST (NoiseHighpass, ACutoffChangeLaterInTheCallFiltersTheRunUpToTheTick)
{
    // Rate 1 until sample 40, then 2: the tick at 63 finds 2 kHz and redesigns for 0 .. 63 (one
    // run since the start, the tick at 31 having found no change); the rest follows the new design.
    const unsigned seed = 63;
    auto voiceSignal = whiteInput (128, seed);
    auto expected = voiceSignal;

    plvq::NoiseHighpass highpass;
    highpass.start (sampleRate, 1000.0, 1.0f);
    int counter = 1;
    for (int i = 0; i < 128; ++i)
    {
        if (counter == 0)
            highpass.controlTick (1000.0, i < 40 ? 1.0f : 2.0f, voiceSignal.data(), i);
        counter = (counter + 1) & 31;
    }
    highpass.finishBlock (voiceSignal.data(), 128);

    plvq::FastHighpassFilter reference;
    startReference (reference, 1000.0);
    reference.frequencyHz = 2000.0;
    reference.calcCoefficients();
    runReference (reference, expected);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (voiceSignal[(size_t) i], expected[(size_t) i]) << "sample " << i << " seed " << seed;
}

TEST (VoiceNoise, VoiceStartAndRenderingMakeNoHeapCalls)
{
    // Everything a synth voice does with its sources on the audio thread: start (with a new
    // sample rate), every colour and waveform per sample, ticks with changing cutoffs, the runs.
    VoiceNoise noise;
    plvq::PolyBLEP osc;
    std::vector<float> row (512);
    long calls = 0;
    {
        ScopedAllocationCounter counter;
        for (const double rate : { 44100.0, 96000.0 })
        {
            osc.setSampleRate (rate);
            osc.startWaveform (1);
            noise.start (rate, 440.0, 1.5f);
            int controlCounter = 1;
            for (int i = 0; i < 512; ++i)
            {
                row[(size_t) i] = noise.nextWhite() + noise.nextBrown() + noise.nextPink() + osc.getTriangle()
                                  + osc.getSaw() + osc.getSquare() + osc.getSine();
                const float playRate = 1.0f + (float) i * 0.01f;
                osc.advance (playRate, 440.0);
                if (controlCounter == 0)
                    noise.highpass.controlTick (440.0, playRate, row.data(), i);
                controlCounter = (controlCounter + 1) & 31;
            }
            noise.highpass.finishBlock (row.data(), 512);
        }
        calls = counter.getCount();
    }
    EXPECT_EQ (calls, 0);
    for (float v : row)
        ASSERT_TRUE (std::isfinite (v));
}
