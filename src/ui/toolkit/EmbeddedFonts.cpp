#include "ui/toolkit/EmbeddedFonts.h"

#include "EmbeddedFontData.h"

namespace plvq::embeddedFonts
{
juce::Typeface::Ptr createRegularTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (EmbeddedFontData::DejaVuSans_ttf,
                                                    (size_t) EmbeddedFontData::DejaVuSans_ttfSize);
}

juce::Typeface::Ptr createBoldTypeface()
{
    return juce::Typeface::createSystemTypefaceFor (EmbeddedFontData::DejaVuSansBold_ttf,
                                                    (size_t) EmbeddedFontData::DejaVuSansBold_ttfSize);
}
} // namespace plvq::embeddedFonts
