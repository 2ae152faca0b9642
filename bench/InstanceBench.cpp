// Figures for what one plug-in instance costs before it holds a layer: the construction of the
// product's processor with the default state (the Init preset) and its prepare at 48 kHz with
// 512-sample blocks, in CPU time, with the heap it takes. A counting allocator in this program
// (malloc and its relatives, which operator new and JUCE's HeapBlock both go through) gives the
// peak of the heap during construction and prepare and what stays allocated afterwards, above
// what was allocated before. Budget: 12 MB and 8 ms per instance. A first instance is made
// before the benchmarks and kept, as a host that already holds one instance; the first
// instance's own figures (process-wide objects included) are printed apart.
// Figures go into issue notes, never into tests.
//
// Run: ./build/bench/bench_instance
// The processor writes its Init preset into the data folder: the program runs with HOME and the
// XDG folders pointed at a temporary folder that it removes at the end.

#include "BenchMain.h"
#include "processor/Thudra3AudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

//==============================================================================
// The counting allocator: glibc's own functions do the work; the live byte count is the usable
// size of every block, its peak is kept since the last resetPeak.

extern "C"
{
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace
{
std::atomic<long long> liveBytes { 0 };
std::atomic<long long> peakBytes { 0 };

void count(void* block) noexcept
{
    if (block == nullptr)
        return;
    const auto now = liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(block))) +
                     static_cast<long long>(malloc_usable_size(block));
    auto peak = peakBytes.load();
    while (now > peak && ! peakBytes.compare_exchange_weak(peak, now))
    {
    }
}

void uncount(void* block) noexcept
{
    if (block != nullptr)
        liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)));
}

void resetPeak() noexcept { peakBytes.store(liveBytes.load()); }
} // namespace

extern "C"
{
void* malloc(size_t size)
{
    void* block = __libc_malloc(size);
    count(block);
    return block;
}

void* calloc(size_t n, size_t size)
{
    void* block = __libc_calloc(n, size);
    count(block);
    return block;
}

void* realloc(void* old, size_t size)
{
    uncount(old);
    void* block = __libc_realloc(old, size);
    count(block != nullptr ? block : (size != 0 ? old : nullptr));
    return block;
}

void free(void* block)
{
    uncount(block);
    __libc_free(block);
}

void* memalign(size_t alignment, size_t size)
{
    void* block = __libc_memalign(alignment, size);
    count(block);
    return block;
}

void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* block = memalign(alignment, size);
    if (block == nullptr)
        return ENOMEM;
    *out = block;
    return 0;
}
}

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
        const auto before = liveBytes.load();
        resetPeak();
        auto processor = makePreparedInstance();
        benchmark::DoNotOptimize(processor.get());

        state.PauseTiming();
        peak = peakBytes.load() - before;
        kept = liveBytes.load() - before;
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

    const auto before = liveBytes.load();
    resetPeak();
    auto first = makePreparedInstance();
    std::printf("first instance of the process: heap peak %.2f MB, kept %.2f MB\n",
                static_cast<double>(peakBytes.load() - before) / megabyte,
                static_cast<double>(liveBytes.load() - before) / megabyte);

    const int result = runSelectedBenchmarks(argc, argv);
    first.reset();
    juce::MessageManager::deleteInstance();
    return result;
}
