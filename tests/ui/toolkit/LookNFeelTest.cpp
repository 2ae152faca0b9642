/*
 * Tests plvq::LookNFeel and the helpers around it: ligature substitution, the embedded typefaces
 * and their glyphs, the fonts it picks for standard JUCE controls, extra kerning on small bold
 * labels, and the splitting, layout, placement and drawing of tooltips. Tests built on
 * LookNFeelTest get a fresh LookNFeel installed as JUCE's default look-and-feel for their
 * duration, so components created inside them paint through it. Plain TESTs call static members
 * and free functions and need no installed look-and-feel. Whether a component substitutes
 * ligatures is judged by comparing images of the same text written as letter pairs and as ligature
 * characters.
 */
#include "ui/toolkit/EmbeddedFonts.h"
#include "ui/toolkit/LookNFeel.h"

#include "ui/toolkit/LookNFeelFixture.h"

#include <gtest/gtest.h>

using testing_support::LookNFeelTest;

namespace
{
// The letter-pair text; ligatures below is the same text with each pair replaced by its single
// ligature character, so identical images of the two mean the component drew the substituted form.
const juce::String fiFl { "fi fl" };
const juce::String ligatures = juce::String::charToString (0xfb01) + " " + juce::String::charToString (0xfb02);
} // namespace

// Replacement is case-sensitive ("Fi FI fL" is untouched), needs the letters adjacent ("f i"
// stays), and leaves empty text empty.
TEST (Ligatures, FiThenFl)
{
    const auto fi = juce::String::charToString (0xfb01);
    const auto fl = juce::String::charToString (0xfb02);
    // In "office" only the f directly before i joins, giving "of" + fi + "ce"; "ffl" likewise
    // keeps the first f and joins the last two.
    const std::pair<juce::String, juce::String> cases[] = {
        { "fi", fi },          { "fl", fl },
        { "office", "of" + fi + "ce" }, { "fifl", fi + fl },
        { "ffl", "f" + fl },   { "Fi FI fL", "Fi FI fL" },
        { "", "" },            { "f i", "f i" },
    };

    // The input text is streamed on failure so the failing case can be identified.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (plvq::applyLigatures (text), expected) << text;
}

TEST_F (LookNFeelTest, EmbeddedFacesForTheDefaultNameAndNQBook)
{
    enum class Face
    {
        regular,
        bold,
        other
    };

    // Only the default sans-serif name and the exact name "NQBook" reach the embedded faces;
    // "nqbook" shows the name match is case-sensitive. "Bold" and "Bold Italic" map to the bold
    // face, while "SemiBold" and "Boldest" fall back to regular.
    const std::tuple<const char*, const char*, Face> cases[] = {
        { "<Sans-Serif>", "Regular", Face::regular }, { "<Sans-Serif>", "Bold", Face::bold },
        { "<Sans-Serif>", "Bold Italic", Face::bold }, { "<Sans-Serif>", "SemiBold", Face::regular },
        { "<Sans-Serif>", "Boldest", Face::regular },  { "NQBook", "Regular", Face::regular },
        { "NQBook", "Bold", Face::bold },              { "NQBold", "Regular", Face::other },
        { "NQBold", "Bold", Face::other },             { "nqbook", "Regular", Face::other },
    };

    // ASSERT rather than EXPECT: without embedded faces every pointer comparison below would be
    // meaningless.
    ASSERT_TRUE (lookAndFeel->hasEmbeddedTypefaces());
    // These two pointers are the reference faces; later checks compare typeface pointers for
    // identity, not names.
    const auto regular = lookAndFeel->getTypefaceForFont (juce::Font (13.0f));
    const auto bold = lookAndFeel->getTypefaceForFont (juce::Font (13.0f, juce::Font::bold));
    EXPECT_EQ (regular->getName(), "NQBook");
    EXPECT_EQ (regular->getStyle(), "Regular");
    EXPECT_EQ (bold->getName(), "NQBook");
    EXPECT_EQ (bold->getStyle(), "Bold");

    for (const auto& [name, style, face] : cases)
    {
        const auto found = lookAndFeel->getTypefaceForFont (juce::Font (name, style, 13.0f));
        // A null expectation marks Face::other, for which the found face must merely be neither
        // embedded face.
        const auto expected = face == Face::regular ? regular : (face == Face::bold ? bold : nullptr);

        if (expected != nullptr)
            EXPECT_EQ (found, expected) << name << " / " << style;
        else
            EXPECT_TRUE (found != regular && found != bold) << name << " / " << style;
    }

    // Fonts made anywhere reach the faces through JUCE's typeface cache.
    EXPECT_EQ (juce::Font (11.0f).getTypefacePtr(), regular);
    EXPECT_EQ (juce::Font (11.0f, juce::Font::bold).getTypefacePtr(), bold);
}

