/*
 * Checks encodeWavToMemory and writeWavFile by reading their bytes back two ways: JUCE's WAV
 * reader for the header fields, and SampleDecoder for the samples. The fixture registers the
 * sample formats in the AudioFormatManager that SampleDecoder::decode needs. A parameterised test
 * maps each requested depth to the depth actually written and demands an exact round trip. The
 * other tests check integer rounding and clipping, rejection of buffers no WAV file can describe,
 * and export to a file.
 */
#include "sound/sample/SampleAudioFormats.h"
#include "sound/sample/SampleDecoder.h"
#include "sound/sample/SampleWavEncoding.h"

#include "SampleTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using plvq::SampleDecoder;

namespace
{
class SampleWavEncodingTest : public ::testing::Test
{
protected:
    SampleWavEncodingTest() { addSampleAudioFormats (formats); }

    /** Reads the WAV bytes back with JUCE's WAV reader; its header fields and the samples. */
    struct Header
    {
        int bits = 0;
        bool isFloat = false;
        double rate = 0.0;
        int channels = 0;
        juce::int64 frames = 0;
        int metadataEntries = 0;
    };

    static Header readHeader (const juce::MemoryBlock& bytes)
    {
        Header header;
        // Passing false makes the stream read the block's own memory without copying it; the block
        // outlives the reader inside this function.
        auto* stream = new juce::MemoryInputStream (bytes, false);
        // The reader owns the stream once it opens, and the true argument makes createReaderFor
        // delete it when opening fails, so the raw new is freed on both paths.
        std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream, true));
        // Unreadable bytes leave every field at zero or false, so the caller's field checks fail
        // instead of dereferencing a null reader.
        if (reader == nullptr)
            return header;
        header.bits = (int) reader->bitsPerSample;
        header.isFloat = reader->usesFloatingPointData;
        header.rate = reader->sampleRate;
        header.channels = (int) reader->numChannels;
        header.frames = reader->lengthInSamples;
        header.metadataEntries = reader->metadataValues.size();
        return header;
    }

    juce::AudioFormatManager formats;
};

struct DepthCase
{
    int requested;
    int written;
    bool isFloat;
};

class SampleWavEncodingDepths : public SampleWavEncodingTest, public ::testing::WithParamInterface<DepthCase>
{
};
} // namespace

TEST_P (SampleWavEncodingDepths, WritesTheDepthTheSampleCanKeepAtItsOwnRateAndRoundTripsExactly)
{
    const auto& c = GetParam();
    // Each case gets its own seed, and the trace reports it for replay: for a request of 16 bits
    // the seed is 0x3a17 + 16 = 0x3a27.
    const uint32_t seed = 0x3a17u + (uint32_t) c.requested;
    SCOPED_TRACE (testing::Message() << "seed " << seed << ", requested " << c.requested << " bits");
    juce::Random random ((juce::int64) seed);

    // Each case gets a distinct, unusual rate: 16 bits gives 38050 Hz and -16 gives 6050 Hz. The
    // header check therefore proves that the buffer's rate was written.
    const double rate = 22050.0 + 1000.0 * c.requested; // a rate of the sample's own, not the host's
    const auto source = sampletest::makeSignal (2, 1500, c.written, random);

    // The block starts with 29 stale bytes, so the header read and the byte comparison below only
    // pass if encoding replaces the content rather than appending to it.
    juce::MemoryBlock bytes ("previous content that must go", 29);
    encodeWavToMemory (rate, source, c.requested, bytes);

    const auto header = readHeader (bytes);
    EXPECT_EQ (header.bits, c.written);
    EXPECT_EQ (header.isFloat, c.isFloat);
    EXPECT_EQ (header.rate, rate);
    EXPECT_EQ (header.channels, 2);
    EXPECT_EQ (header.frames, 1500);
    EXPECT_EQ (header.metadataEntries, 0);

    // Decoding gives the very samples; encoding them again at the decoded depth gives the very bytes.
    juce::AudioBuffer<float> decoded;
    int bits = 0;
    double decodedRate = 0.0;
    // Asserting here stops the test, because the per-sample loop would otherwise index an empty
    // buffer.
    ASSERT_EQ (SampleDecoder::decode (formats, bytes, decoded, bits, decodedRate), SampleDecoder::Status::decoded);
    EXPECT_EQ (bits, c.written);
    EXPECT_EQ (decodedRate, rate);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < source.getNumSamples(); ++i)
            ASSERT_EQ (decoded.getSample (channel, i), source.getSample (channel, i)) << "channel " << channel << " sample " << i;

    juce::MemoryBlock again;
    encodeWavToMemory (decodedRate, decoded, bits, again);
    // Encoding the decoded samples into a fresh block must give identical bytes, so the output
    // depends only on rate, samples and depth.
    EXPECT_EQ (again, bytes);
}

