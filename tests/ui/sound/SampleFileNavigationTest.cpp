/*
 * Tests finding the neighbouring sample file in a folder, and naming exported samples.
 * compareSampleFiles fixes the order: names compared naturally and ignoring case, then extensions,
 * then paths. findNeighbourSampleFile steps along that order, wrapping around and skipping files
 * the registered formats cannot read. The SampleFolder fixture makes a fresh temp folder per test
 * and writes small silent WAVs, plus text files and a FIFO as files to skip. sampleExportTargets
 * turns labels into distinct file names inside one folder.
 */
#include "ui/sound/SampleExportNames.h"
#include "ui/sound/SampleFileNavigation.h"

#include "sound/sample/SampleAudioFormats.h"
#include "sound/sample/SampleWavEncoding.h"
#include "support/TestFifo.h"

#include <gtest/gtest.h>

namespace
{
/** A temporary folder of sample files: real WAVs, a text file, a hidden file and a FIFO named
    like a WAV, which the search must never open. */
class SampleFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without registered formats no file would count as readable.
        addSampleAudioFormats (formats);
        const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
        // A name not yet in use, so runs never share or reuse a folder.
        folder = temp.getNonexistentChildFile ("samplefolder", "");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Writes 64 silent mono frames at 44100 Hz, 16-bit, into the fixture folder unless another one
    // is given.
    juce::File wav (const juce::String& name, const juce::File& in = {})
    {
        juce::AudioBuffer<float> audio (1, 64);
        audio.clear();
        juce::MemoryBlock bytes;
        encodeWavToMemory (44100.0, audio, 16, bytes);
        auto file = (in == juce::File() ? folder : in).getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    juce::File text (const juce::String& name)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText ("not audio"));
        return file;
    }

    // An empty result means no neighbour, since an invalid File has an empty name.
    juce::String neighbour (const juce::File& current, bool next)
    {
        return findNeighbourSampleFile (formats, current, next).getFileName();
    }

    juce::AudioFormatManager formats;
    juce::File folder;
};

TEST (SampleFileOrder, NamesNaturallyWithoutCaseThenExtensionsThenPaths)
{
    // The files never need to exist; the ordering is checked on names and paths alone.
    const juce::File dir ("/tmp/order");
    const struct
    {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        { "Snare 2.wav", "Snare 10.wav", -1 },
        { "snare 2.wav", "Snare 10.wav", -1 },
        { "Snare 1.wav", "snare 2.wav", -1 },
        { "Kick.aif", "Kick.wav", -1 },
        { "kick.AIF", "Kick.wav", -1 },
        { "Kick.wav", "Kick.wav", 0 },
        { "Kick", "Kick.wav", -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.a) + " / " + c.b);
        // Both directions are checked, so the comparison must be antisymmetric. "Snare 2" sorts
        // before "Snare 10" because 2 < 10 by value, and "Kick" with no extension comes first.
        const auto forward = compareSampleFiles (dir.getChildFile (c.a), dir.getChildFile (c.b));
        const auto backward = compareSampleFiles (dir.getChildFile (c.b), dir.getChildFile (c.a));
        // The result is reduced to −1, 0 or 1 before comparing.
        EXPECT_EQ ((forward > 0) - (forward < 0), c.sign);
        EXPECT_EQ ((backward > 0) - (backward < 0), -c.sign);
    }
    // Two files on Linux, so never equal: the order is total and the sort does not depend on luck.
    const auto upper = compareSampleFiles (dir.getChildFile ("Kick.wav"), dir.getChildFile ("kick.wav"));
    EXPECT_NE (upper, 0);
    EXPECT_EQ (upper > 0, compareSampleFiles (dir.getChildFile ("kick.wav"), dir.getChildFile ("Kick.wav")) < 0);
}

