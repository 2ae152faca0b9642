/*
 * Makes the two embedded typefaces from compiled-in glyph streams and says when an embedded face
 * lacks a character.
 */
#include "ui/toolkit/EmbeddedFonts.h"

#include "ui/toolkit/EmbeddedTypeface.h"

#include "EmbeddedFontData.h"

namespace plvq::embeddedFonts
{
namespace
{
juce::Typeface::Ptr createFrom (const void* data, int size)
{
    auto face = new EmbeddedTypeface (data, (size_t) size);
    // The pointer is handed to Ptr before the check, so a face that read no glyphs is deleted when
    // owner goes out of scope.
    juce::Typeface::Ptr owner (face);
    return face->getNumCharacters() > 0 ? owner : nullptr;
}
} // namespace

juce::Typeface::Ptr createRegularTypeface()
{
    return createFrom (EmbeddedFontData::NQBook_typeface, EmbeddedFontData::NQBook_typefaceSize);
}

juce::Typeface::Ptr createBoldTypeface()
{
    return createFrom (EmbeddedFontData::NQBookBold_typeface, EmbeddedFontData::NQBookBold_typefaceSize);
}

bool lacksCharacter (const juce::Font& font, juce::juce_wchar c)
{
    // Any other typeface fails the cast, so the answer is false for it.
    const auto* face = dynamic_cast<const EmbeddedTypeface*> (font.getTypefacePtr().get());
    return face != nullptr && ! face->hasCharacter (c);
}
} // namespace plvq::embeddedFonts
