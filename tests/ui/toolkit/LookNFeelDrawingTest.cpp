/*
 * Checks plvq::LookNFeel drawing pixel by pixel. Components are placed in a SchemeHost whose
 * colour entries give each scheme key a distinct colour. They are painted through the fixture's
 * snapshot and draw helpers, usually at scales 1 and 2, so that a single probed pixel tells which
 * key's colour was used. Geometry is probed at half-pixel positions at scale 2. Other checks cover
 * how getSchemeColour finds the nearest source among a component's ancestors, and how a toggle is
 * drawn in JUCE's own windows, where no scheme exists.
 */
#include "frame/ColourKeys.h"
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/SchemeColour.h"

#include "ui/toolkit/LookNFeelFixture.h"

#include <gtest/gtest.h>

using testing_support::LookNFeelTest;
using testing_support::SchemeHost;

namespace
{
// Distinct colours for the keys the drawing reads, so that a probe tells them apart.
const juce::Colour selectionMain { 0xff10e020 };
const juce::Colour selectionDisabled { 0xff2030c0 };
const juce::Colour buttonContent { 0xffc02090 };
const juce::Colour backgroundTop { 0xffe0c040 };
const juce::Colour backgroundMiddle { 0xff40a0a0 };
const juce::Colour textMain { 0xff802000 };

// Each entry carries the same channels as the constant above, written in decimal: selectionmain is
// r 16, g 224, b 32, which is 0x10, 0xe0, 0x20 and gives 0xff10e020.
const char* const testEntries = R"(<c id="selectionmain" r="16" g="224" b="32" a="255"/>)"
                                R"(<c id="selectiondisabled" r="32" g="48" b="192" a="255"/>)"
                                R"(<c id="buttoncontent" r="192" g="32" b="144" a="255"/>)"
                                R"(<c id="backgroundtop" r="224" g="192" b="64" a="255"/>)"
                                R"(<c id="backgroundmiddle" r="64" g="160" b="160" a="255"/>)"
                                R"(<c id="textmain" r="128" g="32" b="0" a="255"/>)";

/** Colours equal within the rounding of premultiplied storage. */
bool near (juce::Colour a, juce::Colour b)
{
    // A difference of up to 2 in any channel is accepted, which covers the rounding a translucent
    // colour goes through when stored premultiplied and read back.
    const auto close = [] (int x, int y) { return std::abs (x - y) <= 2; };
    return close (a.getAlpha(), b.getAlpha()) && close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen())
           && close (a.getBlue(), b.getBlue());
}

/** Look-and-feel tests whose components sit in a host with the test colours. */
class LookNFeelDrawing : public LookNFeelTest
{
protected:
    // The host gets its colours and a size before any test adds a component, so every lookup made
    // during painting finds the test entries.
    LookNFeelDrawing()
    {
        host.loadEntries (testEntries);
        host.setSize (400, 200);
    }

    /** The component, placed in the host, painted alone at the scale. */
    juce::Image paint (juce::Component& component, float scale)
    {
        // Adding the component to the host is what lets its scheme lookups reach the test colours;
        // the component is then painted without the host behind it.
        host.addAndMakeVisible (component);
        return snapshot (component, scale);
    }

    SchemeHost host;
};
} // namespace

TEST (SchemeColourLookup, NearestSourceAmongTheComponentAndItsAncestors)
{
    SchemeHost outer;
    outer.loadEntries (R"(<c id="textmain" r="1" g="2" b="3" a="255"/>)");
    SchemeHost inner;
    inner.loadEntries (R"(<c id="textmain" r="9" g="9" b="9" a="255"/>)");
    juce::Component child, grandChild, innerChild, outside;
    outer.addChildComponent (child);
    child.addChildComponent (grandChild);
    child.addChildComponent (inner);
    inner.addChildComponent (innerChild);

    // A null component and one outside any source both get 0, which is transparent black. A source
    // counts as its own nearest source, and a nested source shadows the outer one for its
    // descendants.
    const std::tuple<const char*, juce::Component*, juce::uint32> cases[] = {
        { "null", nullptr, 0x00000000 },
        { "outside any source", &outside, 0x00000000 },
        { "the source itself", &outer, 0xff010203 },
        { "two levels down", &grandChild, 0xff010203 },
        { "inside a nested source", &innerChild, 0xff090909 },
    };

    for (const auto& [name, component, expected] : cases)
        EXPECT_EQ (plvq::getSchemeColour (component, plvq::idTextMain).getARGB(), expected) << name;

    // idDispRuler is not among the outer host's entries, yet it answers opaque black; an unknown
    // key answers 0.
    EXPECT_EQ (plvq::getSchemeColour (&grandChild, plvq::idDispRuler).getARGB(), 0xff000000u); // built-in
    EXPECT_EQ (plvq::getSchemeColour (&grandChild, juce::Identifier ("nosuchkey")).getARGB(), 0u);
}

