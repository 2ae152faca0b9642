/*
 * Tests the processor frame through BaseTestProcessor, which records each chunk it processes
 * (size, offset, MIDI) and writes each sample's host position into the buffer. Host blocks are cut
 * into in-place chunks of at most 1024 samples, with MIDI retimed per chunk, denormals flushed
 * inside and the caller's floating-point mode restored after. A soft bypass crossfades from
 * processed to dry audio over trunc(sampleRate * 0.04) samples and is compared sample by sample
 * with FadeModel. The dry path passes the inputs through and silences extra outputs, and
 * prepareToPlay writes the stream settings into the params tree.
 */
#include "BaseTestProcessor.h"
#include "frame/LibraryKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** JUCE's gain ramp adds a single-precision increment once per sample, so over a chunk of up to
    1024 samples the gain drifts from the exact line by a few float rounding steps. */
constexpr double fadeTolerance = 2.0e-5;

//==============================================================================
// Chunking

struct ChunkCase
{
    // Host block size; expectedChunks lists the chunk sizes in order, and their offsets are the
    // running sum.
    int blockSamples;
    std::vector<int> expectedChunks;
};

class BlockCutting : public ::testing::TestWithParam<ChunkCase>
{
};

TEST_P(BlockCutting, ChunksOfAtMost1024SamplesProcessedInPlace)
{
    const auto& param = GetParam();
    BaseTestProcessor processor;
    processor.prepareToPlay(44100.0, param.blockSamples);

    juce::AudioBuffer<float> buffer(2, param.blockSamples);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    // For 2500 samples the chunks are 1024, 1024 and 452, at offsets 0, 1024 and 2048.
    ASSERT_EQ(processor.chunks.size(), param.expectedChunks.size());
    int offset = 0;
    for (size_t i = 0; i < param.expectedChunks.size(); ++i)
    {
        EXPECT_EQ(processor.chunks[i].numSamples, param.expectedChunks[i]) << "chunk " << i;
        EXPECT_EQ(processor.chunks[i].offset, offset) << "chunk " << i;
        offset += param.expectedChunks[i];
    }

    // Each chunk wrote its samples' positions in the host block: the chunks refer to the host's
    // memory at the right place, with nothing skipped or written twice.
    for (int channel = 0; channel < 2; ++channel)
        for (int n = 0; n < param.blockSamples; ++n)
            ASSERT_EQ(buffer.getSample(channel, n), static_cast<float>(n)) << "channel " << channel << " sample " << n;
}

// A zero-sample block still yields one empty chunk, and sizes one past a multiple of 1024 leave a
// one-sample tail.
INSTANTIATE_TEST_SUITE_P(Sizes,
                         BlockCutting,
                         ::testing::Values(ChunkCase { 0, { 0 } },
                                           ChunkCase { 1, { 1 } },
                                           ChunkCase { 1024, { 1024 } },
                                           ChunkCase { 1025, { 1024, 1 } },
                                           ChunkCase { 2048, { 1024, 1024 } },
                                           ChunkCase { 2500, { 1024, 1024, 452 } },
                                           ChunkCase { 4097, { 1024, 1024, 1024, 1024, 1 } }));

