/*
 * Tests the analyser's window shapes, its frame power, its peak hold with decay and its frame
 * timing, along with the clamps and resets of its settings, its reduction of the held spectrum to
 * display points, and the exchange that hands held spectra to a reader thread. Most tests use a
 * fixture whose rates make the hop equal to the FFT size of 4096, so each frame sees only fresh
 * samples and the results can be worked out exactly. Held values start at 1e-16, and each frame
 * adds 1e-18 after decay, which several tests use to count frames. The reference functions restate
 * the expected maths independently of the analyser.
 */
#include "dsp/analysis/SpectrumAnalyzer.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// 40960 Hz at 10 frames per second gives a hop of exactly 4096 = N: each frame sees only new
// samples, so a silent frame has a power of exactly 0.
constexpr double exactSampleRate = 40960.0;
constexpr double exactFrameRate = 10.0;
constexpr int n4096 = 4096;

std::vector<float> sine (int length, double cyclesPerSample, float amplitude)
{
    std::vector<float> v ((size_t) length);
    for (int i = 0; i < length; ++i)
        v[(size_t) i] = amplitude * (float) std::sin (twoPi * cyclesPerSample * i);
    return v;
}

float heldAt (const SpectrumAnalyzer& a, int bin) { return a.getHeldSpectrum()[bin]; }

// Converts a held power into the level shown, 10 log10 (2 power); the factor 2 matches the level
// rule in referencePoints.
double levelOf (float power) { return 10.0 * std::log10 (2.0 * power); }

struct SpectrumAnalyzerFrames : ::testing::Test
{
    void SetUp() override
    {
        // The asserts that follow make sure every fixture test really runs with frames that do not
        // overlap.
        analyzer.setRates (exactSampleRate, exactFrameRate);
        ASSERT_EQ (analyzer.getHopSamples(), n4096);
        ASSERT_EQ (analyzer.getFftSize(), n4096);
    }

    void pushSilence (int frames)
    {
        // Pushing whole hops of zeros produces exactly the given number of frames.
        std::vector<float> zeros ((size_t) n4096 * (size_t) frames, 0.0f);
        analyzer.pushSamples (zeros.data(), (int) zeros.size());
    }

    SpectrumAnalyzer analyzer;
};

// The point reduction written out directly from its description, as the reference.
std::vector<SpectrumAnalyzer::Point> referencePoints (const float* held, int bins, double sampleRate, float minHz, float maxHz,
                                                      float numPoints)
{
    std::vector<SpectrumAnalyzer::Point> out;
    // The bins cover 0 .. Nyquist. With 2048 bins at 40960 Hz, a bin is 10 Hz wide.
    const double binsPerHz = bins / (sampleRate / 2.0);
    const double hzPerBin = 1.0 / binsPerHz;
    // step is the log2 distance between neighbouring display points, so numPoints points span
    // minHz .. maxHz.
    const double step = (std::log2 ((double) maxHz) - std::log2 ((double) minHz)) / ((double) numPoints - 1.0);
    const double ratio = std::pow (2.0, step);
    // A value that is not positive shows at -200 dB instead of minus infinity.
    auto level = [] (float v) { return v > 0.0f ? 10.0f * std::log10 (2.0f * v) : -200.0f; };

    int k = (int) (minHz * binsPerHz);
    // While ratio * k < k + 1, that is while k < 1 / (ratio - 1), the log step is finer than a
    // bin, so each such bin becomes a point of its own. Example: a 20 Hz start at 10 Hz per bin
    // begins at k = 2.
    for (; k < bins && ratio * k < k + 1; ++k)
        out.push_back ({ k * hzPerBin, level (held[k]) });

    // Above the crossover each point covers f .. f2, one log step wide, and takes the loudest bin
    // in [a, b). Clamping to the last bin makes intervals past Nyquist empty, which leaves loudest
    // at -1 and the level at -200.
    for (double f = k * hzPerBin; std::log2 (f) < std::log2 ((double) maxHz);)
    {
        const double f2 = std::pow (2.0, std::log2 (f) + step);
        const int a = std::max (0, std::min ((int) (f * binsPerHz), bins - 1));
        const int b = std::max (0, std::min ((int) (f2 * binsPerHz), bins - 1));
        float loudest = -1.0f;
        for (int i = a; i < b; ++i)
            loudest = std::max (loudest, held[i]);
        out.push_back ({ f, level (loudest) });
        f = f2;
    }
    return out;
}
} // namespace

