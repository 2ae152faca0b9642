/*
 * Tests SampleDecoder's decode, decodeOrSilence and readFile. The inputs are files JUCE writes in
 * each format, hand-built WAV, RF64 and AIFF files, and files whose headers lie. The fixture holds
 * the format manager and a temporary folder, and its decode wraps decodeOrSilence.
 * expectSilentFallback states the result every failure must give: one channel of eight zero
 * samples at 32 bits and 44100 Hz. Lying files are also written to disk, where
 * createReaderForSampleFile must refuse them. The process's peak virtual memory shows that none of
 * their claimed sizes was reserved.
 */
#include "sound/sample/SampleAudioFormats.h"
#include "sound/sample/SampleData.h"
#include "sound/sample/SampleDecoder.h"

#include "SampleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using plvq::SampleDecoder;
using Status = SampleDecoder::Status;

namespace
{
struct Decoded
{
    // The defaults differ from anything decode writes, so an output it forgets to set shows up.
    Status status = Status::unrecognised;
    juce::AudioBuffer<float> audio;
    int bits = -1;
    double rate = -1.0;
};

class SampleDecoderTest : public ::testing::Test
{
protected:
    // The formats must be registered before any test decodes.
    SampleDecoderTest() { addSampleAudioFormats (formats); }

    Decoded decode (const juce::MemoryBlock& bytes)
    {
        Decoded result;
        result.status = SampleDecoder::decodeOrSilence (formats, bytes, result.audio, result.bits, result.rate);
        return result;
    }

    static void expectSilentFallback (const Decoded& decoded)
    {
        EXPECT_EQ (decoded.audio.getNumChannels(), 1);
        ASSERT_EQ (decoded.audio.getNumSamples(), 8);
        EXPECT_EQ (decoded.audio.getMagnitude (0, 8), 0.0f);
        EXPECT_EQ (decoded.bits, 32);
        EXPECT_EQ (decoded.rate, 44100.0);
    }

    juce::AudioFormatManager formats;
    sampletest::TempFolder temp;
};

struct FormatCase
{
    const char* format;
    const char* extension;
    int bits;
    int channels;
    double rate;
    float tolerance; // largest difference per sample; 0 for lossless formats
};

std::ostream& operator<< (std::ostream& out, const FormatCase& c)
{
    return out << c.format << " " << c.bits << " bits, " << c.channels << " ch, " << c.rate << " Hz";
}

class SampleDecoderFormats : public SampleDecoderTest, public ::testing::WithParamInterface<FormatCase>
{
};

// Maps a case's format name to a new JUCE format. Any name other than wav, aiff or flac gives Ogg
// Vorbis.
std::unique_ptr<juce::AudioFormat> makeFormat (const juce::String& name)
{
    if (name == "wav")
        return std::make_unique<juce::WavAudioFormat>();
    if (name == "aiff")
        return std::make_unique<juce::AiffAudioFormat>();
    if (name == "flac")
        return std::make_unique<juce::FlacAudioFormat>();
    return std::make_unique<juce::OggVorbisAudioFormat>();
}
} // namespace

