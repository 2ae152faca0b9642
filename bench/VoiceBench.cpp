// Figures for the voice renderer: one voice rendering 512-sample blocks of a long sample, the
// plain mono sample voice and the richest sample variant built so far (stereo, volume envelope
// that follows the pitch, pan off centre), next to a baseline that only copies the sample.
// Counters report ns per voice-sample. Fixed block size, seeded input.
// Run: ./build/bench/bench_voice  (figures go into issue notes, never into pass/fail tests)

#include "generator/modulation/ModulationIds.h"
#include "generator/sound/TriggerSample.h"
#include "voice/ThudraGeneratorVoice.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSamples = 512;
constexpr int sampleLength = 1 << 20;
constexpr unsigned seed = 20261214u;

plvq::TriggerSample::Ptr makeSample (bool stereo, bool envelope)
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
        s.pan = 0.3f;
        if (envelope)
        {
            s.volumeEnvelope.setNumSegments (3);
            s.volumeEnvelope.segments[1] = plvq::Envelope::Segment::build (false, 5.0, 1.0, 0.2, 0.6, 0.5, 0.9, 44100.0);
            s.volumeEnvelope.segments[2] = plvq::Envelope::Segment::build (false, 1.0e5, 0.5, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 44100.0);
            s.volumeEnvelope.pitchTrack = true;
        }
    });
    return sample;
}

void runVoice (benchmark::State& state, bool stereo, bool envelope)
{
    auto sample = makeSample (stereo, envelope);
    plvq::RenderWorkRows rows;
    rows.ensure (blockSamples);
    plvq::ThudraGenerator::Voice voice;
    std::array<float, plvq::modulationsource::numIds> sources {};
    sources[plvq::modulationsource::levelAbsolute] = 1.0f;

    for (auto _ : state)
    {
        if (! voice.hasSound())
            voice.start (sample.get(), 1, false, sources.data(), 0.0, sampleRate, 1.01f, 1.0f);
        voice.render (blockSamples, rows);
        benchmark::DoNotOptimize (rows[0][blockSamples - 1]);
    }
    state.counters["ns/voice-sample"] = benchmark::Counter ((double) state.iterations() * blockSamples,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["flags"] = (double) voice.getFlags();
}

void BM_PlainMonoSampleVoice (benchmark::State& state) { runVoice (state, false, false); }
void BM_RichestSampleVoice (benchmark::State& state) { runVoice (state, true, true); }

void BM_BaselineCopy (benchmark::State& state)
{
    auto sample = makeSample (false, false);
    const float* data = sample->getSettingsAs<plvq::TriggerSample::Settings>()->sampleAudio->getChannelData (0);
    std::vector<float> out (blockSamples);
    int position = 0;
    for (auto _ : state)
    {
        std::memcpy (out.data(), data + position, sizeof (float) * blockSamples);
        position = (position + blockSamples) % (sampleLength - blockSamples);
        benchmark::DoNotOptimize (out.data());
    }
    state.counters["ns/voice-sample"] = benchmark::Counter ((double) state.iterations() * blockSamples,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (BM_PlainMonoSampleVoice);
BENCHMARK (BM_RichestSampleVoice);
BENCHMARK (BM_BaselineCopy);
BENCHMARK_MAIN();
