#include "ui/toolkit/EmbeddedTypeface.h"

#include <algorithm>
#include <cmath>

namespace plvq
{
namespace
{
/** A character as juce::CustomTypeface writes it: UTF-16, a surrogate pair above U+FFFF. */
juce::juce_wchar readCharacter (juce::InputStream& in)
{
    auto first = (juce::uint32) (juce::uint16) in.readShort();

    if (first >= 0xd800 && first <= 0xdbff)
    {
        const auto second = (juce::uint32) (juce::uint16) in.readShort();
        first = 0x10000 + (((first - 0xd800) << 10) | ((second - 0xdc00) & 0x3ff));
    }

    return (juce::juce_wchar) first;
}

// More than any font has; a larger count means the stream is not what the build wrote.
constexpr int maximumCount = 1 << 20;
} // namespace

EmbeddedTypeface::EmbeddedTypeface (const void* data, size_t size)
{
    juce::MemoryInputStream compressed (data, size, false);
    juce::GZIPDecompressorInputStream in (compressed);

    if (! read (in))
    {
        clear();
        characters.clear();
    }
}

EmbeddedTypeface::~EmbeddedTypeface() = default;

bool EmbeddedTypeface::hasCharacter (juce::juce_wchar c) const noexcept
{
    return std::binary_search (characters.begin(), characters.end(), c);
}

bool EmbeddedTypeface::read (juce::InputStream& in)
{
    const auto family = in.readString();
    const auto bold = in.readBool();
    const auto italic = in.readBool();
    const auto ascentOfHeight = in.readFloat();
    const auto replacement = readCharacter (in);

    if (! (ascentOfHeight > 0.0f && ascentOfHeight < 1.0f))
        return false;

    setCharacteristics (family, ascentOfHeight, bold, italic, replacement);

    const auto numCharacters = in.readInt();

    if (numCharacters <= 0 || numCharacters > maximumCount)
        return false;

    characters.reserve ((size_t) numCharacters);

    for (int i = 0; i < numCharacters; ++i)
    {
        const auto c = readCharacter (in);
        const auto advance = in.readFloat();
        juce::Path outline;
        outline.loadPathFromStream (in);

        if (in.isExhausted() || ! std::isfinite (advance) || hasCharacter (c))
            return false;

        addGlyph (c, outline, advance);
        characters.insert (std::upper_bound (characters.begin(), characters.end(), c), c);
    }

    const auto numPairs = in.readInt();

    if (numPairs < 0 || numPairs > maximumCount)
        return false;

    for (int i = 0; i < numPairs; ++i)
    {
        const auto first = readCharacter (in);
        const auto second = readCharacter (in);
        const auto amount = in.readFloat();

        if (! hasCharacter (first) || ! std::isfinite (amount))
            return false;

        addKerningPair (first, second, amount);
    }

    return true;
}
} // namespace plvq