TEST_F (LookNFeelDrawing, TextButtonFaces)
{
    const juce::Colour face { 0xff445566 };

    struct Case
    {
        const char* name;
        bool toggled, enabled;
        int connected;
        juce::Colour centre;
        bool squareTopLeft, squareTopRight;
    };

    // Each case gives the colour expected at the centre and whether the top-left and top-right
    // corners are drawn square. A button connected on top has both top corners square.
    const Case cases[] = {
        { "plain", false, true, 0, face, false, false },
        { "toggled", true, true, 0, selectionMain, false, false },
        { "toggled and disabled", true, false, 0, selectionDisabled, false, false },
        { "connected right", false, true, juce::Button::ConnectedOnRight, face, false, true },
        { "connected left", false, true, juce::Button::ConnectedOnLeft, face, true, false },
        { "connected top", false, true, juce::Button::ConnectedOnTop, face, true, true },
    };

    for (const auto& c : cases)
    {
        for (const auto scale : { 1.0f, 2.0f })
        {
            juce::Component pane;
            pane.setBounds (0, 0, 60, 20);
            juce::TextButton button;
            button.setColour (juce::TextButton::buttonColourId, face);
            button.setBounds (0, 0, 60, 20);
            button.setToggleState (c.toggled, juce::dontSendNotification);
            button.setConnectedEdges (c.connected);
            pane.addAndMakeVisible (button);
            // Disabling the pane disables the button through its parent, which is how the
            // toggled-and-disabled case gets selectiondisabled.
            pane.setEnabled (c.enabled); // disabled through its parent
            const auto image = paint (pane, scale);
            // Logical coordinates are scaled and truncated to a pixel. At scale 2, (30, 0.5)
            // becomes pixel (60, 1), which covers logical y from 0.5 to 1.0.
            const auto at = [&] (float x, float y) { return image.getPixelAt ((int) (x * scale), (int) (y * scale)); };

            EXPECT_EQ (at (30, 10), c.centre) << c.name << " at " << scale;

            // Half-pixel insets can be resolved only when one logical pixel spans two image
            // pixels.
            if (scale < 2.0f)
                continue;

            // Half-pixel probes: insets of 1, or 0.5 on the sides of a button connected left or
            // right, or 0.5 at top and bottom of one connected only there.
            const auto top = (c.connected & juce::Button::ConnectedOnTop) != 0;
            const auto sides = (c.connected & (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight)) != 0;
            // Pixel (60, 1) is filled only when the top edge is inset by 0.5. With an inset of 1,
            // the region from 0.5 to 1.0 is still outside the face.
            EXPECT_EQ (at (30, 0.5f).getAlpha(), top ? 255 : 0) << c.name;
            EXPECT_EQ (at (59, 10).getAlpha(), sides ? 255 : 0) << c.name;

            // Corner size 4, square where a connected edge meets the corner.
            const auto topY = top ? 0.5f : 1.0f;
            // At scale 2, x 59 maps to pixel 118, which lies inside a 0.5 inset, and x 58.5 maps
            // to pixel 117, which lies inside an inset of 1. Either way the probe sits on the
            // corner, where a rounded corner of size 4 leaves the pixel not fully opaque.
            const auto rightX = sides ? 59.0f : 58.5f;
            EXPECT_EQ (at (1.0f, topY).getAlpha() == 255, c.squareTopLeft) << c.name;
            EXPECT_EQ (at (rightX, topY).getAlpha() == 255, c.squareTopRight) << c.name;
        }
    }
}

