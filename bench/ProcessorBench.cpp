// Figures for the trigger processor: the whole detector path of the product's processor through
// processBlock (48 kHz stereo in and out, input chain with 2 bands, energy algorithm, hold,
// decision, output mix, no layers), its stages one by one, a plain peak detector as the
// baseline, and the whole path with 8 sample layers stacked in one group (drum samples at
// 44.1 kHz in a 48 kHz session). Seeded drum-like input; the figure is x_realtime (seconds of
// audio per second of CPU on one core). Figures go into issue notes, never into pass/fail tests.
//
// Run: ./build/bench/bench_processor
// The stacked layers play generated samples. THUDRA3_BENCH_KIT=FOLDER plays the first 8 audio
// files of FOLDER (in name order) instead; THUDRA3_BENCH_STATE=FILE also saves the processor's
// state with those layers to FILE, to run the same set-up through thudra3-host (generated
// samples are then written next to FILE).
// The processor writes its Init preset into the data folder: the program runs with HOME and the
// XDG folders pointed at a temporary folder that it removes at the end.

#include "BenchMain.h"
#include "dsp/chain/FilterListAudioProcessor.h"
#include "dsp/filters/ThudraFilterFactory.h"
#include "frame/FilterTree.h"
#include "frame/LibraryKeys.h"
#include "frame/ParameterHeader.h"
#include "frame/ProductKeys.h"
#include "processor/Thudra3AudioProcessor.h"
#include "processor/detector/DetectorSignal.h"
#include "processor/detector/TriggerDecision.h"
#include "processor/mix/OutputMix.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int inputSeconds = 4;
constexpr unsigned seed = 20240611u;

/** Four hits per second at changing strengths (a falling 180 to 60 Hz body with a noise click,
    60 ms decay) over noise 60 dB down, both channels alike but for the noise. */
juce::AudioBuffer<float> drumInput()
{
    const int length = inputSeconds * static_cast<int>(sampleRate);
    juce::AudioBuffer<float> input(2, length);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-0.001f, 0.001f);
    const float strengths[] = { 1.0f, 0.5f, 0.25f, 0.7f };
    const int spacing = static_cast<int>(sampleRate / 4.0);

    for (int i = 0; i < length; ++i)
    {
        const int hit = i / spacing;
        const double t = static_cast<double>(i - hit * spacing) / sampleRate;
        const double phase = juce::MathConstants<double>::twoPi * (60.0 * t + 120.0 * 0.04 * (1.0 - std::exp(-t / 0.04)));
        const double click = t < 0.005 ? static_cast<double>(noise(rng)) * 400.0 * (1.0 - t / 0.005) : 0.0;
        const auto body = static_cast<float>(strengths[hit % 4] * 0.8 * std::exp(-t / 0.06) * (0.8 * std::sin(phase) + click));
        input.setSample(0, i, body + noise(rng));
        input.setSample(1, i, body + noise(rng));
    }
    return input;
}