TEST_F (LookNFeelTest, FacesHaveTheSpecialCharacters)
{
    for (const auto* style : { "Regular", "Bold" })
    {
        // The ligatures, "±" and the modulation page's arrow.
        for (const auto character : { 0xfb01, 0xfb02, 0xb1, 0x2b60 })
        {
            // Two independent checks per character: the font reports no gap for it, and laying it
            // out gives exactly one glyph with a non-empty outline.
            EXPECT_FALSE (plvq::embeddedFonts::lacksCharacter (juce::Font ("NQBook", style, 20.0f), character))
                << style << " " << character;
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (juce::Font ("NQBook", style, 20.0f), juce::String::charToString (character), 0, 0);
            // ASSERT, since building a path from a missing or split glyph would make the outline
            // check below misleading.
            ASSERT_EQ (glyphs.getNumGlyphs(), 1) << style << " " << character;
            juce::Path outline;
            glyphs.createPath (outline);
            EXPECT_FALSE (outline.isEmpty()) << style << " " << character;
        }

        const juce::Font font ("NQBook", style, 20.0f);
        // A thin space must measure wider than nothing yet narrower than an ordinary space in both
        // faces.
        const auto thinSpace = font.getStringWidthFloat (juce::String::charToString (0x2009));
        EXPECT_GT (thinSpace, 0.0f) << style;
        EXPECT_LT (thinSpace, font.getStringWidthFloat (" ")) << style;
    }
}

TEST_F (LookNFeelTest, FontsOfTheStandardControls)
{
    // Pairs of button height and expected font height. The values fit min(13, floor(0.8 ×
    // height)): 14 gives 11.2, so 11; 20 gives 16, capped at 13; 3 gives 2.4, so 2. Every case
    // must stay non-bold.
    const std::pair<int, float> buttonHeights[] = { { 20, 13.0f }, { 15, 12.0f }, { 14, 11.0f }, { 10, 8.0f },
                                                    { 40, 13.0f }, { 3, 2.0f } };
    juce::TextButton button;

    for (const auto& [height, expected] : buttonHeights)
    {
        const auto font = lookAndFeel->getTextButtonFont (button, height);
        EXPECT_FLOAT_EQ (font.getHeight(), expected) << height;
        EXPECT_FALSE (font.isBold());
    }

    // Values fit min(15, 0.9 × height): 15 gives 13.5 and 10 gives 9, while 20 gives 18, capped at
    // 15.
    const std::pair<int, float> comboHeights[] = { { 20, 15.0f }, { 15, 13.5f }, { 10, 9.0f } };
    juce::ComboBox box;

    for (const auto& [height, expected] : comboHeights)
    {
        // The combo font is derived from the box's current height, so the box is resized before
        // each query.
        box.setSize (100, height);
        EXPECT_FLOAT_EQ (lookAndFeel->getComboBoxFont (box).getHeight(), expected) << height;
    }

    EXPECT_FLOAT_EQ (lookAndFeel->getPopupMenuFont().getHeight(), 15.0f);

    // The tab font stays at 15 whether the tab is 10 or 30 deep.
    juce::TabbedButtonBar bar { juce::TabbedButtonBar::TabsAtTop };
    bar.addTab ("tab", juce::Colours::white, -1);
    for (const auto height : { 10.0f, 30.0f })
        EXPECT_FLOAT_EQ (lookAndFeel->getTabButtonFont (*bar.getTabButton (0), height).getHeight(), 15.0f);

    juce::Slider slider;
    // The created label is returned for the caller to own, so it is held in a unique_ptr here.
    std::unique_ptr<juce::Label> sliderBox { lookAndFeel->createSliderTextBox (slider) };
    EXPECT_FLOAT_EQ (sliderBox->getFont().getHeight(), 13.0f);
    EXPECT_FALSE (sliderBox->getFont().isBold());

    std::unique_ptr<juce::Label> comboText { lookAndFeel->createComboBoxTextBox (box) };
    // JUCE's BorderSize takes top, left, bottom, right, so the text gets 2 pixels on three sides
    // and none on the right.
    EXPECT_EQ (comboText->getBorderSize(), juce::BorderSize<int> (2, 2, 2, 0));
    box.setSize (120, 20);
    lookAndFeel->positionComboBoxText (box, *comboText);
    // In a 120 × 20 box the text sits 1 pixel in at top, left and bottom, and its width of 103
    // leaves 16 pixels at the right edge.
    EXPECT_EQ (comboText->getBounds(), juce::Rectangle<int> (1, 1, 103, 18));
    EXPECT_FLOAT_EQ (comboText->getFont().getHeight(), 15.0f);
}

