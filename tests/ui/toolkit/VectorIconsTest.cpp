/*
 * Checks the vector icons in two ways. First it reads the geometry and fill of each DrawablePath a
 * factory returns. Then it renders icons into small ARGB images and reads single pixels. The
 * render helper draws a Drawable at a uniform scale into a transparent square image, and
 * expectBounds compares a rectangle's four edges within a tolerance. The badge test runs in the
 * look-and-feel fixture, whose draw and sameImage are used to render a drawing callback into an
 * image and to compare two images.
 */
#include "ui/toolkit/VectorIcons.h"

#include "ui/toolkit/LookNFeelFixture.h"

#include <gtest/gtest.h>

using testing_support::LookNFeelTest;

namespace
{
// Opaque, with distinct channels, so a pixel equal to it shows fully covered ink in the icon's
// fill rather than a blend with the transparent background.
const juce::Colour iconColour { 0xff336699 };

// Returns a size-by-size image cleared to transparent black, with the icon drawn at full opacity
// and its coordinates multiplied by scale. At scale 2 one icon unit spans two pixels, so a 20-unit
// icon fills 40 pixels.
juce::Image render (const juce::Drawable& icon, float scale, int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    icon.draw (g, 1.0f, juce::AffineTransform::scale (scale));
    return image;
}

// Compares edges rather than position and size, so a wrong width shows up as the right edge that
// moved; name labels every failing expectation with its case.
void expectBounds (const juce::Rectangle<float>& actual, const juce::Rectangle<float>& expected, float tolerance,
                   const char* name)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << name;
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << name;
    EXPECT_NEAR (actual.getRight(), expected.getRight(), tolerance) << name;
    EXPECT_NEAR (actual.getBottom(), expected.getBottom(), tolerance) << name;
}
} // namespace

TEST (VectorIcons, BoundsFillAndWinding)
{
    // One row per icon: its expected drawable bounds, whether its path fills by the even-odd rule,
    // and its expected solid fill colour.
    struct Case
    {
        const char* name;
        std::unique_ptr<juce::DrawablePath> icon;
        juce::Rectangle<float> bounds;
        bool evenOdd;
        juce::Colour colour;
    };

    // This box is 19.501 wide and 13.501 high; the tolerance of 0.02 used below absorbs the extra
    // 0.001 on the right and bottom.
    const auto groupBox = juce::Rectangle<float>::leftTopRightBottom (-0.75f, -0.75f, 18.751f, 12.751f);
    // Every backed icon is expected to be bounded by this 20 by 20 square from the origin,
    // whatever the extent of its symbol.
    const auto disc = juce::Rectangle<float> (0.0f, 0.0f, 20.0f, 20.0f);
    // The close icon's bounds reach sqrt(2), about 1.414, past the 0 to 20 square on every side.
    const auto r2 = juce::MathConstants<float>::sqrt2;

    // The triangles are centred on the origin: a side of 10 gives a height of 10 × sqrt(3) / 2 ≈
    // 8.660, so the top edge lies at −4.330.
    Case cases[] = {
        { "menu", plvq::createMenuIcon (iconColour, false), { 3.0f, 3.0f, 14.0f, 14.0f }, true, iconColour },
        { "menu backed", plvq::createMenuIcon (iconColour, true), disc, true, iconColour },
        { "power backed", plvq::createPowerIcon (iconColour, true), disc, true, iconColour },
        { "power", plvq::createPowerIcon (iconColour, false), juce::Rectangle<float>::leftTopRightBottom (3, 2, 17, 17),
          true, iconColour },
        { "speaker backed", plvq::createSpeakerIcon (iconColour, true), disc, true, iconColour },
        { "close", plvq::createCloseIcon (iconColour),
          juce::Rectangle<float>::leftTopRightBottom (-r2, -r2, 20 + r2, 20 + r2), false, iconColour },
        { "triangle up", plvq::createTriangleUpIcon (iconColour), { -5.0f, -4.330127f, 10.0f, 8.660254f }, false,
          iconColour },
        { "triangle down", plvq::createTriangleDownIcon (iconColour), { -5.0f, -4.330127f, 10.0f, 8.660254f }, false,
          iconColour },
        { "random", plvq::createGroupModeRandomIcon(), groupBox, false, juce::Colours::black },
        { "random without repeat", plvq::createGroupModeRandomNoRepeatIcon(), groupBox, false, juce::Colours::black },
        { "sequence", plvq::createGroupModeSequenceIcon(), groupBox, false, juce::Colours::black },
        { "stack", plvq::createGroupModeStackIcon(), groupBox, false, juce::Colours::black },
    };

    for (const auto& c : cases)
    {
        expectBounds (c.icon->getDrawableBounds(), c.bounds, 0.02f, c.name);
        // With even-odd filling, a region covered by both the disc and the symbol stays unfilled,
        // which gives the cut-out that the next test checks pixel by pixel.
        EXPECT_EQ (c.icon->getPath().isUsingNonZeroWinding(), ! c.evenOdd) << c.name;
        EXPECT_TRUE (c.icon->getFill().isColour()) << c.name;
        EXPECT_EQ (c.icon->getFill().colour, c.colour) << c.name;
        // The opacity must be exactly 1, so the fill's colour alone decides how the icon is
        // tinted.
        EXPECT_EQ (c.icon->getFill().getOpacity(), 1.0f) << c.name;
    }

    // The four group-mode icons share their box exactly, so that they sit alike in their buttons.
    const auto randomBounds = plvq::createGroupModeRandomIcon()->getDrawableBounds();
    // The list holds unique_ptrs, which cannot be copied, so they are iterated by const reference.
    for (const auto& icon : { plvq::createGroupModeRandomNoRepeatIcon(), plvq::createGroupModeSequenceIcon(),
                              plvq::createGroupModeStackIcon() })
        EXPECT_EQ (icon->getDrawableBounds(), randomBounds);
}

