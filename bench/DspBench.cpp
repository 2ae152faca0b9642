// Figures for the filters-and-analysis subsystem: the input filter chain with four bands and one
// spectrum-analyser frame, each next to a simple baseline. Fixed block size, seeded input.
// Run: ./build/bench/bench_dsp  (figures go into issue notes, never into pass/fail tests)

#include "dsp/analysis/RealFft.h"
#include "dsp/analysis/SpectrumAnalyzer.h"
#include "dsp/chain/FilterListAudioProcessor.h"
#include "dsp/filters/BiquadCascadeFilter.h"
#include "dsp/filters/ThudraFilterFactory.h"
#include "frame/FilterTree.h"
#include "frame/LibraryKeys.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSamples = 512;
constexpr unsigned seed = 20240611u;

void fillNoise (juce::AudioBuffer<float>& buffer)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int s = 0; s < buffer.getNumSamples(); ++s)
            buffer.setSample (ch, s, dist (rng));
}

/** The default master-gain band plus a typical detector equaliser: a 4-pole high pass at 60 Hz,
    a +6 dB peak at 2 kHz and a 4-pole low pass at 9 kHz, steady (fades finished). */
struct FourBandChain
{
    FourBandChain()
    {
        filters.appendChild (plvq::createFilterTree (0, nullptr, 1000.0f, 0.0f, 1.0f, 0.71f, 2.0f, 1.0f), nullptr);
        filters.appendChild (plvq::createFilterTree (1, nullptr, 60.0f, 0.0f, 1.0f, 0.71f, 4.0f, 1.0f), nullptr);
        filters.appendChild (plvq::createFilterTree (3, nullptr, 2000.0f, 6.0f, 1.0f, 0.71f, 2.0f, 1.0f), nullptr);
        filters.appendChild (plvq::createFilterTree (2, nullptr, 9000.0f, 0.0f, 1.0f, 0.71f, 4.0f, 1.0f), nullptr);
        chain = std::make_unique<plvq::FilterListAudioProcessor> (filters, factory);
        chain->prepare (sampleRate, blockSamples);

        juce::AudioBuffer<float> warm (2, blockSamples);
        for (int i = 0; i < 200; ++i) // 2.1 s: built at 0.3 s, faded in by 0.55 s
        {
            fillNoise (warm);
            process (warm);
        }
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        chain->process (buffer, timeSeconds);
        timeSeconds += buffer.getNumSamples() / sampleRate;
    }

    /** Sections in use; with onlyActive, those that are not pass-through (the block loops skip
        those). */
    int countSections (bool onlyActive = false) const
    {
        int sections = 0;
        for (int i = 0; i < chain->getNumEntries(); ++i)
            if (auto* cascade = dynamic_cast<const plvq::BiquadCascadeFilter*> (chain->getEntry (i).current.filter.get()))
                for (int k = 0; k < cascade->getCascade().getNumSections(); ++k)
                {
                    const auto& c = cascade->getCascade().getSection (k).current;
                    const bool passThrough = c.b0 == 1.0 && c.b1 == 0.0 && c.b2 == 0.0 && c.a1 == 0.0 && c.a2 == 0.0;
                    sections += onlyActive && passThrough ? 0 : 1;
                }
        return sections;
    }

    juce::ValueTree filters { plvq::idFilters };
    plvq::ThudraFilterFactory factory;
    std::unique_ptr<plvq::FilterListAudioProcessor> chain;
    double timeSeconds = 0.0;
};

