/*
 * Builds a custom typeface from a gzip glyph stream. The constructor unpacks the stream, then
 * index walks all of it once through StreamReader, recording where each glyph and kerning pair
 * starts without building any path; any fault empties the typeface. Later, loadGlyphIfPossible
 * finds a character in the sorted entries and reads its advance, outline and kerning pairs
 * straight from those offsets. Because index checked the whole stream, the later reads rely on it.
 */
#include "ui/toolkit/EmbeddedTypeface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plvq
{
namespace
{
// More than any font has; a larger count means the stream is not what the build wrote.
constexpr int maximumCount = 1 << 20;

/** Reads the unpacked stream in juce::OutputStream's byte order (little-endian); any read past
    the end clears ok and gives zeros. */
struct StreamReader
{
    const juce::uint8* data;
    size_t size;
    size_t position = 0;
    bool ok = true;

    bool has (size_t count)
    {
        // Comparing against size - position cannot overflow, and position never passes size. Once
        // ok is false it stays false, so a reader can check only once at the end.
        ok = ok && count <= size - position;
        return ok;
    }

    juce::uint8 readByte() { return has (1) ? data[position++] : 0; }

    juce::uint16 readShort()
    {
        if (! has (2))
            return 0;
        // Low byte first: bytes 0x34 then 0x12 give 0x1234.
        const auto value = (juce::uint16) (data[position] | (data[position + 1] << 8));
        position += 2;
        return value;
    }

    juce::uint32 readInt()
    {
        if (! has (4))
            return 0;
        const auto value = juce::ByteOrder::littleEndianInt (data + position);
        position += 4;
        return value;
    }

    float readFloat()
    {
        const auto bits = readInt();
        float value;
        // Copies the bits of the little-endian int into a float without breaking aliasing rules.
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    /** A finite float; anything else clears ok. */
    float readCoordinate()
    {
        const auto value = readFloat();
        // Infinities and NaN fail here, so no outline or advance ever holds one.
        ok = ok && std::isfinite (value);
        return ok ? value : 0.0f;
    }

    /** A character as juce::CustomTypeface writes it: UTF-16, a surrogate pair above U+FFFF. */
    juce::juce_wchar readCharacter()
    {
        auto first = (juce::uint32) readShort();

        if (first >= 0xd800 && first <= 0xdbff)
        {
            const auto second = (juce::uint32) readShort();
            // A high surrogate takes the next unit too: 0xD83D then 0xDE00 give 0x10000 + (0x3D <<
            // 10 | 0x200) = 0x1F600.
            first = 0x10000 + (((first - 0xd800) << 10) | ((second - 0xdc00) & 0x3ff));
        }

        return (juce::juce_wchar) first;
    }

    /** A zero-terminated UTF-8 string. */
    juce::String readString()
    {
        if (! has (1))
            return {};

        const auto* start = data + position;
        // The search is bounded by the bytes left; a string with no terminator before the end
        // fails the read.
        const auto* end = static_cast<const juce::uint8*> (std::memchr (start, 0, size - position));

        if (end == nullptr)
        {
            ok = false;
            return {};
        }

        // Skips past the terminator as well.
        position += (size_t) (end - start) + 1;
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (start), (int) (end - start));
    }

    /** A path as juce::Path writes it: the winding byte, then elements up to the end marker. Every
        coordinate must be finite. With outline null the path is only checked and skipped. */
    void readPath (juce::Path* outline)
    {
        float c[6];

        // A read past the end gives marker 0, which reaches the default case, so the loop cannot
        // run on past the data.
        while (ok)
        {
            const auto marker = readByte();
            // Markers other than these four take no coordinates.
            const int numCoordinates = marker == 'm' || marker == 'l' ? 2 : marker == 'q' ? 4 : marker == 'b' ? 6 : 0;

            for (int i = 0; i < numCoordinates; ++i)
                c[i] = readCoordinate();

            // A bad coordinate stops the path before any partial element is added.
            if (! ok)
                return;

            switch (marker)
            {
                case 'm': if (outline != nullptr) outline->startNewSubPath (c[0], c[1]); break;
                case 'l': if (outline != nullptr) outline->lineTo (c[0], c[1]); break;
                case 'q': if (outline != nullptr) outline->quadraticTo (c[0], c[1], c[2], c[3]); break;
                case 'b': if (outline != nullptr) outline->cubicTo (c[0], c[1], c[2], c[3], c[4], c[5]); break;
                case 'c': if (outline != nullptr) outline->closeSubPath(); break;
                case 'n': if (outline != nullptr) outline->setUsingNonZeroWinding (true); break;
                case 'z': if (outline != nullptr) outline->setUsingNonZeroWinding (false); break;
                case 'e': return;
                // An unknown marker fails the whole stream; this is how index detects a malformed
                // path.
                default: ok = false; return;
            }
        }
    }
};

juce::MemoryBlock unpack (const void* data, size_t size)
{
    juce::MemoryBlock block;
    juce::MemoryInputStream compressed (data, size, false);
    juce::GZIPDecompressorInputStream unpacking (compressed);
    juce::MemoryOutputStream unpacked (block, false);
    // The build's streams unpack to less than three times their size: one allocation.
    unpacked.preallocate (size * 3);
    unpacked.writeFromInputStream (unpacking, -1);
    unpacked.flush();
    return block;
}
} // namespace

EmbeddedTypeface::EmbeddedTypeface (const void* data, size_t size) : stream (unpack (data, size))
{
    // index sets the base's characteristics before it can fail, so on failure clear undoes them
    // along with any glyphs. The entry lists are emptied so getNumCharacters reports 0, which
    // createFrom checks, and the unpacked bytes are freed.
    if (! index())
    {
        clear();
        glyphEntries.clear();
        kerningEntries.clear();
        stream.reset();
    }
}

EmbeddedTypeface::~EmbeddedTypeface() = default;

bool EmbeddedTypeface::hasCharacter (juce::juce_wchar c) const noexcept
{
    // Entries compare by character only, so the offset of the probe does not matter.
    return std::binary_search (glyphEntries.begin(), glyphEntries.end(), Entry { c, 0 }, precedes);
}

bool EmbeddedTypeface::index()
{
    StreamReader in { static_cast<const juce::uint8*> (stream.getData()), stream.getSize() };

    const auto family = in.readString();
    const auto bold = in.readByte() != 0;
    const auto italic = in.readByte() != 0;
    const auto ascentOfHeight = in.readFloat();
    const auto replacement = in.readCharacter();

    // The ascent must lie strictly between 0 and 1; NaN fails both comparisons and is rejected
    // too.
    if (! in.ok || ! (ascentOfHeight > 0.0f && ascentOfHeight < 1.0f))
        return false;

    setCharacteristics (family, ascentOfHeight, bold, italic, replacement);

    const auto numCharacters = (int) in.readInt();

    // A font with no glyphs is rejected, and the cap bounds the reserve below.
    if (! in.ok || numCharacters <= 0 || numCharacters > maximumCount)
        return false;

    glyphEntries.reserve ((size_t) numCharacters);

    for (int i = 0; i < numCharacters && in.ok; ++i)
    {
        const auto c = in.readCharacter();
        // The offset recorded is just after the character, where the glyph's advance starts.
        glyphEntries.push_back ({ c, in.position });
        in.readCoordinate();
        // The advance and path are only checked and skipped here.
        in.readPath (nullptr);
    }

    // The stream's glyph order is not relied on; sorting makes lookups binary searches.
    std::sort (glyphEntries.begin(), glyphEntries.end(), precedes);
    const auto same = [] (const Entry& a, const Entry& b) { return a.character == b.character; };

    // A character stored twice would make the lookup ambiguous, so it rejects the stream.
    if (! in.ok || std::adjacent_find (glyphEntries.begin(), glyphEntries.end(), same) != glyphEntries.end())
        return false;

    const auto numPairs = (int) in.readInt();

    // Zero pairs is allowed; only a negative or oversized count fails.
    if (! in.ok || numPairs < 0 || numPairs > maximumCount)
        return false;

    kerningEntries.reserve ((size_t) numPairs);

    for (int i = 0; i < numPairs && in.ok; ++i)
    {
        const auto first = in.readCharacter();
        // The offset points at the pair's second character, which loadGlyphIfPossible reads first.
        kerningEntries.push_back ({ first, in.position });
        in.readCharacter();
        in.readCoordinate();

        // Pairs are added only when their first character's glyph loads, so a pair without that
        // glyph could never be used and marks the stream as malformed.
        if (! hasCharacter (first))
            return false;
    }

    // Stable: a glyph's pairs keep the stream's order, as when they were added one by one.
    std::stable_sort (kerningEntries.begin(), kerningEntries.end(), precedes);
    return in.ok;
}

bool EmbeddedTypeface::loadGlyphIfPossible (juce::juce_wchar c)
{
    // lower_bound rather than binary_search, because the entry's offset is needed.
    const auto glyph = std::lower_bound (glyphEntries.begin(), glyphEntries.end(), Entry { c, 0 }, precedes);

    if (glyph == glyphEntries.end() || glyph->character != c)
        return false;

    // The stream was checked whole when the typeface was made.
    const auto* data = static_cast<const juce::uint8*> (stream.getData());
    // Starts reading at the glyph's advance, skipping the character already known.
    StreamReader in { data, stream.getSize(), glyph->offset };
    const auto advance = in.readFloat();
    juce::Path outline;
    in.readPath (&outline);
    addGlyph (c, outline, advance);
    ++numLoaded;

    // All pairs whose first character is c, still in stream order because of the stable sort.
    const auto [from, to] = std::equal_range (kerningEntries.begin(), kerningEntries.end(), Entry { c, 0 }, precedes);

    for (auto pair = from; pair != to; ++pair)
    {
        StreamReader kerning { data, stream.getSize(), pair->offset };
        const auto second = kerning.readCharacter();
        // The second character comes first at the offset, then the kerning amount.
        addKerningPair (c, second, kerning.readFloat());
    }

    return true;
}
} // namespace plvq
