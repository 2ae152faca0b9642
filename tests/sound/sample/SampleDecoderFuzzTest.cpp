/*
 * Fuzzes SampleDecoder::decodeOrSilence. A seeded Mutator damages copies of valid seed files with
 * bit flips, truncation, boundary values in length fields, random bytes and duplicated stretches.
 * Each result must either decode to audio inside the decoder's declared limits with only finite
 * samples, or come back as the one-channel, eight-sample silent fallback. A Watchdog thread aborts
 * the process if no new case starts for a whole wait. A bound on peak virtual memory shows that no
 * lying length was allocated, and some cases also go through SampleData and
 * createReaderForSampleFile.
 */
#include "sound/sample/SampleAudioFormats.h"
#include "sound/sample/SampleData.h"
#include "sound/sample/SampleDecoder.h"

#include "SampleTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

using plvq::SampleDecoder;

namespace
{
using Bytes = std::vector<uint8_t>;

// Copies a MemoryBlock byte by byte into a vector so the mutator can edit it freely.
Bytes toBytes (const juce::MemoryBlock& block)
{
    Bytes bytes;
    for (size_t i = 0; i < block.getSize(); ++i)
        bytes.push_back ((uint8_t) block[i]);
    return bytes;
}

/** Aborts the process with the case that is running when one decode takes longer than a few
    seconds, so that a hang fails loudly instead of stalling the run. */
class Watchdog
{
public:
    // The thread waits 20 seconds at a time, or until finished is set. If progress is unchanged
    // after a full wait, no new case started during it, so the thread prints the running case and
    // aborts.
    Watchdog()
        : thread ([this]
                  {
                      std::unique_lock<std::mutex> lock (mutex);
                      while (! finished)
                      {
                          const auto seen = progress.load();
                          if (wake.wait_for (lock, std::chrono::seconds (20), [this] { return finished; }))
                              break;
                          if (progress.load() == seen)
                          {
                              std::fprintf (stderr, "Decoder hangs on fuzz case %s\n", current);
                              std::abort();
                          }
                      }
                  })
    {
    }

    // finished is set under the mutex before notifying. This way the waiting thread either sees it
    // in its predicate or is woken by the notify, and join returns promptly.
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        wake.notify_all();
        thread.join();
    }