TEST_P (SampleDecoderFormats, FileWrittenByJuceDecodesByContentWithItsRateDepthAndSamples)
{
    const auto& c = GetParam();
    const uint32_t seed = 0x5eed0106u;
    SCOPED_TRACE (testing::Message() << "seed " << seed);
    juce::Random random ((juce::int64) seed);

    // A 440 Hz tone for the lossy codec, whose error only stays small on a band-limited signal.
    juce::AudioBuffer<float> source;
    // A positive tolerance marks the lossy case, which gets a tone; the lossless cases get exact
    // samples.
    if (c.tolerance > 0.0f)
    {
        source.setSize (c.channels, 6000);
        for (int channel = 0; channel < c.channels; ++channel)
            for (int i = 0; i < source.getNumSamples(); ++i)
                source.setSample (channel, i,
                                  0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / c.rate + channel));
    }
    else
    {
        // Lossless formats get makeSignal's audio at the case's bit depth, and each sample must
        // come back exactly.
        source = sampletest::makeSignal (c.channels, 3001, c.bits, random);
    }

    auto format = makeFormat (c.format);
    const auto file = temp.write (juce::String ("take.") + c.extension,
                                  sampletest::writeAudio (*format, source, c.rate, c.bits, 9));

    juce::MemoryBlock bytes;
    // Both the file path and the in-memory path must accept the file: readFile and
    // createReaderForSampleFile here, and decode below.
    ASSERT_EQ (SampleDecoder::readFile (file, bytes), SampleDecoder::FileStatus::read);
    ASSERT_TRUE (createReaderForSampleFile (formats, file));

    const auto decoded = decode (bytes);
    ASSERT_EQ (decoded.status, Status::decoded);
    EXPECT_EQ (decoded.rate, c.rate);
    EXPECT_EQ (decoded.bits, c.tolerance > 0.0f ? 16 : c.bits); // JUCE's Ogg reader reports 16
    ASSERT_EQ (decoded.audio.getNumChannels(), c.channels);

    if (c.tolerance == 0.0f)
    {
        ASSERT_EQ (decoded.audio.getNumSamples(), source.getNumSamples());
        for (int channel = 0; channel < c.channels; ++channel)
            for (int i = 0; i < source.getNumSamples(); ++i)
                ASSERT_EQ (decoded.audio.getSample (channel, i), source.getSample (channel, i))
                    << "channel " << channel << " sample " << i;
        return;
    }

    // Ogg Vorbis: same length, and the tone within the codec's error once its start-up has passed.
    ASSERT_EQ (decoded.audio.getNumSamples(), source.getNumSamples());
    for (int channel = 0; channel < c.channels; ++channel)
    {
        double errorSquares = 0.0, signalSquares = 0.0;
        for (int i = 1000; i < 5000; ++i)
        {
            const double error = decoded.audio.getSample (channel, i) - source.getSample (channel, i);
            errorSquares += error * error;
            signalSquares += (double) source.getSample (channel, i) * source.getSample (channel, i);
        }
        EXPECT_LT (std::sqrt (errorSquares / signalSquares), c.tolerance) << "channel " << channel;
    }
}

// The cases cover 8 to 32 bits, one to three channels and rates from 22050 to 96000 Hz. Both Ogg
// cases take the tolerance path.
INSTANTIATE_TEST_SUITE_P (Formats, SampleDecoderFormats,
                          ::testing::Values (FormatCase { "wav", "wav", 8, 1, 22050.0, 0.0f },
                                             FormatCase { "wav", "wav", 16, 2, 44100.0, 0.0f },
                                             FormatCase { "wav", "wav", 24, 2, 96000.0, 0.0f },
                                             FormatCase { "wav", "wav", 32, 3, 48000.0, 0.0f },
                                             FormatCase { "aiff", "aif", 8, 1, 44100.0, 0.0f },
                                             FormatCase { "aiff", "aiff", 16, 2, 48000.0, 0.0f },
                                             FormatCase { "aiff", "aiff", 24, 1, 88200.0, 0.0f },
                                             FormatCase { "flac", "flac", 16, 2, 44100.0, 0.0f },
                                             FormatCase { "flac", "flac", 24, 1, 96000.0, 0.0f },
                                             FormatCase { "ogg", "ogg", 32, 2, 44100.0, 0.05f },
                                             FormatCase { "ogg", "ogg", 32, 1, 22050.0, 0.05f }));

TEST_F (SampleDecoderTest, BytesThatNoFormatAcceptsGiveTheSilentSample)
{
    juce::Random random (0x0106);
    juce::MemoryBlock noise (3000);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    const juce::String text ("This is not audio.");
    // Empty bytes, noise, text and a bare RIFF tag must all be reported as unrecognised, not
    // refused.
    const juce::MemoryBlock cases[] = { {}, noise, { text.toRawUTF8(), text.getNumBytesAsUTF8() },
                                        sampletest::toBlock (std::vector<uint8_t> { 'R', 'I', 'F', 'F' }) };

    for (const auto& bytes : cases)
    {
        const auto decoded = decode (bytes);
        EXPECT_EQ (decoded.status, Status::unrecognised) << bytes.getSize() << " bytes";
        expectSilentFallback (decoded);
    }
}