TEST(BlockCutting, MidiIsRetimedToEachChunkAndHostBufferIsUntouched)
{
    BaseTestProcessor processor;
    processor.prepareToPlay(44100.0, 2500);

    // Note numbers identify the events: (host position, note).
    const std::vector<std::pair<int, int>> events { { 0, 10 },    { 1023, 11 }, { 1024, 12 }, { 1030, 13 },
                                                    { 1030, 14 }, { 2047, 15 }, { 2048, 16 }, { 2499, 17 },
                                                    { 2500, 18 }, { 4000, 19 } };
    juce::MidiBuffer midi;
    for (const auto& [position, note] : events)
        midi.addEvent(juce::MidiMessage::noteOn(1, note, 0.5f), position);
    // Kept to check that retiming neither empties nor grows the host's buffer.
    const auto hostEventsBefore = midi.getNumEvents();

    juce::AudioBuffer<float> buffer(2, 2500);
    buffer.clear();
    processor.processBlock(buffer, midi);

    // 1024 becomes 0 in the second chunk, 1030 becomes 6, 2048 becomes 0 in the third and 2499
    // becomes 451; the events at 2500 and 4000 lie past the block and appear in no chunk.
    ASSERT_EQ(processor.chunks.size(), 3u);
    using Events = std::vector<std::pair<int, int>>;
    EXPECT_EQ(processor.chunks[0].midi, (Events { { 0, 10 }, { 1023, 11 } }));
    EXPECT_EQ(processor.chunks[1].midi, (Events { { 0, 12 }, { 6, 13 }, { 6, 14 }, { 1023, 15 } }));
    EXPECT_EQ(processor.chunks[2].midi, (Events { { 0, 16 }, { 451, 17 } })); // 2500 and beyond: no chunk
    EXPECT_EQ(midi.getNumEvents(), hostEventsBefore);
}

// A block that fits one chunk exactly keeps its event at 1023 unshifted.
TEST(BlockCutting, ABlockOf1024PassesTheHostMidiUnchanged)
{
    BaseTestProcessor processor;
    processor.prepareToPlay(48000.0, 1024);

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 40, 0.5f), 1023);
    juce::AudioBuffer<float> buffer(2, 1024);
    processor.processBlock(buffer, midi);

    ASSERT_EQ(processor.chunks.size(), 1u);
    EXPECT_EQ(processor.chunks[0].midi, (std::vector<std::pair<int, int>> { { 1023, 40 } }));
}

TEST(BlockCutting, DoublePrecisionChunksTheSameWay)
{
    BaseTestProcessor processor;
    processor.prepareToPlay(44100.0, 2500);
    juce::AudioBuffer<double> buffer(2, 2500);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    // The double-precision path cuts 2500 into the same chunks, and its last sample still holds
    // its position, 2499.
    ASSERT_EQ(processor.chunks.size(), 3u);
    EXPECT_EQ(processor.chunks[2].numSamples, 452);
    EXPECT_EQ(buffer.getSample(1, 2499), 2499.0);
}

TEST(BlockCutting, DenormalsAreFlushedInsideAndTheModeIsRestoredAfter)
{
    struct DenormalProbe : BaseTestProcessor
    {
        using BaseTestProcessor::process;
        // Declaring this one override hides the other process overloads by name, which is why the
        // using-declaration above brings them back.
        void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            // volatile keeps the product from being worked out at compile time; 1e-38 * 1e-3 is
            // about 1e-41, below the smallest normal float, so it becomes zero only under
            // flush-to-zero.
            volatile float tiny = 1.0e-38f;
            sawFlushedResult = (tiny * 1.0e-3f) == 0.0f;
            buffer.clear();
        }
        bool sawFlushedResult = false;
    } processor;

    processor.prepareToPlay(44100.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    EXPECT_TRUE(processor.sawFlushedResult);
    // Outside processBlock the same product must be a nonzero denormal again.
    volatile float tiny = 1.0e-38f;
    EXPECT_NE(tiny * 1.0e-3f, 0.0f) << "the caller's floating-point mode was not restored";
}

//==============================================================================
// Soft bypass

/** The soft bypass as a plain per-sample model: the switch is read at each chunk start; a new
    target starts a fade of `length` samples from the current gain; gain moves by one step per
    sample; output = processed * (1 - gain) + dry * gain. */
struct FadeModel
{
    // Fade length in samples, trunc(sampleRate * 0.04) and at least 1.
    double length;
    double gain = 0.0, target = 0.0, step = 0.0;
    int left = 0;