    // The description is stored before progress is bumped, so a hang report names the case that
    // started. Descriptions longer than 255 characters are cut by snprintf.
    void starting (const std::string& description)
    {
        std::snprintf (current, sizeof (current), "%s", description.c_str());
        ++progress;
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool finished = false;
    // Count of cases started. It is atomic because the watchdog thread reads it while the test
    // thread writes it.
    std::atomic<long> progress { 0 };
    char current[256] = {};
    std::thread thread;
};

/** Valid files to start from: hand-built and JUCE-written WAV files with metadata chunks, RF64,
    AIFF in both chunk orders, FLAC and Ogg Vorbis. */
std::vector<std::pair<std::string, Bytes>> makeSeedFiles()
{
    std::vector<std::pair<std::string, Bytes>> seeds;
    juce::Random random (0xf022);

    // Metadata chunks for the hand-built WAV seeds. The two numbers passed to appendChunk are the
    // claimed length and the bytes actually written, so here each header matches its body.
    Bytes info, smpl, cue, acid;
    sampletest::appendChunk (info, "LIST", 16, 16);
    // The 16 payload bytes after the 8-byte chunk header become an INFO list with one four-byte
    // INAM entry.
    std::copy_n ("INFOINAM\x04\0\0\0take", 16, info.begin() + 8);
    sampletest::appendChunk (smpl, "smpl", 60, 60);
    sampletest::putLittle (smpl, 8 + 28, 1, 4); // one loop
    sampletest::appendChunk (cue, "cue ", 28, 28);
    sampletest::putLittle (cue, 8, 1, 4); // one cue point
    sampletest::appendChunk (acid, "acid", 24, 24);

    seeds.push_back ({ "wav 8-bit mono", sampletest::makeWav (1, 8, 22050, 300) });
    seeds.push_back ({ "wav 16-bit stereo with chunks", sampletest::makeWav (2, 16, 44100, 200, false, { info, smpl, cue, acid }) });
    seeds.push_back ({ "wav 24-bit mono", sampletest::makeWav (1, 24, 96000, 150) });
    seeds.push_back ({ "wav float stereo", sampletest::makeWav (2, 32, 48000, 100, true, { info }) });

    juce::WavAudioFormat wav;
    // This metadata makes JUCE's writer add its own metadata chunks, giving seeds laid out
    // differently from the hand-built ones.
    juce::StringPairArray metadata;
    metadata.set (juce::WavAudioFormat::bwavDescription, "fuzz seed");
    metadata.set (juce::WavAudioFormat::riffInfoTitle, "take");
    metadata.set ("MidiUnityNote", "60");
    metadata.set ("NumSampleLoops", "1");
    metadata.set ("Loop0Start", "10");
    metadata.set ("Loop0End", "90");
    metadata.set ("NumCuePoints", "1");
    metadata.set ("Cue0Identifier", "1");
    metadata.set ("Cue0Offset", "40");
    metadata.set ("NumCueLabels", "1");
    metadata.set ("CueLabel0Identifier", "1");
    metadata.set ("CueLabel0Text", "hit");
    for (const int bits : { 16, 24 })
    {
        juce::MemoryBlock block;
        auto stream = std::make_unique<juce::MemoryOutputStream> (block, false);
        // createWriterFor hands the stream to the writer, so stream is released rather than
        // deleted. Resetting the writer finishes the file in block before it is copied.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 2, bits, metadata, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (sampletest::makeSignal (2, 120, bits, random), 0, 120);
        writer.reset();
        seeds.push_back ({ "JUCE wav " + std::to_string (bits) + "-bit with metadata", toBytes (block) });
    }

    seeds.push_back ({ "aiff 16-bit", sampletest::makeAiff (2, 16, 200) });
    seeds.push_back ({ "aiff 24-bit sound first", sampletest::makeAiff (1, 24, 100, true) });

    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    seeds.push_back ({ "flac", toBytes (sampletest::writeAudio (flac, sampletest::makeSignal (2, 3000, 16, random), 44100.0, 16)) });
    seeds.push_back ({ "ogg", toBytes (sampletest::writeAudio (ogg, sampletest::makeSignal (1, 3000, 32, random), 44100.0, 32)) });
    return seeds;
}

/** Offsets of the chunk length fields found by walking the chunk list as it was built. */
std::vector<size_t> chunkLengthFields (const Bytes& bytes, bool bigEndian)
{
    // Offset 4 is the RIFF or FORM size. The walk then starts at 12, after the form type, and
    // records each chunk's length field. It skips the payload plus one pad byte when the length is
    // odd. Example: a 16-byte chunk at 12 gives field 16, and the next chunk starts at 36. A
    // mutated length that jumps past the end simply ends the walk.
    std::vector<size_t> fields { 4 };
    for (size_t position = 12; position + 8 <= bytes.size();)
    {
        fields.push_back (position + 4);
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= (uint32_t) bytes[position + 4 + (size_t) (bigEndian ? 3 - i : i)] << (8 * i);
        position += 8 + (size_t) length + (length & 1);
    }
    return fields;
}

class Mutator
{
public:
    explicit Mutator (uint32_t seed) : engine (seed) {}

