/*
 * Draws a label whose too-wide text loses characters at the front instead of the end. fitText
 * measures candidate tails in the label's font; paint asks it for the text and draws it flush
 * right whenever it was shortened.
 */
#include "ui/toolkit/widgets/LabelLeftEllipses.h"

#include "ui/toolkit/LookNFeel.h"

#include <cmath>

juce::String LabelLeftEllipses::fitText(const juce::String& text, const juce::Font& font, float available,
                                        bool& shortened)
{
    shortened = false;
    // Measured width is rounded up before comparing; texts of zero or one character are never
    // shortened.
    if (std::ceil(font.getStringWidthFloat(text)) <= available || text.length() < 2)
        return text;

    // Half a pixel of slack is added to the width of the dots.
    const auto dots = font.getStringWidthFloat("..") + 0.5f;
    // Each pass drops one more leading character, so the first tail that fits is the longest; if
    // even the last character does not fit, the full text comes back unflagged.
    for (int i = 1; i < text.length(); ++i)
    {
        const auto tail = text.substring(i);
        if (font.getStringWidthFloat(tail) + dots <= available)
        {
            shortened = true;
            return ".." + tail;
        }
    }
    return text;
}

void LabelLeftEllipses::paint(juce::Graphics& g)
{
    auto& laf = getLookAndFeel();
    g.fillAll(findColour(backgroundColourId));

    // While the editor is open it shows the text; only the frame is drawn here.
    if (isBeingEdited())
    {
        if (isEnabled())
            g.setColour(findColour(outlineColourId));
    }
    else
    {
        const auto alpha = isEnabled() ? 1.0f : 0.5f;
        const auto labelFont = laf.getLabelFont(*this);
        g.setFont(labelFont);
        g.setColour(findColour(textColourId).withMultipliedAlpha(alpha));

        const auto textArea = getBorderSize().subtractedFrom(getLocalBounds());
        bool shortened = false;
        // Ligatures are applied before measuring, so the width checked is that of the text drawn.
        const auto shown = fitText(plvq::applyLigatures(getText()), labelFont, static_cast<float>(textArea.getWidth()),
                                   shortened);
        g.drawFittedText(shown, textArea, shortened ? juce::Justification(juce::Justification::right)
                                                    : getJustificationType(),
                         1, getMinimumHorizontalScale());
        g.setColour(findColour(outlineColourId).withMultipliedAlpha(alpha));
    }

    g.drawRect(getLocalBounds());
}