//==============================================================================
TEST (AnalyzerWindow, CosineSumValuesAtStartQuarterAndCentre)
{
    // With 5 points phi is 0, pi/2 and pi at n = 0, 1, 2: the cosines are 1, 0, -1 (or 0, -1, 1).
    struct Case
    {
        int kind;
        double atStart, atQuarter, atCentre;
    };
    // Each expected value is the cosine sum evaluated at the cosines listed above. Example:
    // Blackman at the quarter point is 0.42 - 0.5 * 0 + 0.08 * cos (pi) = 0.34.
    const Case cases[] = {
        { AnalyzerWindow::hann, 0.0, 0.5, 1.0 },
        { AnalyzerWindow::hamming, 0.07672, 0.53836, 1.0 },
        { AnalyzerWindow::blackman, 0.0, 0.34, 1.0 },
        { AnalyzerWindow::blackmanHarris, 0.00006, 0.21747, 1.0 },
        { AnalyzerWindow::blackmanNuttall, 0.0003628, 0.2269824, 1.0 },
    };

    for (const auto& c : cases)
    {
        AnalyzerWindow w (c.kind, 5);
        w.build();
        ASSERT_EQ (w.values.size(), 5u);
        EXPECT_NEAR (w.values[0], c.atStart, 1.0e-6) << "kind " << c.kind;
        EXPECT_NEAR (w.values[1], c.atQuarter, 1.0e-6) << "kind " << c.kind;
        EXPECT_NEAR (w.values[2], c.atCentre, 1.0e-6) << "kind " << c.kind;
        // Exact equality on the mirrored points checks that the window is built symmetrically, not
        // merely that the values are close.
        EXPECT_EQ (w.values[3], w.values[1]) << "symmetric, kind " << c.kind;
        EXPECT_EQ (w.values[4], w.values[0]) << "symmetric, kind " << c.kind;
    }

    AnalyzerWindow unknown (7, 5);
    unknown.values = { 9.0f };
    unknown.build();
    EXPECT_EQ (unknown.values, std::vector<float> { 9.0f }) << "an unknown kind leaves the values";

    AnalyzerWindow single (AnalyzerWindow::hann, 1);
    single.build();
    EXPECT_EQ (single.values, std::vector<float> { 1.0f }) << "one point has no phase; no division by zero";
}

//==============================================================================
TEST (SpectrumAnalyzer, ConstructionDefaultsAndSilentPoints)
{
    SpectrumAnalyzer a;
    EXPECT_EQ (a.getFftSize(), 4096);
    EXPECT_EQ (a.getHopSamples(), 2205); // 44100 / 20
    EXPECT_FLOAT_EQ (a.getDecay(), 20.0f);
    // The decay rate in dB/s is 100 / (100 / decay - N / sampleRate): with decay 20 this is 100 /
    // (5 - 0.0929), about 20.38.
    EXPECT_NEAR (a.getDecayRate(), 100.0 / (5.0 - 4096.0 / 44100.0), 1.0e-4);
    EXPECT_FALSE (a.hasSignal());

    // Before any frame every held bin sits at the 1e-16 floor, across all 2048 bins of a
    // 4096-point transform.
    for (int k = 0; k < 2048; ++k)
        ASSERT_EQ (heldAt (a, k), 1.0e-16f);

    std::vector<SpectrumAnalyzer::Point> points;
    a.getSpectrumPoints (points, 20.0f, 20000.0f, 200.0f);
    ASSERT_FALSE (points.empty());
    for (const auto& p : points)
        ASSERT_NEAR (p.levelDb, -156.99, 0.01); // 10 log10 (2e-16)
}

