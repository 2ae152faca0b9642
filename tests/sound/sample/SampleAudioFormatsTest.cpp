/*
 * Checks the format list that addSampleAudioFormats builds, and how createReaderForSampleFile
 * decides which files to accept. WAV and AIFF are recognised by their bytes whatever the file is
 * called, while FLAC and Ogg Vorbis need their extension. The second test writes each case into a
 * temporary folder. It then asks the two no-extension formats and the reader factory about the
 * same file, so all three answers are checked against one table row.
 */
#include "sound/sample/AiffAudioFormatNoExt.h"
#include "sound/sample/SampleAudioFormats.h"
#include "sound/sample/WavAudioFormatNoExt.h"

#include "SampleTestSupport.h"

#include <gtest/gtest.h>

TEST (SampleAudioFormats, ListHoldsWavAiffFlacAndOggInThisOrderWithWavAsDefault)
{
    juce::AudioFormatManager formats;
    addSampleAudioFormats (formats);

    // Each known format's name and extension list, in the order the manager must hold them. Entry
    // i is compared with getKnownFormat (i).
    const struct
    {
        const char* name;
        juce::StringArray extensions;
    } expected[] = { { "WAV file", { ".wav", ".bwf" } },
                     { "AIFF file", { ".aiff", ".aif" } },
                     { "FLAC file", { ".flac" } },
                     { "Ogg-Vorbis file", { ".ogg" } } };

    // ASSERT rather than EXPECT, because the loop below indexes entries 0 to 3 and must not run on
    // a shorter list.
    ASSERT_EQ (formats.getNumKnownFormats(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (formats.getKnownFormat (i)->getFormatName(), expected[i].name);
        EXPECT_EQ (formats.getKnownFormat (i)->getFileExtensions(), expected[i].extensions) << expected[i].name;
    }
    EXPECT_EQ (formats.getDefaultFormat(), formats.getKnownFormat (0));
    // The first two entries must be the no-extension subclasses, not JUCE's plain WAV and AIFF
    // formats.
    EXPECT_NE (dynamic_cast<WavAudioFormatNoExt*> (formats.getKnownFormat (0)), nullptr);
    EXPECT_NE (dynamic_cast<AiffAudioFormatNoExt*> (formats.getKnownFormat (1)), nullptr);
}

TEST (SampleAudioFormats, FilesAreAcceptedForAddingByContentForWavAndAiffAndByExtensionForTheOthers)
{
    juce::AudioFormatManager formats;
    addSampleAudioFormats (formats);
    sampletest::TempFolder temp;

    juce::Random random (0xadd);
    const auto audio = sampletest::makeSignal (1, 500, 16, random);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    const auto wavBytes = sampletest::writeAudio (wav, audio, 44100.0, 16);
    const auto aiffBytes = sampletest::writeAudio (aiff, audio, 44100.0, 16);
    const auto flacBytes = sampletest::writeAudio (flac, audio, 44100.0, 16);
    const auto oggBytes = sampletest::writeAudio (ogg, audio, 44100.0, 32);
    const juce::String text ("RIFF but not really a wave file");

    // A valid WAV whose data chunk length, the 4 bytes after the chunk ID, is rewritten to 2^30
    // bytes. That is far more than the file holds.
    auto lying = sampletest::makeWav (1, 16, 44100, 100);
    sampletest::putLittle (lying, sampletest::findChunk (lying, "data") + 4, 1u << 30, 4);

    // A folder named like a WAV file must be refused just like a missing file.
    temp.file ("folder.wav").createDirectory();

    // expectedWav and expectedAiff are the answers of the two no-extension formats, and accepted
    // is whether the manager returns a reader. For example, WAV bytes named take.dat are accepted
    // because they are judged by content. FLAC bytes named loop.dat are refused because FLAC goes
    // by extension.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool expectedWav, expectedAiff, accepted;
    } cases[] = {
        { "take.wav", wavBytes, true, false, true },
        { "take.dat", wavBytes, true, false, true },
        { "take", aiffBytes, false, true, true },
        { "take.wav.aif", aiffBytes, false, true, true },
        { "loop.flac", flacBytes, false, false, true },
        { "loop.dat", flacBytes, false, false, false },
        { "loop.ogg", oggBytes, false, false, true },
        { "notes.wav", { text.toRawUTF8(), text.getNumBytesAsUTF8() }, false, false, false },
        { "lying.wav", sampletest::toBlock (lying), false, false, false },
        { "missing.wav", {}, false, false, false },
        { "folder.wav", {}, false, false, false },
    };

    WavAudioFormatNoExt wavFormat;
    AiffAudioFormatNoExt aiffFormat;

    for (const auto& c : cases)
    {
        // Cases without bytes are never written, so their path is either absent or the folder made
        // above.
        const auto file = c.bytes.isEmpty() ? temp.file (c.name) : temp.write (c.name, c.bytes);
        EXPECT_EQ (wavFormat.canHandleFile (file), c.expectedWav) << c.name;
        EXPECT_EQ (aiffFormat.canHandleFile (file), c.expectedAiff) << c.name;
        EXPECT_EQ (createReaderForSampleFile (formats, file), c.accepted) << c.name;
    }
}
