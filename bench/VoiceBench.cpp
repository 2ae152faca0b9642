// Figures for the voice renderer, in ns per voice-sample, one voice rendering 512-sample blocks at
// 48 kHz: the plain mono sample voice, the richest sample variant (stereo, all three envelopes on
// the sample's time base, layer filter), an oscillator voice, a noise voice, the richest synth
// variants (saw or brown noise with both envelopes and the layer filter), and 128 default synth
// voices as a share of one core, next to a baseline that only copies the sample.
// Fixed block size, seeded input.
// Run: ./build/bench/bench_voice  (figures go into issue notes, never into pass/fail tests)

#include "sound/TriggerSample.h"
#include "sound/TriggerSynth.h"
#include "sound/modulation/ModulationIds.h"
#include "voice/ThudraGeneratorVoice.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSamples = 512;
constexpr int sampleLength = 1 << 20;
constexpr unsigned seed = 20261214u;

namespace rf = plvq::renderflags;
using Settings = plvq::TriggerSound::Settings;

/** Segments are straight (a new layer's envelopes are) unless curved is set: a curved segment
    solves its Bezier parameter with a Newton step per sample. */
bool curvedSegments = false;

void setPoints (plvq::Envelope& envelope, std::vector<std::pair<double, double>> points, bool pitchTrack)
{
    envelope.setNumSegments ((int) points.size());
    for (size_t k = 0; k < points.size(); ++k)
        envelope.segments[k] = curvedSegments
                                   ? plvq::Envelope::Segment::build (k == 0, points[k].first, points[k].second, 0.2,
                                                                     0.6, 0.5, 0.9, 44100.0)
                                   : plvq::Envelope::Segment::build (k == 0, points[k].first, points[k].second,
                                                                     1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 44100.0);
    envelope.pitchTrack = pitchTrack;
}

plvq::ModulationEngine::Rule rule (int source, int target, float min, float max)
{
    plvq::ModulationEngine::Rule r;
    r.source = source;
    r.target = target;
    r.min = min;
    r.max = max;
    return r;
}

/** Envelopes and filter of a sound: plain (held volume, no modulation or filter envelope, no
    filter) or rich (long moving envelopes on pitch and filter frequency, a 4-pole low pass). */
void shape (Settings& s, bool rich, bool tracked)
{
    setPoints (s.volumeEnvelope, { { 0, 0 }, { 5, 1 }, { 1.0e5, 0.5 } }, tracked);
    if (! rich)
    {
        setPoints (s.modEnvelope, { { 0, 0 } }, false);
        setPoints (s.filterEnvelope, { { 0, 0 } }, false);
        return;
    }
    setPoints (s.modEnvelope, { { 0, 0 }, { 50, 1 }, { 1.0e5, 0 } }, tracked);
    setPoints (s.filterEnvelope, { { 0, 1 }, { 1.0e5, 0 } }, tracked);
    s.fixedRules[plvq::TriggerSound::modEnvRule] = rule (plvq::modulationsource::modulationEnvelope,
                                                         plvq::modulationtarget::pitch, 0.0f, 2.0f);
    s.fixedRules[plvq::TriggerSound::filterEnvRule] = rule (plvq::modulationsource::filterEnvelope,
                                                            plvq::modulationtarget::filterFrequency, -2.0f, 2.0f);
    s.filterType = 1;
    s.filterFrequency = 2000.0;
    s.filterPoles = 4.0;
    s.pan = 0.3f;
}

plvq::TriggerSound::Ptr makeSample (bool stereo, bool rich)
{
    juce::AudioBuffer<float> audio (stereo ? 2 : 1, sampleLength);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < sampleLength; ++i)
            audio.setSample (ch, i, dist (rng));

    plvq::TriggerSample::Ptr sample (new plvq::TriggerSample (0));
    sample->edit<plvq::TriggerSample::Settings> ([&] (plvq::TriggerSample::Settings& s) {
        s.setAudio (new plvq::SampleData (audio, 44100.0, 32));
        s.setActiveRange (0, sampleLength);
        s.setFadeLengths (100.0, 1000.0);
        shape (s, rich, rich);
        if (! rich)
            setPoints (s.volumeEnvelope, { { 0, 1 } }, false); // no volume envelope: the plainest word
    });
    return plvq::TriggerSound::Ptr (sample.get());
}

plvq::TriggerSound::Ptr makeSynth (int oscType, bool rich)
{
    plvq::TriggerSynth::Ptr synth (new plvq::TriggerSynth (1));
    synth->edit<plvq::TriggerSynth::Settings> ([&] (plvq::TriggerSynth::Settings& s) {
        s.oscType = oscType;
        s.frequency = 220.0;
        shape (s, rich, false);
    });
    return plvq::TriggerSound::Ptr (synth.get());
}

std::array<float, plvq::modulationsource::numIds> hitSources()
{
    std::array<float, plvq::modulationsource::numIds> sources {};
    sources[plvq::modulationsource::levelAbsolute] = 1.0f;
    return sources;
}