    void readSwitch(bool on)
    {
        const double newTarget = on ? 1.0 : 0.0;
        // An unchanged switch leaves a running fade alone.
        if (newTarget != target)
        {
            target = newTarget;
            // The step is taken from the current gain, so a reversal at gain 0.5 with length 1764
            // heads back to 0 at -0.5 / 1764 per sample over a full 1764 samples.
            step = (target - gain) / length;
            left = static_cast<int>(length);
        }
    }

    double next(double processed, double dry)
    {
        // The output uses the gain before this sample's step, so the first sample of a fade is
        // still wholly at the old mix.
        const double out = processed * (1.0 - gain) + dry * gain;
        if (left > 0)
        {
            gain += step;
            // The last step snaps to the target, dropping the rounding built up by adding the step
            // length times.
            if (--left == 0)
                gain = target;
        }
        return out;
    }
};

struct FadeCase
{
    const char* name;
    double sampleRate;
    int blockSamples;
    int totalSamples;
    std::vector<std::pair<int, bool>> switches; ///< (host sample at which the switch is set, on)
    // How many fades the processor reports as having reached their target; a fade cut short by a
    // reversal does not count.
    int expectedFadesFinished;
    /** No bypass parameter: the host switches by calling processBlockBypassed (as LV2 hosts do
        with their enabled port), and the first block starts settled in the host's choice. */
    bool byHostCall = false;
};

class BypassCrossfade : public ::testing::TestWithParam<FadeCase>
{
};


TEST_P(BypassCrossfade, OutputFollowsTheLinearFadeModel)
{
    const auto& param = GetParam();
    // The second argument gives the processor a bypass parameter, except when the host switches by
    // calling processBlockBypassed.
    BaseTestProcessor processor(0, ! param.byHostCall);
    // Processed output is the constant 0.25, so each sample reads as 0.25 * (1 - gain) + dry *
    // gain.
    processor.useProcessedValue = true;
    processor.processedValue = 0.25f;
    processor.prepareToPlay(param.sampleRate, param.blockSamples);

    // At 44.1 kHz this gives 1764 samples; at 10 Hz trunc gives 0 and the max raises it to 1.
    FadeModel model { std::max(1.0, std::trunc(param.sampleRate * 0.04)) };
    constexpr double dryLeft = 1.0, dryRight = -0.5;

    size_t nextSwitch = 0;
    bool bypassed = false;
    juce::MidiBuffer midi;
    for (int blockStart = 0; blockStart < param.totalSamples; blockStart += param.blockSamples)
    {
        // Switches take effect only at block starts here, and every case puts them on a block
        // boundary, such as 882 with 441-sample blocks.
        while (nextSwitch < param.switches.size() && param.switches[nextSwitch].first <= blockStart)
            bypassed = param.switches[nextSwitch++].second;
        // With host calls the first block starts settled in the host's choice, so the model starts
        // there too instead of fading from 0.
        if (param.byHostCall && blockStart == 0)
            model.gain = model.target = bypassed ? 1.0 : 0.0;
        if (! param.byHostCall)
            processor.bypassSwitch->value = bypassed ? 1.0f : 0.0f;

        const int numSamples = std::min(param.blockSamples, param.totalSamples - blockStart);
        juce::AudioBuffer<float> buffer(2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            buffer.setSample(0, i, static_cast<float>(dryLeft));
            buffer.setSample(1, i, static_cast<float>(dryRight));
        }
        if (param.byHostCall && bypassed)
            processor.processBlockBypassed(buffer, midi);
        else
            processor.processBlock(buffer, midi);

        for (int i = 0; i < numSamples; ++i)
        {
            // The processor reads the switch at each chunk start, every 1024 samples into the host
            // block; shorter blocks read it only at their first sample.
            if (i % 1024 == 0)
                model.readSwitch(bypassed);
            const double gainBefore = model.gain;
            const double expectedLeft = 0.25 * (1.0 - gainBefore) + dryLeft * gainBefore;
            const double expectedRight = 0.25 * (1.0 - gainBefore) + dryRight * gainBefore;
            // Only advances the model's gain; the expected values above were taken from the gain
            // before this step.
            model.next(0.25, dryLeft);
            ASSERT_NEAR(buffer.getSample(0, i), expectedLeft, fadeTolerance) << "sample " << blockStart + i;
            ASSERT_NEAR(buffer.getSample(1, i), expectedRight, fadeTolerance) << "sample " << blockStart + i;
        }
    }

    EXPECT_EQ(processor.fadesFinished, param.expectedFadesFinished);
    // The processor's final gain must also match the model, not just its output.
    EXPECT_NEAR(processor.bypassFade.gain, model.gain, 1.0e-9);
}