TEST_F (SpectrumAnalyzerFrames, FramePowerMatchesDirectTransformOfWindowedInput)
{
    constexpr unsigned seed = 4242u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x ((size_t) n4096);
    for (auto& v : x)
        v = dist (rng);
    x[0] = 0.9f;

    analyzer.pushSamples (x.data(), n4096);

    AnalyzerWindow w (AnalyzerWindow::blackmanHarris, n4096);
    w.build();
    // binOf is a direct DFT of the windowed frame in double, used as the reference for one bin.
    auto binOf = [&] (int k) {
        std::complex<double> sum = 0.0;
        for (int i = 0; i < n4096; ++i)
            sum += (double) (x[(size_t) i] * w.values[(size_t) i]) * std::polar (1.0, -twoPi * k * i / n4096);
        return sum;
    };
    // Amplitudes are scaled by 2 / N, so powers are scaled by its square.
    const double scale = 1.0 / (n4096 / 2.0);
    // g is 10^(-rate * hop seconds / 10); the held power is multiplied by g squared per frame, a
    // drop of 2 * rate * hop dB.
    const float g = std::pow (10.0f, -0.1f * (float) n4096 * analyzer.getDecayRate() / (float) exactSampleRate);
    const float gSquared = g * g;

    for (int k : { 0, 1, 17, 1000, 2047 })
    {
        double expected;
        if (k == 0) // DC and Nyquist share bin 0
            expected = (std::norm (binOf (0)) + std::norm (binOf (n4096 / 2))) * scale * scale;
        else
            expected = std::norm (binOf (k)) * scale * scale;

        // Float transform error: about 1e-6 of the frame's total power per bin.
        EXPECT_NEAR (analyzer.getFramePower()[k], expected, 1.0e-6 + 1.0e-4 * expected) << "bin " << k;
        // After one frame the held value is the larger of the decayed floor plus 1e-18 and this
        // frame's power, compared exactly in float.
        EXPECT_EQ (heldAt (analyzer, k), std::max (1.0e-16f * gSquared + 1.0e-18f, analyzer.getFramePower()[k]))
            << "held = max (decayed, power), bin " << k;
    }
}

TEST_F (SpectrumAnalyzerFrames, DcAndNyquistBothShowInBinZero)
{
    AnalyzerWindow w (AnalyzerWindow::blackmanHarris, n4096);
    w.build();
    double windowSum = 0.0;
    for (float v : w.values)
        windowSum += v;
    // A full-scale constant or alternating input has an amplitude of the window sum times 2 / N,
    // and its power is the square of that.
    const double expected = std::pow (windowSum / (n4096 / 2.0), 2.0); // about 4 * 0.35875^2

    std::vector<float> dc ((size_t) n4096, 1.0f), nyquist ((size_t) n4096);
    for (int i = 0; i < n4096; ++i)
        nyquist[(size_t) i] = (i % 2 == 0) ? 1.0f : -1.0f;

    // The hop equals N, so the second frame fully replaces the first and each input is measured on
    // its own in bin 0.
    for (const auto* input : { &dc, &nyquist })
    {
        analyzer.pushSamples (input->data(), n4096);
        EXPECT_NEAR (analyzer.getFramePower()[0], expected, 1.0e-4 * expected);
        // Bin 5 is far from both DC and Nyquist, so the window's leakage there must be negligible.
        EXPECT_LT (analyzer.getFramePower()[5], 1.0e-9 * expected);
    }
}

TEST_F (SpectrumAnalyzerFrames, FramesComeOncePerHopAcrossAndWithinCalls)
{
    // Each silent frame maps a held value h to h g^2 + 1e-18, so the value counts the frames.
    const float g = std::pow (10.0f, -0.1f * (float) n4096 * analyzer.getDecayRate() / (float) exactSampleRate);
    auto afterFrames = [g] (int frames) {
        float h = 1.0e-16f;
        for (int i = 0; i < frames; ++i)
            h = std::max (h * (g * g) + 1.0e-18f, 0.0f);
        return h;
    };

    std::vector<float> zeros ((size_t) n4096 * 4, 0.0f);
    analyzer.pushSamples (zeros.data(), n4096 - 1);
    EXPECT_EQ (heldAt (analyzer, 3), afterFrames (0)) << "a block shorter than the hop gives no frame";

    analyzer.pushSamples (zeros.data(), 1);
    EXPECT_EQ (heldAt (analyzer, 3), afterFrames (1)) << "the hop's last sample completes a frame";

    // Three and a half hops after an exact hop boundary give three frames and leave half a hop
    // pending.
    analyzer.pushSamples (zeros.data(), 3 * n4096 + n4096 / 2);
    EXPECT_EQ (heldAt (analyzer, 3), afterFrames (4)) << "several hops in one call give several frames";

    // Zero and negative counts are ignored and produce no frame.
    analyzer.pushSamples (zeros.data(), 0);
    analyzer.pushSamples (zeros.data(), -5);
    EXPECT_EQ (heldAt (analyzer, 3), afterFrames (4));
}

