/*
 * Checks the presetfiles path rules on a scratch folder in the home directory. Names gain the
 * extension unless they already end with it in any letter case, and save names that leave the
 * folder or are malformed are refused with a reason. Stepping moves to the next or previous preset
 * in the same folder in case-insensitive natural order, wrapping at the ends.
 */
#include "ui/editor/presets/PresetFileNames.h"

#include <gtest/gtest.h>

namespace
{
namespace presetfiles = plvq::presetfiles;
const juce::String extension("thd3preset");

/** A scratch folder in the private home, removed afterwards. */
class PresetFolderTest : public ::testing::Test
{
protected:
    // Leftovers are removed before the folder is created, so each test starts empty.
    PresetFolderTest() { folder.deleteRecursively(); folder.createDirectory(); }
    ~PresetFolderTest() override { folder.deleteRecursively(); }

    // Creates an empty file at the relative path, making any parent folders first.
    juce::File touch(const juce::String& relativePath) const
    {
        const auto file = folder.getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        file.create();
        return file;
    }

    juce::File folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("preset-names");
};

// Dots inside a name are kept as part of it, and an existing extension in any case ends up as the
// lowercase extension, e.g. Kick.THD3PRESET gives Kick.thd3preset.
TEST_F(PresetFolderTest, TheExtensionIsAppendedNeverReplaced)
{
    const struct
    {
        const char* name;
        const char* relativeFile;
    } cases[] = {
        { "Kick 2.1", "Kick 2.1.thd3preset" },
        { "Snare v1.5", "Snare v1.5.thd3preset" },
        { "Kick", "Kick.thd3preset" },
        { "Kick.thd3preset", "Kick.thd3preset" },
        { "Kick.THD3PRESET", "Kick.thd3preset" },
        { "Drums/Tom.v2", "Drums/Tom.v2.thd3preset" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(presetfiles::fileForName(folder, c.name, extension), folder.getChildFile(c.relativeFile)) << c.name;
        EXPECT_EQ(presetfiles::fileToSave(folder, c.name, extension), folder.getChildFile(c.relativeFile)) << c.name;
    }
    // For reading, an imported preset's absolute name stays where it is.
    EXPECT_EQ(presetfiles::fileForName(folder, "/tmp/x", extension), juce::File("/tmp/x.thd3preset"));
    // Without a folder no file is produced, even for a plain name.
    EXPECT_EQ(presetfiles::fileForName({}, "Kick", extension), juce::File());
}

TEST_F(PresetFolderTest, NamesThatLeaveTheFolderOrNameNoFileAreRefusedForSaving)
{
    // Covers empty and blank names, parent references, absolute and home paths, doubled or dot
    // segments, a trailing slash, a blank segment, backslashes and control characters.
    const char* refused[] = { "", "   ", "..", "../x", "a/../../x", "/etc/passwd", "~/x", "a//b", "a/./b", "a/",
                              "a/ /b", ".", "a\\b", "a\nb", "tab\there" };
    for (const auto* name : refused)
    {
        EXPECT_TRUE(presetfiles::whyNameCannotBeSaved(name, extension).isNotEmpty()) << name;
        EXPECT_EQ(presetfiles::fileToSave(folder, name, extension), juce::File()) << name;
    }

    // The longest accepted name plus a dot plus the ten-character extension fills maxNameBytes
    // exactly; one more character is refused.
    const auto longest = juce::String::repeatedString("x", presetfiles::maxNameBytes - 1 - extension.length());
    EXPECT_TRUE(presetfiles::whyNameCannotBeSaved(longest, extension).isEmpty());
    EXPECT_FALSE(presetfiles::whyNameCannotBeSaved(longest + "x", extension).isEmpty());
    // A very long folder part is refused even though the final part is short.
    EXPECT_FALSE(presetfiles::whyNameCannotBeSaved(juce::String::repeatedString("y", 256) + "/a", extension).isEmpty());

    // Leading dots, dots inside segments and non-ASCII characters all stay inside the folder.
    for (const auto* name : { "Init", "Drums/Kick 2.1", ".hidden", "a..b/c", "Ünïcödé/ﬁll" })
        EXPECT_TRUE(presetfiles::fileToSave(folder, name, extension).isAChildOf(folder)) << name;
    EXPECT_EQ(presetfiles::fileToSave({}, "Init", extension), juce::File());
}

// Splits on both slash and backslash; a trailing separator leaves an empty last part.
TEST(PresetNames, LastNamePart)
{
    EXPECT_EQ(presetfiles::lastNamePart("Drums/Kick"), "Kick");
    EXPECT_EQ(presetfiles::lastNamePart("a/b\\c"), "c");
    EXPECT_EQ(presetfiles::lastNamePart("Init"), "Init");
    EXPECT_EQ(presetfiles::lastNamePart("Drums/"), "");
}

// The order A, b, Z is case-insensitive. Next from Z wraps to A and previous from A wraps to Z.
TEST_F(PresetFolderTest, SteppingWalksTheFolderInNaturalOrderAndWraps)
{
    for (const auto* name : { "A", "b", "Z" })
        touch(juce::String(name) + ".thd3preset");
    const auto a = folder.getChildFile("A.thd3preset");
    const auto b = folder.getChildFile("b.thd3preset");
    const auto z = folder.getChildFile("Z.thd3preset");

    const struct
    {
        juce::File from;
        bool next;
        juce::File to;
    } steps[] = { { b, true, z }, { b, false, a }, { z, true, a }, { a, false, z } };
    for (const auto& s : steps)
        EXPECT_EQ(presetfiles::steppedFile(s.from, s.next, extension), s.to)
            << s.from.getFileName() << (s.next ? " next" : " previous");
}

// Numbers compare by value, so Kick 2 comes before kick 10, and files with other endings are
// passed over. With two presets, next and previous both lead to the other one.
TEST_F(PresetFolderTest, SteppingOrdersNumbersByValueAndPassesOverOtherFiles)
{
    const auto two = touch("Kick 2.thd3preset");
    const auto ten = touch("kick 10.thd3preset");
    touch("Kick 3.txt");
    touch("Kick 4.THD3PRESET.bak");
    EXPECT_EQ(presetfiles::steppedFile(two, true, extension), ten);
    EXPECT_EQ(presetfiles::steppedFile(ten, true, extension), two);
    EXPECT_EQ(presetfiles::steppedFile(ten, false, extension), two);
}

// A lone preset steps to nothing even when other files exist. A start file or folder that is
// missing, or an empty file, also gives nothing.
TEST_F(PresetFolderTest, SteppingFindsNothingWithoutAnotherPreset)
{
    const auto only = touch("Only/Solo.thd3preset");
    EXPECT_EQ(presetfiles::steppedFile(only, true, extension), juce::File()); // one file

    touch("Only/readme.txt");
    EXPECT_EQ(presetfiles::steppedFile(only, true, extension), juce::File()); // walk comes back
    EXPECT_EQ(presetfiles::steppedFile(only, false, extension), juce::File());

    touch("Only/Other.thd3preset");
    EXPECT_EQ(presetfiles::steppedFile(folder.getChildFile("Only/Gone.thd3preset"), true, extension), juce::File());
    EXPECT_EQ(presetfiles::steppedFile(folder.getChildFile("Missing/Solo.thd3preset"), true, extension), juce::File());
    EXPECT_EQ(presetfiles::steppedFile({}, true, extension), juce::File());
}
} // namespace
