#include "thudra3-host/OfflineHost.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "processor/Thudra3AudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace plvq;

namespace
{
constexpr double sampleRate = 48000.0;

/** A mono WAV file (32-bit float) holding buffer's first channel. */
void writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), sampleRate, 1, 32, {}, 0));
    ASSERT_NE(writer, nullptr);
    stream.release();
    ASSERT_TRUE(writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples()));
}

juce::AudioBuffer<float> readWav(const juce::File& file)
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

juce::AudioBuffer<float> drumTrack(int length, const std::vector<Hit>& hits)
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
juce::AudioBuffer<float> burst()
{
    juce::AudioBuffer<float> sample(1, 4800);
    for (int i = 0; i < sample.getNumSamples(); ++i)
        sample.setSample(0, i, 0.8f * (float) (std::exp(-i / (0.015 * sampleRate))
                                               * std::sin(2.0 * juce::MathConstants<double>::pi * 997.0 * i / sampleRate)));
    return sample;
}

/** The lag (0 .. 128 samples after position) at which the sample correlates most strongly with
    the output. */
int findLag(const std::vector<float>& output, int position, const juce::AudioBuffer<float>& sample)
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

Fit fitAt(const std::vector<float>& output, int start, const std::vector<juce::AudioBuffer<float>>& samples)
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
double lawDb(float level, const RigSettings& settings)
{
    const double hitDb = std::min(20.0 * std::log10((double) level), settings.thresholdMaxDb);
    return settings.dynamicsPercent * 0.01 * (hitDb - settings.thresholdMaxDb);
}

/** The voice of a hit starts one sample after the hit's peak: the detector reports the hit at
    the first sample at which its held signal no longer rises. */
constexpr int hitToVoiceSamples = 1;

/** Gains within 0.001 dB of the law: the level conversions (fastLog2 and fastExp2) were
    measured within 2e-5 dB of it. The rest after taking out the layers' samples was measured
    at 3e-8 of the signal (32-bit float output). */
constexpr double gainToleranceDb = 0.001;
constexpr double residualLimit = 1.0e-6;

float peakOf(const std::vector<float>& signal)
{
    float peak = 0.0f;
    for (const float x : signal)
        peak = std::max(peak, std::abs(x));
    return peak;
}
} // namespace

TEST_F(EndToEndRig, EachDetectedHitPlaysTheSampleAtTheLevelTheDynamicsGive)
{
    // The layer's gain follows the hit through its fixed level rule ("levelmod" 100 %: -60 dB at
    // source value 0, 0 dB at 1) and the level source 1 + D (d - U) / 60 of a hit of d dB, capped
    // at the upper threshold U, with dynamics D; so the layer plays at D (min (d, U) - U) dB. With
    // the product's defaults otherwise (peak detector, a 0 dB input band, dry signal off, wet at
    // 0 dB, a one-point volume envelope at 1, pan centre) the output is that gain times the sample.
    const auto sampleFile = folder.getChildFile("burst.wav");
    const auto sample = burst();
    writeWav(sampleFile, sample);

    const std::vector<Hit> hits { { 4800, 1.0f }, { 19200, 0.5f }, { 33600, 0.25f },
                                  { 48000, 0.1f }, { 62400, 1.5f }, { 76800, 0.05f } };
    const auto drumsFile = folder.getChildFile("drums.wav");
    writeWav(drumsFile, drumTrack(96000, hits));

    const RigSettings cases[] = {
        { 0.0, -40.0, 100.0 },  // the defaults: the gain is the hit's own level
        { 0.0, -40.0, 50.0 },   // half the dynamics: half the dB
        { -6.0, -40.0, 100.0 }, // a lower upper threshold: louder hits are capped there
    };

    for (const auto& settings : cases)
    {
        SCOPED_TRACE(testing::Message() << "upper threshold " << settings.thresholdMaxDb << " dB, dynamics "
                                        << settings.dynamicsPercent << " %");
        const auto output = runHost(drumsFile, makeState({ sampleLayer(sampleFile) }, settings));
        ASSERT_EQ(output.size(), 96000u);

        // The copies found at the hits, and nothing else anywhere in the output.
        std::vector<float> rest = output;
        for (const auto& hit : hits)
        {
            SCOPED_TRACE(testing::Message() << "hit at " << hit.position << ", level " << hit.level);
            const int lag = findLag(output, hit.position, sample);
            ASSERT_EQ(lag, hitToVoiceSamples);
            const auto fit = fitAt(output, hit.position + lag, { sample });
            ASSERT_EQ(fit.gains.size(), 1u);
            EXPECT_GT(fit.gains[0], 0.0);
            EXPECT_NEAR(20.0 * std::log10(std::abs(fit.gains[0])), lawDb(hit.level, settings), gainToleranceDb);
            EXPECT_LT(fit.residual, residualLimit);
            for (int i = 0; i < sample.getNumSamples(); ++i)
                rest[(size_t) (hit.position + lag + i)] -= (float) fit.gains[0] * sample.getSample(0, i);
        }
        EXPECT_LT(peakOf(rest), 1.0e-6f);
    }
}

TEST_F(EndToEndRig, AStackGroupPlaysEachOfItsLayersAtTheGroupsLevel)
{
    // Two sample layers in one stacked group: one entry of the layer list, so every hit plays both
    // layers at the gain of the dynamics law. A test with a synth layer passes synthLayer() here.
    const auto first = burst();
    juce::AudioBuffer<float> second(1, 2400);
    for (int i = 0; i < second.getNumSamples(); ++i)
        second.setSample(0, i, 0.6f * (float) (std::exp(-i / (0.008 * sampleRate))
                                               * std::sin(2.0 * juce::MathConstants<double>::pi * 2411.0 * i / sampleRate)));
    const auto firstFile = folder.getChildFile("first.wav");
    const auto secondFile = folder.getChildFile("second.wav");
    writeWav(firstFile, first);
    writeWav(secondFile, second);

    const std::vector<Hit> hits { { 4800, 0.8f }, { 24000, 0.2f }, { 43200, 0.05f } };
    const auto drumsFile = folder.getChildFile("drums.wav");
    writeWav(drumsFile, drumTrack(60000, hits));

    const RigSettings settings;
    const auto state = makeState({ stackGroup({ sampleLayer(firstFile), sampleLayer(secondFile) }) }, settings);
    const auto output = runHost(drumsFile, state);
    ASSERT_EQ(output.size(), 60000u);

    for (const auto& hit : hits)
    {
        SCOPED_TRACE(testing::Message() << "hit at " << hit.position << ", level " << hit.level);
        const auto fit = fitAt(output, hit.position + hitToVoiceSamples, { first, second });
        ASSERT_EQ(fit.gains.size(), 2u);
        for (const double gain : fit.gains)
            EXPECT_NEAR(20.0 * std::log10(std::abs(gain)), lawDb(hit.level, settings), gainToleranceDb);
        EXPECT_LT(fit.residual, residualLimit);
    }
}