// ReversedTwice turns back at sample 600 and again at 1200, so only its last fade ends;
// HostCallBypassedFromTheStart counts one fade, the return at 2048, because it starts settled.
INSTANTIATE_TEST_SUITE_P(
    Cases,
    BypassCrossfade,
    ::testing::Values(
        // 1764 samples at 44.1 kHz: all of the first 1024 block and 740 of the second.
        FadeCase { "On44k1Blocks1024", 44100.0, 1024, 4096, { { 0, true } }, 1 },
        FadeCase { "On48kBlocks512", 48000.0, 512, 4096, { { 0, true } }, 1 },
        // Host blocks longer than a chunk: the fade runs across chunks of one block.
        FadeCase { "On96kBlocks2500", 96000.0, 2500, 10000, { { 0, true } }, 1 },
        FadeCase { "OnThenOff", 44100.0, 256, 8192, { { 0, true }, { 4096, false } }, 2 },
        // Reversal halfway: back from 0.5 to 0 over a full length again.
        FadeCase { "ReversedHalfway", 44100.0, 441, 6000, { { 0, true }, { 882, false } }, 1 },
        // Reversed twice inside fades, with odd block sizes.
        FadeCase { "ReversedTwice", 44100.0, 300, 9000, { { 0, true }, { 600, false }, { 1200, true } }, 1 },
        FadeCase { "NoSwitchNoFade", 44100.0, 512, 2048, {}, 0 },
        FadeCase { "HostCallOnThenOff", 44100.0, 256, 8192, { { 256, true }, { 4096, false } }, 2, true },
        FadeCase { "HostCallReversedHalfway", 48000.0, 480, 6000, { { 480, true }, { 1440, false } }, 1, true },
        // Bypassed from the first block on: dry from sample 0, no fade.
        FadeCase { "HostCallBypassedFromTheStart", 44100.0, 512, 4096, { { 0, true }, { 2048, false } }, 1, true }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// 882 is half of 1764, so the first block stops at gain 0.5; the reversal restarts a full 1764
// samples, leaving 882 after the second block at gain 0.25, and the third block ends the fade at
// exactly 0.
TEST(BypassCrossfade, ReversalReturnsFromHalfOverAFullLength)
{
    BaseTestProcessor processor(0, true);
    processor.prepareToPlay(44100.0, 882);
    juce::AudioBuffer<float> buffer(2, 882);
    juce::MidiBuffer midi;

    processor.bypassSwitch->value = 1.0f;
    processor.processBlock(buffer, midi);
    EXPECT_NEAR(processor.bypassFade.gain, 0.5, 1.0e-12);

    processor.bypassSwitch->value = 0.0f;
    processor.processBlock(buffer, midi);
    EXPECT_DOUBLE_EQ(processor.bypassFade.samplesLeft, 1764.0 - 882.0);
    EXPECT_NEAR(processor.bypassFade.step, -0.5 / 1764.0, 1.0e-15);
    EXPECT_NEAR(processor.bypassFade.gain, 0.25, 1.0e-12);

    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.bypassFade.gain, 0.0);
    EXPECT_EQ(processor.bypassFade.samplesLeft, 0.0);
    EXPECT_EQ(processor.fadesFinished, 1);
}

// 1024 of the 1764 samples fit in the first block, leaving 740; the second block ends the fade and
// is still processed, while the third, settled bypassed, skips processing.
TEST(BypassCrossfade, AFadeOf1764SamplesFinishesInTheSecond1024Block)
{
    BaseTestProcessor processor(0, true);
    processor.prepareToPlay(44100.0, 1024);
    juce::AudioBuffer<float> buffer(2, 1024);
    juce::MidiBuffer midi;

    processor.bypassSwitch->value = 1.0f;
    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.fadesFinished, 0);
    EXPECT_EQ(processor.bypassFade.samplesLeft, 740.0);

    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.fadesFinished, 1);
    EXPECT_EQ(processor.bypassFade.gain, 1.0);
    EXPECT_EQ(processor.chunks.size(), 2u) << "processed while fading";

    processor.processBlock(buffer, midi);
    EXPECT_EQ(processor.fadesFinished, 1);
    EXPECT_EQ(processor.chunks.size(), 2u) << "not processed once settled bypassed";
}