TEST_F (SampleFolder, StepsToTheNearestReadableFileAndWraps)
{
    const auto one = wav ("Snare 1.wav");
    const auto two = wav ("snare 2.wav");
    const auto ten = wav ("Snare 10.wav");
    text ("notes.txt");
    text (".hidden.wav");
    // The FIFO is named like a WAV. wasOpened afterwards checks that the search skipped it without
    // opening it.
    TestFifo fifo (folder.getChildFile ("fifo.wav"));
    ASSERT_TRUE (fifo.isCreated());

    // A missing current file is placed by name: "Snare 5" sits between 2 and 10. Past the last
    // name ("Zz") both directions give nothing, and an invalid file gives nothing too.
    const struct
    {
        juce::File current;
        bool next;
        const char* expected;
    } cases[] = {
        { two, true, "Snare 10.wav" },
        { ten, true, "Snare 1.wav" }, // wraps past the hidden file, the FIFO and the text file
        { one, false, "Snare 10.wav" },
        { two, false, "Snare 1.wav" },
        { folder.getChildFile ("Snare 5.wav"), true, "Snare 10.wav" }, // missing: the next name
        { folder.getChildFile ("Snare 5.wav"), false, "snare 2.wav" },
        { folder.getChildFile ("Zz.wav"), true, "" }, // missing, nothing after it
        { folder.getChildFile ("Zz.wav"), false, "" },
        { folder.getChildFile ("gone/Snare 1.wav"), true, "" }, // no folder
        { juce::File(), true, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.current.getFullPathName() + (c.next ? " next" : " previous"));
        EXPECT_EQ (neighbour (c.current, c.next), c.expected);
    }
    EXPECT_FALSE (fifo.wasOpened());
}

TEST_F (SampleFolder, ChangesNothingWithoutAnotherReadableFile)
{
    const auto only = wav ("only.wav");
    text ("readme.txt");
    // The text "take.wav" is not readable audio, so only.wav has no neighbour either way.
    text ("take.wav");
    EXPECT_EQ (neighbour (only, true), "");
    EXPECT_EQ (neighbour (only, false), "");

    // Alone in its folder: fewer than two files.
    const auto lonely = folder.getChildFile ("lonely");
    ASSERT_TRUE (lonely.createDirectory());
    // The lone file gets an invalid File back, not itself.
    EXPECT_EQ (findNeighbourSampleFile (formats, wav ("a.wav", lonely), true), juce::File());
}

TEST_F (SampleFolder, NamesDifferingInCaseAreTwoFiles)
{
    const auto upper = wav ("Kick.wav");
    const auto lower = wav ("kick.wav");
    // compareSampleFiles decides which name is first. With two files, both next and previous lead
    // to the other one.
    const auto first = compareSampleFiles (upper, lower) < 0 ? upper : lower;
    const auto second = first == upper ? lower : upper;
    EXPECT_EQ (findNeighbourSampleFile (formats, first, true), second);
    EXPECT_EQ (findNeighbourSampleFile (formats, second, true), first);
    EXPECT_EQ (findNeighbourSampleFile (formats, first, false), second);
}

TEST (SampleExportNames, LabelsBecomePlainNamesInsideTheFolder)
{
    const struct
    {
        const char* label;
        const char* name;
    } cases[] = {
        { "Snare", "Snare.wav" },
        { "Snare.take", "Snare.wav" },
        { "../../x", "x.wav" },
        { "/etc/passwd", "etcpasswd.wav" },
        { "a\\b", "ab.wav" },
        { "", "sample.wav" },
        { "...", "sample.wav" },
        { " . ", "sample.wav" },
        { ".hidden", "hidden.wav" },
        { "line\nbreak", "linebreak.wav" },
    };
    const juce::File folder ("/tmp/exports");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.label).quoted());
        // Path separators, newlines and leading dots are dropped, and any extension becomes
        // ".wav". A label with nothing left becomes "sample.wav". The parent is always the given
        // folder.
        const auto targets = sampleExportTargets (folder, { c.label });
        ASSERT_EQ (targets.size(), 1);
        EXPECT_EQ (targets[0].getFileName(), c.name);
        EXPECT_EQ (targets[0].getParentDirectory(), folder);
    }
}

TEST (SampleExportNames, OneBatchNeverWritesOneFileTwice)
{
    const juce::File folder ("/tmp/exports");
    // Each name taken gets a number added. The second "Snare" becomes "Snare 2", so the label
    // "Snare 2" becomes "Snare 2 2". "snare" stays apart from "Snare", and "Snare.take" reduces to
    // "Snare", which is taken twice, so it becomes "Snare 3".
    const auto targets = sampleExportTargets (folder, { "Snare", "Kick", "Snare", "Snare 2", "snare", "Snare.take" });
    juce::StringArray names;
    for (const auto& target : targets)
        names.add (target.getFileName());
    EXPECT_EQ (names.joinIntoString ("|"), "Snare.wav|Kick.wav|Snare 2.wav|Snare 2 2.wav|snare.wav|Snare 3.wav");
}
} // namespace
