// Figures for the detector and the output mix: each sample stage on its own and the whole detector
// path of one 48 kHz stereo chunk (mono mix, input chain with two bands, energy algorithm,
// rectification, hold, decision, output mix; no layers), with the real-time factor on one core.
// Fixed 1024-sample chunks, seeded input: decaying noise bursts (drum-like hits) four times a
// second over a quiet noise floor.
// Run: ./build/bench/bench_detector  (figures go into issue notes, never into pass/fail tests)

#include "dsp/chain/FilterListAudioProcessor.h"
#include "dsp/filters/ThudraFilterFactory.h"
#include "frame/FilterTree.h"
#include "frame/LibraryKeys.h"
#include "processor/detector/DetectorSignal.h"
#include "processor/detector/TriggerDecision.h"
#include "processor/mix/OutputMix.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
// The processor base flushes denormals for every block; the benchmarks run the same way.
struct FlushDenormals
{
    // Holds JUCE's flush-to-zero setting for as long as the object lives. Each benchmark creates
    // it after its setup, just before the timed loop, so the setup itself runs without it.
    juce::ScopedNoDenormals scoped;
};

constexpr double sampleRate = 48000.0;
// Every benchmark in this file processes this many samples per iteration, and reportRealTime
// counts them that way.
constexpr int chunkSamples = 1024;
constexpr int numChunks = 48; // about one second of audio, cycled
// A fixed seed gives every run the same input, so figures from different runs compare the same
// work.
constexpr unsigned seed = 20240612u;

/** Stereo drum-like input: a hit every 12000 samples (decaying noise, 0.8 peak), -60 dB noise. */
struct DrumInput
{
    // Both channels hold numChunks * chunkSamples = 49152 samples, 1.024 s at 48 kHz.
    DrumInput() : left (numChunks * chunkSamples), right (numChunks * chunkSamples)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        for (size_t i = 0; i < left.size(); ++i)
        {
            // At 48 kHz a hit every 12000 samples is four a second. The last hit starts at sample
            // 48000, so when the chunks cycle, the next hit at sample 0 follows it after only 1152
            // samples.
            const auto sinceHit = static_cast<float> (i % 12000);
            // The decay constant is 1500 samples, about 31 ms: at sinceHit 1500 the envelope is
            // 0.8 / e ≈ 0.29, and by 12000 it is 0.8 * e^-8 ≈ 0.00027, close to the noise floor.
            const float hit = 0.8f * std::exp (-sinceHit / 1500.0f);
            left[i] = hit * noise (rng) + 0.001f * noise (rng);
            // The right channel is 0.9 times the left plus its own floor noise, so the mono mix
            // sees strongly correlated channels.
            right[i] = 0.9f * left[i] + 0.001f * noise (rng);
        }
    }

    // The chunk index is wrapped, so callers can keep incrementing it. For example, chunk 50
    // starts at offset 2 * 1024 = 2048. Any c other than 0 selects the right channel.
    const float* channel (int c, int chunk) const
    {
        return (c == 0 ? left : right).data() + static_cast<size_t> (chunk % numChunks) * chunkSamples;
    }

    std::vector<float> left, right;
};

/** The master-gain band and (with two bands) a 4-pole high pass at 60 Hz, steady (fades
    finished). */
struct TwoBandChain
{
    // A numBands of 1 or less builds only the master-gain band.
    explicit TwoBandChain (int numBands = 2)
    {
        filters.appendChild (plvq::createFilterTree (0, nullptr, 1000.0f, 0.0f, 1.0f, 0.71f, 2.0f, 1.0f), nullptr);
        if (numBands > 1)
            filters.appendChild (plvq::createFilterTree (1, nullptr, 60.0f, 0.0f, 1.0f, 0.71f, 4.0f, 1.0f), nullptr);
        // The chain must be prepared before any process call.
        chain = std::make_unique<plvq::FilterListAudioProcessor> (filters, factory);
        chain->prepare (sampleRate, chunkSamples);

        // Warming up needs only a cleared one-channel buffer, because what matters is advancing
        // timeSeconds past the build and fade times.
        juce::AudioBuffer<float> warm (1, chunkSamples);
        warm.clear();
        // 120 calls of 1024 samples reach 122880 / 48000 = 2.56 s.
        for (int i = 0; i < 120; ++i) // 2.5 s: built at 0.3 s, faded in by 0.55 s
            process (warm);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        // The chain receives the time at the start of the block. The time is advanced afterwards,
        // so consecutive calls see contiguous times.
        chain->process (buffer, timeSeconds);
        timeSeconds += buffer.getNumSamples() / sampleRate;
    }

