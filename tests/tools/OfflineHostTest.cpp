/*
 * Runs the offline host on generated sine WAV files and checks the size of its output and how it
 * refuses bad jobs. One test runs valid jobs across channel counts, block sizes and tails,
 * checking the progress callback and the output length. The other changes one option at a time and
 * expects an error message and no output file.
 */
#include "tools/OfflineHostFixture.h"

class OfflineHostTest : public OfflineHostFixture
{
};

TEST_F(OfflineHostTest, WritesOneOutputSamplePerInputSamplePlusTail)
{
    struct Case
    {
        int inChannels, outChannels, length, block;
        double tailSeconds;
    };
    // An outChannels of 0 keeps the input's channel count. A tail of 0.01 s at 48 kHz adds
    // llround(480.0), that is 480 samples, so the last case expects 100 + 480.
    const Case cases[] = {
        { 2, 0, 2500, 512, 0.0 },  // stereo to stereo, last block short
        { 1, 0, 1000, 64, 0.0 },   // mono to mono
        { 1, 2, 3000, 1024, 0.0 }, // mono to stereo
        { 2, 2, 100, 4096, 0.01 }, // block longer than the file, tail of 480 samples
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.inChannels << " -> " << c.outChannels << ", " << c.length);
        OfflineHost::Options options;
        options.input = writeTone(c.inChannels, c.length);
        options.output = folder.getChildFile("out.wav");
        options.outputChannels = c.outChannels;
        options.blockSize = c.block;
        options.tailSeconds = c.tailSeconds;

        double lastProgress = 0.0;
        // Progress must never go back, and its last report must be exactly 1.0.
        const auto result = OfflineHost::run(options, [&](double p) {
            EXPECT_GE(p, lastProgress);
            lastProgress = p;
        });
        ASSERT_TRUE(result.wasOk()) << result.getErrorMessage();
        EXPECT_DOUBLE_EQ(lastProgress, 1.0);

        const auto out = readWav(options.output);
        EXPECT_EQ(out.getNumChannels(), c.outChannels > 0 ? c.outChannels : c.inChannels);
        EXPECT_EQ(out.getNumSamples(), c.length + std::llround(c.tailSeconds * 48000.0));
        // Every output sample must be finite, including the tail.
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE(std::isfinite(out.getSample(ch, i)));
    }
}

TEST_F(OfflineHostTest, RefusesBadJobsWithAMessageAndWritesNothing)
{
    const auto stereo = writeTone(2, 100);
    const auto garbage = folder.getChildFile("garbage.wav");
    garbage.replaceWithText("not audio at all");

    struct Case
    {
        const char* what;
        std::function<void(OfflineHost::Options&)> change;
    };
    // Each case spoils one option of an otherwise valid stereo job. One output channel is refused
    // because the input has two.
    const Case cases[] = {
        { "missing input", [&](auto& o) { o.input = folder.getChildFile("none.wav"); } },
        { "unreadable input", [&](auto& o) { o.input = garbage; } },
        { "fewer outputs than inputs", [&](auto& o) { o.outputChannels = 1; } },
        { "zero block size", [&](auto& o) { o.blockSize = 0; } },
        { "odd bit depth", [&](auto& o) { o.bitsPerSample = 12; } },
        { "missing state file", [&](auto& o) { o.stateIn = folder.getChildFile("none.state"); } },
        { "unknown parameter", [&](auto& o) { o.parameters.push_back({ "no such parameter", "1" }); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        OfflineHost::Options options;
        options.input = stereo;
        options.output = folder.getChildFile("out.wav");
        // The output is deleted before each run, so the check below shows that a refused job
        // writes no file at all.
        options.output.deleteFile();
        c.change(options);

        const auto result = OfflineHost::run(options);
        EXPECT_TRUE(result.failed());
        EXPECT_FALSE(result.getErrorMessage().isEmpty());
        EXPECT_FALSE(options.output.existsAsFile());
    }
}
