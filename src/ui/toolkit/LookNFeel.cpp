/*
 * Makes the process's look-and-feel: fonts named for the default sans-serif or the embedded name
 * resolve to the embedded faces, the standard controls get fixed font sizes, and tooltips are
 * split at "**" into plain and bold runs. The constructor and destructor both clear JUCE's
 * typeface cache, so fonts resolve afresh whenever this look-and-feel comes or goes.
 * getTooltipBounds reads the tooltip window's scale, lays the text out at scale 1 and places it
 * inside the screen area converted into window units; drawTooltip then lays out the same text with
 * ligatures and draws it.
 */
#include "ui/toolkit/LookNFeel.h"

#include "ui/toolkit/EmbeddedFonts.h"

#include <cmath>

namespace plvq
{
const juce::String LookNFeel::embeddedTypefaceName { "NQBook" };

juce::String applyLigatures (const juce::String& text)
{
    // "fi" is replaced first, so "fifl" becomes U+FB01 U+FB02 and "ffi" becomes "f" followed by
    // U+FB01.
    return text.replace ("fi", juce::String::charToString (0xfb01))
        .replace ("fl", juce::String::charToString (0xfb02));
}

LookNFeel::LookNFeel()
{
    // Either face may be null; getTypefaceForFont then defers to JUCE's lookup.
    regularTypeface = embeddedFonts::createRegularTypeface();
    boldTypeface = embeddedFonts::createBoldTypeface();

    setColour (juce::TextButton::buttonColourId, juce::Colour (0xbfd3d3d3));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff7fbf7f));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff000000));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffffa500));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffffa500));
    setColour (calloutFillColourId, juce::Colour (0xffe7e7e7));
    setColour (calloutOutlineColourId, juce::Colour (0x3f000000));

    setUsingNativeAlertWindows (true);

    // Fitted text is never squeezed sideways; what does not fit is cut or wrapped.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (1.0f);

    // Fonts already resolved through the previous default look-and-feel stay in JUCE's typeface
    // cache; dropping them lets every font made from now on find the embedded faces.
    juce::Typeface::clearTypefaceCache();
}

LookNFeel::~LookNFeel()
{
    // The cache may still hold the embedded faces; the next look-and-feel resolves afresh.
    juce::Typeface::clearTypefaceCache();
}

//==============================================================================
juce::Typeface::Ptr LookNFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto& name = font.getTypefaceName();

    if (name == juce::Font::getDefaultSansSerifFontName() || name == embeddedTypefaceName)
    {
        // Matches the whole word only: "Bold Italic" takes the bold face, "Bolder" the regular
        // one.
        const auto& face = font.getTypefaceStyle().containsWholeWord ("Bold") ? boldTypeface : regularTypeface;

        if (face != nullptr)
            return face;
    }

    return juce::LookAndFeel_V3::getTypefaceForFont (font);
}

juce::Font LookNFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Height 20 gives 16, capped at 13; height 10 gives 8. The result is rounded to whole pixels.
    return juce::Font (std::round (juce::jmin ((float) buttonHeight * 0.8f, 13.0f)));
}

juce::Font LookNFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Height 14 gives 12.6, not rounded; the cap is 15.
    return juce::Font (juce::jmin ((float) box.getHeight() * 0.9f, 15.0f));
}

juce::Font LookNFeel::getPopupMenuFont()
{
    return juce::Font (15.0f);
}

juce::Font LookNFeel::getLabelFont (juce::Label& label)
{
    auto font = label.getFont();

    // Small bold captions read better slightly spread.
    if (font.getTypefaceStyle().containsWholeWord ("Bold") && font.getHeight() < 22.0f
        && font.getExtraKerningFactor() == 0.0f)
        return font.withExtraKerningFactor (0.03f);

    return font;
}

juce::Font LookNFeel::getTabButtonFont (juce::TabBarButton&, float)
{
    return juce::Font (15.0f);
}

juce::Label* LookNFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* box = juce::LookAndFeel_V3::createSliderTextBox (slider);
    // Slider text boxes use 13 px whatever the base look-and-feel chose.
    box->setFont (juce::Font (13.0f));
    return box;
}

