#pragma once

#include "thudra3-host/OfflineHost.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "processor/Thudra3AudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

/** The end-to-end rig shared by the tests that run generated drum files through the offline
    host: file helpers, the fixture that builds and saves a state, the generated drum hits and
    the measurements on the output. Message thread (the test thread). */
namespace endtoend
{
using namespace plvq;

constexpr double sampleRate = 48000.0;

/** A mono WAV file (32-bit float) holding buffer's first channel. */
inline void writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), sampleRate, 1, 32, {}, 0));
    ASSERT_NE(writer, nullptr);
    stream.release();
    ASSERT_TRUE(writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples()));
}

inline juce::AudioBuffer<float> readWav(const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

/** The detector settings and the dynamics of a rig run; the defaults are the product's. */
struct RigSettings
{
    double thresholdMaxDb = 0.0;
    double thresholdMinDb = -40.0;
    double dynamicsPercent = 100.0;
};

/** The end-to-end rig: a drum file and a state written to a temporary folder, run through the
    offline host as the command-line tool would, and the output read back.

    makeState takes the top-level entries of the layer list (layer nodes made by sampleLayer, a
    "synth1" node or an "sgroup" holding several layers in stack mode), completes them through
    the processor's own sample pool as the editor does, and saves the processor's state. */
class EndToEndRig : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    /** A sample layer reading its audio from a WAV file (storage location 1, "filepath"). */
    static juce::ValueTree sampleLayer(const juce::File& wav)
    {
        juce::ValueTree layer(idSample);
        layer.setProperty(idFilePath, wav.getFullPathName(), nullptr);
        layer.setProperty(idStorLoc, 1, nullptr);
        return layer;
    }

    /** A synth layer as the layer list adds one; the pool gives it its sound and its defaults. */
    static juce::ValueTree synthLayer()
    {
        juce::ValueTree layer(idSynth1);
        layer.setProperty(idLabel, "Synth", nullptr);
        return layer;
    }

    /** A group that plays all its layers at every hit ("sgroupmode" 3, stack). */
    static juce::ValueTree stackGroup(const std::vector<juce::ValueTree>& layers)
    {
        juce::ValueTree group(idSGroup);
        group.setProperty(idSGroupMode, 3, nullptr);
        group.setProperty(idLabel, "Stack", nullptr);
        for (const auto& layer : layers)
            group.appendChild(layer.createCopy(), nullptr);
        return group;
    }

    juce::File makeState(const std::vector<juce::ValueTree>& entries, const RigSettings& settings)
    {
        Thudra3AudioProcessor processor;
        auto sampler = processor.stateTree.getChildWithName(idSampler);
        auto list = sampler.getChildWithName(idSList);
        for (const auto& entry : entries)
            list.appendChild(entry.createCopy(), nullptr);
        processor.getSamplePool().syncSounds(false);
        std::function<void(const juce::ValueTree&)> checkLoaded = [&](const juce::ValueTree& node)
        {
            EXPECT_FALSE(node.hasProperty(idSampleNotFound)) << node.getProperty(idFilePath).toString();
            for (const auto& child : node)
                checkLoaded(child);
        };
        checkLoaded(list);

        auto trigParams = processor.stateTree.getChildWithName(idTrig).getChildWithName(idParams);
        trigParams.setProperty(idThresholdMax, settings.thresholdMaxDb, nullptr);
        trigParams.setProperty(idThresholdMin, settings.thresholdMinDb, nullptr);
        sampler.getChildWithName(idParams).setProperty(idDynamics, settings.dynamicsPercent, nullptr);

        juce::MemoryBlock chunk;
        processor.getStateInformation(chunk);
        auto file = folder.getNonexistentChildFile("rig", ".state");
        file.replaceWithData(chunk.getData(), chunk.getSize());
        return file;
    }

    /** The drum file through the host with the state; the output's first channel. */
    std::vector<float> runHost(const juce::File& drums, const juce::File& state)
    {
        OfflineHost::Options options;
        options.input = drums;
        options.output = folder.getNonexistentChildFile("out", ".wav");
        options.stateIn = state;
        options.blockSize = 256;
        const auto result = OfflineHost::run(options);
        EXPECT_TRUE(result.wasOk()) << result.getErrorMessage();
        const auto output = readWav(options.output);
        if (output.getNumChannels() == 0)
            return {};
        return { output.getReadPointer(0), output.getReadPointer(0) + output.getNumSamples() };
    }

    juce::File folder = juce::File::createTempFile("end-to-end");
};

/** One drum hit of the generated file: a 180 Hz cosine decaying with 4 ms, whose first sample is
    its peak, level. */
struct Hit
{
    int position;
    float level;
};

