#include "generator/preview/SamplePreviewPlayer.h"

#include "sound/sample/SampleAudioFormats.h"
#include "sound/sample/SampleTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** Files are kept within the first 32768 host-rate samples, which playFile reads itself: the tests
    render far faster than real time and would otherwise outrun the reading thread. */
struct PreviewFile
{
    double sampleRate = 44100.0;
    std::vector<float> amplitudes { 0.5f }; // one cosine per channel
    double seconds = 0.3;
    double frequencyHz = 1000.0;
    int bits = 24;
};

class SamplePreviewPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        addSampleAudioFormats (formats);
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("thudra3-preview-test", "");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** Writes a cosine (it starts at its peak, so a lost beginning shows) per channel. */
    juce::File writeWav (const juce::String& name, const PreviewFile& signal, const std::vector<int>& nonFiniteAt = {})
    {
        const int channels = (int) signal.amplitudes.size();
        const int frames = (int) std::lround (signal.seconds * signal.sampleRate);
        juce::AudioBuffer<float> audio (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                audio.setSample (c, i, signal.amplitudes[(size_t) c]
                                           * (float) std::cos (2.0 * pi * signal.frequencyHz * i / signal.sampleRate));

        for (size_t k = 0; k < nonFiniteAt.size(); ++k)
            for (int c = 0; c < channels; ++c)
                audio.setSample (c, nonFiniteAt[k], k % 2 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                                : std::numeric_limits<float>::infinity());

        auto file = folder.getChildFile (name);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::FileOutputStream (file), signal.sampleRate, (unsigned int) channels, signal.bits, {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (audio, 0, frames);
        return file;
    }

    /** Renders blocks until the preview has ended (and one block more) or maxSamples are done. */
    static juce::AudioBuffer<float> render (SamplePreviewPlayer& player, int outputs, int maxSamples, int block = 512)
    {
        juce::AudioBuffer<float> out (outputs, maxSamples);
        out.clear();
        bool ended = false;
        for (int start = 0; start < maxSamples; start += block)
        {
            const int n = std::min (block, maxSamples - start);
            float* channels[2] = { out.getWritePointer (0, start), outputs > 1 ? out.getWritePointer (1, start) : nullptr };
            player.addToBuffer (channels, outputs, n);
            if (ended)
                break;
            ended = ! player.isPlaying();
        }
        return out;
    }

    static int lastSampleAbove (const juce::AudioBuffer<float>& out, int channel, float level)
    {
        for (int i = out.getNumSamples(); --i >= 0;)
            if (std::abs (out.getSample (channel, i)) > level)
                return i;
        return -1;
    }

    static double rms (const juce::AudioBuffer<float>& out, int channel, int start, int length)
    {
        return (double) out.getRMSLevel (channel, start, length);
    }

    static double frequencyFromCrossings (const juce::AudioBuffer<float>& out, int channel, int start, int length,
                                          double rate)
    {
        int crossings = 0;
        for (int i = start + 1; i < start + length; ++i)
            if ((out.getSample (channel, i - 1) < 0.0f) != (out.getSample (channel, i) < 0.0f))
                ++crossings;
        return crossings * 0.5 * rate / length;
    }

    static bool isSilent (const juce::AudioBuffer<float>& out)
    {
        for (int c = 0; c < out.getNumChannels(); ++c)
            if (out.getMagnitude (c, 0, out.getNumSamples()) != 0.0f)
                return false;
        return true;
    }

    juce::AudioFormatManager formats;
    juce::File folder;
};

struct ResampleCase
{
    const char* name;
    double fileRate;
    double hostRate;
    std::vector<float> fileAmplitudes;
    std::vector<float> outputAmplitudes; // expected peak level per output channel
};
} // namespace

