// The offline host's files: it reads only regular files, decodes the input through the sample
// decoder's checks and never writes over a file it reads, a folder or a special file; a job that
// fails or is interrupted leaves every file as it was.

#include "tools/OfflineHostFixture.h"

#include "frame/GlobalSettings.h"
#include "frame/SettingsFile.h"
#include "frame/StateChunkReader.h"

#include <unistd.h>

namespace
{
/** A minimal state the plug-in accepts: its defaults. */
const char* const defaultsState = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<plugindata magic=\"Thudra3\" version=\"3.5.1\"/>\n";

// Writes exactly four bytes, the length of every chunk tag passed here, with no terminator.
void appendText(juce::MemoryOutputStream& out, const char* text)
{
    out.write(text, 4);
}

/** A PCM WAV (or RF64) header at 48 kHz whose "data" chunk claims dataClaimBytes and holds
    dataBytes of a quiet ramp. RF64 puts the claim into its "ds64" chunk. */
juce::MemoryBlock wavBytes(int bits, int channels, juce::uint64 dataClaimBytes, int dataBytes, bool rf64 = false)
{
    juce::MemoryOutputStream out;
    // Bytes per frame, rounding bits up to whole bytes: 12-bit mono gives (12 + 7) / 8 = 2, and
    // 16-bit mono also gives 2.
    const int frameBytes = channels * ((bits + 7) / 8);
    appendText(out, rf64 ? "RF64" : "RIFF");
    // The RIFF size counts "WAVE", the 24-byte fmt chunk and the 8-byte data header (36) plus the
    // claim, held to 32 bits. A claim of 0xfffffff0 gives 0x100000014, which is stored as
    // 0xffffffff.
    out.writeInt(rf64 ? -1 : (int) juce::jmin<juce::uint64>(0xffffffffu, 36 + dataClaimBytes));
    appendText(out, "WAVE");
    // In RF64 the 32-bit sizes are -1 and the real ones sit in ds64: 28 bytes holding the RIFF
    // size, data size and frame count as 64-bit values, then a zero table count. The RIFF size
    // adds ds64's 36 bytes to the usual 36.
    if (rf64)
    {
        appendText(out, "ds64");
        out.writeInt(28);
        out.writeInt64((juce::int64) (36 + 36 + dataClaimBytes));
        out.writeInt64((juce::int64) dataClaimBytes);
        out.writeInt64((juce::int64) (dataClaimBytes / (juce::uint64) frameBytes));
        out.writeInt(0);
    }
    appendText(out, "fmt ");
    out.writeInt(16);
    out.writeShort(1);
    out.writeShort((short) channels);
    out.writeInt(48000);
    out.writeInt(48000 * frameBytes);
    out.writeShort((short) frameBytes);
    out.writeShort((short) bits);
    appendText(out, "data");
    // The claim is truncated to 32 bits, while dataBytes decides how much really follows, so the
    // claim and the content can disagree.
    out.writeInt(rf64 ? -1 : (int) (juce::uint32) dataClaimBytes);
    for (int i = 0; i < dataBytes; ++i)
        out.writeByte((char) (i % 7));
    return out.getMemoryBlock();
}

/** An AIFF file of one channel at 48 kHz stating frames frames of bits bits, holding dataBytes. */
juce::MemoryBlock aiffBytes(int bits, int frames, int dataBytes)
{
    juce::MemoryOutputStream out;
    appendText(out, "FORM");
    // The FORM size adds "AIFF" (4), the COMM chunk with its header (8 + 18 = 26), the SSND header
    // with its offset and block size (16), then the data.
    out.writeIntBigEndian(4 + 26 + 16 + dataBytes);
    appendText(out, "AIFF");
    appendText(out, "COMM");
    out.writeIntBigEndian(18);
    out.writeShortBigEndian(1);
    out.writeIntBigEndian(frames);
    out.writeShortBigEndian((short) bits);
    // 48000 as an 80-bit extended number: exponent 16383 + 15, mantissa 48000 << 48.
    out.writeShortBigEndian(0x400e);
    out.writeInt64BigEndian((juce::int64) 0xbb80000000000000ull);
    appendText(out, "SSND");
    // The SSND size counts the two zero fields written before the data.
    out.writeIntBigEndian(8 + dataBytes);
    out.writeIntBigEndian(0);
    out.writeIntBigEndian(0);
    for (int i = 0; i < dataBytes; ++i)
        out.writeByte((char) (i % 5));
    return out.getMemoryBlock();
}

/** Writes the 36-bit total-samples field of a FLAC stream's STREAMINFO block, which follows
    "fLaC" and the block's 4-byte header; its low 4 bits share a byte with the sample depth. */
void setFlacTotalSamples(juce::uint8* streamInfo, juce::uint64 total)
{
    // Keeps the upper nibble of byte 13 and puts bits 32 to 35 of total in its lower nibble; bytes
    // 14 to 17 take the low 32 bits, most significant first. For example, 6 hours at 48 kHz is
    // 1036800000 = 0x3DCC5000, which leaves byte 13 at 0xf0 and writes 3D CC 50 00.
    streamInfo[13] = (juce::uint8) ((streamInfo[13] & 0xf0) | ((total >> 32) & 0x0f));
    for (int i = 0; i < 4; ++i)
        streamInfo[14 + i] = (juce::uint8) (total >> (24 - 8 * i));
}

/** 44 bytes: "fLaC", a STREAMINFO block for mono 16-bit audio at 48 kHz stating total frames,
    and two bytes where the audio frames would start. */
juce::MemoryBlock flacHeaderOnly(juce::uint64 total)
{
    // Zero-filled, so every field not set below is 0.
    juce::MemoryBlock bytes(44, true);
    auto* b = static_cast<juce::uint8*>(bytes.getData());
    memcpy(b, "fLaC", 4);
    b[4] = 0x80; // the last metadata block, type 0
    // Block length 34, the STREAMINFO size; the two higher bytes of the 24-bit length stay 0.
    b[7] = 34;
    auto* info = b + 8;
    info[0] = 0x10, info[2] = 0x10; // blocks of 4096 frames
    // 48000 Hz (20 bits), 1 channel (stored as 0, 3 bits), 16 bits (stored as 15, 5 bits).
    info[10] = 0x0b, info[11] = 0xb8, info[12] = 0x00, info[13] = 0xf0;
    setFlacTotalSamples(info, total);
    return bytes;
}

/** A real FLAC file of frames frames, its header then claiming claimedFrames. */
juce::MemoryBlock forgedFlac(int frames, juce::uint64 claimedFrames)
{
    juce::MemoryBlock result;
    {
        // The writer owns the stream and finishes the file when it goes; the block outlives both.
        auto* out = new juce::MemoryOutputStream(result, false);
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer(flac.createWriterFor(out, 48000.0, 1, 16, {}, 0));
        // On failure the stream still belongs to this code, so it is deleted here. The empty block
        // returned is caught by the test's size check.
        if (writer == nullptr)
        {
            delete out;
            return {};
        }
        juce::AudioBuffer<float> tone(1, frames);
        for (int i = 0; i < frames; ++i)
            tone.setSample(0, i, 0.5f * (float) std::sin(0.03 * i));
        writer->writeFromAudioSampleBuffer(tone, 0, frames);
    }
    // The file is complete only once the writer is gone. STREAMINFO is the first metadata block in
    // FLAC, so its body starts at byte 8.
    setFlacTotalSamples(static_cast<juce::uint8*>(result.getData()) + 8, claimedFrames);
    return result;
}

// 2073600000 bytes is under 2^32, so a plain WAV can still state it in its 32-bit data size.
constexpr juce::uint64 sixHoursBytes = 6ull * 3600 * 48000 * 2; // mono 16-bit
} // namespace

