#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace plvq
{
/** A typeface read from a glyph stream the build wrote (juce::CustomTypeface's format: name,
    style, ascent, glyph outlines with their advances, kerning pairs) that also answers which
    characters it holds. Reading it needs no font file and never touches FreeType's list of system
    fonts. A character it lacks is drawn from JUCE's fallback face, as for any custom typeface.

    Making it unpacks and checks the whole stream but turns no outline into a path: a glyph and its
    kerning pairs are read from the unpacked stream the first time a text asks for the character,
    as JUCE's own system typefaces load their glyphs. An editor draws a few dozen of the faces'
    four hundred characters, and the first editor of a process no longer waits for all of them.

    Loading a glyph changes the typeface, as with JUCE's typefaces: one thread at a time (the
    message thread). */
class EmbeddedTypeface : public juce::CustomTypeface
{
public:
    /** Reads the stream; a stream that is cut short or malformed leaves the typeface empty. */
    EmbeddedTypeface (const void* data, size_t size);
    ~EmbeddedTypeface() override;

    /** True when the stream held a glyph for c. */
    bool hasCharacter (juce::juce_wchar c) const noexcept;
    /** How many glyphs the stream held (0 when it could not be read). */
    int getNumCharacters() const noexcept { return (int) glyphEntries.size(); }
    /** How many of them were turned into outlines so far. */
    int getNumLoadedGlyphs() const noexcept { return numLoaded; }

protected:
    bool loadGlyphIfPossible (juce::juce_wchar c) override;

private:
    /** A character and where its record starts in the unpacked stream. */
    struct Entry
    {
        juce::juce_wchar character;
        size_t offset;
    };

    static bool precedes (const Entry& a, const Entry& b) noexcept { return a.character < b.character; }

    bool index();

    juce::MemoryBlock stream;
    std::vector<Entry> glyphEntries;   // sorted by character; offset of the glyph's advance
    std::vector<Entry> kerningEntries; // sorted by the pair's first character; offset of its second
    int numLoaded = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedTypeface)
};
} // namespace plvq
