#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace plvq
{
/** A typeface read from a glyph stream the build wrote (juce::CustomTypeface's format: name,
    style, ascent, glyph outlines with their advances, kerning pairs) that also answers which
    characters it holds. Reading it needs no font file and never touches FreeType's list of system
    fonts. A character it lacks is drawn from JUCE's fallback face, as for any custom typeface.

    Immutable once made; any thread may read it. */
class EmbeddedTypeface : public juce::CustomTypeface
{
public:
    /** Reads the stream; a stream that is cut short or malformed leaves the typeface empty. */
    EmbeddedTypeface (const void* data, size_t size);
    ~EmbeddedTypeface() override;

    /** True when the stream held a glyph for c. */
    bool hasCharacter (juce::juce_wchar c) const noexcept;
    /** How many glyphs the stream held (0 when it could not be read). */
    int getNumCharacters() const noexcept { return (int) characters.size(); }

private:
    bool read (juce::InputStream& in);

    std::vector<juce::juce_wchar> characters; // sorted

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedTypeface)
};
} // namespace plvq
