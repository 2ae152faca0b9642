#include "generator/layers/LayerConversions.h"
#include "voice/PolyBLEP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
using plvq::PolyBLEP;

/** An oscillator at sampleRate with increment d and phase t, as the render loop would find it. */
PolyBLEP makeState (double sampleRate, double d, double t)
{
    PolyBLEP osc;
    osc.setSampleRate (sampleRate);
    osc.phaseIncrement = d;
    osc.phase = t;
    return osc;
}

/** The waveforms written out plainly from their definitions, for comparison to the bit. */
struct Reference
{
    double rate, d, t;

    static double wrap (double x) { return x - std::trunc (x); }

    double step (double u) const // PolyBLEP residual of a unit step
    {
        if (u < d)
            return -std::pow (u / d - 1.0, 2.0);
        if (u > 1.0 - d)
            return std::pow ((u - 1.0) / d + 1.0, 2.0);
        return 0.0;
    }
    double ramp (double u) const // its integral, for the triangle's corners
    {
        if (u < d)
        {
            const double v = u / d - 1.0;
            return (v * v * (-1.0 / 3.0)) * v;
        }
        if (u > 1.0 - d)
        {
            const double v = (u - 1.0) / d + 1.0;
            return (v * v * (1.0 / 3.0)) * v;
        }
        return 0.0;
    }
    bool high() const { return rate * d >= rate * 0.25; }
    float sine() const { return plvq::fastSin ((float) (t * 6.2831853071795862)); }
    float square() const { return high() ? sine() : (float) ((t < 0.5 ? 1.0 : -1.0) + step (t) - step (wrap (t + 0.5))); }
    float saw() const { return high() ? sine() : (float) ((1.0 - 2.0 * wrap (t)) + step (wrap (t))); }
    float triangle() const
    {
        if (high())
            return sine();
        const double x = 4.0 * t;
        const double y = x >= 3.0 ? x - 4.0 : (x > 1.0 ? 2.0 - x : x);
        return (float) (4.0 * d * (ramp (wrap (t + 0.25)) - ramp (wrap (t + 0.75))) + y);
    }
};

/** Amplitudes of the lines at multiples of lineHz (0 .. sampleRate / 2) of a periodic signal
    whose length holds a whole number of periods of lineHz: a plain DFT at those bins. */
std::vector<double> lineAmplitudes (const std::vector<float>& x, double sampleRate, double lineHz)
{
    std::vector<double> amplitudes;
    const double n = (double) x.size();
    for (double f = 0.0; f <= sampleRate * 0.5 + 1.0e-9; f += lineHz)
    {
        std::complex<double> sum = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
            sum += (double) x[i] * std::polar (1.0, -2.0 * M_PI * f * (double) i / sampleRate);
        amplitudes.push_back (2.0 * std::abs (sum) / n);
    }
    return amplitudes;
}

enum class Form
{
    naive,
    bandLimited,
    reference
};

/** numSamples of "osctype" 1 triangle, 2 saw or 3 square at frequencyHz, from the start phase. */
std::vector<float> render (int oscType, double sampleRate, double frequencyHz, int numSamples, Form form)
{
    PolyBLEP osc;
    osc.setSampleRate (sampleRate);
    osc.advance (1.0f, frequencyHz); // so that the first value has the increment of frequencyHz
    osc.startWaveform (oscType);
    std::vector<float> out ((size_t) numSamples);
    for (auto& v : out)
    {
        const double t = osc.phase;
        const Reference ref { sampleRate, osc.phaseIncrement, t };
        switch (form)
        {
            case Form::naive:
                v = oscType == 2 ? (float) (1.0 - 2.0 * t)
                                 : (oscType == 3 ? (t < 0.5 ? 1.0f : -1.0f)
                                                 : (float) (t < 0.25 ? 4.0 * t : (t < 0.75 ? 2.0 - 4.0 * t : 4.0 * t - 4.0)));
                break;
            case Form::bandLimited:
                v = oscType == 2 ? osc.getSaw() : (oscType == 3 ? osc.getSquare() : osc.getTriangle());
                break;
            case Form::reference:
                v = oscType == 2 ? ref.saw() : (oscType == 3 ? ref.square() : ref.triangle());
                break;
        }
        osc.advance (1.0f, frequencyHz);
    }
    return out;
}
} // namespace