// For example 96000 gives 3840 and 10 gives 1; prepare reports a block size of 1024 even though
// the host asked for 512.
TEST(BypassCrossfade, FadeLengthFollowsTheSampleRate)
{
    const std::pair<double, double> cases[] = { { 44100.0, 1764.0 }, { 48000.0, 1920.0 }, { 96000.0, 3840.0 },
                                                { 22050.0, 882.0 },  { 10.0, 1.0 } };
    for (const auto& [sampleRate, length] : cases)
    {
        BaseTestProcessor processor(0, true);
        processor.prepareToPlay(sampleRate, 512);
        EXPECT_EQ(processor.bypassFade.length, length) << sampleRate;
        EXPECT_EQ(processor.preparedBlockSize, 1024) << "prepare always sees the chunk size";
    }
}

// Bypassed before prepare, the processor starts fully dry: no chunk is processed, no fade runs and
// the input passes through as it was.
TEST(BypassCrossfade, PreparedWhileBypassedStartsFullyDryWithoutProcessing)
{
    BaseTestProcessor processor(0, true);
    processor.bypassSwitch->value = 1.0f;
    processor.prepareToPlay(44100.0, 512);

    juce::AudioBuffer<float> buffer(2, 512);
    for (int i = 0; i < 512; ++i)
    {
        buffer.setSample(0, i, 0.3f);
        buffer.setSample(1, i, -0.3f);
    }
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    EXPECT_TRUE(processor.chunks.empty());
    EXPECT_EQ(processor.fadesFinished, 0);
    EXPECT_EQ(buffer.getSample(0, 511), 0.3f);
    EXPECT_EQ(buffer.getSample(1, 0), -0.3f);
}