TEST_F (LookNFeelTest, SmallBoldLabelsGetExtraKerning)
{
    struct Case
    {
        juce::Font font;
        float kerning;
    };

    // Bold below 22 gets 0.03 (21.9 still qualifies, 22 does not); regular gets none; an explicit
    // kerning of 0.1 is kept rather than replaced; the "Bold Italic" style counts as bold.
    const Case cases[] = {
        { juce::Font (14.0f, juce::Font::bold), 0.03f },
        { juce::Font (21.9f, juce::Font::bold), 0.03f },
        { juce::Font (22.0f, juce::Font::bold), 0.0f },
        { juce::Font (24.0f, juce::Font::bold), 0.0f },
        { juce::Font (14.0f), 0.0f },
        { juce::Font (14.0f, juce::Font::bold).withExtraKerningFactor (0.1f), 0.1f },
        { juce::Font ("NQBook", "Bold Italic", 14.0f), 0.03f },
    };

    for (const auto& c : cases)
    {
        // A fresh label per case so no font or kerning carries over between cases.
        juce::Label label;
        label.setFont (c.font);
        EXPECT_FLOAT_EQ (lookAndFeel->getLabelFont (label).getExtraKerningFactor(), c.kerning)
            << c.font.getHeight() << " " << c.font.getTypefaceStyle();
    }
}

TEST_F (LookNFeelTest, TooltipBoundsAreMeasuredOnThePlainText)
{
    // The bold face draws the ligatures narrower than the letter pairs; the regular face does not.
    const juce::String tip { "**fifty flies fit fine, filled flat files**" };
    // The same tip laid out twice: as written, and with ligatures substituted as drawing will show
    // it.
    const auto plain = plvq::LookNFeel::createTooltipLayout (tip, juce::Colours::black, 1.0f);
    const auto drawn = plvq::LookNFeel::createTooltipLayout (plvq::applyLigatures (tip), juce::Colours::black, 1.0f);
    // Guards the premise: the two widths must differ by more than 2, or the bounds check below
    // could not tell which one was measured.
    ASSERT_GT (plain.getWidth(), drawn.getWidth() + 2.0f);

    const juce::Rectangle<int> screen { 0, 0, 1000, 800 };
    // Tooltip width is the plain layout's width plus 8, truncated by the int cast.
    EXPECT_EQ (lookAndFeel->getTooltipBounds (tip, { 100, 100 }, screen).getWidth(), (int) (8.0f + plain.getWidth()));
}

