#include "frame/XmlStateScanner.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace plvq
{
namespace
{
using Pointer = juce::String::CharPointerType;

/** The characters of JUCE's XML names (tag and attribute names), as its parser tests them. */
bool isNameCharacter(juce::juce_wchar c)
{
    static constexpr juce::uint32 asciiNameCharacters[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };
    if (static_cast<int>(c) < static_cast<int>(std::size(asciiNameCharacters)) * 32)
        return (asciiNameCharacters[c >> 5] & (1u << (c & 31))) != 0;
    return juce::CharacterFunctions::isLetterOrDigit(c) || c == '_' || c == '-' || c == ':' || c == '.';
}

Pointer endOfName(Pointer p)
{
    while (isNameCharacter(*p))
        ++p;
    return p;
}

bool startsWith(Pointer p, const char* ascii)
{
    return juce::CharacterFunctions::compareUpTo(p, juce::CharPointer_ASCII(ascii),
                                                 static_cast<int>(std::strlen(ascii)))
           == 0;
}

class Scanner
{
public:
    Scanner(const juce::String& text, int maxLevelToUse) : input(text.getCharPointer()), maxLevel(maxLevelToUse) {}

    bool scanDocument()
    {
        if (input.isEmpty() || ! skipGap() || startsWith(input, "<!DOCTYPE") || *input != '<')
            return false;

        bool selfClosed = false;
        if (! readStartTag(selfClosed))
            return false;
        if (selfClosed)
            return true;

        // The content of the open elements; level is that of the innermost one.
        for (int level = 0;;)
        {
            const auto beforeGap = input;
            if (! skipGap())
                return false;

            if (*input != '<')
            {
                // Character data, read from before the gap as the parser reads it. A processing
                // instruction stops it at once, and the parser would come back here for ever.
                input = beforeGap;
                if (! skipCharacterData() || input == beforeGap)
                    return false;
                continue;
            }

            const auto next = input[1];
            if (next == '/')
            {
                // The parser takes any end tag as the end of the innermost element.
                const auto end = input.indexOf(static_cast<juce::juce_wchar>('>'));
                if (end < 0)
                    return false;
                input += end + 1;
                if (level == 0)
                    return true;
                --level;
            }
            else if (next == '!' && startsWith(input + 2, "[CDATA["))
            {
                input += 9;
                if (! skipPast("]]>"))
                    return false;
            }
            else
            {
                if (level + 1 > maxLevel)
                    return false;
                deepestLevel = std::max(deepestLevel, level + 1);
                if (! readStartTag(selfClosed))
                    return false;
                if (! selfClosed)
                    ++level;
            }
        }
    }

    int deepestLevel = 0;
    std::int64_t binaryBytes = 0;

private:
    bool skipPast(const char* ascii)
    {
        const auto index = input.indexOf(juce::CharPointer_ASCII(ascii));
        if (index < 0)
            return false;
        input += index + static_cast<int>(std::strlen(ascii));
        return true;
    }

    /** White space, comments and processing instructions, which the parser skips between tokens.
        False at the end of the text and in an unterminated comment or instruction. */
    bool skipGap()
    {
        for (;;)
        {
            input.incrementToEndOfWhitespace();
            if (input.isEmpty())
                return false;

            if (*input == '<' && input[1] == '!' && input[2] == '-' && input[3] == '-')
            {
                input += 4;
                if (! skipPast("-->"))
                    return false;
            }
            else if (*input == '<' && input[1] == '?')
            {
                input += 2;
                if (! skipPast("?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    /** From "<" past ">" or "/>"; selfClosed tells which. The name must follow "<" directly. */
    bool readStartTag(bool& selfClosed)
    {
        ++input;
        const auto nameEnd = endOfName(input);
        if (nameEnd == input)
            return false;
        input = nameEnd;

        for (;;)
        {
            if (! skipGap())
                return false;

            const auto c = *input;
            if (c == '/' && input[1] == '>')
            {
                input += 2;
                selfClosed = true;
                return true;
            }
            if (c == '>')
            {
                ++input;
                selfClosed = false;
                return true;
            }
            if (! isNameCharacter(c))
                return false;

            const auto attributeName = input;
            const auto attributeNameEnd = endOfName(input);
            input = attributeNameEnd;
            if (! skipGap() || *input != '=')
                return false;
            ++input;
            if (! skipGap() || ! readAttributeValue(attributeName, attributeNameEnd))
                return false;
        }
    }

    bool readAttributeValue(Pointer name, Pointer nameEnd)
    {
        const auto quote = *input;
        if (quote != '"' && quote != '\'')
            return false;

        // ValueTree::fromXml decodes the value of a name starting "base64:" as binary data.
        const bool isBinary = startsWith(name, "base64:");
        if (isBinary && nameEnd.getAddress() - name.getAddress() == 7)
            return false; // a property without a name, which no stream can hold

        const auto valueStart = ++input;
        for (;;)
        {
            const auto c = *input;
            if (c == 0)
                return false;
            if (c == quote)
                break;
            if (c == '&')
            {
                // Binary text needs no escapes; the size is checked on the text as it stands.
                if (isBinary || ! skipEntity())
                    return false;
                continue;
            }
            ++input;
        }

        const auto valueEnd = input;
        ++input;
        return ! isBinary || checkBinaryValue(valueStart, valueEnd);
    }

    /** "size.data", as juce::MemoryBlock::toBase64Encoding writes it, with a size its data can
        hold; a value without "." stays text in JUCE's reading and is fine. */
    bool checkBinaryValue(Pointer p, Pointer end)
    {
        auto dot = p;
        while (dot != end && *dot != '.')
            ++dot;
        if (dot == end)
            return true;

        std::int64_t declaredBytes = 0;
        int numDigits = 0;
        for (; p != dot; ++p, ++numDigits)
        {
            const auto c = *p;
            if (c < '0' || c > '9' || numDigits == 10)
                return false;
            declaredBytes = declaredBytes * 10 + (c - '0');
        }
        if (numDigits == 0 || declaredBytes > std::numeric_limits<int>::max())
            return false;

        std::int64_t numDataCharacters = 0;
        for (++p; p != end; ++p)
            ++numDataCharacters;

        // Six bits per character, as the encoder writes ceil(8 * size / 6) of them.
        if ((declaredBytes * 8 + 5) / 6 > numDataCharacters)
            return false;

        binaryBytes += declaredBytes;
        return true;
    }

    /** Character data up to the next "<" that does not open a comment. */
    bool skipCharacterData()
    {
        for (;;)
        {
            const auto c = *input;
            if (c == 0)
                return false;
            if (c == '<')
            {
                if (input[1] != '!' || input[2] != '-' || input[3] != '-')
                    return true;
                input += 4;
                if (! skipPast("-->"))
                    return false;
            }
            else if (c == '&')
            {
                if (! skipEntity())
                    return false;
            }
            else
            {
                ++input;
            }
        }
    }

    /** "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" (any case, as the parser compares them) or a
        numeric reference to a Unicode code point. Others would make the parser look for a ";"
        anywhere further on, or read a declared entity. */
    bool skipEntity()
    {
        ++input;
        for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = static_cast<int>(std::strlen(name));
            if (input.compareIgnoreCaseUpTo(juce::CharPointer_ASCII(name), length) == 0)
            {
                input += length;
                return true;
            }
        }

        if (*input != '#')
            return false;
        ++input;

        const bool hex = *input == 'x' || *input == 'X';
        if (hex)
            ++input;

        const int maxDigits = hex ? 8 : 12;
        std::int64_t code = 0;
        int numDigits = 0;
        for (; *input != ';'; ++input, ++numDigits)
        {
            const int digit = hex ? juce::CharacterFunctions::getHexDigitValue(*input)
                                  : (*input >= '0' && *input <= '9' ? static_cast<int>(*input - '0') : -1);
            if (digit < 0 || numDigits == maxDigits)
                return false;
            code = code * (hex ? 16 : 10) + digit;
        }
        ++input;

        return numDigits > 0 && code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
    }

    Pointer input;
    const int maxLevel;
};
} // namespace

XmlStateScanner::Result XmlStateScanner::scan(const juce::String& text, int maxLevel)
{
    Scanner scanner(text, maxLevel);
    Result result;
    result.accepted = scanner.scanDocument();
    result.deepestLevel = scanner.deepestLevel;
    result.binaryBytes = scanner.binaryBytes;
    return result;
}
} // namespace plvq
