// Figures for the synth voices' sources: one oscillator or noise source filling 512-sample blocks
// as a render loop does (value, then the phase advance; noise, then its high pass over the block
// at a steady cutoff), next to baselines: a sine from the library's std::sin and a naive saw.
// Counters report ns per sample. Fixed block size, seeded noise.
// Run: ./build/bench/bench_source  (figures go into issue notes, never into pass/fail tests)

#include "voice/PolyBLEP.h"
#include "voice/VoiceNoise.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSamples = 512;
constexpr double frequencyHz = 5000.0;

void setNsPerSample (benchmark::State& state)
{
    state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations() * blockSamples,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <int code>
void BM_Oscillator (benchmark::State& state)
{
    plvq::PolyBLEP osc;
    osc.setSampleRate (sampleRate);
    osc.startWaveform (code == plvq::PolyBLEP::sawCode ? 2 : 0);
    std::vector<float> out (blockSamples);
    const float rate = 1.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSamples; ++i)
        {
            out[(size_t) i] = osc.getValue<code>();
            osc.advance (rate, frequencyHz);
        }
        benchmark::DoNotOptimize (out.data());
    }
    setNsPerSample (state);
}

template <int colour>
void BM_Noise (benchmark::State& state)
{
    plvq::VoiceNoise noise;
    noise.random.setSeed (20261214);
    noise.start (sampleRate, 440.0, 1.0f);
    std::vector<float> out (blockSamples);
    int counter = 1;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSamples; ++i)
        {
            out[(size_t) i] = noise.next<colour>();
            if (counter == 0)
                noise.highpass.controlTick (440.0, 1.0f, out.data(), i);
            counter = (counter + 1) & 31;
        }
        noise.highpass.finishBlock (out.data(), blockSamples);
        benchmark::DoNotOptimize (out.data());
    }
    setNsPerSample (state);
}

void BM_BaselineLibrarySine (benchmark::State& state)
{
    std::vector<float> out (blockSamples);
    double phase = 0.0;
    const double increment = frequencyHz / sampleRate;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSamples; ++i)
        {
            out[(size_t) i] = (float) std::sin (phase * 6.2831853071795862);
            phase += increment;
            phase -= (double) (int) phase;
        }
        benchmark::DoNotOptimize (out.data());
    }
    setNsPerSample (state);
}

void BM_BaselineNaiveSaw (benchmark::State& state)
{
    std::vector<float> out (blockSamples);
    double phase = 0.0;
    const double increment = frequencyHz / sampleRate;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSamples; ++i)
        {
            out[(size_t) i] = (float) (1.0 - 2.0 * phase);
            phase += increment;
            phase -= (double) (int) phase;
        }
        benchmark::DoNotOptimize (out.data());
    }
    setNsPerSample (state);
}
} // namespace

BENCHMARK (BM_Oscillator<plvq::PolyBLEP::sineCode>)->Name ("BM_SineOscillator");
BENCHMARK (BM_Oscillator<plvq::PolyBLEP::triangleCode>)->Name ("BM_TriangleOscillator");
BENCHMARK (BM_Oscillator<plvq::PolyBLEP::squareCode>)->Name ("BM_SquareOscillator");
BENCHMARK (BM_Oscillator<plvq::PolyBLEP::sawCode>)->Name ("BM_SawOscillator");
BENCHMARK (BM_Noise<plvq::renderflags::whiteNoise>)->Name ("BM_WhiteNoiseHighpassed");
BENCHMARK (BM_Noise<plvq::renderflags::brownNoise>)->Name ("BM_BrownNoiseHighpassed");
BENCHMARK (BM_Noise<plvq::renderflags::pinkNoise>)->Name ("BM_PinkNoiseHighpassed");
BENCHMARK (BM_BaselineLibrarySine);
BENCHMARK (BM_BaselineNaiveSaw);
BENCHMARK_MAIN();
