#include "tools/EndToEndRig.h"

#include "sound/envelope/EnvelopeData.h"

using namespace endtoend;

namespace
{
/** The synth layer of these tests: a falling saw ("osctype" 2) at "oscpitch" 57, 220 Hz at the
    default tuning of 440 Hz; a volume envelope 0 -> 1 in 2 ms -> 0 in 100 ms; a 4-pole low pass
    at 400 Hz whose filter envelope (1 -> 0 in 60 ms) lifts the cutoff by filterEnvOctaves at the
    hit, so the cutoff falls from 400 * 2^filterEnvOctaves Hz to 400 Hz over the first 60 ms. */
constexpr double synthHz = 220.0;
constexpr double attackMs = 2.0;
constexpr double decayMs = 100.0;
constexpr double cutoffHz = 400.0;
constexpr double filterSweepMs = 60.0;

/** An envelope node of straight sections, one (duration in ms, level) per point; point 0 first. */
juce::ValueTree envelopeNode(const juce::Identifier& type, const std::vector<std::pair<double, double>>& durationsAndLevels)
{
    juce::ValueTree envelope(type);
    juce::ValueTree stages(idStages);
    for (const auto& [durationMs, level] : durationsAndLevels)
        stages.appendChild(EnvelopeData::createStage(level, durationMs, 1.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0), nullptr);
    envelope.appendChild(stages, nullptr);
    return envelope;
}

/** The synth layer with a filter envelope of the given depth in octaves (0: the cutoff stays). */
juce::ValueTree sawLayer(double filterEnvOctaves)
{
    juce::ValueTree layer(idSynth1);
    layer.setProperty(idLabel, "Saw", nullptr);
    layer.setProperty(idOscType, 2, nullptr);
    layer.setProperty(idOscPitch, 57.0, nullptr);
    layer.appendChild(envelopeNode(idEnvVol, { { 0.0, 0.0 }, { attackMs, 1.0 }, { decayMs, 0.0 } }), nullptr);

    auto filterEnvelope = envelopeNode(idEnvFilter, { { 0.0, 1.0 }, { filterSweepMs, 0.0 } });
    filterEnvelope.setProperty(idTarget, 3, nullptr);
    filterEnvelope.setProperty(idModFactN, filterEnvOctaves, nullptr);
    filterEnvelope.setProperty(idPol, 0, nullptr);
    layer.appendChild(filterEnvelope, nullptr);

    juce::ValueTree filter(idFilter);
    filter.setProperty(idType, 1, nullptr);
    filter.setProperty(idFreq, cutoffHz, nullptr);
    filter.setProperty(idPoles, 4.0, nullptr);
    layer.appendChild(filter, nullptr);
    return layer;
}

/** The amplitude the voice gives a volume level (its 5th-order curve; 0 -> 0, 1 -> 1). */
double amplitudeOf(double level)
{
    const double x2 = level * level;
    return ((2.266927 * level - 3.2364821) * x2 + (2.373033 * level - 0.54234707)) * x2 + 0.13886917 * level;
}

/** The volume envelope's level i samples after the voice start: straight sections. */
double volumeLevelAt(int i)
{
    const double attack = attackMs * 0.001 * sampleRate;
    const double decay = decayMs * 0.001 * sampleRate;
    if (i < attack)
        return i / attack;
    return std::max(0.0, 1.0 - (i - attack) / decay);
}

/** The voice's length: the envelope's sections and its last sample at level 0. */
const int synthLength = (int) std::ceil((attackMs + decayMs) * 0.001 * sampleRate) + 1;

double rmsOf(const std::vector<float>& signal, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += (double) signal[(size_t) i] * signal[(size_t) i];
    return std::sqrt(sum / length);
}

/** The frequency (Hz, to 0.01 Hz) of the largest peak between loHz and hiHz of the spectrum of a
    Hann-windowed stretch, from its discrete-time Fourier transform. */
double peakFrequency(const std::vector<float>& signal, int start, int length, double loHz, double hiHz)
{
    auto powerAt = [&](double hz)
    {
        double re = 0.0, im = 0.0;
        const double w = 2.0 * juce::MathConstants<double>::pi * hz / sampleRate;
        for (int i = 0; i < length; ++i)
        {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * juce::MathConstants<double>::pi * i / length);
            const double x = hann * signal[(size_t) (start + i)];
            re += x * std::cos(w * i);
            im -= x * std::sin(w * i);
        }
        return re * re + im * im;
    };
    auto search = [&](double from, double to, double step)
    {
        double best = from, bestPower = -1.0;
        for (double hz = from; hz <= to; hz += step)
            if (const double p = powerAt(hz); p > bestPower)
            {
                bestPower = p;
                best = hz;
            }
        return best;
    };
    const double coarse = search(loHz, hiHz, 1.0);
    const double fine = search(coarse - 1.0, coarse + 1.0, 0.1);
    return search(fine - 0.1, fine + 0.1, 0.01);
}