TEST (FastSin, WithinOneMillionthOfTheSineOverAPeriod)
{
    double worst = 0.0;
    for (int i = 0; i <= 100000; ++i)
    {
        const auto angle = (float) (6.2831853071795862 * i / 100000.0);
        const float s = plvq::fastSin (angle);
        worst = std::max (worst, std::abs ((double) s - std::sin ((double) angle)));
        ASSERT_LE (std::abs (s), 1.0f) << angle;
    }
    EXPECT_LT (worst, 1.0e-6);

    EXPECT_EQ (plvq::fastSin ((float) (0.25 * PolyBLEP::twoPi)), 1.0f); // the sine starts at its peak
    EXPECT_NEAR (plvq::fastSin (-1.0f), std::sin (-1.0), 1.0e-6);  // negative angles: k one lower
    EXPECT_NEAR (plvq::fastSin (-4.0f), std::sin (-4.0), 1.0e-6);
}

TEST (PolyBLEP, OscPitchAndTuningGiveTheFrequency)
{
    struct Case
    {
        double oscPitch;
        double frequencyHz;
    };
    for (const Case c : { Case { 69.0, 440.0 }, Case { 57.0, 220.0 }, Case { 81.0, 880.0 } })
    {
        const double f = plvq::layerconversion::synthFrequencyHz (440.0f, c.oscPitch, 0.0);
        EXPECT_EQ (f, c.frequencyHz) << c.oscPitch;

        // One second at 48 kHz runs exactly f periods: the phase wraps f times.
        PolyBLEP osc;
        osc.setSampleRate (48000.0);
        osc.startWaveform (0);
        int wraps = 0;
        for (int i = 0; i < 48000; ++i)
        {
            const double before = osc.phase;
            osc.advance (1.0f, f);
            wraps += osc.phase < before ? 1 : 0;
        }
        EXPECT_EQ (wraps, (int) c.frequencyHz) << c.oscPitch;
        EXPECT_NEAR (osc.phaseIncrement * 48000.0, c.frequencyHz, c.frequencyHz * 1.0e-15) << c.oscPitch;
    }
}

TEST (PolyBLEP, SampleRateChangeKeepsTheFrequency)
{
    PolyBLEP osc; // 100 Hz at 44100 from construction
    osc.setSampleRate (96000.0);
    EXPECT_NEAR (osc.phaseIncrement * 96000.0, 100.0, 1.0e-12);
    EXPECT_EQ (osc.quarterRate, 24000.0);
    osc.setSampleRate (0.0); // outside input: read as 44100
    EXPECT_EQ (osc.sampleRate, 44100.0);
    EXPECT_NEAR (osc.phaseIncrement * 44100.0, 100.0, 1.0e-12);
}

TEST (PolyBLEP, FirstValuesOfEachWaveform)
{
    // Voice start on an oscillator left at 100 Hz (44.1 kHz): d = 100 / 48000 after the rescale.
    struct Case
    {
        int oscType;
        int code;
        double startPhase;
        float first;
    };
    const double d = 100.0 / 48000.0;
    const Case cases[] = { { 0, PolyBLEP::sineCode, 0.25, 1.0f },
                           { 1, PolyBLEP::triangleCode, 0.25, (float) (1.0 - 4.0 * d / 3.0) },
                           { 2, PolyBLEP::sawCode, 0.0, 0.0f },
                           { 3, PolyBLEP::squareCode, 0.25, 1.0f },
                           { 4, PolyBLEP::sineCode, 0.0, 0.0f },
                           { 6, PolyBLEP::sineCode, 0.0, 0.0f } };
    for (const auto& c : cases)
    {
        PolyBLEP osc;
        osc.setSampleRate (48000.0);
        osc.startWaveform (c.oscType);
        EXPECT_EQ (osc.waveform, c.code) << c.oscType;
        EXPECT_EQ (osc.phase, c.startPhase) << c.oscType;
        if (c.oscType > 3)
            continue;
        const float values[] = { osc.getValue<PolyBLEP::sineCode>(), osc.getValue<PolyBLEP::triangleCode>(),
                                 osc.getValue<PolyBLEP::sawCode>(), osc.getValue<PolyBLEP::squareCode>() };
        EXPECT_NEAR (values[c.oscType], c.first, 1.0e-7f) << c.oscType;
    }
    // The exact starts: the sine at its peak, the saw at 1 - 0 + R(0) = 0.
    PolyBLEP sine, saw;
    sine.startWaveform (0);
    saw.startWaveform (2);
    EXPECT_EQ (sine.getSine(), 1.0f);
    EXPECT_EQ (saw.getSaw(), 0.0f);
}