void reportRealTime(benchmark::State& state, int samplesPerIteration)
{
    // Seconds of audio per second of CPU: how many times faster than real time.
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(samplesPerIteration) / sampleRate
                                                          * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

/** Host side of the whole-path figures: copies the next block of the looped input into the
    host buffer, as a host hands its block over. */
struct InputLoop
{
    explicit InputLoop(int blockSamples) : input(drumInput()), block(2, blockSamples) {}

    juce::AudioBuffer<float>& next()
    {
        const int n = block.getNumSamples();
        if (position + n > input.getNumSamples())
            position = 0;
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom(channel, 0, input, channel, position, n);
        position += n;
        return block;
    }

    juce::AudioBuffer<float> input;
    juce::AudioBuffer<float> block;
    int position = 0;
};

/** The product's processor in the benchmark configuration; secondBandPoles 0 leaves the default
    gain band alone. */
std::unique_ptr<Thudra3AudioProcessor> makeProcessor(int blockSamples, int triggerAlgorithm, float secondBandPoles)
{
    auto processor = std::make_unique<Thudra3AudioProcessor>();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    processor->setBusesLayout(layout);

    processor->trigTree.getChildWithName(plvq::idParams).setProperty(idTriggerAlgorithm, triggerAlgorithm, nullptr);
    // A high pass that keeps bleed from low instruments out of the detector.
    if (secondBandPoles > 0.0f)
        processor->eqTree.getChildWithName(plvq::idFilters)
            .appendChild(plvq::createFilterTree(1, nullptr, 60.0f, 0.0f, 1.0f, 0.71f, secondBandPoles, 1.0f), nullptr);

    processor->prepareToPlay(sampleRate, blockSamples);
    return processor;
}

/** The whole detector path through processBlock. Arguments: block size, trigger algorithm
    (1 energy, 0 peak), poles of the second band (0: the default gain band only). */
void detectorPath(benchmark::State& state)
{
    const int blockSamples = static_cast<int>(state.range(0));
    auto processor = makeProcessor(blockSamples, static_cast<int>(state.range(1)), static_cast<float>(state.range(2)));
    InputLoop loop(blockSamples);
    juce::MidiBuffer midi;

    // One second first: the new band is built at 0.3 s and has faded in by 0.55 s.
    for (int i = 0; i < static_cast<int>(sampleRate) / blockSamples; ++i)
        processor->processBlock(loop.next(), midi);

    for (auto _ : state)
    {
        auto& block = loop.next();
        processor->processBlock(block, midi);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }

    reportRealTime(state, blockSamples);
}
BENCHMARK(detectorPath)
    ->ArgNames({ "block", "energy", "hpPoles" })
    ->Args({ 512, 1, 4 })
    ->Args({ 1024, 1, 4 })
    ->Args({ 64, 1, 4 })
    ->Args({ 512, 1, 2 })
    ->Args({ 512, 0, 4 })
    ->Args({ 512, 1, 0 });

/** Baseline: the host's copy alone, and a plain per-sample peak detector (louder channel, a
    fixed threshold, a 20 ms hold counter) over the same input. */
void baselinePeakDetector(benchmark::State& state)
{
    const int blockSamples = 512;
    InputLoop loop(blockSamples);
    int holdLeft = 0;
    long hits = 0;

    for (auto _ : state)
    {
        auto& block = loop.next();
        const float* left = block.getReadPointer(0);
        const float* right = block.getReadPointer(1);
        for (int i = 0; i < blockSamples; ++i)
        {
            const float level = std::max(std::abs(left[i]), std::abs(right[i]));
            if (holdLeft > 0)
                --holdLeft;
            else if (level > 0.01f)
            {
                ++hits;
                holdLeft = 960;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    reportRealTime(state, blockSamples);
}
BENCHMARK(baselinePeakDetector);

//==============================================================================
// Sample layers: 8 layers stacked in one group ("sgroupmode" 3), each hit plays all 8.

constexpr double kitSampleRate = 44100.0;
constexpr int numStackedLayers = 8;

/** Drum-like sample number which at 44.1 kHz: a body at a falling frequency and a noise share,
    decaying, from a kick of 0.6 s to a cymbal of 2.5 s; two of the eight are stereo. */
juce::AudioBuffer<float> generatedDrumSample(int which)
{
    struct Shape
    {
        double seconds, bodyHz, noise, decaySeconds;
        int channels;
    };
    const Shape shapes[numStackedLayers] = { { 0.6, 60.0, 0.1, 0.15, 1 },  { 0.4, 200.0, 0.6, 0.08, 1 },
                                             { 0.2, 0.0, 1.0, 0.03, 1 },   { 0.8, 110.0, 0.2, 0.2, 1 },
                                             { 1.0, 90.0, 0.2, 0.25, 1 },  { 0.3, 0.0, 1.0, 0.06, 1 },
                                             { 2.5, 0.0, 1.0, 0.8, 2 },    { 1.5, 0.0, 1.0, 0.5, 2 } };
    const auto& shape = shapes[which];
    const int length = static_cast<int>(shape.seconds * kitSampleRate);
    juce::AudioBuffer<float> sample(shape.channels, length);
    std::mt19937 rng(seed + static_cast<unsigned>(which));
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (int channel = 0; channel < shape.channels; ++channel)
        for (int i = 0; i < length; ++i)
        {
            const double t = static_cast<double>(i) / kitSampleRate;
            const double phase = juce::MathConstants<double>::twoPi * shape.bodyHz * (t + 0.03 * (1.0 - std::exp(-t / 0.03)));
            const double body = (1.0 - shape.noise) * std::sin(phase) + shape.noise * noise(rng);
            sample.setSample(channel, i, static_cast<float>(0.8 * std::exp(-t / shape.decaySeconds) * body));
        }
    return sample;
}

/** The audio files of the stacked layers: the first 8 of THUDRA3_BENCH_KIT, or generated WAV
    files written into folder. Empty when the kit folder holds fewer than 8. */
std::vector<juce::File> stackedSampleFiles(const juce::File& folder)
{
    std::vector<juce::File> files;
    if (const char* kit = std::getenv("THUDRA3_BENCH_KIT"))
    {
        auto found = juce::File(kit).findChildFiles(juce::File::findFiles, false, "*.wav;*.flac;*.aif;*.aiff");
        found.sort();
        for (const auto& file : found)
            if (files.size() < static_cast<size_t>(numStackedLayers))
                files.push_back(file);
        return files.size() == static_cast<size_t>(numStackedLayers) ? files : std::vector<juce::File> {};
    }

    for (int which = 0; which < numStackedLayers; ++which)
    {
        const auto sample = generatedDrumSample(which);
        auto file = folder.getChildFile("stacked-" + juce::String(which) + ".wav");
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream>(file);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
            stream.get(), kitSampleRate, static_cast<unsigned int>(sample.getNumChannels()), 24, {}, 0));
        if (writer == nullptr)
            return {};
        stream.release();
        writer->writeFromAudioSampleBuffer(sample, 0, sample.getNumSamples());
        files.push_back(file);
    }
    return files;
}

/** The whole path through processBlock (512-sample blocks) with the 8 stacked sample layers
    sounding at every hit of the drum input. The counter "energy" (sum of squares of the first
    second's left output) shows that the layers sound, and stays the same across a change that
    keeps the output. */
void stackedSampleLayers(benchmark::State& state)
{
    const char* statePath = std::getenv("THUDRA3_BENCH_STATE");
    const juce::File stateFile = statePath != nullptr ? juce::File::getCurrentWorkingDirectory().getChildFile(statePath)
                                                      : juce::File();
    const juce::File folder = statePath != nullptr ? stateFile.getParentDirectory()
                                                   : juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const auto files = stackedSampleFiles(folder);
    if (files.empty())
    {
        state.SkipWithError("THUDRA3_BENCH_KIT names no folder with 8 audio files");
        return;
    }

    // The layers go into a state that a second processor restores, as the offline host does.
    juce::MemoryBlock chunk;
    {
        Thudra3AudioProcessor editing;
        juce::ValueTree group(idSGroup);
        group.setProperty(idSGroupMode, 3, nullptr);
        group.setProperty(idLabel, "Stack", nullptr);
        for (const auto& file : files)
        {
            juce::ValueTree layer(idSample);
            layer.setProperty(plvq::idFilePath, file.getFullPathName(), nullptr);
            layer.setProperty(idStorLoc, 1, nullptr);
            group.appendChild(layer, nullptr);
        }
        editing.stateTree.getChildWithName(idSampler).getChildWithName(idSList).appendChild(group, nullptr);
        editing.getSamplePool().syncSounds(false);
        for (const auto& layer : group)
            if (layer.hasProperty(idSampleNotFound))
            {
                state.SkipWithError("a sample file could not be read");
                return;
            }
        editing.getStateInformation(chunk);
    }
    if (stateFile != juce::File())
        stateFile.replaceWithData(chunk.getData(), chunk.getSize());

    const int blockSamples = 512;
    auto processor = makeProcessor(blockSamples, 0, 0.0f); // the state sets the detector
    processor->setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    processor->prepareToPlay(sampleRate, blockSamples);

    InputLoop loop(blockSamples);
    juce::MidiBuffer midi;
    double energy = 0.0;
    for (int i = 0; i < static_cast<int>(sampleRate) / blockSamples; ++i)
    {
        auto& block = loop.next();
        processor->processBlock(block, midi);
        for (int j = 0; j < blockSamples; ++j)
            energy += static_cast<double>(block.getSample(0, j)) * block.getSample(0, j);
    }
    state.counters["energy"] = energy;

    for (auto _ : state)
    {
        auto& block = loop.next();
        processor->processBlock(block, midi);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    reportRealTime(state, blockSamples);
}
BENCHMARK(stackedSampleLayers);

//==============================================================================
// The stages on their own, 512-sample blocks.

void stageMonoMixAndInputChain(benchmark::State& state)
{
    InputLoop loop(512);
    juce::ValueTree filters(plvq::idFilters);
    filters.appendChild(plvq::createFilterTree(0, nullptr, 1000.0f, 0.0f, 1.0f, 0.71f, 2.0f, 1.0f), nullptr);
    filters.appendChild(plvq::createFilterTree(1, nullptr, 60.0f, 0.0f, 1.0f, 0.71f, 4.0f, 1.0f), nullptr);
    plvq::ThudraFilterFactory factory;
    plvq::FilterListAudioProcessor chain(filters, factory);
    chain.prepare(sampleRate, 512);

    juce::AudioBuffer<float> mono(1, 512);
    double time = 0.0;
    const auto runOnce = [&] {
        auto& block = loop.next();
        DetectorSignal::mixToMono(mono.getWritePointer(0), block.getArrayOfReadPointers(), 2, 512);
        chain.process(mono, time);
        time += 512.0 / sampleRate;
    };
    for (int i = 0; i < 100; ++i)
        runOnce();

    for (auto _ : state)
    {
        runOnce();
        benchmark::DoNotOptimize(mono.getReadPointer(0));
    }
    reportRealTime(state, 512);
}
BENCHMARK(stageMonoMixAndInputChain);

void stageCondition(benchmark::State& state)
{
    InputLoop loop(512);
    DetectorSignal detector;
    detector.prepare(sampleRate);
    const DetectorSignal::Settings settings { static_cast<int>(state.range(0)), 20.0f };
    std::vector<float> mono(512);

    for (auto _ : state)
    {
        auto& block = loop.next();
        DetectorSignal::mixToMono(mono.data(), block.getArrayOfReadPointers(), 2, 512);
        detector.condition(settings, mono.data(), 512);
        benchmark::DoNotOptimize(mono.data());
    }
    reportRealTime(state, 512);
}
BENCHMARK(stageCondition)->ArgName("energy")->Arg(1)->Arg(0);

void stageDecision(benchmark::State& state)
{
    InputLoop loop(512);
    DetectorSignal detector;
    detector.prepare(sampleRate);
    TriggerDecision decision;
    decision.prepare(sampleRate);
    TriggerEventList events;
    DecisionNoteList notes;
    events.prepare(TriggerDecision::eventCapacityFor(512));
    notes.prepare(TriggerDecision::noteCapacityFor(512));

    // The conditioned signal of the whole input, made once.
    std::vector<float> conditioned(static_cast<size_t>(loop.input.getNumSamples()));
    for (int start = 0; start < loop.input.getNumSamples(); start += 512)
    {
        auto& block = loop.next();
        DetectorSignal::mixToMono(conditioned.data() + start, block.getArrayOfReadPointers(), 2, 512);
        detector.condition({ 1, 20.0f }, conditioned.data() + start, 512);
    }

    const TriggerDecision::Settings settings;
    const juce::MidiBuffer midi;
    int position = 0;
    double time = 0.0;
    for (auto _ : state)
    {
        decision.process(settings, conditioned.data() + position, 512, midi, time, events, notes);
        benchmark::DoNotOptimize(events.data());
        position = (position + 512) % static_cast<int>(conditioned.size());
        time += 512.0 / sampleRate;
    }
    reportRealTime(state, 512);
}
BENCHMARK(stageDecision);

void stageOutputMix(benchmark::State& state)
{
    InputLoop loop(512);
    OutputMix mix;
    mix.prepare(sampleRate, 512);
    OutputMix::Settings settings;
    settings.levelDryDb = -6.0f;
    mix.setTargets(settings);
    juce::AudioBuffer<float> wet(2, 512);
    wet.clear();

    for (auto _ : state)
    {
        auto& block = loop.next();
        mix.process(block.getArrayOfWritePointers(), 2, 2, wet.getArrayOfReadPointers(), 512);
        benchmark::DoNotOptimize(block.getReadPointer(0));
    }
    reportRealTime(state, 512);
}
BENCHMARK(stageOutputMix);
} // namespace

int main(int argc, char** argv)
{
    const PrivateBenchHome home;
    if (! home.isValid())
        return 1;

    // The calling thread is the message thread, as in the tests.
    juce::MessageManager::getInstance();
    const int result = runSelectedBenchmarks(argc, argv);
    juce::MessageManager::deleteInstance();
    return result;
}