TEST (VectorIcons, BackingDiscHasTheSymbolCutOut)
{
    // Each factory takes the backed flag, so one case renders both variants of the same icon.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<juce::DrawablePath> (bool)> make;
        juce::Point<int> insideSymbol; ///< an icon-unit point well inside the symbol
    };

    const Case cases[] = {
        { "menu", [] (bool backed) { return plvq::createMenuIcon (iconColour, backed); }, { 10, 4 } },
        { "power", [] (bool backed) { return plvq::createPowerIcon (iconColour, backed); }, { 10, 7 } },
        { "speaker", [] (bool backed) { return plvq::createSpeakerIcon (iconColour, backed); }, { 5, 10 } },
    };
    const juce::Point<int> discOnly { 10, 18 }; // inside the disc, outside every symbol

    for (const auto& c : cases)
    {
        // At scale 2 the pixel (2x, 2y) covers the icon square (x, y) to (x + 0.5, y + 0.5).
        const auto plain = render (*c.make (false), 2.0f, 40);
        // A 40-pixel image at scale 2 covers the whole 20-unit disc.
        const auto backed = render (*c.make (true), 2.0f, 40);
        // For example, the power case's point (10, 7) is read at pixel (20, 14).
        const auto symbol = c.insideSymbol * 2;

        // The plain icon has ink at the symbol point and none at the disc-only point; the backed
        // icon reverses both, leaving the symbol transparent and the disc in the icon colour.
        EXPECT_EQ (plain.getPixelAt (symbol.x, symbol.y), iconColour) << c.name;
        EXPECT_EQ (plain.getPixelAt (discOnly.x * 2, discOnly.y * 2).getAlpha(), 0) << c.name;
        EXPECT_EQ (backed.getPixelAt (symbol.x, symbol.y).getAlpha(), 0) << c.name;
        EXPECT_EQ (backed.getPixelAt (discOnly.x * 2, discOnly.y * 2), iconColour) << c.name;
    }
}

TEST (VectorIcons, RedoIsUndoMirroredAboutXTwenty)
{
    const auto undo = plvq::createUndoRedoIcon (false, iconColour);
    const auto redo = plvq::createUndoRedoIcon (true, iconColour);
    const auto undoBounds = undo->getDrawableBounds();
    const auto redoBounds = redo->getDrawableBounds();

    // Mirroring about x = 20 maps x to 40 − x, so an undo box from left L to right R gives a redo
    // box that starts at 40 − R. For example, an undo spanning 6 to 30 requires redo to start at
    // 10.
    EXPECT_NEAR (redoBounds.getX(), 40.0f - undoBounds.getRight(), 0.01f);
    EXPECT_NEAR (redoBounds.getY(), undoBounds.getY(), 0.01f);
    EXPECT_NEAR (redoBounds.getWidth(), undoBounds.getWidth(), 0.01f);
    EXPECT_NEAR (redoBounds.getHeight(), undoBounds.getHeight(), 0.01f);

    // Pixel column x of one is column 39 - x of the other (edges within anti-aliasing rounding).
    const auto undoImage = render (*undo, 1.0f, 40);
    const auto redoImage = render (*redo, 1.0f, 40);
    // ink counts the pixels with any coverage in the undo image, so the mirror comparison cannot
    // pass on two blank images.
    int ink = 0;

    for (int y = 0; y < 40; ++y)
    {
        for (int x = 0; x < 40; ++x)
        {
            ink += undoImage.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            // Pixel column x covers x to x + 1, which the mirror maps to 39 − x to 40 − x; hence
            // 39 − x and not 40 − x. The allowance of 3 out of 255 absorbs anti-aliasing rounding.
            EXPECT_NEAR (undoImage.getPixelAt (x, y).getAlpha(), redoImage.getPixelAt (39 - x, y).getAlpha(), 3)
                << x << "," << y;
        }
    }

    EXPECT_GT (ink, 100);
    EXPECT_EQ (undoImage.getPixelAt ((int) undoBounds.getCentreX(), (int) undoBounds.getCentreY()).getAlpha(), 0)
        << "the arrow curls round an empty middle";
}