TEST_F (LookNFeelDrawing, ToggleButtonBoxCrossAndText)
{
    // 20 px high: s = 15, a box of 16.5 from x = 4 and y = 1.75, filled inset by 1.2375; the text from x = 22.
    for (const auto on : { false, true })
    {
        for (const auto scale : { 1.0f, 2.0f })
        {
            juce::ToggleButton toggle { "Tx" };
            toggle.setColour (juce::ToggleButton::textColourId, textMain);
            toggle.setBounds (0, 0, 80, 20);
            toggle.setToggleState (on, juce::dontSendNotification);
            const auto image = paint (toggle, scale);
            const auto at = [&] (float x, float y) { return image.getPixelAt ((int) (x * scale), (int) (y * scale)); };

            // The box runs from 4 to 20.5 across and from 1.75 to 18.25 down, and its fill from
            // about 5.24 to 19.26. (6, 4) and (18.5, 16) lie inside the fill, which is
            // selectionmain when on and selectiondisabled when off.
            EXPECT_EQ (at (6, 4), on ? selectionMain : selectionDisabled) << on << " at " << scale;
            EXPECT_EQ (at (18.5f, 16), on ? selectionMain : selectionDisabled);
            // x 4.5 lies between the box edge at 4 and the fill's start at about 5.24, and x 20
            // lies beyond the fill's end, so both pixels must stay empty.
            EXPECT_EQ (at (4.5f, 10).getAlpha(), 0) << "the fill is inset from the box";
            EXPECT_EQ (at (20.0f, 10).getAlpha(), 0);

            if (scale == 2.0f)
            {
                // At scale 2 the probe is pixel (24, 19). The cross is buttoncontent when on; when
                // off that pixel shows the selectiondisabled fill.
                EXPECT_EQ (at (12.0f, 9.5f), on ? buttonContent : selectionDisabled) << "the cross through the middle";
            }

            // The text as drawn plainly at 15 px into (22, 0, 56, 20), centred left.
            const auto reference = draw (image.getWidth(), image.getHeight(), [&] (juce::Graphics& g)
                                         {
                                             g.addTransform (juce::AffineTransform::scale (scale));
                                             g.setColour (textMain);
                                             g.setFont (juce::Font (15.0f));
                                             g.drawFittedText ("Tx", { 22, 0, 56, 20 }, juce::Justification::centredLeft,
                                                               10);
                                         });
            // Only the part from logical x 21 rightward is compared (pixel 42 at scale 2), which
            // leaves the box out and keeps the text.
            const auto textPart = juce::Rectangle<int> ((int) (21.0f * scale), 0, image.getWidth() - (int) (21.0f * scale),
                                                        image.getHeight());
            // The reference must contain ink; otherwise two blank regions would compare as equal.
            EXPECT_GT (countInk (reference), 0);
            EXPECT_TRUE (sameImage (image.getClippedImage (textPart), reference.getClippedImage (textPart)))
                << on << " at " << scale;
        }
    }
}