// Resampled files keep their pitch and length; channels are mapped as the mixer does.
TEST_F (SamplePreviewPlayerTest, PlaysFilesAtTheirOwnPitchAndLengthOnAnyOutput)
{
    const ResampleCase cases[] = {
        { "mono 48k on stereo 44.1k", 48000.0, 44100.0, { 0.5f }, { 0.5f, 0.5f } },
        { "stereo 44.1k on stereo 48k", 44100.0, 48000.0, { 0.5f, 0.25f }, { 0.5f, 0.25f } },
        { "stereo 22.05k on mono 44.1k", 22050.0, 44100.0, { 0.5f, 0.25f }, { 0.75f } },
        { "stereo 96k on stereo 44.1k", 96000.0, 44100.0, { 0.5f, 0.25f }, { 0.5f, 0.25f } },
        { "three channels, first two heard", 44100.0, 44100.0, { 0.5f, 0.25f, 0.125f }, { 0.5f, 0.25f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PreviewFile signal;
        signal.sampleRate = c.fileRate;
        signal.amplitudes = c.fileAmplitudes;
        const auto file = writeWav (juce::String (c.name).replaceCharacter (' ', '_') + ".wav", signal);

        SamplePreviewPlayer player (formats);
        ASSERT_TRUE (player.playFile (file.getFullPathName(), c.hostRate));
        EXPECT_TRUE (player.isPlaying());

        const int outputs = (int) c.outputAmplitudes.size();
        const auto out = render (player, outputs, (int) (c.hostRate * 1.0));
        EXPECT_FALSE (player.isPlaying()) << "the preview ends by itself";

        const double expectedLength = signal.seconds * c.hostRate;
        const int tenMs = (int) (0.01 * c.hostRate);
        for (int ch = 0; ch < outputs; ++ch)
        {
            SCOPED_TRACE ("output " + std::to_string (ch));
            const double amplitude = c.outputAmplitudes[(size_t) ch];

            // Length: the last sample above a tenth of the level, within 1 ms.
            EXPECT_NEAR (lastSampleAbove (out, ch, 0.1f * (float) amplitude), expectedLength, 0.001 * c.hostRate);

            // The first 10 ms are there (no attack lost to an empty read-ahead).
            EXPECT_NEAR (rms (out, ch, 0, tenMs), amplitude / std::sqrt (2.0), 0.05 * amplitude);

            // Pitch and level in the middle.
            const int middle = (int) (0.05 * c.hostRate), length = (int) (0.2 * c.hostRate);
            EXPECT_NEAR (frequencyFromCrossings (out, ch, middle, length, c.hostRate), signal.frequencyHz, 0.005 * signal.frequencyHz);
            EXPECT_NEAR (rms (out, ch, middle, length), amplitude / std::sqrt (2.0), 0.01 * amplitude);
        }

        // It does not loop: nothing after the end.
        EXPECT_TRUE (isSilent (render (player, outputs, 8192)));
    }
}

TEST_F (SamplePreviewPlayerTest, StopsAndIsReplacedAtOnce)
{
    PreviewFile low, high;
    high.frequencyHz = 2000.0;
    high.amplitudes = { 0.25f };
    const auto lowFile = writeWav ("low.wav", low);
    const auto highFile = writeWav ("high.wav", high);

    SamplePreviewPlayer player (formats);
    ASSERT_TRUE (player.playFile (lowFile.getFullPathName(), 44100.0));
    EXPECT_FALSE (isSilent (render (player, 2, 1024)));

    // A second file replaces the first from the next block on.
    ASSERT_TRUE (player.playFile (highFile.getFullPathName(), 44100.0));
    const auto out = render (player, 2, 4410);
    EXPECT_NEAR (frequencyFromCrossings (out, 0, 0, 4410, 44100.0), 2000.0, 20.0);
    EXPECT_NEAR (out.getMagnitude (0, 0, 4410), 0.25f, 0.01f);

    player.stop();
    EXPECT_FALSE (player.isPlaying());
    EXPECT_TRUE (isSilent (render (player, 2, 2048)));

    // Stopping an idle player and releasing what is not there are harmless.
    player.stop();
    player.releaseFinished();
}

// The running preview stops, nothing plays and nothing fails.
TEST_F (SamplePreviewPlayerTest, RefusesWhatItCannotPlay)
{
    const auto good = writeWav ("good.wav", PreviewFile {});
    const auto goodBytes = [&]
    {
        juce::MemoryBlock bytes;
        good.loadFileAsData (bytes);
        return bytes;
    }();

    auto writeBytes = [&] (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file.getFullPathName();
    };

    juce::Random random (20240611);
    juce::MemoryBlock noise (4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    // The sample rate field of the "fmt " chunk (8 bytes past its length field) set to 0 and to
    // 4 GHz.
    auto withRate = [&] (juce::uint32 rate)
    {
        juce::MemoryBlock bytes (goodBytes);
        const auto at = std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()).find ("fmt ");
        EXPECT_NE (at, std::string::npos);
        for (size_t i = 0; i < 4 && at != std::string::npos; ++i)
            bytes[at + 12 + i] = (char) ((rate >> (8 * i)) & 0xff);
        return bytes;
    };

    PreviewFile fastFile;
    fastFile.sampleRate = 192000.0;
    fastFile.seconds = 0.05;

    struct Case
    {
        const char* name;
        juce::String path;
        double hostRate;
    };
    const Case cases[] = {
        { "empty path", {}, 44100.0 },
        { "relative path", "relative/good.wav", 44100.0 },
        { "missing file", folder.getChildFile ("missing.wav").getFullPathName(), 44100.0 },
        { "folder", folder.getFullPathName(), 44100.0 },
        { "text named .wav", writeBytes ("text.wav", juce::MemoryBlock ("hello", 5)), 44100.0 },
        { "noise named .wav", writeBytes ("noise.wav", noise), 44100.0 },
        { "noise named .flac", writeBytes ("noise.flac", noise), 44100.0 },
        { "noise named .ogg", writeBytes ("noise.ogg", noise), 44100.0 },
        { "WAV cut in half", writeBytes ("half.wav", juce::MemoryBlock (goodBytes.getData(), goodBytes.getSize() / 2)), 44100.0 },
        { "WAV rate 0", writeBytes ("rate0.wav", withRate (0)), 44100.0 },
        { "WAV rate 4 GHz", writeBytes ("rate4g.wav", withRate (4000000000u)), 44100.0 },
        { "host rate 0", good.getFullPathName(), 0.0 },
        { "host rate NaN", good.getFullPathName(), std::numeric_limits<double>::quiet_NaN() },
        { "host rate -44100", good.getFullPathName(), -44100.0 },
        { "ratio above 64", writeWav ("fast.wav", fastFile).getFullPathName(), 1000.0 },
    };

    SamplePreviewPlayer player (formats);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (player.playFile (good.getFullPathName(), 44100.0));

        EXPECT_FALSE (player.playFile (c.path, c.hostRate));
        EXPECT_FALSE (player.isPlaying());
        EXPECT_TRUE (isSilent (render (player, 2, 2048)));
    }

    // Still usable afterwards.
    EXPECT_TRUE (player.playFile (good.getFullPathName(), 44100.0));
}

// Float files may hold NaN and infinity; the preview turns them into silence, never into the mix.
TEST_F (SamplePreviewPlayerTest, KeepsNonFiniteSamplesOutOfTheMix)
{
    PreviewFile signal;
    signal.bits = 32;
    signal.amplitudes = { 0.5f, 0.5f };
    const auto file = writeWav ("nonfinite.wav", signal, { 100, 101, 5000, 9000 });

    for (double hostRate : { 44100.0, 32000.0, 96000.0 })
    {
        SCOPED_TRACE ("host rate " + std::to_string (hostRate));
        SamplePreviewPlayer player (formats);
        ASSERT_TRUE (player.playFile (file.getFullPathName(), hostRate));
        const auto out = render (player, 2, (int) hostRate);

        int nonFinite = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                nonFinite += std::isfinite (out.getSample (c, i)) ? 0 : 1;
        EXPECT_EQ (nonFinite, 0);
        EXPECT_GT (out.getMagnitude (0, 0, 50), 0.4f) << "the samples before the first NaN play";
    }
}

// The audio path reads buffered memory only: no heap call and no lock or wait (but the preview's
// own spin lock) from the first block to the end of the file, with blocks of the usual sizes and
// blocks longer than the player's own.
TEST_F (SamplePreviewPlayerTest, AddsToTheBufferWithoutHeapOrLockCalls)
{
    PreviewFile signal;
    signal.sampleRate = 48000.0;
    signal.amplitudes = { 0.5f, 0.25f };
    const auto file = writeWav ("stereo48k.wav", signal);

    for (int block : { 64, 1024, 3000 })
    {
        SCOPED_TRACE ("block " + std::to_string (block));
        SamplePreviewPlayer player (formats);
        ASSERT_TRUE (player.playFile (file.getFullPathName(), 44100.0));

        std::vector<float> left ((size_t) block), right ((size_t) block);
        float* channels[2] = { left.data(), right.data() };
        int blocks = 0;
        long heapCalls = 0, lockCalls = 0;
        {
            ScopedAllocationCounter allocations;
            ScopedLockCounter locks;
            while (player.isPlaying() && blocks < 1000)
            {
                player.addToBuffer (channels, 2, block);
                ++blocks;
            }
            player.addToBuffer (channels, 2, block);
            heapCalls = allocations.getCount();
            lockCalls = locks.getCount();
        }

        EXPECT_EQ (heapCalls, 0);
        EXPECT_EQ (lockCalls, 0);
        EXPECT_FALSE (player.isPlaying());
        EXPECT_NEAR (blocks * block, signal.seconds * 44100.0, block + 4.0);

        // The spent sources are deleted on the message thread.
        player.releaseFinished();
        EXPECT_FALSE (player.isPlaying());
    }
}

// A file several times longer than the read-ahead plays whole: every sample once and in order. A
// block that finds the ring dry (the first one asks for more than the ring holds) plays what is
// there, then silence, and is counted; the next block goes on from where it stood.
TEST_F (SamplePreviewPlayerTest, PlaysLongFilesWholeAndCountsBlocksThatRunDry)
{
    const int frames = 3 * SamplePreviewStream::ringSamples;
    const auto file = folder.getChildFile ("long.wav");
    {
        // Distinct non-zero values, kept exact by 32-bit float samples and a ratio of 1.
        juce::AudioBuffer<float> audio (1, frames);
        for (int i = 0; i < frames; ++i)
            audio.setSample (0, i, (float) (i + 1) / (float) frames);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            new juce::FileOutputStream (file), 44100.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
    }

    SamplePreviewPlayer player (formats);
    ASSERT_TRUE (player.playFile (file.getFullPathName(), 44100.0));

    std::vector<float> played, block;
    int blocks = 0, gapBlocks = 0, gapsInCountedBlocks = 0;
    unsigned counted = 0;
    while (player.isPlaying() && blocks < 100000)
    {
        const int n = blocks == 0 ? SamplePreviewStream::ringSamples + 4464 : 512;
        block.assign ((size_t) n, 0.0f);
        float* channels[1] = { block.data() };
        const unsigned dryBefore = player.getNumDryBlocks();
        player.addToBuffer (channels, 1, n);
        const bool dry = player.getNumDryBlocks() != dryBefore;
        counted += dry ? 1 : 0;
        ++blocks;

        // Samples up to the first silent one, which starts a silent rest.
        const auto firstSilent = std::find (block.begin(), block.end(), 0.0f);
        played.insert (played.end(), block.begin(), firstSilent);
        EXPECT_TRUE (std::all_of (firstSilent, block.end(), [] (float x) { return x == 0.0f; })) << "block " << blocks;
        if (firstSilent != block.end() && player.isPlaying())
        {
            ++gapBlocks;
            gapsInCountedBlocks += dry ? 1 : 0;
            std::this_thread::sleep_for (std::chrono::milliseconds (1)); // let the disk catch up
        }
    }

    EXPECT_FALSE (player.isPlaying());
    ASSERT_EQ ((int) played.size(), frames);
    int wrong = 0;
    for (int i = 0; i < frames; ++i)
        wrong += played[(size_t) i] == (float) (i + 1) / (float) frames ? 0 : 1;
    EXPECT_EQ (wrong, 0);

    EXPECT_GE (counted, 1u) << "the first block asks for more than the ring holds";
    EXPECT_EQ (player.getNumDryBlocks(), counted);
    EXPECT_EQ (gapsInCountedBlocks, gapBlocks) << "every block with a gap was counted";
    EXPECT_EQ (gapBlocks, (int) counted) << "every counted block had a gap";
}

// Damaged files of every readable format: each is refused or plays to its end (or for a second)
// with finite output, and nothing crashes or hangs.
TEST_F (SamplePreviewPlayerTest, SurvivesDamagedFiles)
{
    const std::uint32_t seed = 0x9e3779b9u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 engine (seed);
    auto pick = [&] (int n) { return n > 0 ? (int) (engine() % (std::uint32_t) n) : 0; };

    juce::Random random ((juce::int64) seed);
    auto audio = [&] (int channels) { return sampletest::makeSignal (channels, 3000, 16, random); };
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Seed
    {
        const char* extension;
        juce::MemoryBlock bytes;
    };
    const Seed seeds[] = {
        { ".wav", sampletest::writeAudio (wav, audio (2), 48000.0, 16) },
        { ".wav", sampletest::writeAudio (wav, audio (1), 22050.0, 24) },
        { ".wav", sampletest::writeAudio (wav, audio (2), 44100.0, 32) },
        { ".aif", sampletest::writeAudio (aiff, audio (2), 44100.0, 16) },
        { ".flac", sampletest::writeAudio (flac, audio (2), 44100.0, 16) },
        { ".ogg", sampletest::writeAudio (ogg, audio (1), 32000.0, 32, 4) },
    };

    SamplePreviewPlayer player (formats);
    int played = 0, nonFinite = 0;
    for (int round = 0; round < 240; ++round)
    {
        const auto& source = seeds[(size_t) (round % (int) std::size (seeds))];
        juce::MemoryBlock bytes (source.bytes);
        std::string what;
        switch (pick (4))
        {
            case 0:
                for (int i = 1 + pick (8); --i >= 0;)
                    bytes[(size_t) pick ((int) bytes.getSize())] ^= (char) (1 << pick (8));
                what = "bit flips";
                break;
            case 1:
                bytes.setSize ((size_t) pick ((int) bytes.getSize()));
                what = "truncated to " + std::to_string (bytes.getSize());
                break;
            case 2:
            {
                // A header field: lengths, channel counts, rates and depths live in the first 64 bytes.
                const auto at = (size_t) pick (60);
                const std::uint32_t values[] = { 0, 1, 0xff, 0x7fffffff, 0x80000000, 0xffffffff, (std::uint32_t) engine() };
                const auto value = values[pick ((int) std::size (values))];
                for (size_t i = 0; i < 4 && at + i < bytes.getSize(); ++i)
                    bytes[at + i] = (char) (value >> (8 * i));
                what = "field at " + std::to_string (at) + " = " + std::to_string (value);
                break;
            }
            default:
            {
                const auto at = (size_t) pick ((int) bytes.getSize());
                for (size_t i = 0; i < 16 && at + i < bytes.getSize(); ++i)
                    bytes[at + i] = (char) engine();
                what = "random bytes at " + std::to_string (at);
                break;
            }
        }

        SCOPED_TRACE ("round " + std::to_string (round) + " (" + source.extension + "): " + what);
        auto file = folder.getChildFile ("damaged" + juce::String (round) + source.extension);
        file.replaceWithData (bytes.getData(), bytes.getSize());

        if (player.playFile (file.getFullPathName(), 44100.0))
        {
            ++played;
            const auto out = render (player, 2, 44100, 1024);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    nonFinite += std::isfinite (out.getSample (c, i)) ? 0 : 1;
        }
        player.stop();
        file.deleteFile();
    }

    EXPECT_EQ (nonFinite, 0);
    EXPECT_GT (played, 0) << "some damage leaves a playable file";
}

// The message thread replaces, stops and releases previews while an audio thread adds them to
// its buffer: the lock keeps every stream alive while it renders, and the output stays finite.
TEST_F (SamplePreviewPlayerTest, ReplacesAndStopsWhileTheAudioThreadRenders)
{
    PreviewFile shortFile, longFile;
    shortFile.seconds = 0.02;
    longFile.sampleRate = 48000.0;
    longFile.amplitudes = { 0.5f, 0.25f };
    const juce::String paths[] = { writeWav ("short.wav", shortFile).getFullPathName(),
                                   writeWav ("long.wav", longFile).getFullPathName() };

    SamplePreviewPlayer player (formats);
    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 }, nonFinite { 0 };

    std::thread audio ([&] {
        std::vector<float> left (256), right (256);
        float* channels[2] = { left.data(), right.data() };
        while (running.load())
        {
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            player.addToBuffer (channels, 2, 256);
            for (size_t i = 0; i < left.size(); ++i)
                nonFinite += std::isfinite (left[i]) && std::isfinite (right[i]) ? 0 : 1;
            ++blocks;
        }
    });

    // The edits start once the audio thread renders: on a loaded machine the loop could otherwise
    // end before that thread has run at all, and nothing would have overlapped.
    while (blocks.load() == 0)
        std::this_thread::yield();

    for (int i = 0; i < 100; ++i)
    {
        switch (i % 5)
        {
            case 0: case 1: EXPECT_TRUE (player.playFile (paths[i % 2], 44100.0)); break;
            case 2: player.stop(); break;
            case 3: player.releaseFinished(); break;
            default: EXPECT_FALSE (player.playFile ({}, 44100.0)); break;
        }
        std::this_thread::yield();
    }

    running = false;
    audio.join();
    EXPECT_EQ (nonFinite.load(), 0);
    EXPECT_GT (blocks.load(), 0);
}
