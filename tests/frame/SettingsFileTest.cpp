/*
 * Tests SettingsFile, which loads settings from one path and reports through getOpening whether it
 * read the file, moved a damaged one aside or keeps values in memory only. The fixture gives each
 * test its own temporary folder. The tests feed in damaged files, files written by
 * juce::PropertiesFile and a FIFO, then check both the object's state and what is left on disk.
 * contentOf reads files through RegularFile so that even oversized content compares byte for byte.
 */
#include "frame/SettingsFile.h"

#include "frame/RegularFile.h"

#include "support/TestFifo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using plvq::SettingsFile;
using Opening = SettingsFile::Opening;

/** The file's bytes, read in one go (JUCE's loadFileAsData grows its block step by step). */
juce::MemoryBlock contentOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    // The limit is one byte above maxFileBytes, so the oversized case below, which is exactly that
    // long, is read whole for the comparison.
    plvq::RegularFile::read(file, bytes, SettingsFile::maxFileBytes + 1);
    return bytes;
}

class SettingsFileTest : public ::testing::Test
{
protected:
    SettingsFileTest()
    {
        // getNonexistentChildFile picks a fresh name, so each test starts in an empty folder.
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("settings", "");
        folder.createDirectory();
    }
    ~SettingsFileTest() override
    {
        ::chmod(folder.getFullPathName().toRawUTF8(), 0700);
        folder.deleteRecursively();
    }

    juce::File path() const { return folder.getChildFile("Thudra3.settings"); }

    juce::File folder;
};

