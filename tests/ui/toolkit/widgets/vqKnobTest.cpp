/*
 * Paints a vqKnob at scale 2 inside a holder in the editor and reads the pixels back, so arcs,
 * marks, dot and title are told apart by the fixture's distinct colours. Each test changes one
 * setting of the 50 by 60 knob, such as zero position, marks, press, mixed values, enabled state,
 * title or bounds, and then paints; at() turns an angle and radius into a pixel, and count()
 * tallies the pixels of one colour.
 */
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/widgets/vqKnob.h"
#include "ui/toolkit/widgets/WidgetFixture.h"

#include <cmath>
#include <cstdlib>

namespace
{
using testing_support::near;
using testing_support::pixelAt;

class vqKnobTest : public testing_support::WidgetTest
{
protected:
    vqKnobTest()
    {
        editor->addAndMakeVisible(holder);
        holder.setBounds(0, 0, 200, 200);
        holder.addAndMakeVisible(knob);
        knob.setBounds(0, 0, 50, 60);
        // On an arc from -2pi/3 to +2pi/3, 0.25 lands at -2pi/3 + 0.25 * 4pi/3 = -pi/3, the angle
        // the probes use for the dot.
        knob.setValue(0.25, juce::dontSendNotification); // value angle -pi/3
    }

    // Empties the holder while knob and holder both still exist; the holder stays a child of the
    // editor until the base fixture resets it.
    ~vqKnobTest() override { holder.removeAllChildren(); }

    /** The pixel at angle (clockwise from 12 o'clock) and radius around the knob's centre, at
        scale 2. */
    juce::Colour at(const juce::Image& image, float angle, float radius) const
    {
        // The centre is x 25, half the knob's width, and y 20 below the arcs' top, which a
        // non-empty title pushes down by 9.
        const float top = knob.titleText.isNotEmpty() ? 9.0f : 0.0f;
        const float x = 25.0f + radius * std::sin(angle);
        const float y = top + 20.0f - radius * std::cos(angle);
        // At scale 2, pixel i covers logical [i/2, (i+1)/2] with its centre at (i + 0.5) / 2, so
        // 2x - 0.5 picks the pixel centred nearest the point.
        return pixelAt(image, juce::roundToInt(2.0f * x - 0.5f), juce::roundToInt(2.0f * y - 0.5f));
    }

    /** How many pixels of the image show the colour (within a small tolerance). */
    static int count(const juce::Image& image, juce::Colour colour)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += near(image.getPixelAt(x, y), colour, 24) ? 1 : 0;
        return n;
    }

    juce::Image paint() { return testing_support::paintToImage(knob, 2.0f); }

    juce::Component holder;
    vqKnob knob { "gain" };
    static constexpr float pi = juce::MathConstants<float>::pi;
};

TEST_F(vqKnobTest, ArcsSpanFromMinusToPlusTwoThirdsPi)
{
    const auto image = paint();
    // A default juce::Colour is transparent black; probes that expect it only require alpha under
    // 16.
    const juce::Colour none;
    struct Probe
    {
        const char* what;
        float angle, radius;
        juce::Colour expected;
    };
    // Rail probes sit at radius 13.5 and value-arc probes at 11.5. The value arc runs from the
    // rail's left end to -pi/3, so angle 0 lies past it, and points 0.25 radians beyond either end
    // of the rail must be empty.
    const Probe probes[] = {
        { "rail at the top", 0.0f, 13.5f, juce::Colour(rail) },
        { "rail near its right end", 2.0f * pi / 3.0f - 0.15f, 13.5f, juce::Colour(rail) },
        { "beyond the rail's right end", 2.0f * pi / 3.0f + 0.25f, 13.0f, none },
        { "beyond the rail's left end", -2.0f * pi / 3.0f - 0.25f, 13.0f, none },
        { "value arc near its start", -2.0f * pi / 3.0f + 0.15f, 11.5f, juce::Colour(selection) },
        { "value arc half-way", -pi / 2.0f, 11.5f, juce::Colour(selection) },
        { "past the value", 0.0f, 11.5f, none },
        { "dot on the value", -pi / 3.0f, 12.5f, juce::Colour(handle) },
    };
    for (const auto& p : probes)
    {
        SCOPED_TRACE(p.what);
        const auto seen = at(image, p.angle, p.radius);
        if (p.expected.isTransparent())
            EXPECT_LT(seen.getAlpha(), 16) << seen.toString();
        else
            EXPECT_TRUE(near(seen, p.expected)) << seen.toString();
    }
}