inline juce::AudioBuffer<float> drumTrack(int length, const std::vector<Hit>& hits)
{
    juce::AudioBuffer<float> drums(1, length);
    drums.clear();
    for (const auto& hit : hits)
        for (int i = 0; i < 1920 && hit.position + i < length; ++i)
            drums.setSample(0, hit.position + i,
                            hit.level * (float) (std::exp(-i / (0.004 * sampleRate))
                                                 * std::cos(2.0 * juce::MathConstants<double>::pi * 180.0 * i / sampleRate)));
    return drums;
}

/** The layer's sample: 100 ms of a 997 Hz sine decaying with 15 ms, starting at 0. */
inline juce::AudioBuffer<float> burst()
{
    juce::AudioBuffer<float> sample(1, 4800);
    for (int i = 0; i < sample.getNumSamples(); ++i)
        sample.setSample(0, i, 0.8f * (float) (std::exp(-i / (0.015 * sampleRate))
                                               * std::sin(2.0 * juce::MathConstants<double>::pi * 997.0 * i / sampleRate)));
    return sample;
}

/** The lag (0 .. 128 samples after position) at which the sample correlates most strongly with
    the output. */
inline int findLag(const std::vector<float>& output, int position, const juce::AudioBuffer<float>& sample)
{
    const int n = sample.getNumSamples();
    int bestLag = -1;
    double best = -1.0;
    for (int lag = 0; lag <= 128 && position + lag + n <= (int) output.size(); ++lag)
    {
        double c = 0.0;
        for (int i = 0; i < n; ++i)
            c += (double) output[(size_t) (position + lag + i)] * sample.getSample(0, i);
        if (std::abs(c) > best)
        {
            best = std::abs(c);
            bestLag = lag;
        }
    }
    return bestLag;
}

/** The least-squares gains of the samples in the output from start on (over the longest
    sample's length), and the rest of the output after taking them out, relative to their sum. */
struct Fit
{
    std::vector<double> gains;
    double residual = 1.0;
};

inline Fit fitAt(const std::vector<float>& output, int start, const std::vector<juce::AudioBuffer<float>>& samples)
{
    constexpr size_t maxLayers = 8;
    const size_t k = std::min(samples.size(), maxLayers);
    int n = 0;
    for (const auto& sample : samples)
        n = std::max(n, sample.getNumSamples());
    if (k == 0 || k < samples.size() || start < 0 || start + n > (int) output.size())
        return {};

    auto valueOf = [&](size_t s, int i) { return i < samples[s].getNumSamples() ? (double) samples[s].getSample(0, i) : 0.0; };

    // Normal equations A g = b, solved by Gaussian elimination (k is small and A well conditioned).
    std::vector<std::vector<double>> a(k, std::vector<double>(k + 1, 0.0));
    for (int i = 0; i < n; ++i)
        for (size_t r = 0; r < k; ++r)
        {
            for (size_t c = 0; c < k; ++c)
                a[r][c] += valueOf(r, i) * valueOf(c, i);
            a[r][k] += valueOf(r, i) * output[(size_t) (start + i)];
        }
    for (size_t p = 0; p < k; ++p)
        for (size_t r = p + 1; r < k; ++r)
        {
            const double f = a[r][p] / a[p][p];
            for (size_t c = p; c <= k; ++c)
                a[r][c] -= f * a[p][c];
        }
    Fit fit;
    fit.gains.assign(k, 0.0);
    for (size_t p = k; p-- > 0;)
    {
        double v = a[p][k];
        for (size_t c = p + 1; c < k; ++c)
            v -= a[p][c] * fit.gains[c];
        fit.gains[p] = v / a[p][p];
    }

    double rest = 0.0, model = 0.0;
    for (int i = 0; i < n; ++i)
    {
        double m = 0.0;
        for (size_t s = 0; s < k; ++s)
            m += fit.gains[s] * valueOf(s, i);
        const double e = output[(size_t) (start + i)] - m;
        rest += e * e;
        model += m * m;
    }
    fit.residual = std::sqrt(rest / model);
    return fit;
}

/** The layer gain in dB of a hit of level (linear) by the dynamics law: D (min (d, U) - U). */
inline double lawDb(float level, const RigSettings& settings)
{
    const double hitDb = std::min(20.0 * std::log10((double) level), settings.thresholdMaxDb);
    return settings.dynamicsPercent * 0.01 * (hitDb - settings.thresholdMaxDb);
}

/** The voice of a hit starts one sample after the hit's peak: the detector reports the hit at
    the first sample at which its held signal no longer rises. */
constexpr int hitToVoiceSamples = 1;

/** The largest magnitude in the signal. */
inline float peakOf(const std::vector<float>& signal)
{
    float peak = 0.0f;
    for (const float x : signal)
        peak = std::max(peak, std::abs(x));
    return peak;
}
} // namespace endtoend
