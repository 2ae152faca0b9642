// Figures for what one plug-in instance costs before it holds a layer: the construction of the
// product's processor with the default state (the Init preset) and its prepare at 48 kHz with
// 512-sample blocks, in CPU time, with the heap it takes. The tests' heap counter, compiled into
// this program (it interposes malloc and its relatives, which operator new and JUCE's HeapBlock
// both go through), gives the peak of the heap during construction and prepare and what stays
// allocated afterwards, above what was allocated before; it weighs the calling thread, where
// both run. Budget: 12 MB and 8 ms per instance. A first instance is made before the benchmarks
// and kept, as a host that already holds one instance; the first instance's own figures
// (process-wide objects included) are printed apart.
// Figures go into issue notes, never into tests.
//
// Run: ./build/bench/bench_instance
// The processor writes its Init preset into the data folder: the program runs with HOME and the
// XDG folders pointed at a temporary folder that it removes at the end.

#include "BenchMain.h"
#include "processor/Thudra3AudioProcessor.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSamples = 512;
constexpr double megabyte = 1024.0 * 1024.0;

std::unique_ptr<Thudra3AudioProcessor> makePreparedInstance()
{
    auto processor = std::make_unique<Thudra3AudioProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    processor->setBusesLayout(layout);
    processor->prepareToPlay(sampleRate, blockSamples);
    return processor;
}

/** Construction and prepare of one more instance; its destruction is not timed. */
void constructAndPrepare(benchmark::State& state)
{
    long long peak = 0;
    long long kept = 0;
    for (auto _ : state)
    {
        std::unique_ptr<Thudra3AudioProcessor> processor;
        {
            const ScopedAllocationCounter heap;
            processor = makePreparedInstance();
            benchmark::DoNotOptimize(processor.get());
            peak = heap.getPeakBytes();
            kept = heap.getNetBytes();
        }

        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
    state.counters["heapPeakMB"] = static_cast<double>(peak) / megabyte;
    state.counters["heapKeptMB"] = static_cast<double>(kept) / megabyte;
}
BENCHMARK(constructAndPrepare)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    const PrivateBenchHome home;
    if (! home.isValid())
        return 1;

    // The calling thread is the message thread, as in the tests.
    juce::MessageManager::getInstance();

    std::unique_ptr<Thudra3AudioProcessor> first;
    long long peak = 0;
    long long kept = 0;
    {
        const ScopedAllocationCounter heap;
        first = makePreparedInstance();
        peak = heap.getPeakBytes();
        kept = heap.getNetBytes();
    }
    std::printf("first instance of the process: heap peak %.2f MB, kept %.2f MB\n",
                static_cast<double>(peak) / megabyte, static_cast<double>(kept) / megabyte);

    const int result = runSelectedBenchmarks(argc, argv);
    first.reset();
    juce::MessageManager::deleteInstance();
    return result;
}