void setRate (benchmark::State& state, double voiceSamples)
{
    state.counters["ns/voice-sample"] =
        benchmark::Counter (voiceSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runVoice (benchmark::State& state, const plvq::TriggerSound::Ptr& sound, int expectedWord)
{
    plvq::RenderWorkRows rows;
    rows.ensure (blockSamples);
    plvq::ThudraGeneratorVoice voice;
    const auto sources = hitSources();

    for (auto _ : state)
    {
        if (! voice.hasSound())
            voice.start (sound.get(), 1, false, sources.data(), 0.0, sampleRate, 1.01f, 1.0f);
        voice.render (blockSamples, rows);
        benchmark::DoNotOptimize (rows[0][blockSamples - 1]);
    }
    setRate (state, (double) state.iterations() * blockSamples);
    state.counters["flags"] = (double) voice.getFlags();
    if (voice.getFlags() != expectedWord)
        state.SkipWithError ("the sound did not give the expected render-flags word");
}

void BM_PlainMonoSampleVoice (benchmark::State& state) { runVoice (state, makeSample (false, false), 0x2001); }
void BM_RichestSampleVoice (benchmark::State& state) { runVoice (state, makeSample (true, true), 0x1f85); }
void BM_RichestSampleVoiceCurvedEnvelopes (benchmark::State& state)
{
    curvedSegments = true;
    auto sound = makeSample (true, true);
    curvedSegments = false;
    runVoice (state, sound, 0x1f85);
}
void BM_OscillatorVoice (benchmark::State& state) { runVoice (state, makeSynth (0, false), 0x4002); }
void BM_NoiseVoice (benchmark::State& state) { runVoice (state, makeSynth (5, false), 0x2a); }
void BM_RichestSawVoice (benchmark::State& state) { runVoice (state, makeSynth (2, true), 0x20382); }
void BM_RichestNoiseVoice (benchmark::State& state) { runVoice (state, makeSynth (6, true), 0x3ca); }
void BM_RichestSawVoiceCurvedEnvelopes (benchmark::State& state)
{
    curvedSegments = true;
    auto sound = makeSynth (2, true);
    curvedSegments = false;
    runVoice (state, sound, 0x20382);
}
void BM_OscillatorVoiceCurvedEnvelope (benchmark::State& state)
{
    curvedSegments = true;
    auto sound = makeSynth (0, false);
    curvedSegments = false;
    runVoice (state, sound, 0x4002);
}

/** 128 synth voices of a new synth layer's settings (sine, 20 ms rise, 400 ms fall, no filter),
    restarted as they end, mixed as the generator mixes them; the counter is the share of one core
    at 48 kHz. */
void BM_128DefaultSynthVoices (benchmark::State& state)
{
    constexpr int numVoices = 128;
    plvq::TriggerSynth::Ptr synth (new plvq::TriggerSynth (1));
    synth->edit<plvq::TriggerSynth::Settings> ([] (plvq::TriggerSynth::Settings& s) {
        setPoints (s.volumeEnvelope, { { 0, 0 }, { 20, 1 }, { 400, 0 } }, false);
        setPoints (s.modEnvelope, { { 0, 0 } }, false);
        setPoints (s.filterEnvelope, { { 0, 0 } }, false);
    });
    plvq::RenderWorkRows rows;
    rows.ensure (blockSamples);
    std::vector<std::unique_ptr<plvq::ThudraGeneratorVoice>> voices;
    for (int v = 0; v < numVoices; ++v)
        voices.push_back (std::make_unique<plvq::ThudraGeneratorVoice>());
    const auto sources = hitSources();
    std::vector<float> left (blockSamples), right (blockSamples);

    for (auto _ : state)
    {
        for (int v = 0; v < numVoices; ++v)
        {
            auto& voice = *voices[(size_t) v];
            if (! voice.hasSound())
                voice.start (synth.get(), v, false, sources.data(), 0.0, sampleRate, 1.0f + 0.01f * (float) v, 0.5f);
            voice.renderInto (blockSamples, rows, left.data(), right.data());
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    setRate (state, (double) state.iterations() * blockSamples * numVoices);
    // Seconds of audio per second of processing, inverted: the share of one core.
    state.counters["core%"] = benchmark::Counter ((double) state.iterations() * blockSamples / sampleRate / 100.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BaselineCopy (benchmark::State& state)
{
    auto sample = makeSample (false, false);
    const float* data =
        static_cast<const plvq::TriggerSample::Settings&> (sample->getSettings()).sampleAudio->getChannelData (0);
    std::vector<float> out (blockSamples);
    int position = 0;
    for (auto _ : state)
    {
        std::memcpy (out.data(), data + position, sizeof (float) * blockSamples);
        position = (position + blockSamples) % (sampleLength - blockSamples);
        benchmark::DoNotOptimize (out.data());
    }
    setRate (state, (double) state.iterations() * blockSamples);
}
} // namespace

BENCHMARK (BM_PlainMonoSampleVoice);
BENCHMARK (BM_RichestSampleVoice);
BENCHMARK (BM_RichestSampleVoiceCurvedEnvelopes);
BENCHMARK (BM_OscillatorVoice);
BENCHMARK (BM_OscillatorVoiceCurvedEnvelope);
BENCHMARK (BM_NoiseVoice);
BENCHMARK (BM_RichestSawVoice);
BENCHMARK (BM_RichestNoiseVoice);
BENCHMARK (BM_RichestSawVoiceCurvedEnvelopes);
BENCHMARK (BM_128DefaultSynthVoices);
BENCHMARK (BM_BaselineCopy);
BENCHMARK_MAIN();