class OfflineHostFilesTest : public OfflineHostFixture
{
};

TEST_F(OfflineHostFilesTest, RefusesInputsThatCannotBeDecodedWithAReasonAndWritesNothing)
{
    struct Case
    {
        const char* what;
        const char* name;
        juce::MemoryBlock bytes;
        const char* reason; ///< part of the message
    };
    // Every case fails during decoding, and the reason text shows which check fired. The checks
    // are a claim beyond the file's bytes, a depth the decoder refuses, no frames, or no known
    // format. For example, the 48000 bytes of the first case are 24000 frames of 16-bit mono.
    const Case cases[] = {
        { "WAV claiming 4 GB, holding 24000 frames", "big.wav", wavBytes(16, 1, 0xfffffff0u, 48000), "claims more" },
        { "WAV of 44 bytes claiming 6 hours", "long.wav", wavBytes(16, 1, sixHoursBytes, 0), "claims more" },
        { "RF64 of a few bytes claiming 6 hours", "long64.wav", wavBytes(16, 1, sixHoursBytes, 0, true), "claims more" },
        { "FLAC of 44 bytes claiming 6 hours", "long.flac", flacHeaderOnly(6ull * 3600 * 48000), "more than the file holds" },
        { "12-bit WAV", "twelve.wav", wavBytes(12, 1, 2000, 2000), "12-bit" },
        { "AIFF of 0 bits", "zero.aiff", aiffBytes(0, 1000, 2000), "0-bit" },
        { "AIFF of 64 bits", "wide.aiff", aiffBytes(64, 100, 800), "64-bit" },
        { "WAV cut after its header", "cut.wav", wavBytes(16, 1, 48000, 0), "claims more" },
        { "WAV of no frames", "empty.wav", wavBytes(16, 1, 0, 0), "no audio" },
        { "text", "text.wav", juce::MemoryBlock("not audio at all", 16), "no readable format" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto options = optionsFor(writeBytes(c.name, c.bytes));
        const auto run = runHost(options);
        ASSERT_TRUE(run.result.failed());
        EXPECT_TRUE(run.result.getErrorMessage().contains("Cannot decode the input file")) << run.result.getErrorMessage();
        EXPECT_TRUE(run.result.getErrorMessage().contains(c.reason)) << run.result.getErrorMessage();
        // A job whose input cannot be decoded leaves no output behind.
        EXPECT_FALSE(options.output.exists());
    }
}

TEST_F(OfflineHostFilesTest, AFlacHeaderClaimingMoreFramesThanTheStreamHoldsStopsAtTheFrames)
{
    // The stream holds 4800 real frames under a header claiming 480000; the output must follow the
    // frames, not the claim.
    const auto bytes = forgedFlac(4800, 480000);
    ASSERT_GT(bytes.getSize(), 100u);
    auto options = optionsFor(writeBytes("forged.flac", bytes));
    const auto run = runHost(options);
    ASSERT_TRUE(run.result.wasOk()) << run.result.getErrorMessage();
    EXPECT_EQ(readWav(options.output).getNumSamples(), 4800);
}

TEST_F(OfflineHostFilesTest, ReadsInputsAndStatesOnlyWhenTheyAreRegularFilesOfBoundedSize)
{
    const auto tone = writeTone(1, 1000);
    const auto fifo = makeFifo("fifo");
    const auto hugeState = folder.getChildFile("huge.state");
    hugeState.create();
    // truncate makes the file one byte over the limit without writing its contents, so only the
    // size check can refuse it.
    ASSERT_EQ(::truncate(hugeState.getFullPathName().toRawUTF8(), OfflineHost::maxStateFileBytes + 1), 0); // sparse

    struct Case
    {
        const char* what;
        juce::File input, state;
        const char* reason;
    };
    // Each state case pairs a valid tone with a bad state, so the state check is the one that
    // fires.
    const Case cases[] = {
        { "FIFO as input", fifo, {}, "a FIFO" },
        { "folder as input", folder, {}, "a folder" },
        { "missing input", folder.getChildFile("none.wav"), {}, "does not exist" },
        { "FIFO as state", tone, fifo, "a FIFO" },
        { "/dev/zero as state", tone, juce::File("/dev/zero"), "a device" },
        { "folder as state", tone, folder, "a folder" },
        { "missing state", tone, folder.getChildFile("none.state"), "does not exist" },
        { "state beyond the size limit", tone, hugeState, "larger than" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto options = optionsFor(c.input);
        options.stateIn = c.state;
        const auto run = runHost(options);
        ASSERT_TRUE(run.result.failed());
        EXPECT_TRUE(run.result.getErrorMessage().contains(c.reason)) << run.result.getErrorMessage();
        EXPECT_FALSE(options.output.exists());
    }
}

TEST_F(OfflineHostFilesTest, RefusesOrFailsWithoutChangingAnyFile)
{
    struct Paths
    {
        // Each case's own folder and the four files placed in it before the case changes anything.
        juce::File dir, input, state, oldOutput, oldState;
    };
    struct Case
    {
        const char* what;
        // An ASSERT inside change only returns from the lambda, hence the HasFatalFailure check
        // after calling it.
        std::function<void(OfflineHost::Options&, const Paths&)> change;
    };
    const Case cases[] = {
        { "output is the input", [](auto& o, auto& p) { o.output = p.input; } },
        { "output is a hard link to the input",
          [](auto& o, auto& p)
          {
              o.output = p.dir.getChildFile("hard.wav");
              // A hard link names the same file under another path, so the refusal cannot rest on
              // comparing paths alone.
              ASSERT_EQ(::link(p.input.getFullPathName().toRawUTF8(), o.output.getFullPathName().toRawUTF8()), 0);
          } },
        { "output is a link to the input",
          [](auto& o, auto& p)
          {
              o.output = p.dir.getChildFile("link.wav");
              ASSERT_TRUE(p.input.createSymbolicLink(o.output, false));
          } },
        { "output is the state", [](auto& o, auto& p) { o.output = p.state; } },
        { "saved state is the input", [](auto& o, auto& p) { o.stateOut = p.input; } },
        { "saved state is the state", [](auto& o, auto& p) { o.stateOut = p.state; } },
        { "saved state is the output", [](auto& o, auto&) { o.stateOut = o.output; } },
        { "output is an empty folder",
          [](auto& o, auto& p)
          {
              o.output = p.dir.getChildFile("folder.wav");
              ASSERT_TRUE(o.output.createDirectory());
          } },
        { "output is a FIFO",
          [](auto& o, auto& p)
          {
              o.output = p.dir.getChildFile("fifo.wav");
              ASSERT_EQ(::mkfifo(o.output.getFullPathName().toRawUTF8(), 0600), 0);
          } },
        { "output is a device", [](auto& o, auto&) { o.output = juce::File("/dev/null"); } },
        { "output is read-only", [](auto& o, auto&) { ASSERT_EQ(::chmod(o.output.getFullPathName().toRawUTF8(), 0444), 0); } },
        { "output folder is missing", [](auto& o, auto& p) { o.output = p.dir.getChildFile("none/out.wav"); } },
        { "output is a dangling link",
          [](auto& o, auto& p)
          {
              o.output = p.dir.getChildFile("dangling.wav");
              ASSERT_TRUE(p.dir.getChildFile("gone.wav").createSymbolicLink(o.output, false));
          } },
        { "unknown parameter", [](auto& o, auto&) { o.parameters.push_back({ "No Such Parameter", "1" }); } },
        { "refused state",
          [](auto& o, auto& p)
          {
              o.stateIn = p.dir.getChildFile("bad.state");
              p.dir.getChildFile("bad.state").replaceWithText("random words");
          } },
        { "undecodable input",
          [](auto& o, auto& p)
          {
              o.input = p.dir.getChildFile("bad.wav");
              const auto bytes = wavBytes(12, 1, 200, 200);
              ASSERT_TRUE(o.input.replaceWithData(bytes.getData(), bytes.getSize()));
          } },
        { "interrupted after two blocks",
          [](auto& o, auto&)
          {
              // The counter sits in a shared_ptr so every copy of the std::function counts the
              // same calls. The third check is the first to return true, partway through the 16
              // blocks of 256 frames in the 4096-frame tone.
              auto blocks = std::make_shared<int>(0);
              o.interrupted = [blocks] { return ++*blocks > 2; };
          } },
    };

    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Paths p;
        // A fresh folder per case keeps one case's files out of another's snapshot.
        p.dir = folder.getChildFile("case" + juce::String(index++));
        ASSERT_TRUE(p.dir.createDirectory());
        p.input = p.dir.getChildFile("in.wav");
        ASSERT_TRUE(writeTone(1, 4096, 48000.0, "tone.wav").moveFileTo(p.input));
        p.state = p.dir.getChildFile("song.state");
        p.state.replaceWithText(defaultsState);
        p.oldOutput = p.dir.getChildFile("out.wav");
        // The old output and the old saved state hold known text, so any replacement, even a
        // partial one, changes the snapshot.
        p.oldOutput.replaceWithText("the old output");
        p.oldState = p.dir.getChildFile("saved.state");
        p.oldState.replaceWithText("the old saved state");

        OfflineHost::Options options;
        options.input = p.input;
        options.stateIn = p.state;
        options.output = p.oldOutput;
        options.stateOut = p.oldState;
        options.blockSize = 256;
        c.change(options, p);
        if (HasFatalFailure())
            return;

        // The folder must compare equal before and after, so a failing job may leave no temporary
        // file and change nothing.
        const auto before = snapshot(p.dir);
        const auto run = runHost(options);
        EXPECT_TRUE(run.result.failed());
        EXPECT_FALSE(run.result.getErrorMessage().isEmpty());
        EXPECT_EQ(snapshot(p.dir), before);
    }

    // After the device case, /dev/null must still be a character device and not have been replaced
    // by a regular file.
    struct stat info;
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST_F(OfflineHostFilesTest, ReplacesAnExistingOutputInOneStepKeepingItsPermissionsAndLinks)
{
    const auto input = writeTone(2, 3000);
    const auto real = folder.getChildFile("real.wav");
    real.replaceWithText("the old output");
    ASSERT_EQ(::chmod(real.getFullPathName().toRawUTF8(), 0640), 0);
    const auto link = folder.getChildFile("link.wav");
    ASSERT_TRUE(real.createSymbolicLink(link, false));

    // Runs once through the real path and once through a symbolic link to it; both times the new
    // audio must land in real.wav.
    for (const auto& output : { real, link })
    {
        SCOPED_TRACE(output.getFileName());
        auto options = optionsFor(input);
        options.output = output;
        options.stateOut = folder.getChildFile("saved.state");
        const auto run = runHost(options);
        ASSERT_TRUE(run.result.wasOk()) << run.result.getErrorMessage();

        EXPECT_EQ(readWav(real).getNumSamples(), 3000);
        EXPECT_TRUE(link.isSymbolicLink());
        struct stat info;
        ASSERT_EQ(::stat(real.getFullPathName().toRawUTF8(), &info), 0);
        // The mask keeps the permission bits plus setuid, setgid and sticky, which must still read
        // 0640 as set above.
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_GT(options.stateOut.getSize(), 0);
        EXPECT_EQ(snapshot(folder).size(), 4u) << "in.wav, real.wav, link.wav and saved.state, no temporary file";
    }
}

namespace
{
/** Every number of the tree and its descendants whose size reaches limit, as "node.key". */
void collectHugeNumbers(const juce::ValueTree& tree, double limit, juce::StringArray& found)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName(i);
        const auto& value = tree.getProperty(name);
        // Strings made only of digits, signs, dots and exponent letters also count as numbers, so
        // a "1e308" kept as text is caught. isNotEmpty skips empty strings, which containsOnly
        // accepts.
        const bool numeric = value.isDouble() || value.isInt() || value.isInt64()
                             || (value.isString() && value.toString().containsOnly("0123456789.eE+-"));
        if (numeric && value.toString().isNotEmpty() && std::abs(static_cast<double>(value)) >= limit)
            found.add(tree.getType().toString() + "." + name.toString());
    }
    for (const auto& child : tree)
        collectHugeNumbers(child, limit, found);
}

TEST_F(OfflineHostFilesTest, NumbersBeyondTheEditorsRangesAreSavedHeldToThem)
{
    // Values of plus or minus 1e308 sit in the main, trigger and sampler parameters. The saved
    // state must hold each at an end of its range: holdtime -1e308 becomes 1.0 and pan -1e308
    // becomes -100.
    const auto state = writeText("hostile.xml",
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<plugindata magic=\"Thudra3\" version=\"3.5.1\">\n"
                                 "  <params leveldry=\"1e308\"/>\n"
                                 "  <trig><params thresholdmin=\"1e308\" holdtime=\"-1e308\"/></trig>\n"
                                 "  <sampler><slist><synth1 gain=\"1e308\" pan=\"-1e308\" oscpitch=\"1e308\"/></slist>"
                                 "</sampler>\n"
                                 "</plugindata>\n");
    auto options = optionsFor(writeTone(1, 1000));
    options.stateIn = state;
    options.stateOut = folder.getChildFile("saved.state");
    const auto run = runHost(options);
    ASSERT_TRUE(run.result.wasOk()) << run.result.getErrorMessage();

    const auto saved = bytesOf(options.stateOut);
    const auto tree = plvq::StateChunkReader::read(saved.getData(), saved.getSize());
    ASSERT_TRUE(tree.isValid());
    const auto synth = tree.getChildWithName("sampler").getChildWithName("slist").getChildWithName("synth1");
    const auto trig = tree.getChildWithName("trig").getChildWithName("params");
    EXPECT_EQ(static_cast<double>(tree.getChildWithName("params").getProperty("leveldry")), 20.0);
    EXPECT_EQ(static_cast<double>(trig.getProperty("thresholdmin")), 20.0);
    EXPECT_EQ(static_cast<double>(trig.getProperty("holdtime")), 1.0);
    EXPECT_EQ(static_cast<double>(synth.getProperty("gain")), 36.0);
    EXPECT_EQ(static_cast<double>(synth.getProperty("pan")), -100.0);
    EXPECT_EQ(static_cast<double>(synth.getProperty("oscpitch")), 127.0);

    juce::StringArray huge;
    // Beyond the named values, no number anywhere in the saved tree may reach 1e30.
    collectHugeNumbers(tree, 1.0e30, huge);
    EXPECT_TRUE(huge.isEmpty()) << huge.joinIntoString(", ");
}

TEST_F(OfflineHostFilesTest, ADamagedSettingsFileIsNamedInOneWarningAndKept)
{
    // The settings file is restored afterwards, or the new one kept: it notes that the Init preset
    // was written once, which later tests rely on.
    const auto settings = plvq::GlobalSettings::getSettingsFile();
    ASSERT_TRUE(settings.getParentDirectory().createDirectory());
    const auto original = settings.loadFileAsString();
    const bool hadOne = settings.existsAsFile();
    // Cannot be read as a settings file: it declares an external DTD and uses an undefined entity.
    const juce::String damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\">\n"
                                 "<PROPERTIES><VALUE name=\"guiscale\" val=\"&x;\"/></PROPERTIES>\n";
    ASSERT_TRUE(settings.replaceWithData(damaged.toRawUTF8(), damaged.getNumBytesAsUTF8()));

    // A damaged settings file must not make the job fail.
    const auto run = runHost(optionsFor(writeTone(1, 1000)));
    ASSERT_TRUE(run.result.wasOk()) << run.result.getErrorMessage();

    // The damaged file is set aside under the name SettingsFile gives it. Exactly one warning may
    // name that path, the set-aside copy must hold the damaged bytes unchanged, and a fresh
    // settings file takes its place.
    const auto keptAs = plvq::SettingsFile::setAsideFileFor(settings);
    int naming = 0;
    for (const auto& warning : run.warnings)
        naming += warning.contains(keptAs.getFullPathName()) ? 1 : 0;
    EXPECT_EQ(naming, 1) << run.warnings.joinIntoString("\n");
    EXPECT_EQ(keptAs.loadFileAsString(), damaged);
    EXPECT_TRUE(settings.loadFileAsString().contains("guiscale")) << "a new file in its place";

    // The set-aside copy is removed and any earlier settings are put back; with none, the new file
    // stays.
    keptAs.deleteFile();
    if (hadOne)
        settings.replaceWithText(original);
}
} // namespace