/** The share in dB of the energy above splitHz in a Hann-windowed stretch (discrete Fourier
    transform over its length). */
double highBandDb(const std::vector<float>& signal, int start, int length, double splitHz)
{
    std::vector<double> cosTable((size_t) length), sinTable((size_t) length), x((size_t) length);
    for (int i = 0; i < length; ++i)
    {
        const double angle = 2.0 * juce::MathConstants<double>::pi * i / length;
        cosTable[(size_t) i] = std::cos(angle);
        sinTable[(size_t) i] = std::sin(angle);
        x[(size_t) i] = (0.5 - 0.5 * cosTable[(size_t) i]) * signal[(size_t) (start + i)];
    }
    double high = 0.0, total = 0.0;
    for (int k = 1; k <= length / 2; ++k)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const size_t phase = (size_t) (((long long) k * i) % length);
            re += x[(size_t) i] * cosTable[phase];
            im -= x[(size_t) i] * sinTable[phase];
        }
        const double power = re * re + im * im;
        total += power;
        if (k * sampleRate / length >= splitHz)
            high += power;
    }
    return 10.0 * std::log10(std::max(high, 1.0e-30) / total);
}

/** RMS of the voice in windows of one period of 220 Hz (218 samples, 4.5 ms: whole periods, so
    the waveform adds no ripple), beside the RMS the volume envelope gives a steady wave of RMS 1. */
struct EnvelopeTrace
{
    std::vector<double> measured, expected;
};

constexpr int envelopeWindow = 218;

EnvelopeTrace traceEnvelope(const std::vector<float>& signal, int start)
{
    EnvelopeTrace trace;
    for (int w = 0; (w + 1) * envelopeWindow <= synthLength; ++w)
    {
        trace.measured.push_back(rmsOf(signal, start + w * envelopeWindow, envelopeWindow));
        double sum = 0.0;
        for (int i = w * envelopeWindow; i < (w + 1) * envelopeWindow; ++i)
            sum += amplitudeOf(volumeLevelAt(i)) * amplitudeOf(volumeLevelAt(i));
        trace.expected.push_back(std::sqrt(sum / envelopeWindow));
    }
    return trace;
}

/** Spectral windows of 20 ms: one early in the filter sweep, one after it has ended. */
constexpr int earlyStart = 240, lateStart = 3120, spectrumLength = 960;
constexpr double splitHz = 2000.0;

/** The RMS of the steady saw (amplitudes 2 / (pi n)) through a 4-pole Butterworth low pass at
    cutoffHz: 0.4664. */
double steadySawRms()
{
    double power = 0.0;
    for (int n = 1; n * synthHz < 0.5 * sampleRate; ++n)
    {
        const double amplitude = 2.0 / (juce::MathConstants<double>::pi * n);
        power += 0.5 * amplitude * amplitude / (1.0 + std::pow(n * synthHz / cutoffHz, 8.0));
    }
    return std::sqrt(power);
}

// Tolerances, each with the value measured when the test was written.
/** The run with both layers against the sum of the runs with each alone: 1.2e-7. */
constexpr float sumTolerance = 1.0e-6f;
/** Layer gains against the dynamics law and the rest after taking out a scaled copy of the
    full-level hit, as in the sample-layer test: within 1e-5 dB, rests 4.4e-8. */
constexpr double gainToleranceDb = 0.001;
constexpr double residualLimit = 1.0e-6;
/** With the cutoff moving, a hit's copy differs a little from the reference: the filter takes
    each tick's values for the samples up to that tick, except where a render call ends between
    two ticks (the rest of the call keeps the older values), and the generator cuts its render
    calls at the hit's level updates and renders sample by sample while the 50 ms level window
    ramps, which differs from hit to hit. With the cutoff steady the copies are exact.
    Measured: gains within 0.0034 dB, rests 0.0067 .. 0.021. */
constexpr double sweptGainToleranceDb = 0.01;
constexpr double sweptResidualLimit = 0.05;
/** The fundamental from the spectrum's peak: 220.000 Hz with a steady cutoff, 220.010 Hz after
    the sweep. */
constexpr double pitchToleranceHz = 0.1;
/** Envelope windows against the expected shape, as a share of the loudest window: within 0.3 %.
    The first window (the attack, while the filter settles from rest) is checked apart: 0.85 of
    its expected level. */
