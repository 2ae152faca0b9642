/*
 * Tests RegularFile against a scratch folder holding a regular file, an empty file, a FIFO and
 * symbolic links to both. One table-driven test runs read, isRegular and openForReading on each
 * entry, so the three calls must agree on which paths count as regular. A second test checks the
 * stream's reads and seeks, and a third checks that Identity tells a rewritten or replaced file
 * apart. The FIFO must still be unopened once every check has run, as TestFifo records.
 */
#include "frame/RegularFile.h"

#include "support/TestFifo.h"

#include <gtest/gtest.h>

using plvq::RegularFile;

namespace
{
// Owns a uniquely named folder for one test. createTempFile only supplies a fresh name, the
// constructor turns it into a directory, and the destructor removes it with everything inside.
struct ScratchFolder
{
    juce::File folder = juce::File::createTempFile("regular");
    ScratchFolder() { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }
};
} // namespace

TEST(RegularFile, OnlyRegularFilesAreOpenedAndFifosNever)
{
    ScratchFolder scratch;
    const auto regular = scratch.folder.getChildFile("take.wav");
    ASSERT_TRUE(regular.replaceWithText("0123456789"));
    const auto empty = scratch.folder.getChildFile("empty.wav");
    ASSERT_TRUE(empty.create().wasOk());
    const TestFifo fifo(scratch.folder.getChildFile("fifo.wav"));
    ASSERT_TRUE(fifo.isCreated());
    const auto linkToRegular = scratch.folder.getChildFile("link.wav");
    const auto linkToFifo = scratch.folder.getChildFile("fifolink.wav");
    ASSERT_TRUE(regular.createSymbolicLink(linkToRegular, true));
    ASSERT_TRUE(fifo.getFile().createSymbolicLink(linkToFifo, true));

    struct Case
    {
        const char* what;
        juce::File file;
        juce::int64 maxBytes;
        RegularFile::ReadStatus expected;
        juce::int64 length; // of the bytes read and the stream, -1: none
    };
    // The last field also sets what the stream should show. A tooLarge read still leaves the file
    // regular, so openForReading gives a stream of all 10 bytes even though read refused it at a
    // limit of 9.
    const Case cases[] = {
        { "regular file", regular, 10, RegularFile::ReadStatus::read, 10 },
        { "empty file", empty, 10, RegularFile::ReadStatus::read, 0 },
        { "link to a regular file", linkToRegular, 10, RegularFile::ReadStatus::read, 10 },
        { "longer than the limit", regular, 9, RegularFile::ReadStatus::tooLarge, 10 },
        { "FIFO", fifo.getFile(), 10, RegularFile::ReadStatus::unreadable, -1 },
        { "link to a FIFO", linkToFifo, 10, RegularFile::ReadStatus::unreadable, -1 },
        { "device node", juce::File("/dev/zero"), 10, RegularFile::ReadStatus::unreadable, -1 },
        { "folder", scratch.folder, 10, RegularFile::ReadStatus::unreadable, -1 },
        { "missing file", scratch.folder.getChildFile("missing.wav"), 10, RegularFile::ReadStatus::unreadable, -1 },
        { "no path", juce::File(), 10, RegularFile::ReadStatus::unreadable, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starting with three old bytes shows that read empties the block on every outcome other
        // than read, rather than leaving stale content.
        juce::MemoryBlock bytes("old", 3);
        RegularFile::Identity identity;
        ASSERT_EQ(RegularFile::read(c.file, bytes, c.maxBytes, &identity), c.expected);
        EXPECT_EQ(bytes.getSize(), c.expected == RegularFile::ReadStatus::read ? static_cast<size_t>(c.length) : 0u);
        if (c.length == 10 && c.expected == RegularFile::ReadStatus::read)
        {
            EXPECT_EQ(bytes.toString(), "0123456789");
        }

        // A length of -1 marks the entries that are not regular files, so isRegular and
        // openForReading must refuse exactly those. Symbolic links count by what they point to.
        EXPECT_EQ(RegularFile::isRegular(c.file), c.length >= 0);
        auto stream = RegularFile::openForReading(c.file);
        ASSERT_EQ(stream != nullptr, c.length >= 0);
        if (stream != nullptr)
        {
            EXPECT_EQ(stream->getTotalLength(), c.length);
        }
    }

    // Checked after all cases: deciding that the FIFO and the link to it are not regular must
    // happen without opening the FIFO.
    EXPECT_FALSE(fifo.wasOpened());
}

TEST(RegularFile, StreamReadsSeeksAndEndsLikeAFileStream)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile("data.bin");
    ASSERT_TRUE(file.replaceWithText("abcdefgh"));

    auto stream = RegularFile::openForReading(file);
    ASSERT_NE(stream, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(stream->read(buffer, 3), 3);
    EXPECT_EQ(juce::String(buffer, 3), "abc");
    EXPECT_EQ(stream->getPosition(), 3);
    ASSERT_TRUE(stream->setPosition(6));
    EXPECT_EQ(stream->read(buffer, 16), 2); // a short read at the end
    EXPECT_EQ(juce::String(buffer, 2), "gh");
    EXPECT_TRUE(stream->isExhausted());
    // A negative position is refused and leaves the position at the end of the eight bytes.
    EXPECT_FALSE(stream->setPosition(-1));
    EXPECT_EQ(stream->getPosition(), 8);
    ASSERT_TRUE(stream->setPosition(0));
    EXPECT_EQ(stream->readEntireStreamAsString(), "abcdefgh");
}

TEST(RegularFile, IdentityChangesWhenTheFileIsRewrittenOrReplaced)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile("kick.wav");
    ASSERT_TRUE(file.replaceWithText("first"));

    RegularFile::Identity before, again, afterRead;
    ASSERT_TRUE(RegularFile::getIdentity(file, before));
    ASSERT_TRUE(RegularFile::getIdentity(file, again));
    EXPECT_TRUE(before == again);
    // The size field is the file's length in bytes, and "first" has five.
    EXPECT_EQ(before.sizeBytes, 5);
    juce::MemoryBlock bytes;
    // The identity that read fills in matches the one getIdentity gives for the unchanged file.
    ASSERT_EQ(RegularFile::read(file, bytes, 100, &afterRead), RegularFile::ReadStatus::read);
    EXPECT_TRUE(before == afterRead);

    // Same size and the same modification time: a new file (another inode) still differs.
    const auto other = scratch.folder.getChildFile("other.wav");
    // "other" has five bytes, like "first". Once the modification time is copied and it is moved
    // over the old path, only the file itself differs.
    ASSERT_TRUE(other.replaceWithText("other"));
    ASSERT_TRUE(other.setLastModificationTime(file.getLastModificationTime()));
    ASSERT_TRUE(other.moveFileTo(file));
    RegularFile::Identity replaced;
    ASSERT_TRUE(RegularFile::getIdentity(file, replaced));
    EXPECT_TRUE(before != replaced);

    // The same file with another modification time differs too.
    ASSERT_TRUE(file.setLastModificationTime(juce::Time(2001, 0, 1, 0, 0)));
    RegularFile::Identity rewritten;
    ASSERT_TRUE(RegularFile::getIdentity(file, rewritten));
    EXPECT_TRUE(replaced != rewritten);

    // Starts as a copy so that the failing call on a folder can be shown to leave its output
    // untouched.
    RegularFile::Identity untouched = rewritten;
    EXPECT_FALSE(RegularFile::getIdentity(scratch.folder, untouched));
    EXPECT_TRUE(untouched == rewritten);
}