TEST_F (SampleDecoderTest, DecodeLeavesTheOutputsAloneWhenItFails)
{
    juce::AudioBuffer<float> out (2, 5);
    int bits = 24;
    double rate = 96000.0;
    // Unlike decodeOrSilence, decode gives no fallback: when it fails, every output keeps its old
    // value.
    EXPECT_EQ (SampleDecoder::decode (formats, juce::MemoryBlock(), out, bits, rate), Status::unrecognised);
    EXPECT_EQ (out.getNumChannels(), 2);
    EXPECT_EQ (out.getNumSamples(), 5);
    EXPECT_EQ (bits, 24);
    EXPECT_EQ (rate, 96000.0);

    // Audio whose stored form would exceed the caller's limit, by one byte.
    const auto wav = sampletest::makeWav (2, 16, 44100, 1000);
    // memoryBytesFor gives what SampleData needs for two channels of 1000 frames. A limit one byte
    // smaller gives tooLarge and leaves out unchanged, while exactly that limit decodes.
    const auto stored = plvq::SampleData::memoryBytesFor (2, 1000);
    EXPECT_EQ (SampleDecoder::decode (formats, wav.data(), wav.size(), out, bits, rate, stored - 1), Status::tooLarge);
    EXPECT_EQ (out.getNumSamples(), 5);
    EXPECT_EQ (SampleDecoder::decode (formats, wav.data(), wav.size(), out, bits, rate, stored), Status::decoded);
    EXPECT_EQ (out.getNumSamples(), 1000);
}

