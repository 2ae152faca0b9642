/*
 * Exercises PresetFolderScan on a temporary tree. Each entry read counts towards a visit cap that
 * ends the walk. Symbolic links are followed only when their target stays inside the scanned
 * folder and is not one of its ancestors. A FIFO named like a preset is neither listed nor opened.
 * The tree is flattened to indented lines to compare layouts.
 */
#include "ui/editor/presets/PresetFolderScan.h"

#include "support/TestFifo.h"

#include <gtest/gtest.h>

namespace
{
using plvq::PresetFolderScan;

/** Sub-folders as "name/" and files as names, depth first, indented two spaces a level. */
void describe(const PresetFolderScan::Folder& folder, juce::StringArray& lines, const juce::String& indent = {})
{
    for (const auto& child : folder.folders)
    {
        lines.add(indent + child.folder.getFileName() + "/");
        describe(child, lines, indent + "  ");
    }
    for (const auto& file : folder.files)
        lines.add(indent + file.getFileName());
}

class PresetFolderScanTest : public ::testing::Test
{
protected:
    PresetFolderScanTest()
    {
        // A fresh, previously unused temporary folder keeps runs from seeing each other's files.
        base = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("scan", "");
        presets = base.getChildFile("Presets");
        presets.createDirectory();
    }
    ~PresetFolderScanTest() override { base.deleteRecursively(); }

    juce::File touch(const juce::File& folder, const juce::String& relativePath) const
    {
        const auto file = folder.getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText("x");
        return file;
    }

    static juce::StringArray linesOf(const PresetFolderScan& scan)
    {
        juce::StringArray lines;
        describe(scan.getRoot(), lines);
        return lines;
    }

    juce::File base;
    juce::File presets;
};

// The top folder holds 40 entries (30 notes and 10 folders), and each sub-folder holds one preset,
// 50 in all. A cap of 25 ends the walk inside the top folder before any preset is reached. A cap
// of 50 reads everything and lists the 10 presets.
TEST_F(PresetFolderScanTest, EveryEntryReadCountsAndTheWalkEndsAtTheCap)
{
    // No presets at all, the case that once walked a whole disk: 30 other files and 10 folders.
    for (int i = 0; i < 30; ++i)
        touch(presets, "notes " + juce::String(i) + ".txt");
    for (int i = 0; i < 10; ++i)
        touch(presets, "folder " + juce::String(i) + "/Late.thd3preset");

    PresetFolderScan::Limits limits;
    limits.maxVisitedEntries = 25;
    const PresetFolderScan capped(presets, "*.thd3preset", limits);
    EXPECT_EQ(capped.getNumVisited(), 25);
    EXPECT_FALSE(capped.getRoot().holdsFiles());

    // Room for every entry: 40 in the folder, one in each of the ten sub-folders.
    limits.maxVisitedEntries = 50;
    const PresetFolderScan whole(presets, "*.thd3preset", limits);
    EXPECT_EQ(whole.getNumVisited(), 50);
    EXPECT_EQ(whole.getNumListed(), 10);
}

// Out and Root point outside the folder, while Real/Up and Real/Deeper/Back point back up to an
// ancestor; none of these four is followed. Alias points to Real/Deeper, inside the folder, so it
// is listed with its Inner preset.
TEST_F(PresetFolderScanTest, LinksLeadingOutOfTheFolderOrBackUpAreNotFollowed)
{
    const auto outside = base.getChildFile("Elsewhere");
    touch(outside, "Foreign.thd3preset");
    touch(presets, "Real/Kept.thd3preset");
    touch(presets, "Real/Deeper/Inner.thd3preset");
    ASSERT_TRUE(outside.createSymbolicLink(presets.getChildFile("Out"), true));
    ASSERT_TRUE(juce::File("/").createSymbolicLink(presets.getChildFile("Root"), true));
    ASSERT_TRUE(presets.createSymbolicLink(presets.getChildFile("Real/Up"), true));
    ASSERT_TRUE(presets.getChildFile("Real").createSymbolicLink(presets.getChildFile("Real/Deeper/Back"), true));
    ASSERT_TRUE(presets.getChildFile("Real/Deeper").createSymbolicLink(presets.getChildFile("Alias"), true));

    // A FIFO named like a preset is not listed; a link to a preset file is.
    const TestFifo fifo(presets.getChildFile("Pipe.thd3preset"));
    ASSERT_TRUE(fifo.isCreated());
    const auto kept = presets.getChildFile("Real/Kept.thd3preset");
    ASSERT_TRUE(kept.createSymbolicLink(presets.getChildFile("Linked.thd3preset"), true));

    const PresetFolderScan scan(presets, "*.thd3preset", {});
    EXPECT_EQ(linesOf(scan), juce::StringArray({ "Alias/", "  Inner.thd3preset", "Real/", "  Deeper/",
                                                 "    Inner.thd3preset", "  Kept.thd3preset", "Linked.thd3preset" }));
    EXPECT_FALSE(fifo.wasOpened());
}
} // namespace
