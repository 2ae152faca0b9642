/*
 * Checks XmlFileReader::read on files made in a fresh temporary folder: each case writes or names
 * a file, reads it under a byte limit, and compares the reported Status and returned root with
 * what it expects. Three encodings must read; absent paths, folders, devices, oversized, non-XML,
 * empty and deeply nested files, and document types naming outside files, must not. A FIFO made
 * before the cases must never be opened, whether it is named directly or through a document type.
 */
#include "frame/XmlFileReader.h"

#include "support/TestFifo.h"
#include "support/XmlMutator.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using plvq::XmlFileReader;
using Status = XmlFileReader::Status;

// Writes the two bytes the UTF-16 case calls its byte-order mark, then each character as one
// 16-bit unit through writeShort, which JUCE writes low byte first; the ASCII text used here gives
// one unit per character.
juce::MemoryBlock utf16LittleEndian(const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeByte(static_cast<char>(0xff));
    out.writeByte(static_cast<char>(0xfe));
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        out.writeShort(static_cast<short>(p.getAndAdvance()));
    return out.getMemoryBlock();
}

class XmlFileReaderTest : public ::testing::Test
{
protected:
    XmlFileReaderTest()
    {
        // getNonexistentChildFile picks a name not yet taken, so each test writes into its own
        // empty folder; the destructor removes it with everything the cases left, the FIFO
        // included.
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("xmlreader", "");
        folder.createDirectory();
    }
    ~XmlFileReaderTest() override { folder.deleteRecursively(); }

    juce::File folder;
};

TEST_F(XmlFileReaderTest, ReadsOnlyRegularFilesItsScannerAcceptsAndNeverFollowsADocumentType)
{
    const juce::String plain = "<?xml version=\"1.0\"?>\n<colorscheme><color id=\"handle\" r=\"1\"/></colorscheme>";
    const auto hostileType = [](const juce::String& external)
    {
        // Only the external file that the document type names could define &x;, so a reader
        // resolving it would have to open that path.
        return utf8Of("<?xml version=\"1.0\"?>\n<!DOCTYPE colorscheme SYSTEM \"" + external
                    + "\">\n<colorscheme><color id=\"&x;\"/></colorscheme>");
    };
    const auto fifoPath = folder.getChildFile("pipe");

    struct Case
    {
        const char* what;
        std::function<juce::File()> make;
        Status expected;
        // Default byte limit, 1 << 20 = 1,048,576, far above every file written here.
        juce::int64 maxBytes = 1 << 20;
    };
    const auto written = [this](const char* name, juce::MemoryBlock bytes)
    {
        // Files are written only when their case runs, inside its trace; bytes is captured by
        // value, so each deferred writer holds its own copy.
        return [this, name, bytes]
        {
            const auto file = folder.getChildFile(name);
            EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
            return file;
        };
    };
    // In the too-large case the limit is plain.length() - 1; the text is ASCII, so the file is one
    // byte over it.
    const Case cases[] = {
        { "plain", written("plain.xml", utf8Of(plain)), Status::read },
        { "UTF-8 byte-order mark", written("bom8.xml", utf8Of(juce::String::fromUTF8("\xef\xbb\xbf") + plain)),
          Status::read },
        { "UTF-16 with its byte-order mark", written("bom16.xml", utf16LittleEndian(plain)), Status::read },
        { "no file", [this] { return folder.getChildFile("absent.xml"); }, Status::missing },
        { "a folder", [this] { return folder; }, Status::unreadable },
        { "a device", [] { return juce::File("/dev/zero"); }, Status::unreadable },
        { "longer than the limit", written("long.xml", utf8Of(plain)), Status::tooLarge, plain.length() - 1 },
        { "document type naming /dev/zero", written("zero.xml", hostileType("/dev/zero")), Status::refused },
        { "document type naming a FIFO", written("fifo.xml", hostileType(fifoPath.getFullPathName())),
          Status::refused },
        { "100,000 nested elements",
          written("deep.xml", utf8Of("<colorscheme>" + juce::String::repeatedString("<a>", 100000)
                                     + juce::String::repeatedString("</a>", 100000) + "</colorscheme>")),
          Status::refused },
        { "not XML", written("text.xml", utf8Of("colour = red")), Status::refused },
        { "empty", [this] { const auto f = folder.getChildFile("empty.xml"); f.create(); return f; }, Status::refused },
    };

    // The FIFO must exist before the cases run so that fifo.xml names a real one; opening a FIFO
    // for reading with no writer blocks, so a reader that followed it would hang here.
    const TestFifo fifo(fifoPath);
    ASSERT_TRUE(fifo.isCreated());

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto file = c.make();
        // Preset to read so that a reader leaving status untouched fails every case that expects
        // another status.
        Status status = Status::read;
        const auto root = XmlFileReader::read(file, c.maxBytes, &status);
        EXPECT_EQ(status, c.expected);
        // A root comes back exactly when the status is read.
        EXPECT_EQ(root != nullptr, c.expected == Status::read);
        if (root != nullptr)
            EXPECT_EQ(root->getChildByName("color")->getStringAttribute("id"), "handle");
    }

    // Named directly, the FIFO is no file to read either; neither it nor a document type naming it
    // was ever opened.
    Status status = Status::read;
    EXPECT_EQ(XmlFileReader::read(fifoPath, 1 << 20, &status), nullptr);
    EXPECT_EQ(status, Status::unreadable);
    EXPECT_FALSE(fifo.wasOpened());
}
} // namespace