TEST_F (LookNFeelDrawing, ScrollBarThumb)
{
    juce::ScrollBar bar { true };
    host.addAndMakeVisible (bar);

    // The bar is drawn directly, vertical, with its thumb starting at 20 and 40 long, so only the
    // look-and-feel's drawing is tested.
    const auto thumb = [&] (bool mouseOver)
    {
        return draw (16, 100, [&] (juce::Graphics& g)
                     { lookAndFeel->drawScrollbar (g, bar, 0, 0, 16, 100, true, 20, 40, mouseOver, false); });
    };

    // A 16 px bar: the thumb is 8 px wide, 4 px in from each side, in "scrollbarinternal" (3F000000),
    // its alpha times 1.5 under the mouse (5E, 94.5 rounded to even).
    const auto still = thumb (false);
    EXPECT_EQ (still.getPixelAt (8, 40).getARGB(), 0x3f000000u);
    EXPECT_EQ (still.getPixelAt (4, 40).getARGB(), 0x3f000000u);
    EXPECT_EQ (still.getPixelAt (11, 40).getARGB(), 0x3f000000u);
    EXPECT_EQ (still.getPixelAt (3, 40).getAlpha(), 0);
    EXPECT_EQ (still.getPixelAt (12, 40).getAlpha(), 0);
    // The thumb starts at 20 plus the 4 px inset, at pixel 24, so row 23 is empty.
    EXPECT_EQ (still.getPixelAt (8, 23).getAlpha(), 0); // 4 px in from the thumb's start
    // The corner pixel at the top of the thumb is only partly covered because the ends are
    // rounded.
    EXPECT_LT (still.getPixelAt (4, 24).getAlpha(), 0x3f) << "rounded ends";
    EXPECT_EQ (thumb (true).getPixelAt (8, 40).getARGB(), 0x5e000000u);

    // An explicit thumb colour overrides the scheme's. Half alpha goes through premultiplied
    // rounding, hence the near comparison.
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x80ff0000));
    EXPECT_TRUE (near (thumb (false).getPixelAt (8, 40), juce::Colour (0x80ff0000)));
}

TEST_F (LookNFeelDrawing, ComboBoxArrowsDimWhenDisabled)
{
    juce::ComboBox box;
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setBounds (0, 0, 100, 24);
    host.addAndMakeVisible (box);

    // Arrow area (80, 0, 20, 24): the arrows fill (85, 4.8, 10, 14.4); the point (12, 8) of the
    // arrow shape (6..18 × 4.8..19.2) lies well inside the upper one.
    const auto probe = juce::Point<float> (85.0f + 10.0f * 6.0f / 12.0f, 4.8f + 14.4f * 3.2f / 14.4f);

    for (const auto enabled : { true, false })
    {
        box.setEnabled (enabled);
        const auto image = draw (100, 24, [&] (juce::Graphics& g)
                                 { lookAndFeel->drawComboBox (g, 100, 24, false, 80, 0, 20, 24, box); });
        // The probe works out to (90, 8). Enabled arrows are opaque black; disabled ones keep
        // black at alpha 0x4c, about 30 % of 0xff.
        EXPECT_EQ (image.getPixelAt ((int) probe.x, (int) probe.y).getARGB(), enabled ? 0xff000000u : 0x4c000000u);
        // Row 12 is the vertical middle of the 24 px box, which falls between the upper and the
        // lower arrow.
        EXPECT_EQ (image.getPixelAt ((int) probe.x, 12).getAlpha(), 0) << "a gap between the two arrows";
    }
}

TEST_F (LookNFeelDrawing, TabsFrontAndBack)
{
    juce::TabbedButtonBar bar { juce::TabbedButtonBar::TabsAtTop };
    bar.setBounds (0, 0, 300, 24);
    bar.addTab ("one", juce::Colours::white, -1);
    bar.addTab ("two", juce::Colours::white, -1);
    bar.setCurrentTabIndex (0, false);

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto image = paint (bar, scale);
        const auto front = bar.getTabButton (0)->getBounds();
        const auto back = bar.getTabButton (1)->getBounds();
        const auto at = [&] (float x, float y) { return image.getPixelAt ((int) (x * scale), (int) (y * scale)); };

        // The front tab is filled with backgroundtop and the tab behind with backgroundmiddle,
        // each probed a few pixels in from its left edge.
        EXPECT_EQ (at ((float) front.getX() + 2.0f, 12), backgroundTop) << scale;
        EXPECT_EQ (at ((float) back.getX() + 3.0f, 12), backgroundMiddle) << scale;
        // y 0.5 maps to pixel 0 at scale 1 and to pixel 1 at scale 2; both lie within the 1.5 px
        // left free above the tab.
        EXPECT_EQ (at ((float) front.getX() + 2.0f, 0.5f).getAlpha(), 0) << "1.5 px free at the top";
        EXPECT_EQ (at ((float) back.getX() + 0.5f, 12).getAlpha(), 0) << "the tab behind is inset";
    }

    EXPECT_EQ (bar.getTabButton (1)->getX() - bar.getTabButton (0)->getRight(), 1) << "one pixel between tabs";
}