constexpr double envelopeTolerance = 0.02;
/** The steady RMS per unit of law gain against the analog prototype's: +2.2 % (0.4767). */
constexpr double steadyRmsTolerance = 0.05;
} // namespace

TEST_F(EndToEndRig, EachHitSoundsTheSampleAndTheSynthWithItsEnvelopeAndFilterSweep)
{
    // A stacked group of a sample layer and a synth layer: every hit plays both at the gain of the
    // dynamics law. The run with both equals the sum of the runs with each alone, so each layer is
    // measured on its own run; a fourth run without the filter envelope is the control.
    const auto sampleFile = folder.getChildFile("burst.wav");
    const auto sample = burst();
    writeWav(sampleFile, sample);

    const std::vector<Hit> hits { { 4800, 1.0f }, { 19200, 0.5f }, { 33600, 0.25f }, { 48000, 0.1f }, { 62400, 1.5f } };
    const auto drumsFile = folder.getChildFile("drums.wav");
    constexpr int length = 81600;
    writeWav(drumsFile, drumTrack(length, hits));

    constexpr double sweepOctaves = 5.0; // 12.8 kHz at the hit down to 400 Hz after 60 ms
    const RigSettings settings;
    const auto both = runHost(drumsFile, makeState({ stackGroup({ sampleLayer(sampleFile), sawLayer(sweepOctaves) }) }, settings));
    const auto sampleAlone = runHost(drumsFile, makeState({ stackGroup({ sampleLayer(sampleFile) }) }, settings));
    const auto swept = runHost(drumsFile, makeState({ stackGroup({ sawLayer(sweepOctaves) }) }, settings));
    const auto steady = runHost(drumsFile, makeState({ stackGroup({ sawLayer(0.0) }) }, settings));
    for (const auto* output : { &both, &sampleAlone, &swept, &steady })
        ASSERT_EQ(output->size(), (size_t) length);

    float sumError = 0.0f;
    for (size_t i = 0; i < both.size(); ++i)
        sumError = std::max(sumError, std::abs(both[i] - (sampleAlone[i] + swept[i])));
    EXPECT_LT(sumError, sumTolerance);

    // The first hit, at 0 dB by the law, is the synth's reference copy in both synth runs.
    const int referenceStart = hits[0].position + hitToVoiceSamples;
    juce::AudioBuffer<float> sweptReference(1, synthLength), steadyReference(1, synthLength);
    for (int i = 0; i < synthLength; ++i)
    {
        sweptReference.setSample(0, i, swept[(size_t) (referenceStart + i)]);
        steadyReference.setSample(0, i, steady[(size_t) (referenceStart + i)]);
    }

    std::vector<float> sampleRest = sampleAlone, steadyRest = steady, sweptOutside = swept;
    for (const auto& hit : hits)
    {
        SCOPED_TRACE(testing::Message() << "hit at " << hit.position << ", level " << hit.level);
        const int start = hit.position + hitToVoiceSamples;
        const double lawGainDb = lawDb(hit.level, settings);

        // The sample, one sample after the hit's peak, at the law's gain.
        ASSERT_EQ(findLag(sampleAlone, hit.position, sample), hitToVoiceSamples);
        const auto sampleFit = fitAt(sampleAlone, start, { sample });
        ASSERT_EQ(sampleFit.gains.size(), 1u);
        EXPECT_GT(sampleFit.gains[0], 0.0);
        EXPECT_NEAR(20.0 * std::log10(std::abs(sampleFit.gains[0])), lawGainDb, gainToleranceDb);
        EXPECT_LT(sampleFit.residual, residualLimit);
        for (int i = 0; i < sample.getNumSamples(); ++i)
            sampleRest[(size_t) (start + i)] -= (float) sampleFit.gains[0] * sample.getSample(0, i);

        // The synth from the same sample on, silent before it: a copy of the reference at the
        // law's gain (with the sweep as close as the render calls allow, see sweptResidualLimit).
        EXPECT_EQ(swept[(size_t) start - 1], 0.0f);
        const auto steadyFit = fitAt(steady, start, { steadyReference });
        const auto sweptFit = fitAt(swept, start, { sweptReference });
        ASSERT_EQ(steadyFit.gains.size(), 1u);
        ASSERT_EQ(sweptFit.gains.size(), 1u);
        EXPECT_GT(steadyFit.gains[0], 0.0);
        EXPECT_GT(sweptFit.gains[0], 0.0);
        EXPECT_NEAR(20.0 * std::log10(std::abs(steadyFit.gains[0])), lawGainDb, gainToleranceDb);
        EXPECT_LT(steadyFit.residual, residualLimit);
        EXPECT_NEAR(20.0 * std::log10(std::abs(sweptFit.gains[0])), lawGainDb, sweptGainToleranceDb);
        EXPECT_LT(sweptFit.residual, sweptResidualLimit);
        for (int i = 0; i < synthLength; ++i)
        {
            steadyRest[(size_t) (start + i)] -= (float) steadyFit.gains[0] * steadyReference.getSample(0, i);
            sweptOutside[(size_t) (start + i)] = 0.0f;
        }

        // Fundamental at 220 Hz: over 5 .. 95 ms with the steady cutoff; with the sweep after it
        // has ended (60 .. 100 ms), as the phase of a falling cutoff bends the pitch meanwhile.
        const double steadyHz = peakFrequency(steady, start + 240, 4320, 150.0, 300.0);
        const double sweptHz = peakFrequency(swept, start + 2880, 1920, 150.0, 300.0);
        EXPECT_NEAR(steadyHz, synthHz, pitchToleranceHz);
        EXPECT_NEAR(sweptHz, synthHz, pitchToleranceHz);

        // Volume envelope, with the steady cutoff: after the first window the RMS in whole periods
        // is the envelope's amplitude times one steady RMS (fitted by least squares), which is the
        // filtered saw's at the law's gain; the loudest window is the one the attack leads to, and
        // the last is near 0.
        const auto trace = traceEnvelope(steady, start);
        const size_t windows = trace.measured.size();
        double cross = 0.0, square = 0.0;
        for (size_t w = 1; w < windows; ++w)
        {
            cross += trace.measured[w] * trace.expected[w];
            square += trace.expected[w] * trace.expected[w];
        }
        const double steadyRms = cross / square;
        const double lawGain = std::pow(10.0, lawGainDb / 20.0);
        EXPECT_NEAR(steadyRms / lawGain / steadySawRms(), 1.0, steadyRmsTolerance);
        const double peakRms = *std::max_element(trace.measured.begin(), trace.measured.end());
        double worst = 0.0;
        for (size_t w = 1; w < windows; ++w)
            worst = std::max(worst, std::abs(trace.measured[w] - steadyRms * trace.expected[w]) / peakRms);
        EXPECT_LT(worst, envelopeTolerance);
        const auto loudestExpected = std::max_element(trace.expected.begin(), trace.expected.end()) - trace.expected.begin();
        EXPECT_EQ(std::max_element(trace.measured.begin(), trace.measured.end()) - trace.measured.begin(), loudestExpected);
        EXPECT_GT(trace.measured[0], 0.5 * steadyRms * trace.expected[0]);
        EXPECT_LT(trace.measured[0], steadyRms * trace.expected[0]);
        EXPECT_LT(trace.measured.back() / peakRms, 0.02);

        // The same envelope through the sweep: loudest at the same window, near 0 at the end.
        const auto sweptTrace = traceEnvelope(swept, start);
        const double sweptPeak = *std::max_element(sweptTrace.measured.begin(), sweptTrace.measured.end());
        EXPECT_EQ(std::max_element(sweptTrace.measured.begin(), sweptTrace.measured.end()) - sweptTrace.measured.begin(),
                  loudestExpected);
        EXPECT_LT(sweptTrace.measured.back() / sweptPeak, 0.02);

        // Filter envelope: the share of the energy above 2 kHz falls by tens of dB from early
        // (5 .. 25 ms, cutoff 9.8 down to 2.9 kHz) to late (65 .. 85 ms, cutoff 400 Hz) with the
        // sweep, and stays where it is, far down, without it.
        const double sweptEarlyDb = highBandDb(swept, start + earlyStart, spectrumLength, splitHz);
        const double sweptLateDb = highBandDb(swept, start + lateStart, spectrumLength, splitHz);
        const double steadyEarlyDb = highBandDb(steady, start + earlyStart, spectrumLength, splitHz);
        const double steadyLateDb = highBandDb(steady, start + lateStart, spectrumLength, splitHz);
        EXPECT_GT(sweptEarlyDb, -25.0);
        EXPECT_LT(sweptLateDb, sweptEarlyDb - 40.0);
        EXPECT_LT(steadyEarlyDb, -60.0);
        EXPECT_NEAR(steadyEarlyDb, steadyLateDb, 3.0);
    }
    // Nothing sounds but the hits' layers.
    EXPECT_LT(peakOf(sampleRest), 1.0e-6f);
    EXPECT_LT(peakOf(steadyRest), 1.0e-6f);
    EXPECT_EQ(peakOf(sweptOutside), 0.0f);
}
