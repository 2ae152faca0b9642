/*
 * Tests plvq::EmbeddedTypeface against streams in the format juce::CustomTypeface::writeToStream
 * produces. A small stream built here checks the name, the ascent, the character set, advances
 * with kerning, and outlines. Streams cut short, empty or foreign must give a face with no
 * characters. A loaded-glyph count shows that outlines are made only when text uses a glyph. The
 * compiled-in faces are compared glyph by glyph, and pair by pair, with JUCE's own CustomTypeface
 * reading the same bytes.
 */
#include "ui/toolkit/EmbeddedTypeface.h"

#include "EmbeddedFontData.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
/** A stream as the build writes it: two glyphs, one kerning pair, and the character U+2B60. */
juce::MemoryBlock writeStream()
{
    // Ascent 0.8, neither bold nor italic, with ' ' as the default character; the box spans y from
    // -0.7 up to the baseline at 0, so its outline bounds are easy to check exactly.
    juce::CustomTypeface face;
    face.setCharacteristics ("NQBook", 0.8f, false, false, ' ');
    juce::Path box;
    box.addRectangle (0.0f, -0.7f, 0.5f, 0.7f);
    face.addGlyph ('A', box, 0.6f);
    face.addGlyph ('V', box, 0.55f);
    face.addGlyph (0x2b60, box, 0.9f);
    // Kerning applies only in the order A then V, so the width of "AV" is 0.6 - 0.1 + 0.55 = 1.05,
    // while "VA" is the plain 0.55 + 0.6 = 1.15.
    face.addKerningPair ('A', 'V', -0.1f);

    juce::MemoryOutputStream out;
    face.writeToStream (out);
    return out.getMemoryBlock();
}
} // namespace

TEST (EmbeddedTypeface, ReadsGlyphsAdvancesAndKerningAndTellsWhichCharactersItHas)
{
    const auto stream = writeStream();
    plvq::EmbeddedTypeface face (stream.getData(), stream.getSize());

    EXPECT_EQ (face.getNumCharacters(), 3);
    EXPECT_EQ (face.getName(), "NQBook");
    EXPECT_FLOAT_EQ (face.getAscent(), 0.8f);
    for (const auto c : { (juce::juce_wchar) 'A', (juce::juce_wchar) 'V', (juce::juce_wchar) 0x2b60 })
        EXPECT_TRUE (face.hasCharacter (c)) << (int) c;
    EXPECT_FALSE (face.hasCharacter ('B'));

    EXPECT_FLOAT_EQ (face.getStringWidth ("A"), 0.6f);
    EXPECT_FLOAT_EQ (face.getStringWidth ("AV"), 0.6f - 0.1f + 0.55f);
    EXPECT_FLOAT_EQ (face.getStringWidth ("VA"), 0.55f + 0.6f);

    juce::Path outline;
    ASSERT_TRUE (face.getOutlineForGlyph (0x2b60, outline));
    EXPECT_EQ (outline.getBounds(), juce::Rectangle<float> (0.0f, -0.7f, 0.5f, 0.7f));
}

TEST (EmbeddedTypeface, AStreamCutShortOrNotAStreamGivesAnEmptyFace)
{
    const auto stream = writeStream();
    const char garbage[] = "not a glyph stream";

    // Half the stream, 20 bytes and zero bytes are each too short for a complete stream; a partial
    // face with some glyphs would fail here just as a crash would.
    for (const auto size : { stream.getSize() / 2, (size_t) 20, (size_t) 0 })
    {
        plvq::EmbeddedTypeface face (stream.getData(), size);
        EXPECT_EQ (face.getNumCharacters(), 0) << size;
        EXPECT_FALSE (face.hasCharacter ('A')) << size;
    }

    // sizeof counts the terminating NUL, so 19 bytes of text are read.
    plvq::EmbeddedTypeface face (garbage, sizeof (garbage));
    EXPECT_EQ (face.getNumCharacters(), 0);
}

