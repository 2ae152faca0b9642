#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The two typefaces compiled into the program: DejaVu Sans and DejaVu Sans Bold (Debian's
    fonts-dejavu-core, free licence), which have the ligatures U+FB01 and U+FB02, the thin space
    U+2009 and "±". The rest of the program calls them NQBook and NQBold. Any thread.
*/
namespace plvq::embeddedFonts
{
/** A new typeface from the regular face's data; null when the data cannot be read as a font. */
juce::Typeface::Ptr createRegularTypeface();

/** A new typeface from the bold face's data; null when the data cannot be read as a font. */
juce::Typeface::Ptr createBoldTypeface();
} // namespace plvq::embeddedFonts