// Without a bypass parameter processBlock always processes, and sample 100 holding 100 shows that
// the chunk wrote its positions.
TEST(BypassCrossfade, WithoutBypassParameterProcessBlockNeverFades)
{
    BaseTestProcessor processor;
    processor.prepareToPlay(44100.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    EXPECT_EQ(processor.chunks.size(), 1u);
    EXPECT_EQ(processor.bypassFade.gain, 0.0);
    EXPECT_EQ(buffer.getSample(0, 100), 100.0f);
}

//==============================================================================
// Dry path

struct DryCase
{
    const char* name;
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    bool withBypassParameter;
    std::vector<float> expectedRightOrEmpty; ///< empty: the buffer has one channel
};

class DryPath : public ::testing::TestWithParam<DryCase>
{
};

TEST_P(DryPath, BypassedOutputIsTheInputWithSilentExtraOutputs)
{
    const auto& param = GetParam();
    // With or without a parameter, processBlockBypassed must pass the input through without
    // processing.
    BaseTestProcessor processor(0, param.withBypassParameter);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(param.input);
    layout.outputBuses.add(param.output);
    ASSERT_TRUE(processor.setBusesLayout(layout));

    if (processor.bypassSwitch != nullptr)
        processor.bypassSwitch->value = 1.0f;
    processor.prepareToPlay(44100.0, 64);

    // The host buffer has as many channels as the wider side; a channel beyond the inputs holds
    // whatever the host left in it.
    const int numChannels = std::max(param.input.size(), param.output.size());
    juce::AudioBuffer<float> buffer(numChannels, 64);
    for (int i = 0; i < 64; ++i)
    {
        // The right channel is filled with 0.7: kept when it is a real input, cleared to 0 when it
        // is only an extra output.
        buffer.setSample(0, i, 0.5f);
        if (numChannels > 1)
            buffer.setSample(1, i, 0.7f);
    }

    juce::MidiBuffer midi;
    processor.processBlockBypassed(buffer, midi);

    EXPECT_TRUE(processor.chunks.empty());
    EXPECT_EQ(buffer.getSample(0, 0), 0.5f);
    EXPECT_EQ(buffer.getSample(0, 63), 0.5f);
    if (! param.expectedRightOrEmpty.empty())
    {
        EXPECT_EQ(buffer.getSample(1, 0), param.expectedRightOrEmpty[0]);
        EXPECT_EQ(buffer.getSample(1, 63), param.expectedRightOrEmpty[0]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts,
    DryPath,
    ::testing::Values(
        DryCase { "MonoToMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true, {} },
        DryCase { "MonoToStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), true, { 0.0f } },
        DryCase { "StereoToStereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true, { 0.7f } },
        DryCase { "MonoToStereoNoParameter", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false,
                  { 0.0f } },
        DryCase { "StereoNoParameter", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), false,
                  { 0.7f } }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// At sample 882 the gain is 0.5, so left is 0.25 * 0.5 + 1.0 * 0.5 = 0.625, and right, whose dry
// signal replaces the host's 0.7 with silence, is 0.125.
TEST(DryPath, MonoToStereoFadeBlendsTowardsASilentRightChannel)
{
    BaseTestProcessor processor(0, true);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::mono());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    ASSERT_TRUE(processor.setBusesLayout(layout));
    processor.useProcessedValue = true;
    processor.processedValue = 0.25f;
    processor.prepareToPlay(44100.0, 2048);

    juce::AudioBuffer<float> buffer(2, 2048);
    for (int i = 0; i < 2048; ++i)
    {
        buffer.setSample(0, i, 1.0f);
        buffer.setSample(1, i, 0.7f);
    }
    processor.bypassSwitch->value = 1.0f;
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    // Halfway through the fade: half processed, half dry; the dry right channel is silence.
    EXPECT_NEAR(buffer.getSample(0, 882), 0.25 * 0.5 + 1.0 * 0.5, fadeTolerance);
    EXPECT_NEAR(buffer.getSample(1, 882), 0.25 * 0.5, fadeTolerance);
    // After the fade (1764 samples): dry only.
    EXPECT_EQ(buffer.getSample(0, 2000), 1.0f);
    EXPECT_EQ(buffer.getSample(1, 2000), 0.0f);
}

// The block size 333 goes unchecked; the layout gives 1 input and 2 output channels, and the
// wrapper type need only be present.
TEST(DryPath, PrepareWritesTheStreamSettingsIntoParams)
{
    BaseTestProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::mono());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    ASSERT_TRUE(processor.setBusesLayout(layout));
    processor.prepareToPlay(96000.0, 333);

    EXPECT_EQ(static_cast<double>(processor.paramsTree.getProperty(plvq::idSampleRate)), 96000.0);
    EXPECT_EQ(static_cast<int>(processor.paramsTree.getProperty(plvq::idNumInCh)), 1);
    EXPECT_EQ(static_cast<int>(processor.paramsTree.getProperty(plvq::idNumOutCh)), 2);
    EXPECT_TRUE(processor.paramsTree.hasProperty(plvq::idWrapperType));
    EXPECT_EQ(processor.preparedSampleRate, 96000.0);
}
} // namespace