TEST (EmbeddedTypeface, TurnsAGlyphIntoAnOutlineOnlyWhenATextAsksForIt)
{
    const auto stream = writeStream();
    plvq::EmbeddedTypeface face (stream.getData(), stream.getSize());
    // Right after construction no glyph has been turned into an outline. "AV" loads A and V, and
    // "VA" reuses them, so the count stays at 2; U+2B60 is never loaded.
    EXPECT_EQ (face.getNumLoadedGlyphs(), 0);

    EXPECT_FLOAT_EQ (face.getStringWidth ("AV"), 0.6f - 0.1f + 0.55f);
    EXPECT_EQ (face.getNumLoadedGlyphs(), 2);
    EXPECT_FLOAT_EQ (face.getStringWidth ("VA"), 0.55f + 0.6f);
    EXPECT_EQ (face.getNumLoadedGlyphs(), 2);
}

namespace
{
/** The advances of every character and of every ordered pair of characters, and the outlines, of
    a typeface: what text layout and drawing take from it. */
void expectSameMetricsAndOutlines (juce::Typeface& expected, juce::Typeface& actual,
                                   const std::vector<juce::juce_wchar>& characters)
{
    // ASSERT in this void helper returns from the helper only, so the caller still runs its own
    // checks after a failure.
    for (const auto c : characters)
    {
        const auto one = juce::String::charToString (c);
        ASSERT_EQ (actual.getStringWidth (one), expected.getStringWidth (one)) << (int) c;

        juce::Path expectedOutline, actualOutline;
        ASSERT_TRUE (expected.getOutlineForGlyph ((int) c, expectedOutline)) << (int) c;
        ASSERT_TRUE (actual.getOutlineForGlyph ((int) c, actualOutline)) << (int) c;
        // Outlines are compared as their serialised bytes, so any difference in a point or a path
        // command fails, not just a difference in bounds.
        juce::MemoryOutputStream expectedBytes, actualBytes;
        expectedOutline.writePathToStream (expectedBytes);
        actualOutline.writePathToStream (actualBytes);
        ASSERT_EQ (actualBytes.getMemoryBlock(), expectedBytes.getMemoryBlock()) << (int) c;

        for (const auto d : characters)
        {
            const auto two = one + juce::String::charToString (d);
            ASSERT_EQ (actual.getStringWidth (two), expected.getStringWidth (two)) << (int) c << " " << (int) d;
        }
    }
}
} // namespace

TEST (EmbeddedTypeface, TheCompiledInFacesGiveWhatJucesOwnReaderGivesForTheSameStream)
{
    for (const auto& [data, size] : { std::pair { EmbeddedFontData::NQBook_typeface, EmbeddedFontData::NQBook_typefaceSize },
                                      std::pair { EmbeddedFontData::NQBookBold_typeface,
                                                  EmbeddedFontData::NQBookBold_typefaceSize } })
    {
        plvq::EmbeddedTypeface face (data, (size_t) size);
        juce::MemoryInputStream in (data, (size_t) size, false);
        juce::CustomTypeface reference (in);

        std::vector<juce::juce_wchar> characters;
        // Only the Basic Multilingual Plane is scanned; characters above U+FFFF are not compared.
        for (juce::juce_wchar c = 0; c < 0x10000; ++c)
            if (face.hasCharacter (c))
                characters.push_back (c);
        // More than 300 characters guards against an empty or truncated embedded stream passing
        // every comparison vacuously.
        ASSERT_GT (characters.size(), 300u);
        EXPECT_EQ (face.getName(), reference.getName());
        EXPECT_EQ (face.getStyle(), reference.getStyle());
        EXPECT_EQ (face.getAscent(), reference.getAscent());

        expectSameMetricsAndOutlines (reference, face, characters);
        // After the comparison every character has been drawn once, so each must have loaded
        // exactly one glyph: the count equals the number of characters found.
        EXPECT_EQ (face.getNumLoadedGlyphs(), (int) characters.size());
    }
}