    Bytes mutate (Bytes bytes, std::string& what)
    {
        // One case in three gets two mutations, the rest get one. A vector emptied by truncation
        // gets no further rounds.
        const int rounds = pick (3) == 0 ? 2 : 1;
        for (int round = 0; round < rounds && ! bytes.empty(); ++round)
        {
            // Values 2 and 3 both lead to the length-field change, so it is chosen a third of the
            // time.
            switch (pick (6))
            {
                case 0:
                {
                    const int flips = 1 + pick (8);
                    for (int i = 0; i < flips; ++i)
                        bytes[(size_t) pick ((int) bytes.size())] ^= (uint8_t) (1 << pick (8));
                    what += "bit flips; ";
                    break;
                }
                case 1:
                    // Cuts to a random length below the current size, possibly to zero.
                    bytes.resize ((size_t) pick ((int) bytes.size()));
                    what += "truncated to " + std::to_string (bytes.size()) + "; ";
                    break;
                case 2:
                case 3:
                {
                    // A header or chunk length field set to a value at a boundary.
                    const bool bigEndian = bytes.size() >= 4 && bytes[0] == 'F';
                    const auto fields = chunkLengthFields (bytes, bigEndian);
                    // Half the time the target is a real length field, otherwise any of the first
                    // 48 offsets.
                    size_t at = pick (2) == 0 ? fields[(size_t) pick ((int) fields.size())] : (size_t) pick (48);
                    const uint32_t values[] = { 0, 1, 2, 3, 8, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0xffff,
                                                0x7fffffff, 0x80000000, 0xfffffff0, 0xffffffff,
                                                (uint32_t) bytes.size(), (uint32_t) bytes.size() + 1,
                                                (uint32_t) engine() };
                    const auto value = values[pick ((int) std::size (values))];
                    // One write in three is two bytes wide. Writes stop at the end of the vector
                    // instead of growing it.
                    const int width = pick (3) == 0 ? 2 : 4;
                    for (int i = 0; i < width && at + (size_t) i < bytes.size(); ++i)
                        bytes[at + (size_t) i] = (uint8_t) (value >> (8 * (bigEndian ? width - 1 - i : i)));
                    what += "field at " + std::to_string (at) + " = " + std::to_string (value) + "; ";
                    break;
                }
                case 4:
                {
                    const auto at = (size_t) pick ((int) bytes.size());
                    for (int i = 0; i < 4 && at + (size_t) i < bytes.size(); ++i)
                        bytes[at + (size_t) i] = (uint8_t) engine();
                    what += "random bytes at " + std::to_string (at) + "; ";
                    break;
                }
                default:
                {
                    // A copy of a stretch of the file inserted elsewhere: duplicated chunks.
                    const auto from = (size_t) pick ((int) bytes.size());
                    // The count is clipped to the bytes left after from. Inserting the copy
                    // elsewhere can duplicate chunk headers and bodies.
                    const auto count = std::min ((size_t) (1 + pick (64)), bytes.size() - from);
                    const Bytes stretch (bytes.begin() + (std::ptrdiff_t) from, bytes.begin() + (std::ptrdiff_t) (from + count));
                    const auto to = (size_t) pick ((int) bytes.size());
                    bytes.insert (bytes.begin() + (std::ptrdiff_t) to, stretch.begin(), stretch.end());
                    what += "inserted " + std::to_string (count) + " bytes; ";
                    break;
                }
            }
        }
        return bytes;
    }

private:
    // Returns 0 when count is 0 or 1, so an empty vector never causes a modulo by zero. Otherwise
    // it returns a value from 0 to count - 1.
    int pick (int count) { return count <= 1 ? 0 : (int) (engine() % (uint32_t) count); }

    std::mt19937 engine;
};
} // namespace