TEST (PolyBLEP, CorrectedValuesNearTheJumpsAndCorners)
{
    // Increment 0.01 (441 Hz at 44.1 kHz).
    struct Case
    {
        double t;
        float square, saw, triangle;
    };
    const float peak = (float) (1.0 - 0.04 / 3.0);
    const Case cases[] = { { 0.0, 0.0f, 0.0f, 0.0f },         { 0.5, 0.0f, 0.0f, 0.0f },
                           { 0.005, 0.75f, 0.74f, 0.02f },    { 0.995, -0.75f, -0.74f, -0.02f },
                           { 0.25, 1.0f, 0.5f, peak },        { 0.75, -1.0f, -0.5f, -peak } };
    for (const auto& c : cases)
    {
        const auto osc = makeState (44100.0, 0.01, c.t);
        EXPECT_NEAR (osc.getSquare(), c.square, 1.0e-6f) << c.t;
        EXPECT_NEAR (osc.getSaw(), c.saw, 1.0e-6f) << c.t;
        EXPECT_NEAR (osc.getTriangle(), c.triangle, 1.0e-6f) << c.t;
    }
}

TEST (PolyBLEP, MatchesThePlainFormulasToTheBit)
{
    const unsigned seed = 5108;
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> phase (0.0, 1.0);
    std::uniform_real_distribution<double> logIncrement (-9.0, 0.5); // increments e^-9 .. e^0.5 cycles per sample
    for (int n = 0; n < 20000; ++n)
    {
        const double d = std::exp (logIncrement (random));
        // Half of the phases sit within one increment of a jump or corner, where the corrections act.
        double t = phase (random);
        if (n % 2 == 1)
            t = Reference::wrap ((n % 4 == 1 ? 0.0 : 0.25) + (phase (random) * 2.0 - 1.0) * std::min (d, 0.2) + 1.0);
        const auto osc = makeState (44100.0, d, t);
        const Reference ref { 44100.0, d, t };
        ASSERT_EQ (osc.getSine(), ref.sine()) << "t " << t << " d " << d << " seed " << seed;
        ASSERT_EQ (osc.getSquare(), ref.square()) << "t " << t << " d " << d << " seed " << seed;
        ASSERT_EQ (osc.getSaw(), ref.saw()) << "t " << t << " d " << d << " seed " << seed;
        ASSERT_EQ (osc.getTriangle(), ref.triangle()) << "t " << t << " d " << d << " seed " << seed;
        for (const float v : { osc.getSquare(), osc.getSaw(), osc.getTriangle() })
            ASSERT_LE (std::abs (v), 1.0f) << "t " << t << " d " << d << " seed " << seed;
    }
}

TEST (PolyBLEP, AtAQuarterOfTheRateAndAboveEveryWaveformIsTheSine)
{
    for (const double hz : { 11025.0, 15000.0, 44100.0, 100000.0 })
    {
        auto osc = makeState (44100.0, 0.0, 0.1);
        osc.advance (1.0f, hz); // 11025 Hz gives exactly a quarter: equality counts as at or above
        EXPECT_FALSE (osc.isBelowQuarterRate()) << hz;
        EXPECT_GE (osc.phase, 0.0) << hz;
        EXPECT_LT (osc.phase, 1.0) << hz;
        EXPECT_EQ (osc.getSquare(), osc.getSine()) << hz;
        EXPECT_EQ (osc.getSaw(), osc.getSine()) << hz;
        EXPECT_EQ (osc.getTriangle(), osc.getSine()) << hz;
    }
    auto below = makeState (44100.0, 0.0, 0.1);
    below.advance (1.0f, 11024.0);
    EXPECT_TRUE (below.isBelowQuarterRate());
    EXPECT_NE (below.getSquare(), below.getSine());
}