TEST_F (SpectrumAnalyzerFrames, PeakHoldAndDecayPerSetting)
{
    // Hop 0.1 s, N / sampleRate 0.1 s: decay rate = 100 / (100 / decay - 0.1) dB/s, and the held
    // power falls by 2 * rate * 0.1 dB per frame.
    struct Case
    {
        float decay;
        double dropDbPerFrame;
    };
    // Example: decay 10 gives a rate of 100 / (10 - 0.1) = 10.1010 dB/s, and a 0.1 s frame drops 2
    // * 10.1010 * 0.1 = 2.0202 dB.
    const Case cases[] = {
        { 0.0f, 0.0 }, { 10.0f, 2.020202 }, { 30.0f, 6.185567 }, { 120.0f, 27.272727 },
    };
    constexpr int bin = 205; // 2050 Hz, centred on the bin
    const auto tone = sine (n4096, (double) bin / n4096, 0.5f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("decay " + std::to_string (c.decay));
        SpectrumAnalyzer a;
        a.setRates (exactSampleRate, exactFrameRate);
        a.setDecay (c.decay);

        a.pushSamples (tone.data(), n4096);
        const float peak = heldAt (a, bin);
        // Power (A cg)^2 with the window's coherent gain cg = 0.35875, shown as 10 log10 (2 power).
        EXPECT_NEAR (levelOf (peak), 10.0 * std::log10 (2.0 * std::pow (0.5 * 0.35875, 2.0)), 0.05);
        EXPECT_TRUE (a.hasSignal());

        std::vector<float> zeros ((size_t) n4096 * 3, 0.0f);
        a.pushSamples (zeros.data(), n4096 * 3);
        // Three silent frames drop the held peak by three per-frame drops; even at decay 120 it
        // stays far above the floor, so the floor plays no part.
        EXPECT_NEAR (levelOf (peak) - levelOf (heldAt (a, bin)), 3.0 * c.dropDbPerFrame, 1.0e-3);

        // A quieter frame does not replace a held peak above it; a louder one does.
        const auto quiet = sine (n4096, (double) bin / n4096, 1.0e-6f); // 120 dB down
        const float before = heldAt (a, bin);
        a.pushSamples (quiet.data(), n4096);
        EXPECT_NEAR (levelOf (before) - levelOf (heldAt (a, bin)), c.dropDbPerFrame, 1.0e-3)
            << "a quieter frame leaves the held peak decaying";
        if (c.decay == 0.0f)
        {
            EXPECT_FLOAT_EQ (heldAt (a, bin), peak) << "decay 0 holds the peak for ever";
        }

        const auto loud = sine (n4096, (double) bin / n4096, 1.0f);
        a.pushSamples (loud.data(), n4096);
        // A tone at twice the first amplitude has four times the power, 6.02 dB above the first
        // peak, and replaces the decayed hold.
        EXPECT_NEAR (levelOf (heldAt (a, bin)) - levelOf (peak), 20.0 * std::log10 (2.0), 0.01);
    }
}

TEST_F (SpectrumAnalyzerFrames, SilenceSettlesAtTheFloorOverOneMinusGSquared)
{
    // The fastest decay lets 40 frames bring the recurrence h g^2 + 1e-18 to its fixed point,
    // 1e-18 / (1 - g^2).
    analyzer.setDecay (120.0f);
    pushSilence (40);
    const float g = std::pow (10.0f, -0.1f * (float) n4096 * analyzer.getDecayRate() / (float) exactSampleRate);
    const double expected = 1.0e-18 / (1.0 - (double) g * g);
    for (int k : { 0, 100, 2047 })
        EXPECT_NEAR (heldAt (analyzer, k), expected, 1.0e-5 * expected);
    EXPECT_FALSE (analyzer.hasSignal());
}