    juce::ValueTree filters { plvq::idFilters };
    plvq::ThudraFilterFactory factory;
    // Declared after the tree and the factory it is built from, the chain is destroyed before
    // them.
    std::unique_ptr<plvq::FilterListAudioProcessor> chain;
    double timeSeconds = 0.0;
};

/** A decision with event and note lists sized for one chunk. */
struct PreparedDecision
{
    PreparedDecision()
    {
        decision.prepare (sampleRate);
        // Both lists are sized from chunkSamples, so no chunk may be longer than 1024 samples.
        events.prepare (TriggerDecision::eventCapacityFor (chunkSamples));
        notes.prepare (TriggerDecision::noteCapacityFor (chunkSamples));
    }

    TriggerDecision decision;
    TriggerEventList events;
    DecisionNoteList notes;
};

// kIsRate divides by the elapsed time, and kInvert turns the result into seconds per sample. If
// 1024 samples take 10 µs, time_per_sample is about 9.8 ns and x_real_time is (1024 / 48000) /
// 10e-6 ≈ 2133.
void reportRealTime (benchmark::State& state, int samplesPerIteration)
{
    state.counters["time_per_sample"] = benchmark::Counter ((double) samplesPerIteration * (double) state.iterations(),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of 48 kHz audio per second of processing.
    state.counters["x_real_time"] = benchmark::Counter ((double) samplesPerIteration * (double) state.iterations() / sampleRate,
                                                        benchmark::Counter::kIsRate);
}

// Returns a fresh vector. It is used only in setup, outside the timed loops.
std::vector<float> monoOf (const DrumInput& input, int chunk)
{
    std::vector<float> mono (chunkSamples);
    const float* channels[] = { input.channel (0, chunk), input.channel (1, chunk) };
    DetectorSignal::mixToMono (mono.data(), channels, 2, chunkSamples);
    return mono;
}

//==============================================================================
void stageMonoMix (benchmark::State& state)
{
    DrumInput input;
    std::vector<float> mono (chunkSamples);
    int chunk = 0;
    FlushDenormals flush;
    for (auto _ : state)
    {
        const float* channels[] = { input.channel (0, chunk), input.channel (1, chunk) };
        DetectorSignal::mixToMono (mono.data(), channels, 2, chunkSamples);
        benchmark::DoNotOptimize (mono.data());
        // Advancing the chunk makes each iteration read new input, so the mix never repeats the
        // same addresses for long.
        ++chunk;
    }
    reportRealTime (state, chunkSamples);
}
BENCHMARK (stageMonoMix);

void stageEnergy (benchmark::State& state)
{
    DrumInput input;
    QuadratureEnvelope envelope;
    // Every iteration processes the same first chunk, while the envelope's state carries over from
    // the previous iteration.
    const auto source = monoOf (input, 0);
    std::vector<float> work (chunkSamples);
    FlushDenormals flush;
    for (auto _ : state)
    {
        // This overload writes out of place, so the source stays unchanged between iterations.
        envelope.process (source.data(), work.data(), chunkSamples);
        benchmark::DoNotOptimize (work.data());
    }
    reportRealTime (state, chunkSamples);
}
BENCHMARK (stageEnergy);

/** Baseline: one generic biquad (direct form I) per sample, the cost of the simplest recursive
    stage of the same length. */
void baselineOneBiquad (benchmark::State& state)
{
    DrumInput input;
    const auto source = monoOf (input, 0);
    std::vector<float> work (chunkSamples);
    // The filter state persists across iterations, as in a running filter.
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // With these signs the recursion is y += 0.6 y1 - 0.2 y2. The poles have magnitude sqrt(0.2) ≈
    // 0.45, so the filter is stable, and its DC gain is 0.8 / 0.6 ≈ 1.33.
    const float b0 = 0.2f, b1 = 0.4f, b2 = 0.2f, a1 = -0.6f, a2 = 0.2f;
    FlushDenormals flush;
    for (auto _ : state)
    {
        for (int i = 0; i < chunkSamples; ++i)
        {
            const float x = source[(size_t) i];
            const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            work[(size_t) i] = y;
        }
        benchmark::DoNotOptimize (work.data());
    }
    reportRealTime (state, chunkSamples);
}
BENCHMARK (baselineOneBiquad);

void stageInputChain (benchmark::State& state)
{
    DrumInput input;
    // The argument is 1 or 2 (see the registration below). A value of 1 measures the master-gain
    // band alone.
    TwoBandChain chain ((int) state.range (0));
    juce::AudioBuffer<float> mono (1, chunkSamples);
    int chunk = 0;
    FlushDenormals flush;
    for (auto _ : state)
    {
        const float* channels[] = { input.channel (0, chunk), input.channel (1, chunk) };
        // The mix is written straight into the buffer, which the chain then filters in place.
        DetectorSignal::mixToMono (mono.getWritePointer (0), channels, 2, chunkSamples);
        chain.process (mono);
        benchmark::DoNotOptimize (mono.getReadPointer (0));
        ++chunk;
    }
    reportRealTime (state, chunkSamples);
}
BENCHMARK (stageInputChain)->ArgName ("bands")->Arg (1)->Arg (2);

void stageRectifyAndHold (benchmark::State& state)
{
    const int algorithm = (int) state.range (0);
    DrumInput input;
    DetectorSignal detector;
    detector.prepare (sampleRate);
    // The hold sees what it sees in the path: the energy envelope or the raw signal.
    std::vector<std::vector<float>> sources;
    QuadratureEnvelope envelope;
    // All 48 chunks are prepared before timing starts. A single envelope runs through them in
    // order, so its state is continuous from one chunk to the next.
    for (int c = 0; c < numChunks; ++c)
    {
        auto mono = monoOf (input, c);
        if (algorithm == 1)
            envelope.process (mono.data(), chunkSamples);
        sources.push_back (mono);
    }
    std::vector<float> work (chunkSamples);
    int chunk = 0;
    FlushDenormals flush;
    for (auto _ : state)
    {
        // condition works in place, so each iteration first copies the unconditioned chunk back.
        // That 1024-float copy falls inside the timed loop.
        work = sources[(size_t) (chunk++ % numChunks)];
        // The first setting is 0 for both arguments, so only the prepared input differs between
        // the two runs.
        detector.condition ({ 0, 20.0f }, work.data(), chunkSamples);
        benchmark::DoNotOptimize (work.data());
    }
    reportRealTime (state, chunkSamples);
}
BENCHMARK (stageRectifyAndHold)->ArgName ("input_of_algorithm")->Arg (0)->Arg (1);

void stageDecision (benchmark::State& state)
{
    DrumInput input;
    DetectorSignal detector;
    detector.prepare (sampleRate);
    std::vector<std::vector<float>> held;
    for (int c = 0; c < numChunks; ++c)
    {
        auto mono = monoOf (input, c);
        // The detector conditions the chunks in order with algorithm 1 once, before timing starts.
        // The decision then reads these held signals without conditioning them again.
        detector.condition ({ 1, 20.0f }, mono.data(), chunkSamples);
        held.push_back (mono);
    }

    PreparedDecision prepared;
    // The bindings refer to the members of prepared, not to copies.
    auto& [decision, events, notes] = prepared;
    TriggerDecision::Settings settings;
    settings.thresholdMinDb = -30.0f;
    settings.retriggerLevelDb = 20.0f;
    const juce::MidiBuffer midi;
    double time = 0.0;
    int chunk = 0;
    FlushDenormals flush;
    for (auto _ : state)
    {
        decision.process (settings, held[(size_t) (chunk++ % numChunks)].data(), chunkSamples, midi, time, events, notes);
        // Time advances by 1024 / 48000 ≈ 21.3 ms per call, so the decision sees continuous time
        // even though the input cycles.
        time += chunkSamples / sampleRate;
        benchmark::DoNotOptimize (events.data());
    }
    reportRealTime (state, chunkSamples);
}
BENCHMARK (stageDecision);

void stageOutputMix (benchmark::State& state)
{
    DrumInput input;
    OutputMix mix;
    mix.prepare (sampleRate, chunkSamples);
    mix.setTargets ({ 0, -6.0f, 0.0f, 100.0f, false });
    std::vector<float> left (chunkSamples), right (chunkSamples), wetLeft (chunkSamples, 0.1f), wetRight (chunkSamples, 0.1f);
    int chunk = 0;
    FlushDenormals flush;
    for (auto _ : state)
    {
        // The mix writes into left and right, so the dry input is copied back before each call.
        std::copy (input.channel (0, chunk), input.channel (0, chunk) + chunkSamples, left.begin());
        std::copy (input.channel (1, chunk), input.channel (1, chunk) + chunkSamples, right.begin());
        float* audio[] = { left.data(), right.data() };
        const float* wet[] = { wetLeft.data(), wetRight.data() };
        mix.process (audio, 2, 2, wet, chunkSamples);
        benchmark::DoNotOptimize (left.data());
        ++chunk;
    }
    reportRealTime (state, chunkSamples);
}
BENCHMARK (stageOutputMix);

//==============================================================================
/** The whole detector path of one stereo chunk, as the block routine runs it. */
void detectorPath (benchmark::State& state)
{
    const int algorithm = (int) state.range (0);
    DrumInput input;
    TwoBandChain chain;
    DetectorSignal detector;
    detector.prepare (sampleRate);
    PreparedDecision prepared;
    auto& [decision, events, notes] = prepared;
    TriggerDecision::Settings settings;
    settings.thresholdMinDb = -30.0f;
    OutputMix mix;
    mix.prepare (sampleRate, chunkSamples);
    mix.setTargets ({ 0, -80.0f, 0.0f, 100.0f, false });

    juce::AudioBuffer<float> audio (2, chunkSamples), wet (2, chunkSamples), mono (1, chunkSamples);
    // The wet buffer stays at zero for the whole run.
    wet.clear();
    const juce::MidiBuffer midi;
    double time = 0.0;
    int chunk = 0;
    long hits = 0;

    FlushDenormals flush;
    for (auto _ : state)
    {
        audio.copyFrom (0, 0, input.channel (0, chunk), chunkSamples);
        audio.copyFrom (1, 0, input.channel (1, chunk), chunkSamples);
        ++chunk;

        // The stages run in the same order as the block routine: mix, input chain, conditioning in
        // place, then the decision reading the conditioned mono signal. The output mix then works
        // on the untouched stereo audio.
        DetectorSignal::mixToMono (mono.getWritePointer (0), audio.getArrayOfReadPointers(), 2, chunkSamples);
        chain.process (mono);
        detector.condition ({ algorithm, 20.0f }, mono.getWritePointer (0), chunkSamples);
        decision.process (settings, mono.getReadPointer (0), chunkSamples, midi, time, events, notes);
        hits += events.size() - 1;
        mix.process (audio.getArrayOfWritePointers(), 2, 2, wet.getArrayOfReadPointers(), chunkSamples);
        time += chunkSamples / sampleRate;
        benchmark::DoNotOptimize (audio.getReadPointer (0));
    }

    // This divides by the seconds of audio processed, not by CPU time. The guard avoids a division
    // by zero when time has not advanced.
    state.counters["events_per_second_of_audio"] = (double) hits / (time > 0.0 ? time : 1.0);
    reportRealTime (state, chunkSamples);
}
// Argument 1 runs the energy algorithm, and it is listed first.
BENCHMARK (detectorPath)->ArgName ("algorithm")->Arg (1)->Arg (0);
} // namespace

// This program builds no processor. Its main, generated by the macro, leaves HOME and the XDG
// folders as they are.
BENCHMARK_MAIN();