TEST (PolyBLEP, AdvanceKeepsThePhaseContinuousAcrossARetune)
{
    auto osc = makeState (48000.0, 0.0, 0.3);
    osc.advance (1.0f, 480.0);
    EXPECT_NEAR (osc.phase, 0.31, 1.0e-15);
    osc.advance (2.0f, 480.0); // a pitch ratio of 2 doubles the step from here on
    EXPECT_NEAR (osc.phase, 0.33, 1.0e-15);
    EXPECT_NEAR (osc.phaseIncrement, 0.02, 1.0e-17);
}

TEST (PolyBLEP, OutsideInputKeepsThePhaseInRangeAndTheOutputFinite)
{
    struct Case
    {
        float rate;
        double frequencyHz;
    };
    const Case cases[] = { { std::nanf (""), 440.0 }, { 1.0f, std::nan ("") }, { -1.0f, 440.0 },
                           { 1.0f, INFINITY },        { -1.0f, INFINITY },     { 1.0e30f, 1.0e30 } };
    for (const auto& c : cases)
    {
        auto osc = makeState (44100.0, 0.01, 0.4);
        for (int i = 0; i < 100; ++i)
        {
            osc.advance (c.rate, c.frequencyHz);
            ASSERT_GE (osc.phase, 0.0) << c.rate << " " << c.frequencyHz;
            ASSERT_LT (osc.phase, 1.0) << c.rate << " " << c.frequencyHz;
            for (const float v : { osc.getSine(), osc.getSquare(), osc.getSaw(), osc.getTriangle() })
                ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0f) << c.rate << " " << c.frequencyHz;
        }
    }
}

TEST (PolyBLEP, BandLimitingLowersTheAliasesOfA5kHzWaveAt48kHz)
{
    // 5 kHz at 48 kHz repeats every 48 samples, so every line of the spectrum, harmonic or folded
    // back, falls on a multiple of 1 kHz; the harmonics are the multiples of 5 kHz. The worst
    // folded line is measured against the fundamental for the naive waveform, the oscillator and
    // the plain formulas; the oscillator must fold no more than the formulas and clearly less
    // than the naive waveform. Measured: saw and square -13.8 dB naive, -22.3 dB corrected;
    // triangle -27.7 dB naive, -36.2 dB corrected.
    constexpr double rate = 48000.0, hz = 5000.0;
    struct Case
    {
        int oscType;
        const char* name;
        double maxAliasDb;
        double minGainDb; // below the naive waveform's worst alias
    };
    const Case cases[] = { { 2, "saw", -22.0, 8.0 }, { 3, "square", -22.0, 8.0 }, { 1, "triangle", -35.0, 8.0 } };
    for (const auto& c : cases)
    {
        double worstDb[3] {};
        for (const Form form : { Form::naive, Form::bandLimited, Form::reference })
        {
            const auto lines = lineAmplitudes (render (c.oscType, rate, hz, 4800, form), rate, 1000.0);
            double worstAlias = 0.0;
            for (size_t k = 1; k < lines.size(); ++k)
                if (k % 5 != 0)
                    worstAlias = std::max (worstAlias, lines[k]);
            worstDb[(int) form] = 20.0 * std::log10 (worstAlias / lines[5]);
        }
        std::cout << c.name << ": worst alias naive " << worstDb[0] << " dB, oscillator " << worstDb[1]
                  << " dB, formulas " << worstDb[2] << " dB\n";
        EXPECT_LE (worstDb[1], worstDb[2] + 1.0e-9) << c.name;
        EXPECT_LT (worstDb[1], c.maxAliasDb) << c.name;
        EXPECT_LT (worstDb[1], worstDb[0] - c.minGainDb) << c.name;
    }
}
