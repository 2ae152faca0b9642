// The offline host's input reader: blocks come out of its own read buffer exactly as JUCE's reader
// gives them from the file, wherever they start, and a file that ends early while it is read
// fails the read instead of giving zeros.

#include "tools/OfflineHostFixture.h"

#include "thudra3-host/CheckedInputReader.h"

#include <unistd.h>

namespace
{
class CheckedInputReaderTest : public OfflineHostFixture
{
};

/** The frames position .. position + numSamples - 1 of file, read by JUCE's WAV reader directly. */
juce::AudioBuffer<float> readDirectly(const juce::File& file, int channels, juce::int64 position, int numSamples)
{
    juce::AudioBuffer<float> buffer(channels, numSamples);
    std::unique_ptr<juce::AudioFormatReader> reader(
        juce::WavAudioFormat().createReaderFor(new juce::FileInputStream(file), true));
    EXPECT_NE(reader, nullptr);
    if (reader != nullptr)
        reader->read(&buffer, 0, numSamples, position, true, true);
    return buffer;
}

bool sameSamples(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int numSamples)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp(a.getReadPointer(ch), b.getReadPointer(ch), sizeof(float) * (size_t) numSamples) != 0)
            return false;
    return true;
}
} // namespace

// In order, skipping back, and across the buffer's edges (a 2 s stereo float file is about three
// buffers); blocks longer than the buffer too.
TEST_F(CheckedInputReaderTest, BlocksAreTheFilesFramesWhereverTheyStart)
{
    constexpr int length = 96000;
    const auto file = writeTone(2, length);
    CheckedInputReader input;
    ASSERT_TRUE(input.open(file).wasOk());
    ASSERT_EQ(input.getLengthSamples(), length);

    const struct
    {
        juce::int64 position;
        int numSamples;
    } reads[] = { { 0, 512 }, { 512, 512 }, { 100, 100 }, { 32700, 200 }, { 70000, 26000 },
                  { 1, 90000 }, { length - 1, 1 }, { 0, length } };
    for (const auto& r : reads)
    {
        juce::AudioBuffer<float> block(2, r.numSamples);
        ASSERT_TRUE(input.read(block, r.numSamples, r.position)) << r.position;
        EXPECT_TRUE(sameSamples(block, readDirectly(file, 2, r.position, r.numSamples), r.numSamples))
            << "at " << r.position << ", " << r.numSamples << " frames";
    }
}

// The file loses its second half after it was opened: a block there fails, however much of the
// file the reader holds already.
TEST_F(CheckedInputReaderTest, AFileThatShrinksWhileItIsReadFailsTheBlocksItNoLongerHolds)
{
    constexpr int length = 96000;
    const auto file = writeTone(2, length);
    CheckedInputReader input;
    ASSERT_TRUE(input.open(file).wasOk());

    juce::AudioBuffer<float> block(2, 512);
    ASSERT_TRUE(input.read(block, 512, 0));
    const auto headerBytes = file.getSize() - (juce::int64) length * 2 * 4;
    ASSERT_EQ(::truncate(file.getFullPathName().toRawUTF8(), headerBytes + (length / 2) * 2 * 4), 0);

    EXPECT_FALSE(input.read(block, 512, length - 512));
    EXPECT_FALSE(input.read(block, 512, length / 2 - 256)); // straddles the new end
    EXPECT_TRUE(input.read(block, 512, length / 2 - 512));
    EXPECT_TRUE(sameSamples(block, readDirectly(file, 2, length / 2 - 512, 512), 512));
}