TEST_F (SpectrumAnalyzerFrames, SizeAndRateChangesRestartFromSilence)
{
    // 0.05 cycles per sample is 2048 Hz at this rate, which lies near bin 205 of 4096 points.
    const auto tone = sine (n4096, 0.05, 1.0f);
    analyzer.pushSamples (tone.data(), n4096);
    ASSERT_GT (heldAt (analyzer, 205), 1.0e-3f);

    analyzer.setFftSize (5000); // not a supported size: the next one up
    EXPECT_EQ (analyzer.getFftSize(), 8192);
    // The size change resets the held spectrum, now 4096 bins, to the floor.
    for (int k = 0; k < 4096; ++k)
        ASSERT_EQ (heldAt (analyzer, k), 1.0e-16f);

    // At 8192 points the tone lies near bin 410, and the rate change must clear it.
    analyzer.pushSamples (tone.data(), n4096);
    analyzer.setRates (48000.0, 25.0);
    // 48000 / 25 = 1920 samples per hop.
    EXPECT_EQ (analyzer.getHopSamples(), 1920);
    EXPECT_EQ (heldAt (analyzer, 410), 1.0e-16f);

    struct SizeCase
    {
        int requested, expected;
    };
    // 0 and -1 give 4096, and sizes above 32768 are clamped to 32768.
    for (auto c : { SizeCase { 0, 4096 }, SizeCase { -1, 4096 }, SizeCase { 16384, 16384 }, SizeCase { 32768, 32768 },
                    SizeCase { 1 << 30, 32768 } })
    {
        analyzer.setFftSize (c.requested);
        EXPECT_EQ (analyzer.getFftSize(), c.expected) << "requested " << c.requested;
    }

    analyzer.setRates (0.0, 0.0);
    EXPECT_EQ (analyzer.getSampleRate(), 44100.0);
    EXPECT_EQ (analyzer.getHopSamples(), 44100) << "frame rate 0 taken as 1 per second";
    analyzer.setRates (48000.0, 1.0e-300);
    EXPECT_GE (analyzer.getHopSamples(), 1) << "a tiny frame rate must not overflow the hop";

    // A negative or NaN decay gives a rate of 0, the same as decay 0, which holds peaks.
    analyzer.setDecay (-3.0f);
    EXPECT_EQ (analyzer.getDecayRate(), 0.0f);
    analyzer.setDecay (std::nanf (""));
    EXPECT_EQ (analyzer.getDecayRate(), 0.0f);
}

TEST_F (SpectrumAnalyzerFrames, NonFiniteInputCannotFreezeTheDisplay)
{
    std::vector<float> bad ((size_t) n4096, 0.1f);
    // NaN, infinity and a very large value sit among ordinary samples; the test requires every
    // held bin and every point level to come out finite.
    bad[10] = std::nanf ("");
    bad[20] = INFINITY;
    bad[30] = -1.0e30f;
    analyzer.pushSamples (bad.data(), n4096);
    // Three silent frames follow, so any value carried along by hold and decay would still show.
    pushSilence (3);

    for (int k = 0; k < n4096 / 2; ++k)
        ASSERT_TRUE (std::isfinite (heldAt (analyzer, k))) << "bin " << k;

    std::vector<SpectrumAnalyzer::Point> points;
    analyzer.getSpectrumPoints (points, 20.0f, 20000.0f, 100.0f);
    for (const auto& p : points)
        ASSERT_TRUE (std::isfinite (p.levelDb));
}