TEST_F (LookNFeelTest, LigaturesOnButtonsTogglesLabelsAndTooltipsOnly)
{
    // Each factory builds a fresh 80 × 20 component around the given text, so the two images in a
    // case differ only in the string.
    auto textButton = [] (const juce::String& text) -> std::unique_ptr<juce::Component>
    {
        auto b = std::make_unique<juce::TextButton> (text);
        b->setSize (80, 20);
        return b;
    };
    auto toggle = [] (const juce::String& text) -> std::unique_ptr<juce::Component>
    {
        auto b = std::make_unique<juce::ToggleButton> (text);
        b->setSize (80, 20);
        return b;
    };
    auto label = [] (const juce::String& text) -> std::unique_ptr<juce::Component>
    {
        auto l = std::make_unique<juce::Label> ("", text);
        l->setSize (80, 20);
        return l;
    };
    auto comboBox = [] (const juce::String& text) -> std::unique_ptr<juce::Component>
    {
        auto b = std::make_unique<juce::ComboBox>();
        b->addItem (text, 1);
        b->setSelectedId (1, juce::dontSendNotification);
        b->setSize (80, 20);
        return b;
    };
    auto tabBar = [] (const juce::String& text) -> std::unique_ptr<juce::Component>
    {
        auto b = std::make_unique<juce::TabbedButtonBar> (juce::TabbedButtonBar::TabsAtTop);
        b->setSize (80, 20);
        b->addTab (text, juce::Colours::white, -1);
        return b;
    };

    using Make = std::function<std::unique_ptr<juce::Component> (const juce::String&)>;
    // The flag says whether the letter and ligature images must match: true for components that
    // substitute ligatures, false for combo boxes and tabs, which keep the letters.
    const std::tuple<const char*, Make, bool> cases[] = {
        { "text button", textButton, true }, { "toggle button", toggle, true }, { "label", label, true },
        { "combo box", comboBox, false },    { "tab", tabBar, false },
    };

    for (const auto& [name, make, drawsLigatures] : cases)
    {
        // Scale 2 checks that the snapshot path behaves the same when magnified.
        for (const auto scale : { 1.0f, 2.0f })
        {
            const auto withLetters = make (fiFl);
            const auto withLigatures = make (ligatures);
            const auto imageOfLetters = snapshot (*withLetters, scale);
            // Guards against a blank snapshot, which would make any two images trivially equal.
            EXPECT_GT (countInk (imageOfLetters), 0) << name;
            EXPECT_EQ (sameImage (imageOfLetters, snapshot (*withLigatures, scale)), drawsLigatures)
                << name << " at scale " << scale;
        }
    }

    // Popup menu items and tooltips are drawn by the look-and-feel directly.
    const auto menuItem = [this] (const juce::String& text)
    {
        // JUCE's argument order: not a separator, active, not highlighted, not ticked, no submenu,
        // then the text, an empty shortcut, no icon and no text colour.
        return draw (120, 24, [&] (juce::Graphics& g)
                     { lookAndFeel->drawPopupMenuItem (g, { 120, 24 }, false, true, false, false, false, text, {},
                                                       nullptr, nullptr); });
    };
    // Menu items draw the two strings differently, so they do not substitute ligatures; tooltips
    // below do.
    EXPECT_FALSE (sameImage (menuItem (fiFl), menuItem (ligatures)));

    // Fixed tooltip colours keep the drawing independent of the scheme's defaults.
    lookAndFeel->setColour (plvq::LookNFeel::tooltipBackgroundColourId, juce::Colours::white);
    lookAndFeel->setColour (plvq::LookNFeel::tooltipTextColourId, juce::Colours::black);
    const auto tooltip = [this] (const juce::String& text)
    { return draw (80, 24, [&] (juce::Graphics& g) { lookAndFeel->drawTooltip (g, text, 80, 24); }); };
    // Ensures the tooltip draws something before equality is taken to mean anything.
    EXPECT_GT (countInk (tooltip (fiFl)), 0);
    EXPECT_TRUE (sameImage (tooltip (fiFl), tooltip (ligatures)));
}

