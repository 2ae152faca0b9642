#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace plvq
{
/** Checks XML text from outside before juce::parseXML and juce::ValueTree::fromXml see it.

    JUCE's XML parser recurses once per nesting level, and ValueTree::fromXml decodes every
    "base64:" attribute into a block of the size the text declares before it reads any data
    ("-5.A" asks for 2^64 - 5 bytes). So the scanner walks the text without recursion, step by
    step as JUCE's parser does (whitespace, comments, processing instructions, attribute values,
    character data and CDATA sections are skipped where the parser skips them), and accepts only
    the plain form that juce::XmlElement writes:
    - elements nested no deeper than the limit, the root closed by an end tag or "/>";
    - quoted attribute values; entities only the five named ones and numeric character
      references of Unicode code points;
    - every "base64:" attribute whose value holds a "." in the form "size.data": 1 to 10
      decimal digits, and no more bytes than its data characters can encode (4 bytes per 6
      characters), so all binary values together never exceed the size of the text.
    Everything else is refused: a document type declaration (its entities would let the parser
    build elements the scanner never saw), unknown entities, unterminated comments, sections and
    tags, truncated text, and text after a processing instruction inside an element (the parser
    would go round that spot for ever). Text after the root's end tag is ignored, as the parser
    ignores it.

    Linear in the length of the text; allocates nothing. Threads: any; no state.
*/
class XmlStateScanner
{
public:
    struct Result
    {
        bool accepted = false;
        /** Deepest element level seen, the root being level 0. */
        int deepestLevel = 0;
        /** Sum of the sizes the "base64:" attributes declare. */
        std::int64_t binaryBytes = 0;
    };

    /** Scans text; an element below maxLevel (the root being level 0) refuses it. */
    static Result scan(const juce::String& text, int maxLevel);
};
} // namespace plvq