TEST_F(SettingsFileTest, ADamagedFileIsRenamedAsideWholeAndANewOneIsWrittenInItsPlace)
{
    const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const struct
    {
        const char* what;
        juce::String text;
        juce::int64 extendedTo = 0; ///< when above the text's length, the file is extended to it
    } cases[] = {
        { "longer than the limit", declaration + "<PROPERTIES/>", SettingsFile::maxFileBytes + 1 },
        { "not XML", "guiscale=150" },
        { "empty", "" },
        { "document type naming /dev/zero",
          declaration + "<!DOCTYPE PROPERTIES SYSTEM \"/dev/zero\">\n"
              + "<PROPERTIES><VALUE name=\"a\" val=\"&x;\"/></PROPERTIES>" },
        { "150,000 nested elements, never closed",
          declaration + "<PROPERTIES><VALUE name=\"a\">" + juce::String::repeatedString("<a>", 150000) },
        { "another root", declaration + "<colorscheme><VALUE name=\"a\" val=\"1\"/></colorscheme>" },
        { "cut short", declaration + "<PROPERTIES><VALUE name=\"a\" val=\"1\"/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, so the damaged file is set aside under the first
        // name setAsideFileFor gives.
        folder.deleteRecursively();
        folder.createDirectory();
        ASSERT_TRUE(path().replaceWithText(c.text));
        if (c.extendedTo > 0)
            ASSERT_EQ(::truncate(path().getFullPathName().toRawUTF8(), c.extendedTo), 0);
        const auto damaged = contentOf(path());

        {
            SettingsFile settings(path(), 3000);
            EXPECT_EQ(settings.getOpening(), Opening::setAside);
            EXPECT_EQ(settings.getSetAsideFile(), SettingsFile::setAsideFileFor(path()));
            EXPECT_EQ(settings.getAllProperties().size(), 0);
            EXPECT_FALSE(path().exists());
            // No save is called. The reopening below still expects this value in a new file at the
            // original path, while the set-aside file keeps the old bytes.
            settings.setValue("guiscale", "150.0");
        }

        // The damaged bytes are kept as they were; the new file holds the new value.
        EXPECT_EQ(contentOf(SettingsFile::setAsideFileFor(path())), damaged);
        SettingsFile reopened(path(), 3000);
        EXPECT_EQ(reopened.getOpening(), Opening::read);
        EXPECT_EQ(reopened.getValue("guiscale"), "150.0");
    }

    // A second damaged file never replaces the first one kept.
    const auto firstKept = contentOf(SettingsFile::setAsideFileFor(path()));
    // The path now holds a new damaged file while the first set-aside file still exists, so this
    // one must take the numbered name checked below.
    ASSERT_TRUE(path().replaceWithText("damaged again"));
    SettingsFile again(path(), 3000);
    EXPECT_EQ(again.getOpening(), Opening::setAside);
    EXPECT_EQ(again.getSetAsideFile().getFileName(), "Thudra3.settings(2).damaged");
    EXPECT_EQ(again.getSetAsideFile().loadFileAsString(), "damaged again");
    EXPECT_EQ(contentOf(SettingsFile::setAsideFileFor(path())), firstKept);
}

TEST_F(SettingsFileTest, FilesOfJucePropertiesFileReadAsBeforeAndTheOtherWayRound)
{
    juce::PropertiesFile::Options options;
    // The XML storage format is the one the two classes exchange in this test, in both directions.
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    {
        juce::PropertiesFile juceFile(path(), options);
        juceFile.setValue("tuning", "432.0");
        juceFile.setValue("layout", "<window x=\"3\"/>"); // kept as a child element
        juceFile.setValue("name", "a & <b>");
        ASSERT_TRUE(juceFile.save());
    }

    SettingsFile settings(path(), 3000);
    EXPECT_EQ(settings.getOpening(), Opening::read);
    EXPECT_EQ(settings.getValue("tuning"), "432.0");
    EXPECT_EQ(settings.getValue("layout"), "<window x=\"3\"/>");
    EXPECT_EQ(settings.getValue("name"), "a & <b>");
    // Values just read from disk leave nothing to save.
    EXPECT_FALSE(settings.needsToBeSaved());

    settings.setValue("tuning", "440.0");
    ASSERT_TRUE(settings.save());
    // Reading back with juce::PropertiesFile shows that the saved file keeps the unchanged "name"
    // value, markup characters included, alongside the new tuning.
    const juce::PropertiesFile juceFile(path(), options);
    EXPECT_EQ(juceFile.getValue("tuning"), "440.0");
    EXPECT_EQ(juceFile.getValue("name"), "a & <b>");
}

TEST_F(SettingsFileTest, WhatIsNoFileOrCannotBeMovedIsLeftAsItIsAndNeverWritten)
{
    {
        const TestFifo fifo(path());
        ASSERT_TRUE(fifo.isCreated());
        SettingsFile settings(path(), 3000);
        // A FIFO at the path is neither read nor renamed. The object keeps values in memory, save
        // fails, and no set-aside file appears.
        EXPECT_EQ(settings.getOpening(), Opening::inMemoryOnly);
        settings.setValue("guiscale", "150.0");
        EXPECT_EQ(settings.getValue("guiscale"), "150.0") << "the values still work in memory";
        EXPECT_FALSE(settings.save());
        EXPECT_FALSE(fifo.wasOpened());
        EXPECT_FALSE(SettingsFile::setAsideFileFor(path()).exists());
    }

    // A folder that forbids the rename keeps the damaged file where it is, untouched.
    if (::geteuid() == 0)
        return; // the superuser renames in any folder
    ASSERT_TRUE(path().replaceWithText("damaged"));
    // Mode 0500 leaves the folder readable and searchable but not writable, so the damaged file
    // cannot be renamed aside.
    ASSERT_EQ(::chmod(folder.getFullPathName().toRawUTF8(), 0500), 0);
    {
        SettingsFile settings(path(), 3000);
        EXPECT_EQ(settings.getOpening(), Opening::inMemoryOnly);
        settings.setValue("guiscale", "150.0");
    }
    // Neither the failed rename nor the value set in memory touched the file's bytes.
    EXPECT_EQ(path().loadFileAsString(), "damaged");
}
} // namespace