// Requests of 8, 16, 24 and 32 bits are written as asked. Any other request, here 64, 12, 0 and
// -16, falls back to 32-bit float.
INSTANTIATE_TEST_SUITE_P (Depths, SampleWavEncodingDepths,
                          ::testing::Values (DepthCase { 8, 8, false }, DepthCase { 16, 16, false },
                                             DepthCase { 24, 24, false }, DepthCase { 32, 32, true },
                                             DepthCase { 64, 32, true }, DepthCase { 12, 32, true },
                                             DepthCase { 0, 32, true }, DepthCase { -16, 32, true }));

TEST_F (SampleWavEncodingTest, IntegerDepthsRoundToTheNearestStepAndClip)
{
    juce::AudioBuffer<float> source (1, 7);
    // At 16 bits one step is 1/32768. So 0.6 and -0.6 steps round to 1 and -1, and 0.4 rounds to
    // 0. 1.5 clips to the top code, -1.5 to -1.0, NaN becomes 0, and +infinity clips to the top
    // code.
    const float values[] = { 0.6f / 32768.0f, -0.6f / 32768.0f, 0.4f / 32768.0f, 1.5f, -1.5f,
                             std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
    for (int i = 0; i < 7; ++i)
        source.setSample (0, i, values[i]);

    juce::MemoryBlock bytes;
    encodeWavToMemory (44100.0, source, 16, bytes);

    juce::AudioBuffer<float> decoded;
    int bits = 0;
    double rate = 0.0;
    ASSERT_EQ (SampleDecoder::decode (formats, bytes, decoded, bits, rate), SampleDecoder::Status::decoded);
    // The positive limit is 32767/32768 rather than 1.0, because the top 16-bit code is one step
    // short of full scale.
    const float expected[] = { 1.0f / 32768.0f, -1.0f / 32768.0f, 0.0f, 32767.0f / 32768.0f, -1.0f, 0.0f, 32767.0f / 32768.0f };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (decoded.getSample (0, i), expected[i]) << "sample " << i;
}

TEST_F (SampleWavEncodingTest, BuffersNoWavFileCanDescribeLeaveTheBlockEmpty)
{
    juce::AudioBuffer<float> mono (1, 10);
    mono.clear();
    // Each case is a channel count or rate that a WAV header cannot hold; the rate field is 32
    // bits wide, so 1.0e10 exceeds it. The encoder must then leave the block empty, discarding
    // "old".
    const struct
    {
        const char* name;
        double rate;
        int channels;
    } cases[] = { { "no channels", 44100.0, 0 },
                  { "rate 0", 0.0, 1 },
                  { "negative rate", -48000.0, 1 },
                  { "NaN rate", std::numeric_limits<double>::quiet_NaN(), 1 },
                  { "rate beyond 32 bits", 1.0e10, 1 } };

    for (const auto& c : cases)
    {
        juce::MemoryBlock bytes ("old", 3);
        encodeWavToMemory (c.rate, juce::AudioBuffer<float> (c.channels, 10), 16, bytes);
        EXPECT_TRUE (bytes.isEmpty()) << c.name;
    }

    // Zero frames is a valid request, and it still yields a header carrying the requested depth.
    juce::MemoryBlock empty;
    encodeWavToMemory (44100.0, juce::AudioBuffer<float> (1, 0), 24, empty);
    EXPECT_EQ (readHeader (empty).frames, 0) << "a sample without frames is still a WAV file";
    EXPECT_EQ (readHeader (empty).bits, 24);
}

TEST_F (SampleWavEncodingTest, ExportReplacesTheFileWithTheWavBytes)
{
    sampletest::TempFolder temp;
    // The existing file is longer than nothing and holds different bytes, so the equality check
    // below also proves that no stale tail survives.
    const auto file = temp.write ("export.wav", juce::MemoryBlock ("an older and longer file content", 32));

    juce::Random random (0xe4905);
    const auto source = sampletest::makeSignal (1, 300, 24, random);
    ASSERT_TRUE (writeWavFile (file, 96000.0, source, 24));

    juce::MemoryBlock expected, written;
    encodeWavToMemory (96000.0, source, 24, expected);
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, expected);

    // A rate of 0 must fail without creating the file.
    EXPECT_FALSE (writeWavFile (temp.file ("nothing.wav"), 0.0, source, 24));
    EXPECT_FALSE (temp.file ("nothing.wav").exists());
}