namespace
{
/** A change to a valid file that makes its header claim what the bytes do not hold. */
struct LyingHeader
{
    const char* name;
    std::vector<uint8_t> (*make)();
};

// The valid file that most WAV lies start from: stereo, 16-bit, 44100 Hz, 1000 frames.
std::vector<uint8_t> wav16() { return sampletest::makeWav (2, 16, 44100, 1000); }

// Overwrites the 4-byte little-endian length that follows the named chunk's ID.
std::vector<uint8_t> withChunkLength (std::vector<uint8_t> bytes, const char* chunk, uint32_t length)
{
    sampletest::putLittle (bytes, sampletest::findChunk (bytes, chunk) + 4, length, 4);
    return bytes;
}

// A mono WAV with one extra chunk whose header claims claimedLength while it carries only 16
// bytes.
std::vector<uint8_t> wavWithChunk (const char* type, uint32_t claimedLength)
{
    std::vector<uint8_t> chunk;
    sampletest::appendChunk (chunk, type, claimedLength, 16);
    return sampletest::makeWav (1, 16, 44100, 100, false, { chunk });
}

std::vector<uint8_t> withField (std::vector<uint8_t> bytes, size_t at, uint32_t value, int numBytes)
{
    sampletest::putLittle (bytes, at, value, numBytes);
    return bytes;
}

// Writes a big-endian field at offset bytes from the start of the named AIFF chunk. The chunk's ID
// and length fill its first 8 bytes.
std::vector<uint8_t> aiffWithBigEndian (std::vector<uint8_t> bytes, const char* chunk, size_t offset, uint32_t value,
                                        int numBytes)
{
    sampletest::putBig (bytes, sampletest::findChunk (bytes, chunk) + offset, value, numBytes);
    return bytes;
}

// Byte offsets of the fields in sampletest's plain WAV header, such as the channel count, sample
// rate, bit depth and data chunk.
const sampletest::WavLayout wav;

/** A mono 16-bit RF64 file of 100 frames whose "ds64" chunk (right after "WAVE": RIFF size, data
    size, sample count, table length) states dataBytes. */
std::vector<uint8_t> makeRf64 (juce::uint64 dataBytes)
{
    const auto wave = sampletest::makeWav (1, 16, 44100, 100);
    std::vector<uint8_t> bytes;
    // RF64 stores 0xffffffff in the RIFF size field, and the real sizes come from ds64.
    sampletest::append (bytes, "RF64");
    for (int i = 0; i < 4; ++i)
        bytes.push_back (0xff);
    sampletest::append (bytes, "WAVE");
    sampletest::appendChunk (bytes, "ds64", 28, 28);
    // The ds64 payload starts at 20. The RIFF size fills 20 to 27 and the data size 28 to 35, low
    // word first.
    sampletest::putLittle (bytes, 12 + 8 + 8, (uint32_t) dataBytes, 4);
    sampletest::putLittle (bytes, 12 + 8 + 12, (uint32_t) (dataBytes >> 32), 4);
    // Appends the plain WAV's chunks that follow its 12-byte RIFF header.
    for (size_t i = 12; i < wave.size(); ++i)
        bytes.push_back (wave[i]);
    // The data chunk's own length is 0xffffffff, so the only usable size is the one in ds64.
    sampletest::putLittle (bytes, sampletest::findChunk (bytes, "data") + 4, 0xffffffffu, 4);
    // The RIFF size in ds64 becomes the file length minus its first 8 bytes.
    sampletest::putLittle (bytes, 12 + 8, (uint32_t) (bytes.size() - 8), 4);
    return bytes;
}

// For the AIFF cases, COMM offsets 8, 10 and 14 are the channel count, frame count and bits per
// sample. SSND offsets 4 and 8 are its length and its data offset. The 12-bit WAV case also sets
// the 2-byte field at 32 to 3.
const LyingHeader lyingHeaders[] = {
    { "data chunk longer than the file", [] { return withChunkLength (wav16(), "data", 1u << 30); } },
    { "data chunk of 0xffffffff bytes", [] { return withChunkLength (wav16(), "data", 0xffffffffu); } },
    { "file cut inside its audio", [] { auto b = wav16(); b.resize (b.size() - 101); return b; } },
    { "file cut inside the data chunk header", [] { auto b = wav16(); b.resize (wav.data - 2); return b; } },
    { "bext chunk claiming 4 GiB", [] { return wavWithChunk ("bext", 0xfffffff0u); } },
    { "smpl chunk claiming 2 GiB", [] { return wavWithChunk ("smpl", 0x80000000u); } },
    { "cue chunk claiming more than the file", [] { return wavWithChunk ("cue ", 100000u); } },
    { "inst chunk claiming 1 GiB", [] { return wavWithChunk ("inst", 1u << 30); } },
    { "LIST adtl chunk claiming more than the file (the reader would walk it forever)",
      []
      {
          // An adtl LIST chunk whose header claims 100000 bytes while it holds only its 4-byte
          // list type.
          std::vector<uint8_t> list;
          sampletest::appendChunk (list, "LIST", 100000u, 4);
          std::copy_n ("adtl", 4, list.begin() + 8);
          return sampletest::makeWav (1, 16, 44100, 100, false, { list });
      } },
    { "65535 channels", [] { return withField (wav16(), wav.channels, 65535, 2); } },
    { "3000 channels (a frame larger than the reader's buffer)", [] { return withField (wav16(), wav.channels, 3000, 2); } },
    { "12 bits per sample", [] { return withField (withField (wav16(), wav.bitsPerSample, 12, 2), 32, 3, 2); } },
    { "sample rate of 10 MHz", [] { return withField (wav16(), wav.sampleRate, 10000000u, 4); } },
    { "sample rate of 10 Hz", [] { return withField (wav16(), wav.sampleRate, 10u, 4); } },
    { "RF64 whose ds64 claims 2^40 bytes of audio", [] { return makeRf64 (juce::uint64 (1) << 40); } },
    { "AIFF whose SSND chunk runs past the file", [] { return aiffWithBigEndian (sampletest::makeAiff (1, 16, 100), "SSND", 4, 1u << 30, 4); } },
    { "AIFF with a negative SSND offset", [] { return aiffWithBigEndian (sampletest::makeAiff (1, 16, 100), "SSND", 8, 0xfffffff0u, 4); } },
    { "AIFF with 0 bits per sample (a zero frame size)", [] { return aiffWithBigEndian (sampletest::makeAiff (1, 16, 100), "COMM", 14, 0, 2); } },
    { "AIFF with 3000 channels", [] { return aiffWithBigEndian (sampletest::makeAiff (1, 16, 100), "COMM", 8, 3000, 2); } },
    { "AIFF with SSND first and COMM claiming 2^26 frames",
      [] { return aiffWithBigEndian (sampletest::makeAiff (2, 16, 100, true), "COMM", 10, 1u << 26, 4); } },
    { "AIFF with SSND first and COMM claiming 101 of 100 frames",
      [] { return aiffWithBigEndian (sampletest::makeAiff (2, 16, 100, true), "COMM", 10, 101, 4); } },
    { "AIFF whose COMM claims 5000 frames and SSND holds 100",
      [] { return aiffWithBigEndian (sampletest::makeAiff (1, 16, 100), "COMM", 10, 5000, 4); } },
    { "AIFF with a negative frame count", [] { return aiffWithBigEndian (sampletest::makeAiff (1, 16, 100), "COMM", 10, 0x80000000u, 4); } },
};
} // namespace

