/*
 * Tests plvq::replaceFileAtomically inside a scratch folder that is removed afterwards. It checks
 * that a longer old file is fully overwritten, that no extra entry is left even counting hidden
 * files, and that a missing target file is created. Each refused call must return false and leave
 * the existing file and the folder contents as they were.
 */
#include "frame/FileReplacement.h"

#include <gtest/gtest.h>

namespace
{
struct ScratchFolder
{
    // createTempFile supplies a unique unused name, which the constructor turns into a directory.
    juce::File folder = juce::File::createTempFile("replace");
    ScratchFolder() { folder.createDirectory(); }
    // The destructor removes the tree even when an ASSERT ends the test early.
    ~ScratchFolder() { folder.deleteRecursively(); }
};

juce::MemoryBlock bytesOf(const char* text) { return juce::MemoryBlock(text, std::strlen(text)); }
} // namespace

TEST(FileReplacement, ReplacesTheWholeFileAndLeavesNoTemporaryFile)
{
    ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile("state.bin");
    // The old content is longer than the new, so leftover tail bytes would show in the comparison.
    ASSERT_TRUE(target.replaceWithText("an older and much longer content"));

    ASSERT_TRUE(plvq::replaceFileAtomically(target, bytesOf("new")));
    EXPECT_EQ(target.loadFileAsString(), "new");

    const auto entries = scratch.folder.findChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false);
    // Unlike the listing above, this one includes hidden files; both must show only the target.
    const auto all = scratch.folder.findChildFiles(juce::File::findFilesAndDirectories, false);
    EXPECT_EQ(entries.size(), 1);
    EXPECT_EQ(all.size(), 1) << "the hidden temporary file is gone";

    const auto fresh = scratch.folder.getChildFile("fresh.bin");
    ASSERT_TRUE(plvq::replaceFileAtomically(fresh, bytesOf("created")));
    EXPECT_EQ(fresh.loadFileAsString(), "created");
}

TEST(FileReplacement, RefusalsLeaveAnExistingTargetAsItWas)
{
    ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile("keep.bin");
    ASSERT_TRUE(target.replaceWithText("precious"));
    const auto subfolder = scratch.folder.getChildFile("sub");
    ASSERT_TRUE(subfolder.createDirectory());

    EXPECT_FALSE(plvq::replaceFileAtomically(target, juce::MemoryBlock())) << "empty content";
    // The pointer-and-size overload, with a null pointer and a nonzero size.
    EXPECT_FALSE(plvq::replaceFileAtomically(target, nullptr, 4)) << "no data";
    EXPECT_FALSE(plvq::replaceFileAtomically(subfolder, bytesOf("x"))) << "a folder as target";
    EXPECT_FALSE(plvq::replaceFileAtomically(scratch.folder.getChildFile("missing/keep.bin"), bytesOf("x")))
        << "a missing folder";
    EXPECT_FALSE(plvq::replaceFileAtomically(juce::File(), bytesOf("x"))) << "no path";

    EXPECT_EQ(target.loadFileAsString(), "precious");
    EXPECT_TRUE(subfolder.isDirectory());
    // Only keep.bin and sub remain, so no refused call left a file behind.
    EXPECT_EQ(scratch.folder.findChildFiles(juce::File::findFilesAndDirectories, false).size(), 2);
}