void reportPerFrame (benchmark::State& state, int framesPerIteration)
{
    // Inverted rate: seconds per sample frame, printed with an SI prefix (n = nanoseconds).
    state.counters["time_per_frame"] = benchmark::Counter ((double) framesPerIteration * (double) state.iterations(),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void inputChainFourBands (benchmark::State& state)
{
    const int channels = (int) state.range (0);
    FourBandChain chain;
    juce::AudioBuffer<float> input (channels, blockSamples), buffer (channels, blockSamples);
    fillNoise (input);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        chain.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["sections"] = chain.countSections();
    state.counters["active_sections"] = chain.countSections (true);
    reportPerFrame (state, blockSamples);
}
BENCHMARK (inputChainFourBands)->ArgName ("channels")->Arg (2)->Arg (1);

/** Baseline: the same number of biquad sections plus one gain, as a textbook loop (direct form
    I in double precision, sample by sample through every section). */
void baselineNaiveBiquads (benchmark::State& state)
{
    const int channels = (int) state.range (0);
    const int sections = FourBandChain().countSections();
    juce::AudioBuffer<float> input (channels, blockSamples), buffer (channels, blockSamples);
    fillNoise (input);

    struct Section
    {
        double b0 = 0.2, b1 = 0.3, b2 = 0.2, a1 = -0.6, a2 = 0.2;
    };
    const std::vector<Section> cascade ((size_t) sections);
    std::vector<double> memory ((size_t) (4 * sections * channels), 0.0);

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        for (int ch = 0; ch < channels; ++ch)
        {
            float* data = buffer.getWritePointer (ch);
            double* m = memory.data() + 4 * sections * ch;
            for (int s = 0; s < blockSamples; ++s)
            {
                double x = data[s] * 1.0000001;
                for (int k = 0; k < sections; ++k)
                {
                    const auto& c = cascade[(size_t) k];
                    double* st = m + 4 * k;
                    const double y = c.b0 * x + c.b1 * st[0] + c.b2 * st[1] - c.a1 * st[2] - c.a2 * st[3];
                    st[1] = st[0];
                    st[0] = x;
                    st[3] = st[2];
                    st[2] = y;
                    x = y;
                }
                data[s] = (float) x;
            }
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["sections"] = sections;
    reportPerFrame (state, blockSamples);
}
BENCHMARK (baselineNaiveBiquads)->ArgName ("channels")->Arg (2)->Arg (1);

/** One analyser frame: with the hop equal to the FFT size, each push of N samples is one frame
    (ring copy, window, transform, power, decay and peak hold, hand-over of the held spectrum). */
void analyserFrame (benchmark::State& state)
{
    const int size = (int) state.range (0);
    SpectrumAnalyzer analyzer;
    analyzer.setFftSize (size);
    analyzer.setRates (size * 10.0, 10.0);
    analyzer.setDecay (30.0f);

    juce::AudioBuffer<float> input (1, size);
    fillNoise (input);

    for (auto _ : state)
    {
        analyzer.pushSamples (input.getReadPointer (0), size);
        benchmark::DoNotOptimize (analyzer.getHeldSpectrum());
    }
}
BENCHMARK (analyserFrame)->ArgName ("N")->Arg (4096)->Arg (8192)->Arg (16384)->Unit (benchmark::kMicrosecond);

/** Baseline: the bare FFTW transform of the same size, which the frame wraps. */
void baselineBareTransform (benchmark::State& state)
{
    const int size = (int) state.range (0);
    plvq::RealFft fft (size, state.range (1) != 0 ? plvq::RealFft::Planning::measure : plvq::RealFft::Planning::estimate);
    juce::AudioBuffer<float> input (1, size);
    fillNoise (input);
    std::copy (input.getReadPointer (0), input.getReadPointer (0) + size, fft.getInput());

    for (auto _ : state)
    {
        fft.perform();
        benchmark::DoNotOptimize (fft.getOutput());
    }
}
BENCHMARK (baselineBareTransform)->ArgNames ({ "N", "measured" })->ArgsProduct ({ { 4096, 8192, 16384 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);

/** Point reduction for the display (message thread, once per timer tick). */
void analyserPoints (benchmark::State& state)
{
    SpectrumAnalyzer analyzer;
    juce::AudioBuffer<float> input (1, 8192);
    fillNoise (input);
    analyzer.pushSamples (input.getReadPointer (0), 8192);
    std::vector<SpectrumAnalyzer::Point> points;
    points.reserve (4096);

    for (auto _ : state)
    {
        analyzer.getSpectrumPoints (points, 20.0f, 20000.0f, 400.0f);
        benchmark::DoNotOptimize (points.data());
    }
}
BENCHMARK (analyserPoints)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