TEST_F (LookNFeelTest, TextBadgeDrawsDiscFrameAndText)
{
    const juce::Colour frame { 0xff0000ff };
    const juce::Colour fill { 0xffff0000 };

    // The frame colour is set on the context before each call, and the badge is centred at (30,
    // 30) in a 60 by 60 image; the fill colour is passed separately.
    const auto badge = [&] (const juce::String& text, juce::Colour fillColour, float radius, float thickness)
    {
        return draw (60, 60, [&] (juce::Graphics& g)
                     {
                         g.setColour (frame);
                         plvq::drawTextBadge (g, text, fillColour, { 30.0f, 30.0f }, radius, thickness);
                     });
    };

    // A disc of radius 20 round (30, 30), framed by the band from radius 19 to 21.
    const auto filled = badge ({}, fill, 20.0f, 2.0f);
    EXPECT_EQ (filled.getPixelAt (30, 30), fill);
    // (49, 29) lies √(19² + 1²) ≈ 19.03 from the centre, inside the band from 19 to 21.
    EXPECT_EQ (filled.getPixelAt (49, 29), frame);
    EXPECT_EQ (filled.getPixelAt (10, 30), frame);
    // (52, 29) lies about 22.02 from the centre, past the outer edge at 21, so it stays clear.
    EXPECT_EQ (filled.getPixelAt (52, 29).getAlpha(), 0);
    EXPECT_EQ (filled.getPixelAt (1, 1).getAlpha(), 0);

    // A transparent fill leaves the inside clear while the frame is still drawn.
    const auto hollow = badge ({}, juce::Colours::transparentBlack, 20.0f, 2.0f);
    EXPECT_EQ (hollow.getPixelAt (30, 30).getAlpha(), 0);
    EXPECT_EQ (hollow.getPixelAt (49, 29), frame);

    // Text from a radius above 2 only.
    for (const auto radius : { 1.0f, 2.0f })
        EXPECT_TRUE (sameImage (badge ("8", fill, radius, 1.0f), badge ({}, fill, radius, 1.0f))) << radius;
    // Text must change the image at radius 2.5, so the threshold lies between 2 and 2.5.
    EXPECT_FALSE (sameImage (badge ("8", fill, 2.5f, 1.0f), badge ({}, fill, 2.5f, 1.0f)));

    // One character is drawn at 1.7 × radius, more at 1.5 × radius. Rows of ink inside the disc
    // (a frame of thickness 0 still leaves a hairline at its top and bottom).
    const auto inkRows = [] (const juce::Image& image)
    {
        int rows = 0;
        // The disc of radius 20 spans y from 10 to 50. Skipping 12 rows at the top and at the
        // bottom excludes the frame's hairline there, so only rows of text are counted.
        for (int y = 12; y < image.getHeight() - 12; ++y)
        {
            bool any = false;
            for (int x = 0; x < image.getWidth(); ++x)
                any = any || image.getPixelAt (x, y).getAlpha() > 128;
            rows += any ? 1 : 0;
        }
        return rows;
    };
    const auto one = inkRows (badge ("8", juce::Colours::transparentBlack, 20.0f, 0.0f));
    const auto two = inkRows (badge ("88", juce::Colours::transparentBlack, 20.0f, 0.0f));
    // Ink height follows the font size, so the ratio of ink rows should be 1.7 / 1.5 ≈ 1.133,
    // within 0.06.
    EXPECT_NEAR ((float) one / (float) two, 1.7f / 1.5f, 0.06f) << one << " / " << two;
}