TEST (TooltipRuns, DoubleStarsToggleBold)
{
    using Run = plvq::LookNFeel::TooltipRun;
    // Each "**" flips bold. The first run is always plain, even when empty ("**starts bold"); a
    // trailing "**" adds no run; "a****b" yields an empty bold run between; an unmatched "**"
    // leaves the rest bold; a single "*" is literal, so "***" gives "" plain then "*" bold.
    const std::pair<const char*, std::vector<Run>> cases[] = {
        { "plain", { { "plain", false } } },
        { "", { { "", false } } },
        { "a **bold** word", { { "a ", false }, { "bold", true }, { " word", false } } },
        { "**starts bold", { { "", false }, { "starts bold", true } } },
        { "ends bold**", { { "ends bold", false } } },
        { "a**b**", { { "a", false }, { "b", true } } },
        { "a****b", { { "a", false }, { "", true }, { "b", false } } },
        { "odd **one", { { "odd ", false }, { "one", true } } },
        { "one * star", { { "one * star", false } } },
        { "***", { { "", false }, { "*", true } } },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (plvq::LookNFeel::splitTooltipRuns (text), expected) << text;
}

TEST (TooltipLayout, FontAndWrapWidthFollowTheScale)
{
    const juce::String longText { "A tooltip long enough to need several lines at every scale, with a **bold** "
                                  "word in the middle and more plain words after it to fill the lines up." };

    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        const auto layout = plvq::LookNFeel::createTooltipLayout (longText, juce::Colours::red, scale);
        // The wrap width is 250 × scale truncated to whole units, e.g. 375 at 1.5.
        const auto wrapWidth = (float) (int) (250.0f * scale);
        EXPECT_GT (layout.getNumLines(), 1) << scale;
        EXPECT_LE (layout.getWidth(), wrapWidth) << scale;
        // Over 70 % of the wrap width shows lines are filled, not wrapped early.
        EXPECT_GT (layout.getWidth(), wrapWidth * 0.7f) << scale;

        int boldRuns = 0;

        for (int i = 0; i < layout.getNumLines(); ++i)
        {
            for (const auto* run : layout.getLine (i).runs)
            {
                // Bold and plain runs alike use 13 × scale and the given colour.
                EXPECT_FLOAT_EQ (run->font.getHeight(), 13.0f * scale);
                EXPECT_EQ (run->colour, juce::Colours::red);
                boldRuns += run->font.isBold() ? 1 : 0;
            }
        }

        // Exactly one bold run: the bolded word is not split across runs or lines.
        EXPECT_EQ (boldRuns, 1) << scale;
    }
}

TEST (TooltipPlacement, SideOfTheMouseByHalfOfTheScreenInTheWindowsUnits)
{
    // JUCE hands the tooltip window the mouse in its own units (screen pixels over its scale) and
    // the screen area in screen pixels; the window is drawn magnified by its scale.
    const juce::Rectangle<int> screen { 100, 50, 1000, 800 }; // centre (600, 450)
    // The area is divided by the scale: at 2, origin (100, 50) becomes (50, 25) and size 1000 ×
    // 800 becomes 500 × 400.
    EXPECT_EQ (plvq::LookNFeel::screenAreaInTooltipUnits (screen, 2.0f), juce::Rectangle<int> (50, 25, 500, 400));
    // At 1.5, left and top round up (66.7 → 67, 33.3 → 34) while right and bottom round down
    // (733.3 → 733, 566.7 → 566), so the area stays inside the screen: 733 − 67 = 666 wide, 566 −
    // 34 = 532 high.
    EXPECT_EQ (plvq::LookNFeel::screenAreaInTooltipUnits (screen, 1.5f), juce::Rectangle<int> (67, 34, 666, 532));

    // The cases place the tooltip right of the mouse by 24 screen pixels in units (24, 12, 16 at
    // scales 1, 2, 1.5) or left by 12 units plus its width, and 6 units below or 6 plus its height
    // above. For example, at 300 %, screen 1280 × 1024 gives an area ending at (426, 341), so
    // mouse (423, 338) is right and lower: 423 − 12 − 108 = 303 and 338 − 6 − 26 = 306.
    struct Case
    {
        float scale;
        juce::Point<int> mouse;
        juce::Rectangle<int> screen;
        juce::Rectangle<int> expected;
    };

    // Layout 100 × 20: the tooltip is 108 × 26 units at every scale.
    const Case cases[] = {
        { 1.0f, { 300, 200 }, screen, { 324, 206, 108, 26 } },           // upper left: right of and below the mouse
        { 1.0f, { 800, 200 }, screen, { 800 - 12 - 108, 206, 108, 26 } }, // right half: left of the mouse
        { 1.0f, { 300, 700 }, screen, { 324, 700 - 6 - 26, 108, 26 } },   // lower half: above the mouse
        { 1.0f, { 600, 450 }, screen, { 624, 456, 108, 26 } },           // the centre counts as left and upper
        { 2.0f, { 400, 350 }, screen, { 400 - 12 - 108, 350 - 6 - 26, 108, 26 } }, // screen (800, 700)
        { 2.0f, { 150, 100 }, screen, { 150 + 12, 106, 108, 26 } },      // 24 screen pixels to the right
        { 1.5f, { 200, 133 }, screen, { 200 + 16, 139, 108, 26 } },
        { 2.0f, { 545, 30 }, screen, { 545 - 12 - 108, 36, 108, 26 } },  // screen (1090, 60): near the right edge
        { 3.0f, { 423, 338 }, { 0, 0, 1280, 1024 }, { 303, 306, 108, 26 } }, // the lower right corner at 300 %
        { 1.0f, { 90, 40 }, { 0, 0, 200, 100 }, { 92, 46, 108, 26 } },   // moved back inside the screen
        { 1.0f, { 10, 5 }, { 0, 0, 100, 20 }, { 0, 0, 100, 20 } },       // shrunk to the screen
    };

    for (const auto& c : cases)
    {
        // Area and scale change per case, so the area is converted for each.
        const auto area = plvq::LookNFeel::screenAreaInTooltipUnits (c.screen, c.scale);
        EXPECT_EQ (plvq::LookNFeel::placeTooltip (100.0f, 20.0f, c.mouse, area, c.scale), c.expected)
            << c.scale << " " << c.mouse.toString();
    }
}