TEST_F (LookNFeelDrawing, TableHeaderInSchemeColoursWithLigatures)
{
    const auto header = [this] (const juce::String& name, float scale)
    {
        juce::TableHeaderComponent table;
        table.setBounds (0, 0, 120, 20);
        table.addColumn (name, 1, 110);
        return paint (table, scale);
    };

    for (const auto scale : { 1.0f, 2.0f })
    {
        // "fi fl" must paint exactly as the ligature characters U+FB01 and U+FB02 with a space
        // between them, at both scales.
        const auto image = header ("fi fl", scale);
        // Pixels one in from the top-left and bottom-right corners show that the header's whole
        // area is filled with backgroundtop.
        EXPECT_EQ (image.getPixelAt (1, 1), backgroundTop);
        EXPECT_EQ (image.getPixelAt (image.getWidth() - 2, image.getHeight() - 2), backgroundTop);
        EXPECT_GT (countPixels (image, textMain), 0) << scale;
        EXPECT_TRUE (sameImage (image, header (juce::String::charToString (0xfb01) + " "
                                                   + juce::String::charToString (0xfb02),
                                               scale)));
    }
}

TEST_F (LookNFeelDrawing, TreeTrianglesContrastWithTheirBackground)
{
    // On a light background the triangle is translucent black, and on a dark one translucent
    // white. Mouse-over raises the alpha: 0x66 to 0x99 for black, 0x99 to 0xcc for white. The two
    // greys show that the switch lies between brightness 0.498 and 0.502.
    const std::tuple<juce::Colour, bool, juce::uint32> cases[] = {
        { juce::Colours::white, false, 0x66000000 }, { juce::Colours::white, true, 0x99000000 },
        { juce::Colours::black, false, 0x99ffffff }, { juce::Colours::black, true, 0xccffffff },
        { juce::Colour (0xff808080), false, 0x66000000 }, // brightness 0.502
        { juce::Colour (0xff7f7f7f), false, 0x99ffffff }, // brightness 0.498
    };

    for (const auto& [background, over, expected] : cases)
    {
        for (const auto open : { false, true })
        {
            // Area (0, 0, 22, 40): the triangle fits (2, 10, 20, 20), a 20 × 20 square.
            const auto image = draw (22, 40, [&] (juce::Graphics& g)
                                     { lookAndFeel->drawTreeviewPlusMinusBox (g, { 22.0f, 40.0f }, background, open,
                                                                              over); });
            // (8, 14) lies inside the triangle whether it is drawn open or closed.
            EXPECT_TRUE (near (image.getPixelAt (8, 14), juce::Colour (expected)))
                << background.toString() << " " << open << " " << image.getPixelAt (8, 14).toString();
            // (1, 20) is left of the square from x 2 to 22, and (12, 8) is above its top at y 10,
            // so both stay empty.
            EXPECT_EQ (image.getPixelAt (1, 20).getAlpha(), 0);
            EXPECT_EQ (image.getPixelAt (12, 8).getAlpha(), 0);
        }
    }
}

TEST_F (LookNFeelDrawing, TextEditorTakesTheSelectionColour)
{
    juce::TextEditor editor;
    editor.setBounds (0, 0, 80, 20);
    editor.setColour (juce::TextEditor::backgroundColourId, backgroundMiddle);
    const auto image = paint (editor, 1.0f);

    // The highlight and the focused outline come from selectionmain, while the background set
    // explicitly on the editor is kept.
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightColourId), selectionMain);
    EXPECT_EQ (editor.findColour (juce::TextEditor::focusedOutlineColourId), selectionMain);
    EXPECT_EQ (image.getPixelAt (40, 10), backgroundMiddle);
}

