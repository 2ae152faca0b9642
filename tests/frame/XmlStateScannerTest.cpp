/*
 * Tests XmlStateScanner::scan, which must refuse hostile state text quickly and, when it accepts,
 * report the same nesting depth and binary byte count that JUCE's own parse yields. A table of
 * hand-written cases also checks that StateChunkReader::readXml gives a valid tree exactly when
 * the scanner accepts. A seeded fuzz loop then damages a JUCE-written document with XML-aware and
 * raw byte mutations and compares every accepted result against the parser.
 */
#include "frame/StateChunkReader.h"
#include "frame/XmlStateScanner.h"

#include "support/ByteMutator.h"
#include "support/XmlMutator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace
{
// Taken from the reader so the at-limit and one-past cases follow any change to its depth limit.
constexpr int limit = plvq::StateChunkReader::maxDepth;

juce::String declared(const juce::String& document)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + document;
}

/** count copies of piece, built in a stream: appending to a juce::String copies it each time. */
juce::String repeated(const juce::String& piece, int count)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < count; ++i)
        out << piece;
    return out.toString();
}

/** The root with levels elements nested in it, each opened with opening and closed by "</n>". */
juce::String nested(int levels, const juce::String& opening = "<n>")
{
    // For example nested(2) gives <plugindata><n><n></n></n></plugindata>, whose deepest level
    // below the root is 2, so nested(limit) sits exactly at the limit.
    return declared("<plugindata>" + repeated(opening, levels) + repeated("</n>", levels) + "</plugindata>");
}