//==============================================================================
TEST_F (SpectrumAnalyzerFrames, PointsMatchTheReductionRule)
{
    constexpr unsigned seed = 99u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> noise ((size_t) n4096 * 2);
    for (auto& v : noise)
        v = dist (rng) * dist (rng);
    analyzer.pushSamples (noise.data(), (int) noise.size());

    struct Case
    {
        float minHz, maxHz, numPoints;
    };
    // The cases include a range above Nyquist, which is 20480 Hz here, and a two-point range with
    // a single log step.
    const Case cases[] = {
        { 20.0f, 20000.0f, 200.0f }, { 5.0f, 20480.0f, 64.0f }, { 1000.0f, 2000.0f, 3.0f },
        { 20.0f, 30000.0f, 500.0f }, // beyond Nyquist: intervals at the last bin are empty
        { 100.0f, 15000.0f, 2.0f },
    };

    std::vector<SpectrumAnalyzer::Point> points;
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("range " + std::to_string (c.minHz) + " .. " + std::to_string (c.maxHz));
        analyzer.getSpectrumPoints (points, c.minHz, c.maxHz, c.numPoints);
        const auto expected =
            referencePoints (analyzer.getHeldSpectrum(), n4096 / 2, exactSampleRate, c.minHz, c.maxHz, c.numPoints);

        // The sizes and every value must match exactly, so the analyser must produce the same
        // doubles as the reference.
        ASSERT_EQ (points.size(), expected.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            ASSERT_EQ (points[i].frequencyHz, expected[i].frequencyHz) << "point " << i;
            ASSERT_EQ (points[i].levelDb, expected[i].levelDb) << "point " << i;
        }
    }
}

TEST_F (SpectrumAnalyzerFrames, PointsArePerBinBelowTheCrossoverAndLogSpacedAbove)
{
    // 20 .. 20000 Hz in 200 points: a step of 2^(log2 (1000) / 199), finer than a bin of 10 Hz
    // below bin 1 / (ratio - 1) = 28.3, so bins 2 .. 28 come one each.
    constexpr int peakBin = 1200; // 12 kHz, deep in the log-spaced part
    const auto tone = sine (n4096, (double) peakBin / n4096, 1.0f);
    analyzer.pushSamples (tone.data(), n4096);

    std::vector<SpectrumAnalyzer::Point> points;
    analyzer.getSpectrumPoints (points, 20.0f, 20000.0f, 200.0f);
    const double ratio = std::pow (2.0, std::log2 (1000.0) / 199.0);

    size_t i = 0;
    // Bins 2 .. 28 give points at exactly 20, 30, ... 280 Hz.
    for (int k = 2; k <= 28; ++k, ++i)
        ASSERT_DOUBLE_EQ (points[i].frequencyHz, k * 10.0) << "bin " << k;

    EXPECT_NEAR (points[i].frequencyHz, 290.0, 1.0e-9) << "the log part starts at the next bin";
    for (++i; i < points.size(); ++i)
        ASSERT_NEAR (points[i].frequencyHz / points[i - 1].frequencyHz, ratio, 1.0e-9);
    EXPECT_LT (points.back().frequencyHz, 20000.0);
    // The last point is the last one whose log step still reaches 20000 Hz.
    EXPECT_GE (points.back().frequencyHz * ratio, 20000.0 * (1.0 - 1.0e-9));

    // The narrow peak survives the reduction at its own level.
    float loudest = -1000.0f;
    for (const auto& p : points)
        loudest = std::max (loudest, p.levelDb);
    // The held peak at bin 1200 must appear unchanged, because each interval takes its loudest
    // bin.
    EXPECT_FLOAT_EQ (loudest, (float) (10.0f * std::log10 (2.0f * heldAt (analyzer, peakBin))));

    // After a size change the reader sees the new bin spacing.
    analyzer.setFftSize (16384);
    analyzer.getSpectrumPoints (points, 20.0f, 20000.0f, 200.0f);
    // The first two points are per-bin points, 40960 / 16384 = 2.5 Hz apart.
    EXPECT_NEAR (points[1].frequencyHz - points[0].frequencyHz, 40960.0 / 16384.0, 1.0e-9);
}