TEST_F (LookNFeelDrawing, CallOutOutlineKeepsItsColourWithAlpha99)
{
    // The outline is set to opaque red, but it is drawn at alpha 0x99.
    lookAndFeel->setColour (plvq::LookNFeel::calloutOutlineColourId, juce::Colours::red);
    juce::Component content;
    content.setSize (10, 10);
    juce::CallOutBox box { content, { 0, 0, 10, 10 }, &host };

    // Drawn ten times larger, the 0.8 px stroke is 8 px wide; its outer half lies outside the fill.
    juce::Path outline;
    outline.addRectangle (2.0f, 2.0f, 6.0f, 6.0f);
    juce::Image cache;
    const auto image = draw (100, 100, [&] (juce::Graphics& g)
                             {
                                 g.addTransform (juce::AffineTransform::scale (10.0f));
                                 lookAndFeel->drawCallOutBoxBackground (box, g, outline, cache);
                             });

    // At ten times the size, the top edge at y 2 lies at 20, and the 8 px stroke spans 16 to 24.
    // Pixel 17 is in the outer half, outside the fill, so it shows only the stroke colour.
    EXPECT_TRUE (near (image.getPixelAt (50, 17), juce::Colour (0x99ff0000)));
    EXPECT_EQ (image.getPixelAt (50, 50).getARGB(), 0xffe7e7e7u);
    EXPECT_EQ (image.getPixelAt (50, 5).getAlpha(), 0);
    // The border of 20 leaves room beyond the outline for the stroke and the box's edge.
    EXPECT_EQ (lookAndFeel->getCallOutBoxBorderSize (box), 20);
}

/** Components of JUCE's own windows, outside any editor: no scheme answers their colours. */
using LookNFeelOutsideEditors = LookNFeelTest;

TEST_F (LookNFeelOutsideEditors, ToggleButtonShowsItsState)
{
    // JUCE's own windows (the Standalone's audio settings with its "Mute audio input" toggle) hold
    // toggles outside any editor, so there is no scheme to ask: the toggle sits on the
    // look-and-feel's window background as JUCE's settings page paints it.
    const auto background = lookAndFeel->findColour (juce::ResizableWindow::backgroundColourId);
    // Two colours count as different when their red, green and blue differences add up to more
    // than 96.
    const auto differs = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                   + std::abs (a.getBlue() - b.getBlue())
               > 96;
    };

    for (const auto height : { 18, 24 })
    {
        for (const auto scale : { 1.0f, 2.0f })
        {
            juce::Image images[2];
            for (const auto on : { false, true })
            {
                juce::Component page;
                page.setBounds (0, 0, 200, height);
                juce::ToggleButton toggle { "Mute audio input" };
                toggle.setBounds (page.getLocalBounds());
                toggle.setToggleState (on, juce::dontSendNotification);
                page.addAndMakeVisible (toggle);
                // The page has no scheme host, so the toggle's drawing sees only the
                // look-and-feel's colours, painted on the window background.
                images[on ? 1 : 0] = draw ((int) (200 * scale), (int) ((float) height * scale), [&] (juce::Graphics& g)
                                           {
                                               g.addTransform (juce::AffineTransform::scale (scale));
                                               g.fillAll (background);
                                               page.paintEntireComponent (g, false);
                                           });
            }

            // Left of the text: where the box goes.
            const auto box = juce::Rectangle<int> (0, 0, (int) (20.0f * scale), (int) ((float) height * scale));
            int offSeen = 0, onSeen = 0, stateSeen = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
            {
                for (int x = box.getX(); x < box.getRight(); ++x)
                {
                    offSeen += differs (images[0].getPixelAt (x, y), background) ? 1 : 0;
                    onSeen += differs (images[1].getPixelAt (x, y), background) ? 1 : 0;
                    stateSeen += differs (images[0].getPixelAt (x, y), images[1].getPixelAt (x, y)) ? 1 : 0;
                }
            }

            // The threshold is 12 logical pixels, scaled by area: 12 at scale 1 and 48 at scale 2.
            const auto enough = (int) (12.0f * scale * scale);
            EXPECT_GE (offSeen, enough) << "the box shows when off, " << height << " px at " << scale;
            EXPECT_GE (onSeen, enough) << "the box shows when on, " << height << " px at " << scale;
            EXPECT_GE (stateSeen, enough) << "on and off look different, " << height << " px at " << scale;
        }
    }
}