//==============================================================================
std::vector<LookNFeel::TooltipRun> LookNFeel::splitTooltipRuns (const juce::String& text)
{
    static const juce::String marker { "**" };
    std::vector<TooltipRun> runs;
    bool bold = false;
    int start = 0;

    for (;;)
    {
        // The search starts at start, so a marker already consumed is not found again.
        const auto next = text.indexOf (start, marker);

        if (next < 0)
        {
            // start == 0 covers a text with no markers, including an empty one, which yields one
            // empty run. "a**b**" gives "a" plain and "b" bold, with no empty run after the last
            // marker.
            if (start == 0 || start < text.length())
                runs.push_back ({ text.substring (start), bold });

            return runs;
        }

        runs.push_back ({ text.substring (start, next), bold });
        bold = ! bold;
        // Skips both characters of the marker.
        start = next + marker.length();
    }
}

juce::TextLayout LookNFeel::createTooltipLayout (const juce::String& text, juce::Colour colour, float scale)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centredLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);

    const auto height = 13.0f * scale;
    const juce::Font plain (height);
    const juce::Font bold (height, juce::Font::bold);

    for (const auto& run : splitTooltipRuns (text))
        attributed.append (run.text, run.bold ? bold : plain, colour);

    juce::TextLayout layout;
    // The wrap width is cut to whole pixels: scale 1.5 gives 375.
    layout.createLayout (attributed, (float) (int) (250.0f * scale));
    return layout;
}

juce::Rectangle<int> LookNFeel::placeTooltip (float layoutWidth, float layoutHeight, juce::Point<int> mouse,
                                              juce::Rectangle<int> area, float windowScale)
{
    // 8 units wider than the text, matching the 4-unit left inset in drawTooltip, and 6 taller.
    const auto w = (int) (8.0f + layoutWidth);
    const auto h = (int) (layoutHeight + 6.0f);
    // At windowScale 2, 24 screen pixels are 12 units.
    const auto pointerRoom = juce::roundToInt (24.0f / windowScale);

    // With the area's centre at x 960, the mouse at 1200 and w 200, the tip starts at 988 so it
    // ends 12 units left of the mouse.
    const auto x = mouse.x > area.getCentreX() ? mouse.x - 12 - w : mouse.x + pointerRoom;
    const auto y = mouse.y > area.getCentreY() ? mouse.y - 6 - h : mouse.y + 6;

    // constrainedWithin moves the rectangle inside the area rather than cutting it.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (area);
}

juce::Rectangle<int> LookNFeel::screenAreaInTooltipUnits (juce::Rectangle<int> screenArea, float windowScale)
{
    const auto area = screenArea.toFloat() / windowScale;
    // Left and top round up and right and bottom round down, so the rectangle stays inside: 1366
    // wide at scale 1.5 gives 910.
    return juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (area.getX()), (int) std::ceil (area.getY()),
                                                     (int) std::floor (area.getRight()),
                                                     (int) std::floor (area.getBottom()));
}

float LookNFeel::getTooltipWindowScale()
{
    // As JUCE's TooltipWindow::getDesktopScaleFactor, which has just taken the component under
    // the main mouse as its own; JUCE converts the mouse position by that over the desktop's scale.
    auto& desktop = juce::Desktop::getInstance();
    const auto* under = desktop.getMainMouseSource().getComponentUnderMouse();

    if (under == nullptr)
        return 1.0f;

    // Dividing by the global scale leaves only the magnification of the component's own
    // transforms.
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (under) / desktop.getGlobalScaleFactor();
    // A zero, negative or non-finite result falls back to no magnification.
    return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
}

juce::Rectangle<int> LookNFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                  juce::Rectangle<int> parentArea)
{
    // The product's one tooltip window lives on the desktop: screenPos arrives in its units,
    // parentArea (the display's user area) in screen units.
    const auto windowScale = getTooltipWindowScale();
    // Only the size is used here, so the colour does not matter; the text is measured without
    // ligatures.
    const auto layout = createTooltipLayout (tipText, juce::Colours::black, 1.0f);
    return placeTooltip (layout.getWidth(), layout.getHeight(), screenPos,
                         screenAreaInTooltipUnits (parentArea, windowScale), windowScale);
}

void LookNFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (tooltipBackgroundColourId));

    const auto layout = createTooltipLayout (applyLigatures (text), findColour (tooltipTextColourId), 1.0f);
    // The 4-unit left inset is half the extra width placeTooltip adds.
    layout.draw (g, { 4.0f, 0.0f, (float) width, (float) height });
}
} // namespace plvq