TEST (SpectrumAnalyzer, PointRangesWithoutALogAxisGiveNoPoints)
{
    SpectrumAnalyzer a;
    std::vector<SpectrumAnalyzer::Point> points { { 1.0, 1.0f } };
    struct Case
    {
        float minHz, maxHz, numPoints;
    };
    // Each case lacks a usable log axis: a minimum that is not positive, an empty or inverted
    // range, fewer than two points, or a count or maximum that is not finite. The prefilled vector
    // shows that the output is cleared.
    for (auto c : { Case { 0.0f, 20000.0f, 100.0f }, Case { -5.0f, 20000.0f, 100.0f }, Case { 100.0f, 100.0f, 100.0f },
                    Case { 200.0f, 100.0f, 100.0f }, Case { 20.0f, 20000.0f, 1.0f }, Case { 20.0f, 20000.0f, NAN },
                    Case { 20.0f, INFINITY, 100.0f } })
    {
        a.getSpectrumPoints (points, c.minHz, c.maxHz, c.numPoints);
        EXPECT_TRUE (points.empty()) << c.minHz << " .. " << c.maxHz << " in " << c.numPoints;
    }
}

TEST (SpectrumAnalyzer, SecondAnalyserTakesOverTheFramePhase)
{
    SpectrumAnalyzer pre, post;
    std::vector<float> zeros (4000, 0.0f);
    // pre has counted 1000 samples toward its first hop of 2205, and post takes over that
    // position.
    pre.pushSamples (zeros.data(), 1000);
    post.takeFramePhaseFrom (pre);

    // 1205 more samples complete pre's hop, and post frames at the same sample even though it has
    // seen only those 1205.
    pre.pushSamples (zeros.data(), 2205 - 1000);
    post.pushSamples (zeros.data(), 2205 - 1000);
    EXPECT_NE (heldAt (pre, 1), 1.0e-16f) << "the first analyser framed";
    EXPECT_EQ (heldAt (post, 1), heldAt (pre, 1)) << "and the second at the same sample";
}

TEST (SpectrumAnalyzer, FeedingAndSettingsNeverAllocate)
{
    SpectrumAnalyzer a, b;
    std::vector<float> signal = sine (44100, 0.01, 0.5f);
    std::vector<SpectrumAnalyzer::Point> points;
    // points is reserved beforehand so that its growth is not counted.
    points.reserve (4096);

    // Every call from here on is counted, so even the change to 32768 points and the point
    // reduction must not allocate.
    ScopedAllocationCounter counter;
    a.pushSamples (signal.data(), (int) signal.size()); // about 20 frames
    a.setFftSize (32768);
    a.pushSamples (signal.data(), (int) signal.size());
    a.setRates (96000.0, 60.0);
    a.setDecay (120.0f);
    a.pushSamples (signal.data(), (int) signal.size());
    b.takeFramePhaseFrom (a);
    a.getSpectrumPoints (points, 20.0f, 20000.0f, 300.0f);
    EXPECT_EQ (counter.getCount(), 0);
}

TEST (HeldSpectrumExchange, ReaderNeverSeesAHalfWrittenSpectrum)
{
    // The writer fills each slot with one value throughout; a torn read would mix two.
    HeldSpectrumExchange exchange (1024);
    std::atomic<bool> done { false };

    std::thread writer ([&] {
        for (int i = 1; i <= 20000; ++i)
        {
            auto& slot = exchange.writeSlot();
            // numBins varies from 1 to 1024, so the reader also sees slots of different lengths.
            slot.numBins = 1 + i % 1024;
            std::fill (slot.values.begin(), slot.values.begin() + slot.numBins, (float) i);
            exchange.publish();
        }
        done = true;
    });

    float last = 0.0f;
    bool consistent = true, ordered = true;
    while (! done.load())
    {
        const auto& slot = exchange.latest();
        // A slot with no bins is skipped.
        if (slot.numBins == 0)
            continue;
        const float first = slot.values[0];
        for (int k = 1; k < slot.numBins; ++k)
            consistent = consistent && slot.values[(size_t) k] == first;
        // Values only rise with i, so a first value smaller than the one before would mean an
        // older slot was read after a newer one.
        ordered = ordered && first >= last;
        last = first;
    }
    writer.join();

    EXPECT_TRUE (consistent);
    EXPECT_TRUE (ordered);
    // After the writer stops, the latest slot holds the last value written.
    EXPECT_EQ (exchange.latest().values[0], 20000.0f);
}
