/*
 * Draws one chooser row: an optional highlight, a clipped miniature of the stored response in the
 * left 32 px, and the lower-case name beside it.
 */
#include "ui/toolkit/filters/FilterChooserEntry.h"

#include "frame/ColourKeys.h"
#include "ui/toolkit/SchemeColour.h"
#include "ui/toolkit/TextFit.h"

FilterChooserEntry::FilterChooserEntry() = default;

FilterChooserEntry::~FilterChooserEntry() = default;

void FilterChooserEntry::resized()
{
    // Vertical value axis: with a 24 px row, +12 dB maps to y 0, 0 dB to y 12 and -12 dB to y 24.
    responseAxis.startPosition = (float) getHeight();
    responseAxis.endPosition = 0.0f;
    responseAxis.update();
}

void FilterChooserEntry::paint(juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto text = plvq::getSchemeColour(this, plvq::idPopupText);
    if (highlighted)
    {
        g.setColour(plvq::getSchemeColour(this, plvq::idSelectionList));
        g.fillRoundedRectangle(2.0f, 2.0f, juce::jmax(w - 4.0f, 0.0f), juce::jmax(h - 4.0f, 0.0f), 5.0f);
    }

    const auto pw = juce::jmin(w, 32.0f);
    const juce::Rectangle<float> preview { 2.0f, 2.0f, juce::jmax(pw - 4.0f, 0.0f), juce::jmax(h - 4.0f, 0.0f) };
    {
        juce::Graphics::ScopedSaveState saved(g);
        juce::Path clip;
        clip.addRoundedRectangle(preview, 5.0f);
        g.reduceClipRegion(clip);

        const auto n = (int) response.size();
        if (n > 0)
        {
            // A copy is converted so that the stored response keeps its own units for the next
            // paint.
            std::vector<float> y(response);
            responseAxis.valuesToPositions(y.data(), y.data(), n);
            juce::Path curve;
            curve.startNewSubPath(1.0f, y.front());
            // Points are spread over the preview width: with 100 points and a 28 px preview, point
            // i sits at x = 0.28 * i.
            for (int i = 0; i < n; ++i)
                curve.lineTo((float) i * preview.getWidth() / (float) n, y[(size_t) i]);
            // The curve runs past both sides and the fill closes below the bottom, outside the
            // clip, so the clipped shape shows no edge other than the curve.
            curve.lineTo(preview.getWidth() + 3.0f, y.back());
            const auto outline = curve;
            curve.lineTo(preview.getWidth() + 3.0f, preview.getHeight() + 3.0f);
            curve.lineTo(1.0f, preview.getHeight() + 3.0f);
            curve.closeSubPath();
            g.setColour(text.withAlpha((juce::uint8) 0x3f));
            g.fillPath(curve);
            g.setColour(text);
            g.strokePath(outline, juce::PathStrokeType(0.75f));
        }
    }
    g.setColour(text);
    g.drawRoundedRectangle(preview, 5.0f, 0.75f);
    g.setFont(juce::Font("NQBook", 15.0f, juce::Font::plain));
    plvq::TextFit::drawText(g, *this, getDisplayText(), juce::Rectangle<float>(pw + 4.0f, 0.0f, w - pw, h),
                      juce::Justification::centredLeft, false);
}