TEST_F (SampleDecoderTest, HandBuiltFilesDecodeAndNonFiniteFloatsBecomeZero)
{
    // makeWav's first sample is little-endian 0x0700. Dividing by 32768 is the 16-bit PCM scale.
    const auto pcm = decode (sampletest::toBlock (sampletest::makeWav (2, 16, 44100, 100)));
    ASSERT_EQ (pcm.status, Status::decoded);
    EXPECT_EQ (pcm.audio.getNumSamples(), 100);
    EXPECT_EQ (pcm.audio.getSample (0, 0), (float) (0x0700 | 0x00) / 32768.0f); // bytes 0, 7 little-endian

    // Six 32-bit float frames. Samples 1 to 3 are overwritten with NaN and both infinities, and
    // the others keep makeWav's 0.25.
    auto floats = sampletest::makeWav (1, 32, 48000, 6, true);
    const auto data = sampletest::findChunk (floats, "data") + 8;
    sampletest::putLittle (floats, data + 4, 0x7fc00000u, 4);  // NaN
    sampletest::putLittle (floats, data + 8, 0x7f800000u, 4);  // +infinity
    sampletest::putLittle (floats, data + 12, 0xff800000u, 4); // -infinity
    const auto cleaned = decode (sampletest::toBlock (floats));
    ASSERT_EQ (cleaned.status, Status::decoded);
    const float expected[] = { 0.25f, 0.0f, 0.0f, 0.0f, 0.25f, 0.25f };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (cleaned.audio.getSample (0, i), expected[i]) << "sample " << i;

    // ds64 claims 200 data bytes, which is exactly 100 mono 16-bit frames.
    const auto rf64 = decode (sampletest::toBlock (makeRf64 (200)));
    ASSERT_EQ (rf64.status, Status::decoded);
    EXPECT_EQ (rf64.audio.getNumSamples(), 100);

    const auto aiff = decode (sampletest::toBlock (sampletest::makeAiff (2, 24, 50)));
    ASSERT_EQ (aiff.status, Status::decoded);
    EXPECT_EQ (aiff.audio.getNumChannels(), 2);
    EXPECT_EQ (aiff.audio.getNumSamples(), 50);
    EXPECT_EQ (aiff.bits, 24);
    EXPECT_EQ (aiff.rate, 44100.0);
}

TEST_F (SampleDecoderTest, LyingOrTruncatedHeadersAreRefusedWithoutAllocatingTheirClaims)
{
    const long peakBefore = sampletest::peakVirtualKilobytes();

    for (const auto& c : lyingHeaders)
    {
        const auto bytes = sampletest::toBlock (c.make());
        const auto decoded = decode (bytes);
        // Refused, not unrecognised: a format does recognise these files, but their headers fail
        // its checks.
        EXPECT_EQ (decoded.status, Status::refused) << c.name;
        expectSilentFallback (decoded);

        const auto file = temp.write ("lying.wav", bytes);
        // The same bytes on disk must be turned down by the file path too.
        EXPECT_FALSE (createReaderForSampleFile (formats, file)) << c.name;
    }

    // The largest claims above are 2^40 and 4 GiB; a reader that trusted one would have reserved it.
    const long peakAfter = sampletest::peakVirtualKilobytes();
    // A positive reading is required so that the comparison below measures something.
    ASSERT_GT (peakBefore, 0);
    // Trusting even one 4 GiB claim would exceed this 256 MiB bound.
    EXPECT_LT (peakAfter - peakBefore, 256 * 1024) << "KiB of peak virtual memory added";
}

