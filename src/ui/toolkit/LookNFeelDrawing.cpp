// The drawing of the standard controls by plvq::LookNFeel. Colour keys are looked up in the scheme
// of the editor that holds the component being drawn.

#include "frame/ColourKeys.h"
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/SchemeColour.h"
#include "ui/toolkit/TextFit.h"

namespace plvq
{
namespace
{
// Picks the scheme's main selection colour while the component is enabled and the disabled
// selection colour otherwise; pressed and toggled buttons use it.
juce::Colour selectionColour (juce::Component& component)
{
    return getSchemeColour (&component, component.isEnabled() ? idSelectionMain : idSelectionDisabled);
}
} // namespace

//==============================================================================
void LookNFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // A pressed face sits 1.5 px in from each edge, a hovered one 0.5 px and one at rest 1.0 px,
    // so the face grows under the mouse and sinks when pressed.
    const auto inset = shouldDrawButtonAsDown ? 1.5f : (shouldDrawButtonAsHighlighted ? 0.5f : 1.0f);
    auto insetX = inset;
    auto insetY = inset;

    const auto left = button.isConnectedOnLeft();
    const auto right = button.isConnectedOnRight();
    const auto top = button.isConnectedOnTop();
    const auto bottom = button.isConnectedOnBottom();

    // Left or right joins win over top or bottom: a button joined both ways loses only its
    // horizontal inset and keeps the state inset vertically.
    if (left || right)
        insetX = 0.5f;
    else if (top || bottom)
        insetY = 0.5f;

    // Clamped at zero, so a button narrower than twice the inset gives an empty shape instead of a
    // negative width.
    const auto width = juce::jmax (0.0f, (float) button.getWidth() - 2.0f * insetX);
    const auto height = juce::jmax (0.0f, (float) button.getHeight() - 2.0f * insetY);

    juce::Path shape;
    // A corner is rounded only when neither edge meeting at it is joined. For example, a button
    // connected on its left keeps only its top-right and bottom-right corners round, so a row of
    // buttons reads as one bar.
    shape.addRoundedRectangle (insetX, insetY, width, height, 4.0f, 4.0f, ! (left || top), ! (right || top),
                               ! (left || bottom), ! (right || bottom));

    // Pressed or toggled-on buttons take the scheme selection colour and ignore the
    // backgroundColour passed in.
    g.setColour (shouldDrawButtonAsDown || button.getToggleState() ? selectionColour (button) : backgroundColour);
    g.fillPath (shape);
}

void LookNFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // Disabled buttons draw their text at half the alpha of the colour found for their state.
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    TextFit::drawText (g, button, applyLigatures (button.getButtonText()), button.getLocalBounds().toFloat(),
                       juce::Justification::centred, true);
}

// Measures the raw text, without ligatures, in the font drawButtonText uses, then adds an 8 px
// margin; e.g. text 41.2 px wide gives 42 + 8 = 50.
int LookNFeel::getTextButtonWidthToFitText (juce::TextButton& button, int buttonHeight)
{
    const auto textWidth = getTextButtonFont (button, buttonHeight).getStringWidthFloat (button.getButtonText());
    return (int) std::ceil (textWidth) + 8;
}

float LookNFeel::getToggleTextHeight (int buttonHeight) noexcept
{
    // The box and the text scale with the button up to 15 px: a 10 px button gives 8, and any
    // button from 19 px up gives 15.
    return juce::jmin (0.8f * (float) buttonHeight, 15.0f);
}

juce::Rectangle<int> LookNFeel::getToggleTextArea (int buttonWidth, int buttonHeight) noexcept
{
    // The text starts after the box, which is 1.1 times the text height, plus 6 px, and stops 2 px
    // short of the right edge. For example, height 20 gives s 15, textX (int) 16.5 + 6 = 22, and a
    // width of buttonWidth - 24.
    const auto textX = (int) (1.1f * getToggleTextHeight (buttonHeight)) + 6;
    return { textX, 0, buttonWidth - textX - 2, buttonHeight };
}

void LookNFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                  bool shouldDrawButtonAsDown)
{
    const auto height = (float) button.getHeight();
    const auto s = getToggleTextHeight (button.getHeight());
    // The box is 1.1 s square and y0 centres it vertically; e.g. height 20, s 15 gives a 16.5 px
    // box at y0 1.75.
    const auto y0 = (height - 1.1f * s) / 2.0f;
    const auto on = button.getToggleState();

    // JUCE's own windows (the Standalone's audio settings) hold toggles outside any editor: with no
    // scheme to ask, the box's colours would be transparent and the state unseen. Those toggles
    // get JUCE's tick box, drawn from the look-and-feel's colours like the tick boxes of JUCE's
    // lists beside them.
    if (findSchemeColourSource (&button) == nullptr)
    {
        // Same 4 px left offset and 1.1 s square as the scheme box below, so the label area from
        // getToggleTextArea fits both kinds of toggle.
        drawTickBox (g, button, 4.0f, y0, 1.1f * s, 1.1f * s, on, button.isEnabled(), shouldDrawButtonAsHighlighted,
                     shouldDrawButtonAsDown);
    }
    else
    {
        g.setColour (getSchemeColour (&button, on ? idSelectionMain : idSelectionDisabled));
        // The square is inset 0.0825 s on each side, and 0.0825 + 0.935 + 0.0825 = 1.1, so it
        // fills the same 1.1 s box.
        g.fillRect (4.0f + 0.0825f * s, y0 + 0.0825f * s, 0.935f * s, 0.935f * s);

        if (on)
        {
            // The cross ends sit 0.3025 s and 0.7975 s from the box corner, symmetric about its
            // centre at 0.55 s; the strokes are as thick as the square's margin.
            const auto near = 0.3025f * s;
            const auto far = 0.7975f * s;
            juce::Path cross;
            cross.addLineSegment ({ 4.0f + near, y0 + near, 4.0f + far, y0 + far }, 0.0825f * s);
            cross.addLineSegment ({ 4.0f + near, y0 + far, 4.0f + far, y0 + near }, 0.0825f * s);
            g.setColour (getSchemeColour (&button, idButtonContent));
            g.fillPath (cross.createPathWithRoundedCorners (0.04125f * s));
        }
    }

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (g.getCurrentFont().withHeight (s));

    // Set after the colour, so disabled labels draw at half the text colour's opacity.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The label wraps over at most 10 lines inside the area to the right of the box.
    TextFit::drawFittedText (g, button, applyLigatures (button.getButtonText()),
                             getToggleTextArea (button.getWidth(), button.getHeight()),
                             juce::Justification::centredLeft, 10);
}

//==============================================================================
void LookNFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY, int buttonW,
                              int buttonH, juce::ComboBox& box)
{
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 4.0f);

    juce::Path arrows;
    // Two triangles in a 24-unit design grid, one pointing up and one pointing down, with a
    // 2.4-unit gap between 10.8 and 13.2. The path is then stretched into the arrow button.
    arrows.addTriangle (12.0f, 4.8f, 18.0f, 10.8f, 6.0f, 10.8f);
    arrows.addTriangle (12.0f, 19.2f, 18.0f, 13.2f, 6.0f, 13.2f);
    arrows = arrows.createPathWithRoundedCorners (1.0f);

    // The target is the middle half of the arrow button's width and the middle 60 % of its height.
    const juce::Rectangle<float> target ((float) buttonX + 0.25f * (float) buttonW,
                                         (float) buttonY + 0.2f * (float) buttonH, 0.5f * (float) buttonW,
                                         0.6f * (float) buttonH);

    g.setColour (juce::Colours::black.withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.3f));
    // With proportions not preserved, the arrows stretch to fill the target exactly, whatever the
    // button's aspect.
    g.fillPath (arrows, arrows.getTransformToScaleToFit (target, false));
}

juce::Label* LookNFeel::createComboBoxTextBox (juce::ComboBox&)
{
    auto* label = new juce::Label();
    // The border is 2 px on the top, left and bottom and none on the right, where the arrow area
    // follows.
    label->setBorderSize ({ 2, 2, 2, 0 });
    return label;
}

void LookNFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label spans the box minus a square as wide as the box is tall, where drawComboBox puts
    // the arrows, inset 1 px at top and bottom. For example, a 120 x 24 box gives a label 99 px
    // wide at x 1.
    label.setBounds (1, 1, box.getWidth() + 3 - box.getHeight(), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void LookNFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While being edited, the label's own text editor shows the text, so only the background and
    // outline are drawn here.
    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);
        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);
        // A combo box shows its text in a label of its own; combo box texts keep their letters.
        const auto isComboBoxText = dynamic_cast<juce::ComboBox*> (label.getParentComponent()) != nullptr;
        // Only labels outside combo boxes get ligatures.
        const auto text = isComboBoxText ? label.getText() : applyLigatures (label.getText());

        // The line limit is how many font heights fit in the text area, at least 1; e.g. a 40 px
        // area with a 15 px font allows 2 lines.
        TextFit::drawFittedText (g, label, text, textArea, label.getJustificationType(),
                                 juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                                 label.getMinimumHorizontalScale());
        // Sets the outline colour for the drawRect below, faded like the text.
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

//==============================================================================
bool LookNFeel::areScrollbarButtonsVisible()
{
    // Without arrow buttons, the bar consists of the thumb alone.
    return false;
}

void LookNFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                               bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                               bool isMouseDown)
{
    // Nothing is drawn when the bar has no thumb.
    if (thumbSize <= 0)
        return;

    // t is the bar's thickness, and the thumb is inset a quarter of it on every side, so it is
    // half as thick as the bar. For example, a 16 px vertical bar gives an 8 px thumb starting 4
    // px in, and a 100 px thumb shrinks to 92.
    const auto t = (float) (isScrollbarVertical ? width : height);
    const auto thumb = isScrollbarVertical
                           ? juce::Rectangle<float> ((float) x + t / 4.0f, (float) thumbStartPosition + t / 4.0f,
                                                     (float) width - t / 2.0f, (float) thumbSize - t / 2.0f)
                           : juce::Rectangle<float> ((float) thumbStartPosition + t / 4.0f, (float) y + t / 4.0f,
                                                     (float) thumbSize - t / 2.0f, (float) height - t / 2.0f);

    // A thumb colour set on the bar itself overrides the scheme's.
    auto colour = bar.isColourSpecified (juce::ScrollBar::thumbColourId) ? bar.findColour (juce::ScrollBar::thumbColourId)
                                                                          : getSchemeColour (&bar, idScrollbarInternal);

    // Hover or press multiplies the thumb's alpha by 1.5, making a translucent thumb stronger.
    if (isMouseOver || isMouseDown)
        colour = colour.withMultipliedAlpha (1.5f);

    g.setColour (colour);
    // The radius is half the thumb's thickness, which gives fully round ends.
    g.fillRoundedRectangle (thumb, (isScrollbarVertical ? thumb.getWidth() : thumb.getHeight()) / 2.0f);
}

juce::ImageEffectFilter* LookNFeel::getScrollbarEffect()
{
    return nullptr;
}

int LookNFeel::getMinimumScrollbarThumbSize (juce::ScrollBar&)
{
    return 20;
}

int LookNFeel::getDefaultScrollbarWidth()
{
    return 16;
}

int LookNFeel::getScrollbarButtonSize (juce::ScrollBar&)
{
    return 10;
}

//==============================================================================
void LookNFeel::drawTreeviewPlusMinusBox (juce::Graphics& g, const juce::Rectangle<float>& area,
                                          juce::Colour backgroundColour, bool isOpen, bool isMouseOver)
{
    juce::Path triangle;

    // A triangle in the unit square, pointing down when open and right when closed.
    if (isOpen)
        triangle.addTriangle (0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f);
    else
        triangle.addTriangle (0.0f, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f);

    // A 2 px left margin, never more than the area's width, so the target width stays at zero or
    // above.
    const auto m = juce::jmin (2.0f, area.getWidth());
    const juce::Rectangle<float> target (area.getX() + m, area.getY() + area.getHeight() / 4.0f,
                                         area.getWidth() - m, area.getHeight() / 2.0f);

    // Dark marks on light backgrounds and light marks on dark ones, each stronger under the mouse.
    if (backgroundColour.getPerceivedBrightness() >= 0.5f)
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) (isMouseOver ? 0x99 : 0x66)));
    else
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (isMouseOver ? 0xcc : 0x99)));

    // Proportions are kept, so the triangle scales into the target without distortion.
    g.fillPath (triangle, triangle.getTransformToScaleToFit (target, true));
}

void LookNFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Each background fill also writes the scheme's selection colour into the editor's focus
    // outline and highlight colours, so they follow the scheme of the enclosing editor.
    editor.setColour (juce::TextEditor::focusedOutlineColourId, getSchemeColour (&editor, idSelectionMain));
    editor.setColour (juce::TextEditor::highlightColourId, getSchemeColour (&editor, idSelectionMain));
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
}

const juce::Drawable* LookNFeel::getDefaultFolderImage()
{
    // Built on first request and kept in folderImage; later calls return the same drawable, which
    // the look-and-feel owns.
    if (folderImage == nullptr)
    {
        juce::Path folder;
        // A 20 x 16 folder outline with a tab: along the top to (6,0), down a slant to (8,2), then
        // across and round the bottom edge.
        folder.startNewSubPath (0.0f, 0.0f);

        for (const auto& corner : { juce::Point<float> (6.0f, 0.0f), juce::Point<float> (8.0f, 2.0f),
                                    juce::Point<float> (20.0f, 2.0f), juce::Point<float> (20.0f, 16.0f),
                                    juce::Point<float> (0.0f, 16.0f) })
            folder.lineTo (corner);

        folder.closeSubPath();

        auto image = std::make_unique<juce::DrawablePath>();
        image->setPath (folder.createPathWithRoundedCorners (1.0f));
        image->setFill (juce::Colours::black);
        folderImage = std::move (image);
    }

    return folderImage.get();
}

void LookNFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            const juce::String& sectionName)
{
    // Headers use a 13 px font with slight extra spacing, in upper case.
    g.setFont (juce::Font (13.0f).withExtraKerningFactor (0.03f));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    // The text is inset 12 px on the left and 4 px on the right, and set on the bottom of the
    // upper 80 % of the row.
    g.drawFittedText (sectionName.toUpperCase(), area.getX() + 12, area.getY(), area.getWidth() - 16,
                      (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
}

//==============================================================================
int LookNFeel::getTabButtonSpaceAroundImage()
{
    return 0;
}

int LookNFeel::getTabButtonOverlap (int)
{
    return -1; // a one-pixel gap between tabs
}

int LookNFeel::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
{
    // The text width is measured in the font drawTabButton uses, 0.55 times the tab depth.
    const auto textWidth = juce::Font ((float) tabDepth * 0.55f).getStringWidthFloat (button.getButtonText().trim());
    // With the overlap at -1, the term subtracts 2 px; e.g. text 50.3 px wide gives 51 - 2 + 12 =
    // 61.
    auto width = (int) std::ceil (textWidth) + 2 * getTabButtonOverlap (tabDepth) + 12;

    // The extra component adds its length along the bar: its height on vertical bars and its width
    // on horizontal ones.
    if (auto* extra = button.getExtraComponent())
        width += button.getTabbedButtonBar().isVertical() ? extra->getHeight() : extra->getWidth();

    // The result is held between 2 and 8 tab depths; e.g. depth 30 limits it to 60..240, so 61 + 2
    // gives 63.
    return juce::jlimit (2 * tabDepth, 8 * tabDepth, width + 2);
}

juce::Rectangle<int> LookNFeel::getTabButtonExtraComponentBounds (const juce::TabBarButton& button,
                                                                  juce::Rectangle<int>& textArea,
                                                                  juce::Component& extraComp)
{
    // JUCE's own placement, then shrunk by 4 px at the top and bottom, with negative sizes clamped
    // to zero.
    const auto bounds = juce::LookAndFeel_V3::getTabButtonExtraComponentBounds (button, textArea, extraComp);
    return { bounds.getX(), bounds.getY() + 4, juce::jmax (0, bounds.getWidth()), juce::jmax (0, bounds.getHeight() - 8) };
}

void LookNFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    const auto front = button.isFrontTab();
    auto area = button.getActiveArea().toFloat();

    if (! front)
    {
        // Only background tabs are inset, by 2 px when pressed, 1 px under the mouse and 1.5 px at
        // rest, so they grow toward the mouse.
        const auto inset = isMouseDown ? 2.0f : (isMouseOver ? 1.0f : 1.5f);
        area = { area.getX() + inset, area.getY() + inset, juce::jmax (0.0f, area.getWidth() - 2.0f * inset),
                 juce::jmax (0.0f, area.getHeight() - 2.0f * inset) };
    }

    // Every tab then loses 1.5 px at the top and the bottom, clamped at zero height.
    area = { area.getX(), area.getY() + 1.5f, area.getWidth(), juce::jmax (0.0f, area.getHeight() - 3.0f) };
    g.setColour (getSchemeColour (&button, front ? idBackgroundTop : idBackgroundMiddle));
    g.fillRect (area);

    // Text alpha is 0.3 when disabled, full under the mouse or when pressed, and 0.8 otherwise.
    const auto alpha = ! button.isEnabled() ? 0.3f : (isMouseOver || isMouseDown ? 1.0f : 0.8f);
    auto textColour = button.getTabBackgroundColour().contrasting (1.0f).withMultipliedAlpha (alpha);

    // A colour set on the bar wins, then one set on this look-and-feel, then the contrasting
    // default above.
    if (auto* bar = button.findParentComponentOfClass<juce::TabbedButtonBar>())
    {
        const auto id = front ? juce::TabbedButtonBar::frontTextColourId : juce::TabbedButtonBar::tabTextColourId;

        if (bar->isColourSpecified (id))
            textColour = bar->findColour (id);
        else if (isColourSpecified (id))
            textColour = findColour (id);
    }

    const auto textArea = button.getTextArea().toFloat();
    const auto vertical = button.getTabbedButtonBar().isVertical();
    // length runs along the tab's text direction and depth across it, whatever the bar's
    // orientation.
    const auto length = vertical ? textArea.getHeight() : textArea.getWidth();
    const auto depth = vertical ? textArea.getWidth() : textArea.getHeight();

    juce::Font font (depth * 0.55f);
    // The underline marks keyboard focus.
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AttributedString text;
    text.setJustification (juce::Justification::centred);
    text.setWordWrap (juce::AttributedString::byWord);
    text.append (button.getButtonText().trim(), font, textColour);

    juce::TextLayout layout;
    // The layout wraps at the tab's length, so vertical tabs wrap along their long side.
    layout.createLayout (text, length);

    juce::AffineTransform transform;

    // Text on left-hand tabs reads bottom-up from the text area's bottom-left corner, and text on
    // right-hand tabs reads top-down from its top-right corner; top and bottom tabs only
    // translate.
    switch (button.getTabbedButtonBar().getOrientation())
    {
        case juce::TabbedButtonBar::TabsAtLeft:
            transform = transform.rotated (-juce::MathConstants<float>::halfPi)
                            .translated (textArea.getX(), textArea.getBottom());
            break;
        case juce::TabbedButtonBar::TabsAtRight:
            transform = transform.rotated (juce::MathConstants<float>::halfPi)
                            .translated (textArea.getRight(), textArea.getY());
            break;
        case juce::TabbedButtonBar::TabsAtTop:
        case juce::TabbedButtonBar::TabsAtBottom:
            transform = transform.translated (textArea.getX(), textArea.getY());
            break;
    }

    g.addTransform (transform);
    // The layout draws in its own unrotated length by depth box, which the transform maps onto the
    // text area.
    layout.draw (g, { length, depth });
}

// Left empty: neither the bar nor the area behind the front tab gets a background.
void LookNFeel::drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) {}

void LookNFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int) {}

//==============================================================================
void LookNFeel::drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header)
{
    g.fillAll (getSchemeColour (&header, idBackgroundTop));

    // The columns are drawn in the colour left current here.
    g.setColour (getSchemeColour (&header, idTextMain));
}

void LookNFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                       const juce::String& columnName, int, int width, int height, bool, bool, int)
{
    // Column names are bold 13 px, inset 4 px on each side, in the colour the background pass left
    // current.
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    TextFit::drawText (g, header, applyLigatures (columnName), juce::Rectangle<int> (4, 0, width - 8, height).toFloat(),
                       juce::Justification::centredLeft, true);
}

void LookNFeel::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path, juce::Image&)
{
    g.setColour (box.findColour (calloutFillColourId));
    g.fillPath (path);
    // The outline keeps only the colour's RGB: it is always drawn at alpha 0x99, in a 0.8 px
    // stroke.
    g.setColour (box.findColour (calloutOutlineColourId).withAlpha ((juce::uint8) 0x99));
    g.strokePath (path, juce::PathStrokeType (0.8f));
}

int LookNFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    return 20;
}
} // namespace plvq