TEST_F (LookNFeelTest, TooltipDrawnAtScaleOneAndTwo)
{
    const juce::Colour background { 0xff204060 };
    const juce::Colour text { 0xfff0e000 };
    lookAndFeel->setColour (plvq::LookNFeel::tooltipBackgroundColourId, background);
    lookAndFeel->setColour (plvq::LookNFeel::tooltipTextColourId, text);

    // Nothing under the mouse here: the window's units are screen pixels.
    const juce::Rectangle<int> screen { 0, 0, 1600, 1200 };
    const juce::String tip { "**Bold** and plain" };
    // At scale 1 this matches placement: mouse (200, 200) plus 24 across and 6 down gives (224,
    // 206).
    const auto bounds = lookAndFeel->getTooltipBounds (tip, { 200, 200 }, screen);
    EXPECT_EQ (bounds.getPosition(), juce::Point<int> (224, 206));

    // The window's peer magnifies its drawing as the scaling wrapper and the host ask.
    for (const auto scale : { 1, 2 })
    {
        const auto image = draw (bounds.getWidth() * scale, bounds.getHeight() * scale, [&] (juce::Graphics& g)
                                 {
                                     // Magnifies the drawing as the window's peer would, so bounds
                                     // stay in units while pixels multiply.
                                     g.addTransform (juce::AffineTransform::scale ((float) scale));
                                     lookAndFeel->drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
                                 });
        // Indices of the last column and row, for the corner checks.
        const auto right = image.getWidth() - 1;
        const auto bottom = image.getHeight() - 1;

        // Background everywhere round the text, no outline; the text in its own colour.
        for (const auto& corner : { juce::Point<int> (0, 0), juce::Point<int> (right, 0), juce::Point<int> (0, bottom),
                                    juce::Point<int> (right, bottom) })
            EXPECT_EQ (image.getPixelAt (corner.x, corner.y), background) << scale;

        // At least one pixel must carry the exact text colour.
        EXPECT_GT (countPixels (image, text), 0) << scale;

        // The text starts 4 units in: the columns before it are background only.
        for (int x = 0; x < 4 * scale; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                ASSERT_EQ (image.getPixelAt (x, y), background) << x << "," << y << " at scale " << scale;
    }

    // The bold run is drawn with more ink than the same word plain.
    const auto ink = [this, text] (const juce::String& tipText)
    {
        // A tolerance of 0x80 per channel also counts anti-aliased edge pixels near the text
        // colour.
        return countPixels (draw (200, 30, [&] (juce::Graphics& g) { lookAndFeel->drawTooltip (g, tipText, 200, 30); }),
                            text, 0x80);
    };
    // Integer arithmetic: the bold ink must exceed the plain ink by more than 10 %, e.g. over 110
    // pixels when plain has 100.
    EXPECT_GT (ink ("**Bold**"), ink ("Bold") * 11 / 10);
}
