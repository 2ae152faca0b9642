/*
 * Tests StateChunkReader, which turns a state chunk into a juce::ValueTree. It reads either the
 * binary form that ValueTree::writeToStream produces or XML text, and gives an invalid tree for
 * anything it refuses. The helpers build a sample tree with one property of each value kind, write
 * it to bytes, and hand-craft streams whose counts or lengths overrun the data. The tests cover
 * round trips, every truncation, overrunning counts, nesting beyond maxDepth and random byte
 * damage. isWellFormedStream must refuse the same malformed streams that read refuses.
 */
#include "frame/StateChunkReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Holds one property per value kind: text, 32-bit and 64-bit integers (1 << 40 needs more than 32
// bits), double, bool, array and binary. It also has nested children, two of them of the same
// type.
juce::ValueTree makeSampleTree()
{
    juce::ValueTree root("plugindata");
    root.setProperty("magic", "Thudra3", nullptr);
    root.setProperty("count", 42, nullptr);
    root.setProperty("big", static_cast<juce::int64>(1) << 40, nullptr);
    root.setProperty("level", -12.5, nullptr);
    root.setProperty("on", true, nullptr);
    juce::Array<juce::var> list { 1, "two", 3.0 };
    root.setProperty("list", list, nullptr);
    juce::MemoryBlock blob("abcdef", 6);
    root.setProperty("data", blob, nullptr);

    juce::ValueTree params("params");
    params.setProperty("progname", "Drums/Kick 1", nullptr);
    root.appendChild(params, nullptr);
    juce::ValueTree filters("filters");
    filters.appendChild(juce::ValueTree("filter"), nullptr);
    filters.appendChild(juce::ValueTree("filter"), nullptr);
    root.appendChild(filters, nullptr);
    return root;
}

Bytes toStream(const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream(out);
    const auto* data = static_cast<const std::uint8_t*>(out.getData());
    return Bytes(data, data + out.getDataSize());
}

// Gives the UTF-8 bytes without the terminating zero, so the reader sees exactly the text's
// length.
Bytes toBytes(const juce::String& text)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.toRawUTF8());
    return Bytes(data, data + text.getNumBytesAsUTF8());
}

juce::ValueTree read(const Bytes& bytes)
{
    return plvq::StateChunkReader::read(bytes.data(), bytes.size());
}

/** A stream of one root of the given type that announces count children and then ends. */
Bytes rootAnnouncingChildren(std::uint32_t count)
{
    Bytes bytes { 'r', 0, 0 /* no properties */, 4 };
    // Appends count's four bytes lowest first, so 0x7fffffff becomes ff ff ff 7f.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    return bytes;
}

TEST(StateChunkReader, ReadsWhatWriteToStreamWrote)
{
    const auto tree = makeSampleTree();
    const auto bytes = toStream(tree);
    EXPECT_TRUE(plvq::StateChunkReader::isWellFormedStream(bytes.data(), bytes.size()));
    EXPECT_TRUE(read(bytes).isEquivalentTo(tree));

    // Bytes after the tree (a wrapper's own trailer) do not matter.
    auto trailed = bytes;
    trailed.insert(trailed.end(), { 0, 0, 'J', 'U', 'C', 'E' });
    EXPECT_TRUE(read(trailed).isEquivalentTo(tree));
}

TEST(StateChunkReader, ReadsXmlTextOnlyWhenItStartsWithTheDeclaration)
{
    const auto tree = makeSampleTree();
    const auto xml = tree.createXml()->toString();
    // The XML checks rely on createXml output beginning with the declaration, since only that
    // prefix selects the XML path.
    ASSERT_TRUE(xml.startsWith("<?xml"));

    const auto fromXml = read(toBytes(xml));
    ASSERT_TRUE(fromXml.isValid());
    EXPECT_EQ(fromXml.getProperty("magic").toString(), "Thudra3");
    EXPECT_EQ(fromXml.getChildWithName("params").getProperty("progname").toString(), "Drums/Kick 1");

    // Four bytes are always a stream; a byte-order mark makes it a stream too; neither parses.
    EXPECT_FALSE(read(toBytes("<?xm")).isValid());
    EXPECT_FALSE(read(toBytes(juce::String::fromUTF8("\xef\xbb\xbf") + xml)).isValid());
    // The declaration check is case-sensitive: an upper-case "XML" is taken as a stream and fails
    // to parse.
    EXPECT_FALSE(read(toBytes("<?XML version=\"1.0\"?><plugindata/>")).isValid());
}