TEST_F (SampleDecoderTest, CompressedFilesClaimingMoreFramesThanTheyHoldAreRefused)
{
    juce::Random random (0x0106f1ac);
    juce::FlacAudioFormat flac;
    const auto source = sampletest::makeSignal (2, 2000, 16, random);
    const auto bytes = sampletest::writeAudio (flac, source, 44100.0, 16);
    // The stream must start with the FLAC marker for the offsets below to land in STREAMINFO.
    ASSERT_EQ (juce::String (static_cast<const char*> (bytes.getData()), 4), "fLaC");

    // STREAMINFO: the low 32 bits of the 36-bit total sample count are bytes 22 to 25 of the file.
    const auto withTotal = [&bytes] (uint32_t frames)
    {
        std::vector<uint8_t> changed;
        for (size_t i = 0; i < bytes.getSize(); ++i)
            changed.push_back ((uint8_t) bytes[i]);
        sampletest::putBig (changed, 22, frames, 4);
        return sampletest::toBlock (changed);
    };

    EXPECT_EQ (decode (withTotal (2000)).status, Status::decoded);
    // 2001 is one frame beyond the stream. 1u << 26 frames of two channels is 2^27 samples, far
    // more than these few kilobytes could hold.
    EXPECT_EQ (decode (withTotal (2001)).status, Status::refused) << "one frame more than the stream holds";
    EXPECT_EQ (decode (withTotal (0xffffffffu)).status, Status::refused);
    EXPECT_EQ (decode (withTotal (1u << 26)).status, Status::refused)
        << "2^27 samples from " << bytes.getSize() << " bytes";

    // A total of 0 means "unknown": the reader counts the frames itself.
    const auto unknownLength = decode (withTotal (0));
    ASSERT_EQ (unknownLength.status, Status::decoded);
    EXPECT_EQ (unknownLength.audio.getNumSamples(), 2000);

    // libFLAC skips an ID3v2 tag in front of the stream (here 5 bytes of tag data).
    juce::MemoryBlock tagged ("ID3\x03\x00\x00\x00\x00\x00\x05tag..", 15);
    tagged.append (bytes.getData(), bytes.getSize());
    const auto afterTag = decode (tagged);
    ASSERT_EQ (afterTag.status, Status::decoded);
    EXPECT_EQ (afterTag.audio.getNumSamples(), 2000);
    // The last sample of channel 1 matches, so the tag shifted and cut nothing.
    EXPECT_EQ (afterTag.audio.getSample (1, 1999), source.getSample (1, 1999));
}

TEST_F (SampleDecoderTest, ReadFileRefusesMissingFoldersAndOversizedFiles)
{
    // bytes starts non-empty, so the empty-file case below shows that a read replaces it.
    juce::MemoryBlock bytes ("old", 3);
    // A default File, a missing file and a folder are all unreadable.
    EXPECT_EQ (SampleDecoder::readFile (juce::File(), bytes), SampleDecoder::FileStatus::unreadable);
    EXPECT_EQ (SampleDecoder::readFile (temp.file ("missing.wav"), bytes), SampleDecoder::FileStatus::unreadable);
    EXPECT_EQ (SampleDecoder::readFile (temp.folder, bytes), SampleDecoder::FileStatus::unreadable);

    const auto file = temp.write ("ten.bin", juce::MemoryBlock ("0123456789", 10));
    // The third argument is a byte limit: the 10-byte file is tooLarge at 9 and reads at 10.
    EXPECT_EQ (SampleDecoder::readFile (file, bytes, 9), SampleDecoder::FileStatus::tooLarge);
    ASSERT_EQ (SampleDecoder::readFile (file, bytes, 10), SampleDecoder::FileStatus::read);
    EXPECT_EQ (bytes, juce::MemoryBlock ("0123456789", 10));

    const auto empty = temp.file ("empty.wav");
    // An empty file still counts as read, with empty bytes.
    ASSERT_TRUE (empty.create());
    ASSERT_EQ (SampleDecoder::readFile (empty, bytes), SampleDecoder::FileStatus::read);
    EXPECT_TRUE (bytes.isEmpty());
}