TEST_F(vqKnobTest, ArcStartsAtTheZeroPositionAndMajorMarksReachFurther)
{
    knob.zeroPosition = 0.5f; // arc from the value (-pi/3) up to the top
    // The kinds 0, 1 and 2 are checked below as major, medium and minor marks.
    knob.scaleMarks = { { 1.0f, 0 }, { 0.75f, 1 }, { 0.875f, 2 }, { 2.0f, 0 } };
    const auto image = paint();
    EXPECT_TRUE(near(at(image, -pi / 6.0f, 11.5f), juce::Colour(selection)));
    EXPECT_LT(at(image, -pi / 2.0f, 11.5f).getAlpha(), 16); // before the value

    const float major = vqKnob::angleForPosition(1.0f);
    const float medium = vqKnob::angleForPosition(0.75f);
    const float minor = vqKnob::angleForPosition(0.875f);
    // A major mark reaches radius 16; a medium one shows the rail at 75% alpha at 15.5 but nothing
    // at 16.75. The wide tolerances allow for thin antialiased strokes.
    EXPECT_TRUE(near(at(image, major, 16.0f), juce::Colour(rail), 60));
    EXPECT_TRUE(near(at(image, medium, 15.5f), juce::Colour(rail).withAlpha(0.75f), 80));
    EXPECT_EQ(at(image, medium, 16.75f).getAlpha(), 0); // medium marks end at 16
    EXPECT_EQ(at(image, minor, 15.5f).getAlpha(), 0);   // minor marks are not drawn
}

TEST_F(vqKnobTest, DotIsEightPixelsWhilePressedSevenOtherwiseNoneWhenDisabledOrMixed)
{
    const int released = count(paint(), juce::Colour(handle));
    testing_support::MouseInput mouse(knob);
    mouse.press({ 25, 30 });
    const int pressed = count(paint(), juce::Colour(handle));
    mouse.release({ 25, 30 });
    // Areas at scale 2: pi * 7^2 = 154 and pi * 8^2 = 201 pixels, edges aside.
    EXPECT_NEAR(released, 154, 25);
    EXPECT_NEAR(pressed, 201, 25);
    // The gap of 30 keeps the dot's growth from hiding inside the two tolerances of 25.
    EXPECT_GT(pressed, released + 30);

    // Mixed values remove the dot and the value arc but keep the rail, and the label shows "...".
    knob.setMixedValues(true);
    auto image = paint();
    EXPECT_EQ(count(image, juce::Colour(handle)), 0);
    EXPECT_EQ(count(image, juce::Colour(selection)), 0);
    EXPECT_GT(count(image, juce::Colour(rail)), 50);
    EXPECT_EQ(knob.getValueLabel().getText(), "...");

    knob.valueText = "1.0";
    knob.setMixedValues(false);
    EXPECT_EQ(knob.getValueLabel().getText(), "1.0");

    // Disabling the holder also disables the knob: the value arc turns selectionDisabled and the
    // label takes textMain at alpha 127.
    holder.setEnabled(false);
    image = paint();
    EXPECT_EQ(count(image, juce::Colour(handle)), 0);
    EXPECT_TRUE(near(at(image, -pi / 2.0f, 12.0f), juce::Colour(selectionDisabled)));
    EXPECT_EQ(knob.getValueLabel().findColour(juce::Label::textColourId), juce::Colour(textMain).withAlpha(juce::uint8(127)));
}