/** Deepest level of element nodes below xml (text nodes do not count), as JUCE parsed it. */
int deepestLevel(const juce::XmlElement& xml)
{
    // JUCE keeps text as child elements too, so they are skipped; a root with no element children
    // scores 0, and each element level below it adds 1.
    int deepest = 0;
    for (const auto* child : xml.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max(deepest, 1 + deepestLevel(*child));
    return deepest;
}

std::int64_t binaryBytes(const juce::ValueTree& tree)
{
    // Sums the sizes of every MemoryBlock property in the tree and all its descendants, the
    // quantity the scanner reports as binaryBytes.
    std::int64_t total = 0;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (const auto* block = tree.getProperty(tree.getPropertyName(i)).getBinaryData())
            total += static_cast<std::int64_t>(block->getSize());
    for (const auto& child : tree)
        total += binaryBytes(child);
    return total;
}

/** What JUCE makes of text the scanner accepted: its nesting and binary sizes must be those the
    scanner counted. Only called on accepted text, since the rest may crash the parser. */
void expectParserAgrees(const juce::String& text, const plvq::XmlStateScanner::Result& scanned)
{
    const auto xml = juce::parseXML(text);
    // ASSERT_NE ends only this helper; callers see the failure through HasFailure.
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(deepestLevel(*xml), scanned.deepestLevel);
    const auto tree = juce::ValueTree::fromXml(*xml);
    EXPECT_EQ(binaryBytes(tree), scanned.binaryBytes);
    // Binary data is carried as text, so the decoded total can never exceed the text's own UTF-8
    // size.
    EXPECT_LE(scanned.binaryBytes, static_cast<std::int64_t>(text.getNumBytesAsUTF8()));
}

TEST(XmlStateScanner, RefusesHostileTextQuicklyAndAcceptsThePlainForm)
{
    // One 6-byte block and one child, written by JUCE itself in the first case: the form a saved
    // state takes must pass.
    juce::ValueTree written("plugindata");
    written.setProperty("data", juce::MemoryBlock("abcdef", 6), nullptr);
    written.appendChild(juce::ValueTree("params"), nullptr);

    struct Case
    {
        const char* what;
        juce::String text;
        bool accepted;
    };
    // In the size cases, three bytes fit in the four six-bit characters of "3.AAAA" (24 bits),
    // while four bytes need 32 bits and five characters carry only 30. 4294967297 is 2^32 + 1: cut
    // to 32 bits it would read as 1, which eight characters could hold, so the full value must be
    // kept.
    const Case cases[] = {
        { "as JUCE writes it", written.createXml()->toString(), true },
        { "negative binary size", declared(R"(<plugindata magic="Thudra3" version="3.5.1" base64:x="-5.A"/>)"), false },
        { "2 GB in one character", declared(R"(<plugindata magic="Thudra3" version="3.5.1" base64:x="2000000000.A"/>)"), false },
        { "forty 2 GB values",
          declared("<plugindata magic=\"Thudra3\"" + repeated(" base64:x=\"2000000000.A\"", 40) + "/>"), false },
        { "size its data holds", declared(R"(<plugindata base64:x="3.AAAA"/>)"), true },
        { "one byte more than its data holds", declared(R"(<plugindata base64:x="4.AAAAA"/>)"), false },
        { "size beyond 32 bits", declared(R"(<plugindata base64:x="4294967297.AAAAAAAA"/>)"), false },
        { "size behind an entity", declared(R"(<plugindata base64:x="&#45;5.A"/>)"), false },
        { "binary value without a name", declared(R"(<plugindata base64:="0."/>)"), false },
        { "\"base64:\" text without a size is text", declared(R"(<plugindata base64:x="text"/>)"), true },
        { "entities in values and text", declared(R"(<plugindata a="&lt;&#x41;&#66;&AMP;">&gt;</plugindata>)"), true },
        { "tag-like text where the parser skips it",
          declared(R"(<plugindata a="/>"><!-- </x> --><c b='</c>'><![CDATA[</c>]]><?p </c>?></c></plugindata>)"), true },
        { "text after the root's end", declared("<plugindata/>junk<n><n>"), true },
        { "nesting at the limit", nested(limit), true },
        { "one level past the limit", nested(limit + 1), false },
        { "100,000 levels padded with \"/>\" in values", nested(100000, R"(<n a="/>">)"), false },
        { "100,000 levels padded with \"</\" in comments", nested(100000, "<n><!-- </n> -->"), false },
        { "100,000 levels padded in CDATA", nested(100000, "<n><![CDATA[</n>]]>"), false },
        { "100,000 levels padded in instructions", nested(100000, "<n><?p </n>?>"), false },
        { "100,000 levels never closed", declared("<plugindata>" + repeated("<n>", 100000)), false },
        { "entity declared to hold elements", declared(R"(<!DOCTYPE p [<!ENTITY e "<n><n>">]><plugindata>&e;</plugindata>)"),
          false },
        { "unknown entity holding elements", declared("<plugindata>&<n><n>;</plugindata>"), false },
        { "text after an instruction, where the parser loops", declared("<plugindata><?p?>text</plugindata>"), false },
        { "truncated start tag", declared(R"(<plugindata a="1")"), false },
        { "unterminated comment", declared("<plugindata><!-- </plugindata>"), false },
        { "unquoted value", declared("<plugindata a=1/>"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        // The scan and the full read are timed together; the deep and oversized cases must not
        // make either slow.
        const auto scanned = plvq::XmlStateScanner::scan(c.text, limit);
        const auto tree = plvq::StateChunkReader::readXml(c.text);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        EXPECT_EQ(scanned.accepted, c.accepted);
        // The reader's verdict must follow the scanner's, so readXml refuses just what scan
        // refuses.
        EXPECT_EQ(tree.isValid(), c.accepted);
        EXPECT_LT(seconds, 1.0) << "far above the few milliseconds a scan takes";
        if (scanned.accepted)
            expectParserAgrees(c.text, scanned);
    }
}

TEST(XmlStateScanner, DamagedTextIsRefusedOrParsedAsScanned)
{
    // The seed is printed in the trace, so a failing run can be repeated by setting that variable.
    const auto seed = ByteMutator::seedFromEnvironment(0x5ca11ed);
    SCOPED_TRACE("THUDRA3_FUZZ_SEED=" + juce::String(seed));
    juce::Random random(seed);
    XmlMutator xmlMutator(random, limit);
    ByteMutator byteMutator(random);

    juce::ValueTree root("plugindata");
    root.setProperty("magic", "Thudra3", nullptr);
    root.setProperty("data", juce::MemoryBlock("abcdefgh", 8), nullptr);
    // Binary data totals 8 + 3 × 24 = 80 bytes, and the name "Kick <1>" needs escaping, so the
    // mutations start from text holding both entities and base64 values.
    for (const auto* type : { "eq", "trig", "sampler" })
    {
        juce::ValueTree node(type);
        node.appendChild(juce::ValueTree("params", { { "level", -6.5 }, { "name", "Kick <1>" } }), nullptr);
        node.appendChild(juce::ValueTree("blob", { { "vd", juce::MemoryBlock(24, true) } }), nullptr);
        root.appendChild(node, nullptr);
    }
    const auto original = root.createXml()->toString();

    int accepted = 0;
    constexpr int rounds = 2000;
    for (int round = 0; round < rounds; ++round)
    {
        auto text = xmlMutator.mutate(original);
        // Now and then blind byte damage on top.
        if (random.nextInt(4) == 0)
        {
            // Byte damage works on the UTF-8 bytes and the result is decoded again, which can
            // leave text that no XML writer would produce.
            const auto bytes = byteMutator.mutate({ text.toRawUTF8(), text.getNumBytesAsUTF8() }, {});
            text = juce::String::createStringFromData(bytes.getData(), static_cast<int>(bytes.getSize()));
        }

        const auto scanned = plvq::XmlStateScanner::scan(text, limit);
        if (scanned.accepted)
        {
            ++accepted;
            SCOPED_TRACE("round " + juce::String(round));
            expectParserAgrees(text, scanned);
            // Stops at the first disagreement so that one bad mutation does not repeat its failure
            // for every later round.
            if (HasFailure())
                break;
        }
    }

    // Both outcomes must have been exercised, or the mutations say nothing.
    EXPECT_GT(accepted, rounds / 10);
    // Between 200 and 1800 of the 2000 rounds must be accepted.
    EXPECT_LT(accepted, rounds * 9 / 10);
}
} // namespace
