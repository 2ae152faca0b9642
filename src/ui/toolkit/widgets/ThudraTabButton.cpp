#include "ui/toolkit/widgets/ThudraTabButton.h"

#include "frame/ColourKeys.h"
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/SchemeColour.h"
#include "ui/toolkit/TextFit.h"

ThudraTabButton::ThudraTabButton(const juce::String& caption) : juce::TextButton(caption)
{
    setSize(600, 400);
}

ThudraTabButton::~ThudraTabButton() = default;

juce::Rectangle<float> ThudraTabButton::getShapeBounds() const
{
    const auto bounds = getLocalBounds().toFloat();
    if (getToggleState())
        return bounds;
    const float inset = isDown() ? 2.0f : (isOver() ? 1.0f : 1.5f);
    return bounds.reduced(juce::jmin(inset, bounds.getWidth() / 2.0f), juce::jmin(inset, bounds.getHeight() / 2.0f));
}

float ThudraTabButton::getCaptionHeight() const
{
    const auto side = static_cast<float>(orientation == 0 ? getHeight() : getWidth());
    return juce::jlimit(0.1f, 10000.0f, side * 7.0f / 12.0f);
}

void ThudraTabButton::paint(juce::Graphics& g)
{
    const bool toggled = getToggleState();
    const auto shape = getShapeBounds();
    const bool left = isConnectedOnLeft(), right = isConnectedOnRight();
    const bool top = isConnectedOnTop(), bottom = isConnectedOnBottom();

    juce::Path outline;
    outline.addRoundedRectangle(shape.getX(), shape.getY(), shape.getWidth(), shape.getHeight(), 6.0f, 6.0f,
                                ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
    g.setColour(plvq::getSchemeColour(this, toggled ? plvq::idBackgroundTop : plvq::idBackgroundMiddle));
    g.fillPath(outline);

    const auto textColour = plvq::getSchemeColour(this, plvq::idTextMain);
    g.setColour(toggled ? textColour : textColour.withAlpha(static_cast<juce::uint8>(0xB3)));
    auto font = juce::Font(plvq::LookNFeel::embeddedTypefaceName, getCaptionHeight(), juce::Font::plain)
                    .withExtraKerningFactor(0.03f);
    const auto caption = getButtonText().toUpperCase();
    if (orientation == 0)
    {
        // Centred where the offset puts it when it fits there; otherwise centred in the room
        // between the tab's ends (less a margin) and the reserved edge, drawn smaller (never
        // narrowed) to fit it.
        auto area = shape + textOffset;
        const float low = shape.getX() + captionMargin;
        const float high = juce::jmin(shape.getRight() - captionMargin, static_cast<float>(getWidth()) - reservedRight);
        const float natural = font.getStringWidthFloat(caption);
        const float centre = area.getCentreX();
        if (natural / 2.0f > centre - low || natural / 2.0f > high - centre)
        {
            area = juce::Rectangle<float>(low, area.getY(), juce::jmax(0.0f, high - low), area.getHeight());
            if (natural > area.getWidth() && natural > 0.0f)
                font = font.withHeight(font.getHeight() * juce::jmax(minimumCaptionScale, area.getWidth() / natural));
        }
        g.setFont(font);
        plvq::TextFit::drawText(g, *this, caption, area, juce::Justification::centred, true);
        return;
    }
    g.setFont(font);
    juce::Graphics::ScopedSaveState state(g);
    // (x, y) -> (width - y, x): the caption reads from top to bottom.
    const juce::AffineTransform turn(0.0f, -1.0f, static_cast<float>(getWidth()), 1.0f, 0.0f, 0.0f);
    g.addTransform(turn);
    const juce::Rectangle<float> turned(shape.getX() + textOffset.x, shape.getY() + textOffset.y, shape.getHeight(),
                                        shape.getWidth());
    plvq::TextFit::drawText(g, *this, caption, turned, juce::Justification::centred, false, turn);
}
