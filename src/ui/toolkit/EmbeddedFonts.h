#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The two typefaces compiled into the program, which the rest of the program calls NQBook (and
    NQBook with the style "Bold"): glyph streams the build makes from a Debian font package's faces
    (src/ui/CMakeLists.txt names them), cut down to the characters the editor draws and users
    type, with the ligatures U+FB01 and U+FB02, the thin space U+2009, "±" and the arrow U+2B60.
    Making them opens no font file. Any thread.
*/
namespace plvq::embeddedFonts
{
/** A new typeface from the regular face's stream; null when the stream cannot be read. */
juce::Typeface::Ptr createRegularTypeface();

/** A new typeface from the bold face's stream; null when the stream cannot be read. */
juce::Typeface::Ptr createBoldTypeface();

/** True when the font is drawn with an embedded face that has no glyph for c (JUCE then draws c
    from a system font, if any has it); false for a character the face has or another typeface. */
bool lacksCharacter (const juce::Font& font, juce::juce_wchar c);
} // namespace plvq::embeddedFonts