TEST (SampleDecoderFuzz, MutatedFilesDecodeToValidAudioOrTheSilentSampleWithoutCrashOrHang)
{
    // THUDRA3_FUZZ_SEED and THUDRA3_FUZZ_CASES (per seed file) allow longer runs by hand.
    const auto* seedText = std::getenv ("THUDRA3_FUZZ_SEED");
    const auto* casesText = std::getenv ("THUDRA3_FUZZ_CASES");
    // The seed is parsed as hexadecimal, the same form printed below, so a reported run can be
    // repeated by setting it.
    const uint32_t seed = seedText != nullptr ? (uint32_t) std::strtoul (seedText, nullptr, 16) : 0x7e57f022u;
    const int casesPerSeed = casesText != nullptr ? std::atoi (casesText) : 400;
    std::printf ("fuzz seed %08x, %d cases per seed file\n", seed, casesPerSeed);
    // SCOPED_TRACE attaches the seed to every failure message in this test.
    SCOPED_TRACE (testing::Message() << "fuzz seed " << std::hex << seed);

    juce::AudioFormatManager formats;
    addSampleAudioFormats (formats);
    sampletest::TempFolder temp;
    Mutator mutator (seed);
    Watchdog watchdog;

    const auto seeds = makeSeedFiles();
    const long peakBefore = sampletest::peakVirtualKilobytes();
    int failures = 0, decoded = 0, refused = 0;

    // After ten failures no further cases run.
    for (size_t s = 0; s < seeds.size() && failures < 10; ++s)
    {
        for (int n = 0; n < casesPerSeed && failures < 10; ++n)
        {
            std::string what;
            const auto bytes = mutator.mutate (seeds[s].second, what);
            const std::string description = seeds[s].first + " #" + std::to_string (n) + ": " + what;
            // The case is registered before decoding so that a hang inside decodeOrSilence names
            // it.
            watchdog.starting (description);

            const juce::MemoryBlock block (bytes.data(), bytes.size());
            juce::AudioBuffer<float> audio;
            int bits = 0;
            double rate = 0.0;
            const auto status = SampleDecoder::decodeOrSilence (formats, block, audio, bits, rate);

            bool valid = true;
            if (status == SampleDecoder::Status::decoded)
            {
                ++decoded;
                const auto values = (juce::int64) audio.getNumChannels() * audio.getNumSamples();
                // A decoded result must respect each limit the decoder declares. It needs 1 to
                // maxChannels channels and at most maxTotalSamples values. Its rate must lie
                // between minSampleRate and maxSampleRate, and its bit depth must be positive.
                valid = audio.getNumChannels() >= 1 && audio.getNumChannels() <= SampleDecoder::maxChannels
                     && values <= SampleDecoder::maxTotalSamples && rate >= SampleDecoder::minSampleRate
                     && rate <= SampleDecoder::maxSampleRate && bits > 0;
                for (int channel = 0; valid && channel < audio.getNumChannels(); ++channel)
                    for (int i = 0; valid && i < audio.getNumSamples(); ++i)
                        valid = std::isfinite (audio.getSample (channel, i));

                // Every eighth case that decodes also builds SampleData and checks that its peak
                // over the whole length equals the buffer's magnitude.
                if (valid && n % 8 == 0)
                {
                    const plvq::SampleData::Ptr data = new plvq::SampleData (audio, rate, bits);
                    valid = data->getPeakLevel (0, data->getNumSamples()) == audio.getMagnitude (0, audio.getNumSamples());
                }
            }
            else
            {
                ++refused;
                // Any status other than decoded must leave exactly the silent fallback in the
                // outputs.
                valid = audio.getNumChannels() == 1 && audio.getNumSamples() == 8 && audio.getMagnitude (0, 8) == 0.0f
                     && bits == 32 && rate == 44100.0;
            }

            // Every sixteenth case also goes through the file path. Its answer is ignored; only a
            // crash or a hang would fail here.
            if (n % 16 == 0)
                (void) createReaderForSampleFile (formats, temp.write ("fuzz.wav", block));

            if (! valid)
            {
                ++failures;
                ADD_FAILURE() << "invalid result for " << description;
            }
        }
    }

    std::printf ("%d decoded, %d refused\n", decoded, refused);
    EXPECT_GT (decoded, 0);
    EXPECT_GT (refused, 0);

    const long peakAfter = sampletest::peakVirtualKilobytes();
    // The whole run may raise the process's peak virtual memory by less than 512 MiB, which shows
    // that no huge claimed length was reserved.
    EXPECT_LT (peakAfter - peakBefore, 512 * 1024) << "KiB of peak virtual memory added";
}
