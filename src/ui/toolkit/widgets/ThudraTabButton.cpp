/*
 * Draws a tab button: a rounded shape, with corners squared where the tab joins a neighbour, and
 * an upper-case caption in the embedded typeface. getShapeBounds, getCaptionFont and
 * getCaptionRoom are shared by paint and getCaptionFitScale, the latter reporting how far a
 * horizontal caption must shrink to fit the pressed shape, which is the narrowest. A horizontal
 * tab draws its caption at captionScale, centred at its offset when it fits there, otherwise
 * centred in the free room and shrunk; other orientations turn the caption a quarter turn.
 */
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
    // Untoggled shapes shrink: 2 px pressed, 1 px hovered, 1.5 px otherwise. Halving the size caps
    // each inset, so the shape never turns inside out.
    const float inset = isDown() ? 2.0f : (isOver() ? 1.0f : 1.5f);
    return bounds.reduced(juce::jmin(inset, bounds.getWidth() / 2.0f), juce::jmin(inset, bounds.getHeight() / 2.0f));
}

float ThudraTabButton::getCaptionHeight() const
{
    const auto side = static_cast<float>(orientation == 0 ? getHeight() : getWidth());
    // 7/12 of the side across the caption: a 24 px tall horizontal tab gets a 14 px font. The
    // limits keep the height positive on zero sizes.
    return juce::jlimit(0.1f, 10000.0f, side * 7.0f / 12.0f);
}

juce::Font ThudraTabButton::getCaptionFont() const
{
    return juce::Font(plvq::LookNFeel::embeddedTypefaceName, getCaptionHeight(), juce::Font::plain)
        .withExtraKerningFactor(0.03f);
}

juce::Range<float> ThudraTabButton::getCaptionRoom(juce::Rectangle<float> shape) const
{
    const float low = shape.getX() + captionMargin;
    // The room never reaches into the reserved strip at the right edge.
    const float high = juce::jmin(shape.getRight() - captionMargin, static_cast<float>(getWidth()) - reservedRight);
    // When the far end falls below the start, the room is empty instead of reversed.
    return { low, juce::jmax(low, high) };
}

float ThudraTabButton::getCaptionFitScale() const
{
    // Turned captions are never scaled.
    if (orientation != 0)
        return 1.0f;
    const auto bounds = getLocalBounds().toFloat();
    // The pressed shape, inset by 2 px, is the narrowest of all states, so a scale that fits it
    // fits every state.
    const auto pressed = bounds.reduced(juce::jmin(2.0f, bounds.getWidth() / 2.0f),
                                        juce::jmin(2.0f, bounds.getHeight() / 2.0f));
    const float natural = getCaptionFont().getStringWidthFloat(getButtonText().toUpperCase());
    const float room = getCaptionRoom(pressed).getLength();
    if (!(natural > room))
        return 1.0f;
    // Example: 100 px of caption in 80 px of room gives 0.8, but never below minimumCaptionScale.
    return juce::jmax(minimumCaptionScale, room / natural);
}

void ThudraTabButton::paint(juce::Graphics& g)
{
    const bool toggled = getToggleState();
    const auto shape = getShapeBounds();
    const bool left = isConnectedOnLeft(), right = isConnectedOnRight();
    const bool top = isConnectedOnTop(), bottom = isConnectedOnBottom();

    juce::Path outline;
    // Each corner is rounded only when neither of its two sides is connected.
    outline.addRoundedRectangle(shape.getX(), shape.getY(), shape.getWidth(), shape.getHeight(), 6.0f, 6.0f,
                                ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));
    g.setColour(plvq::getSchemeColour(this, toggled ? plvq::idBackgroundTop : plvq::idBackgroundMiddle));
    g.fillPath(outline);

    const auto textColour = plvq::getSchemeColour(this, plvq::idTextMain);
    // Untoggled captions are drawn at alpha 0xB3.
    g.setColour(toggled ? textColour : textColour.withAlpha(static_cast<juce::uint8>(0xB3)));
    auto font = getCaptionFont();
    const auto caption = getButtonText().toUpperCase();
    if (orientation == 0)
    {
        // At the row's size; centred where the offset puts it when it fits there; otherwise
        // centred in the room between the tab's ends (less a margin) and the reserved edge, drawn
        // smaller (never narrowed) to fit it.
        const auto fullHeight = font.getHeight();
        font = font.withHeight(fullHeight * juce::jlimit(minimumCaptionScale, 1.0f, captionScale));
        auto area = shape + textOffset;
        const auto room = getCaptionRoom(shape);
        const float natural = font.getStringWidthFloat(caption);
        const float centre = area.getCentreX();
        // Checked on each side separately, since the offset may put the centre off the room's
        // middle.
        if (natural / 2.0f > centre - room.getStart() || natural / 2.0f > room.getEnd() - centre)
        {
            area = juce::Rectangle<float>(room.getStart(), area.getY(), room.getLength(), area.getHeight());
            // The font shrinks by width over natural, but no further than minimumCaptionScale of
            // the full height: 120 px in 90 px gives three quarters of the current height.
            if (natural > area.getWidth() && natural > 0.0f)
                font = font.withHeight(juce::jmax(fullHeight * minimumCaptionScale,
                                                  font.getHeight() * area.getWidth() / natural));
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
    // Width and height swap, so the caption is laid out along the tab's height.
    const juce::Rectangle<float> turned(shape.getX() + textOffset.x, shape.getY() + textOffset.y, shape.getHeight(),
                                        shape.getWidth());
    plvq::TextFit::drawText(g, *this, caption, turned, juce::Justification::centred, false, turn);
}
