#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace plvq
{
/** The one look-and-feel of all editors in the process. The editor base creates it with the first
    editor, makes it JUCE's default and deletes it after the last one.

    It maps the default sans-serif name and "NQBook" to the embedded faces (bold through a style
    containing the word "Bold"), gives the standard controls their fonts, draws them with colours
    looked up in the colour scheme of the editor that holds the component (a toggle outside any
    editor, in a window of JUCE's own, gets JUCE's tick box instead), and lays out tooltips in
    which "**" switches between plain and bold. Texts of buttons, toggle buttons, labels, table
    header columns and tooltips are drawn with "fi" and "fl" as the ligature characters U+FB01 and
    U+FB02; measuring uses the plain text.

    Message thread only. Sizes are in pixels.
*/
class LookNFeel : public juce::LookAndFeel_V3, public juce::ReferenceCountedObject
{
public:
    /** The colour ids of its own, kept in the look-and-feel's colour table like JUCE's ids. */
    enum ColourIds
    {
        calloutFillColourId = 0x70000000,
        calloutOutlineColourId = 0x70000001, ///< drawn with its alpha replaced by 0x99
        tooltipBackgroundColourId = 0x70000002,
        tooltipTextColourId = 0x70000003,
    };

    /** The typeface name that, like JUCE's default sans-serif name, selects the embedded faces. */
    static const juce::String embeddedTypefaceName;

    LookNFeel();
    ~LookNFeel() override;

    /** True when both embedded faces could be made; otherwise fonts fall back to JUCE's lookup. */
    bool hasEmbeddedTypefaces() const noexcept { return regularTypeface != nullptr && boldTypeface != nullptr; }

    /** One run of a tooltip text between "**" markers. */
    struct TooltipRun
    {
        juce::String text;
        bool bold = false;

        bool operator== (const TooltipRun& other) const { return text == other.text && bold == other.bold; }
    };

    /** The text split at every "**" (markers dropped), starting plain and toggling; empty runs are
        kept, except after a marker that ends the text. */
    static std::vector<TooltipRun> splitTooltipRuns (const juce::String& text);

    /** The tooltip text laid out at 13 × scale px, wrapping by word at the whole part of 250 × scale. */
    static juce::TextLayout createTooltipLayout (const juce::String& text, juce::Colour colour, float scale);

    /** Where a tooltip of the given layout size goes for the mouse position, in the tooltip
        window's own units; the window is shown magnified by windowScale (screen pixels per unit).
        Left of the mouse, 12 units away, when the mouse is right of the area's centre, else 24
        screen pixels right of it (room for the pointer, which does not grow with the editor);
        above it when below the centre, else below it, 6 units away; kept within the area. */
    static juce::Rectangle<int> placeTooltip (float layoutWidth, float layoutHeight, juce::Point<int> mouse,
                                              juce::Rectangle<int> area, float windowScale);

    /** The largest whole rectangle inside a screen area, in the units of a tooltip window shown
        magnified by windowScale. */
    static juce::Rectangle<int> screenAreaInTooltipUnits (juce::Rectangle<int> screenArea, float windowScale);

    /** The magnification JUCE gives a tooltip window on the desktop: the scale of the component
        under the mouse (the scaling wrapper's and the host's transforms), relative to the
        desktop's own scale; 1 with nothing under the mouse. */
    static float getTooltipWindowScale();

    // Fonts.
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Font getTabButtonFont (juce::TabBarButton&, float height) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    // Tooltips. JUCE draws the tooltip window magnified by the scale of the component under the
    // mouse, so the tip is laid out and drawn in the window's own units, at 13 px; placing it
    // converts the screen area JUCE hands over into those units (the mouse position comes in them).
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // Scroll bars.
    bool areScrollbarButtonsVisible() override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    juce::ImageEffectFilter* getScrollbarEffect() override;
    int getMinimumScrollbarThumbSize (juce::ScrollBar&) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize (juce::ScrollBar&) override;

    // Buttons.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
    int getTextButtonWidthToFitText (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    /** A toggle's text height (and tick-box size unit): 0.8 of the button's height, at most 15. */
    static float getToggleTextHeight (int buttonHeight) noexcept;
    /** Where a toggle of that size fits its text, right of the tick box; a text wider than it is
        shrunk or wrapped. */
    static juce::Rectangle<int> getToggleTextArea (int buttonWidth, int buttonHeight) noexcept;

    // Tree views, text editors, file browsers, popup menus.
    void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area, juce::Colour backgroundColour,
                                   bool isOpen, bool isMouseOver) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    const juce::Drawable* getDefaultFolderImage() override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;

    // Combo boxes and labels.
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    // Tab bars.
    int getTabButtonSpaceAroundImage() override;
    int getTabButtonOverlap (int tabDepth) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    juce::Rectangle<int> getTabButtonExtraComponentBounds (const juce::TabBarButton&, juce::Rectangle<int>& textArea,
                                                           juce::Component& extraComp) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

    // Table headers and call-out boxes.
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;

private:
    std::unique_ptr<juce::Drawable> folderImage;
    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr boldTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookNFeel)
};

/** The text with every "fi" replaced by U+FB01, then every "fl" by U+FB02. */
juce::String applyLigatures (const juce::String& text);
} // namespace plvq