TEST_F(vqKnobTest, EmptyTitleMovesTheArcsNinePixelsUp)
{
    // The rail's top edge is at y 16 with a title and at y 7 without, the 9 used in at(). Column
    // 50 is the centre at scale 2, and the pixel 3 rows higher must stay empty, so the arc moved
    // rather than grew.
    for (const auto& [title, railTopY] : { std::pair { "gain", 16 }, std::pair { "", 7 } })
    {
        SCOPED_TRACE(title);
        knob.titleText = title;
        const auto image = paint();
        EXPECT_TRUE(near(pixelAt(image, 50, 2 * railTopY), juce::Colour(rail), 40));
        EXPECT_EQ(pixelAt(image, 50, 2 * (railTopY - 3)).getAlpha(), 0);
    }
}

TEST_F(vqKnobTest, TitleKeepsEveryCharacterWithinTheKnob)
{
    // A title the user named (the user knobs) may be wider than its knob: it is narrowed.
    const juce::Font font(plvq::LookNFeel::embeddedTypefaceName, 13.0f, juce::Font::plain);
    // Widths are floored to whole pixels. A factor of 1.1 leaves room, while 0.85 and 0.8 force
    // narrowing.
    const auto widthFor = [&font](const char* title, float part) { return std::floor(font.getStringWidthFloat(title) * part); };
    const struct
    {
        const char* title;
        float width;
        bool fitsAsItIs;
    } cases[] = { { "gain:", widthFor("gain:", 1.1f), true },
                  { "channel:", widthFor("channel:", 0.85f), false },
                  { "my long knob:", widthFor("my long knob:", 0.8f), false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        auto glyphs = vqKnob::layOutTitle(c.title, c.width, 12.0f);
        // Narrowing keeps every character, down to the final colon, and keeps the bounding box
        // within 0 and the width.
        ASSERT_EQ(glyphs.getNumGlyphs(), juce::String(c.title).length());
        EXPECT_EQ(glyphs.getGlyph(glyphs.getNumGlyphs() - 1).getCharacter(), ':');
        const auto box = glyphs.getBoundingBox(0, -1, false);
        EXPECT_GE(box.getX(), -0.01f);
        EXPECT_LE(box.getRight(), c.width + 0.01f);
        // Confirms that each case really fits or needs narrowing under this font; a title that
        // fits keeps its natural width unstretched.
        EXPECT_EQ(font.getStringWidthFloat(c.title) <= c.width, c.fitsAsItIs);
        if (c.fitsAsItIs)
        {
            EXPECT_NEAR(box.getWidth(), font.getStringWidthFloat(c.title), 0.01f);
        }
    }

    // What the knob paints is that layout: a narrowed title with its colon.
    knob.titleText = "channel:";
    const auto narrow = widthFor("channel:", 0.85f);
    knob.setBounds(0, 0, (int) narrow, 60);
    const auto image = paint();
    // The reference is the same layout, drawn at scale 2 with the knob's integer width onto a
    // clear image.
    juce::Image expected(juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    {
        juce::Graphics g(expected);
        g.addTransform(juce::AffineTransform::scale(2.0f));
        g.setColour(juce::Colour(textMain));
        vqKnob::layOutTitle(knob.titleText, (float) (int) narrow, 12.0f).draw(g);
    }
    // Only rows under 22, that is 11 logical rows, are compared. More than 100 inked pixels shows
    // the title was drawn, and fewer than 10 alpha gaps above 64 allows for antialiasing.
    int differing = 0, ink = 0;
    for (int y = 0; y < 22; ++y) // the title's strip, above the scale marks
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const int alpha = expected.getPixelAt(x, y).getAlpha();
            ink += alpha > 128 ? 1 : 0;
            differing += std::abs(alpha - image.getPixelAt(x, y).getAlpha()) > 64 ? 1 : 0;
        }
    EXPECT_GT(ink, 100);
    EXPECT_LT(differing, 10);
}

TEST_F(vqKnobTest, ValueLabelSitsCentredInTheBottomStrip)
{
    knob.setBounds(0, 0, 60, 51);
    // The label is 14 high at the bottom, 51 - 14 = 37, and 38 wide, centred at (60 - 38) / 2 =
    // 11.
    EXPECT_EQ(knob.getValueLabel().getBounds(), juce::Rectangle<int>(11, 37, 38, 14));
    bool clicks = true, childClicks = true;
    knob.getValueLabel().getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks || childClicks); // every click reaches the knob
    EXPECT_EQ(knob.titleText, "gain");
}
} // namespace