TEST(StateChunkReader, RefusesEveryTruncationOfAValidChunk)
{
    const auto bytes = toStream(makeSampleTree());
    // Each prefix, from empty to one byte short, must be refused, so the reader can never return a
    // partial tree.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        const Bytes prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(read(prefix).isValid()) << "prefix of " << length << " bytes";
    }
}

TEST(StateChunkReader, RefusesCountsAndLengthsThatRunPastTheData)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        // JUCE would reserve room for two billion children before reading any.
        { "2^31-1 children", rootAnnouncingChildren(0x7fffffff) },
        { "a few more children than bytes", rootAnnouncingChildren(64) },
        // A binary property announcing 2 GB in a 20-byte chunk.
        { "2 GB binary", { 'r', 0, 1, 1, 'p', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 0 } },
        { "2 GB text", { 'r', 0, 1, 1, 'p', 0, 4, 0xff, 0xff, 0xff, 0x7f, 5, 0 } },
        // An array value announcing two billion elements.
        { "2^31-1 array elements", { 'r', 0, 1, 1, 'p', 0, 1, 2, 7, 4, 0xff, 0xff, 0xff, 0x7f, 0 } },
        { "negative property count", { 'r', 0, 0x81, 1, 0 } },
        { "negative child count", { 'r', 0, 0, 0x81, 1 } },
        { "compressed int of 5 bytes", { 'r', 0, 5, 1, 0, 0, 0, 0, 0 } },
        { "empty property name", { 'r', 0, 1, 1, 0, 1, 2, 0 } },
        { "empty child type", { 'r', 0, 0, 1, 1, 0, 0, 0 } },
        { "double cut short", { 'r', 0, 1, 1, 'p', 0, 1, 9, 4, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        // Both entry points must refuse each case.
        EXPECT_FALSE(plvq::StateChunkReader::isWellFormedStream(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_FALSE(read(c.bytes).isValid()) << c.what;
    }
}

TEST(StateChunkReader, RefusesNestingDeeperThanTheLimit)
{
    const auto nestedStream = [](int depth)
    {
        juce::ValueTree root("n");
        auto node = root;
        for (int i = 0; i < depth; ++i)
        {
            juce::ValueTree child("n");
            node.appendChild(child, nullptr);
            node = child;
        }
        return toStream(root);
    };
    // nestedStream(maxDepth) has maxDepth levels below the root and is accepted; one more level is
    // refused.
    EXPECT_TRUE(read(nestedStream(plvq::StateChunkReader::maxDepth)).isValid());
    EXPECT_FALSE(read(nestedStream(plvq::StateChunkReader::maxDepth + 1)).isValid());

    // A hand-made stream one million levels deep would overflow the stack of a recursive reader.
    Bytes deep;
    for (int i = 0; i < 1000000; ++i)
        deep.insert(deep.end(), { 'n', 0, 0, 1 });
    EXPECT_FALSE(read(deep).isValid());

    // Built in a stream: appending to a juce::String 100000 times copies it each time.
    juce::MemoryOutputStream deepXml;
    deepXml << "<?xml version=\"1.0\"?>";
    for (int i = 0; i < 100000; ++i)
        deepXml << "<n>";
    EXPECT_FALSE(read(toBytes(deepXml.toString())).isValid());
}

TEST(StateChunkReader, SurvivesRandomDamage)
{
    // A new seed each run widens what is covered. SCOPED_TRACE prints the seed so a failing run
    // can be repeated with the same damage.
    const auto seed = std::random_device {}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    const auto original = toStream(makeSampleTree());
    for (int round = 0; round < 2000; ++round)
    {
        auto bytes = original;
        // One to four bytes are overwritten with random values at random positions, and the same
        // position may be hit twice.
        const int damage = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < damage; ++i)
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());

        // Whatever comes back, it came back without a crash or a huge allocation.
        const auto tree = read(bytes);
        if (tree.isValid())
        {
            // Any tree that is accepted must at least have a non-empty type.
            EXPECT_FALSE(tree.getType().toString().isEmpty());
        }
    }
}
} // namespace
