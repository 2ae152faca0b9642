#include "ui/toolkit/widgets/VerticalLabel.h"
#include "ui/toolkit/TextFit.h"

namespace plvq
{
VerticalLabel::~VerticalLabel() = default;

void VerticalLabel::paint(juce::Graphics& g)
{
    const auto colour = findColour(juce::Label::textColourId);
    const auto factor = isEnabled() ? 1.0f : 0.5f; // isEnabled is false when any ancestor is disabled
    const auto alpha = juce::jmin(255, juce::roundToInt((float) colour.getAlpha() * factor));
    g.setColour(colour.withAlpha((juce::uint8) alpha));
    g.setFont(getFont());
    juce::Graphics::ScopedSaveState saved(g);
    // (x, y) -> (width - y, x): the text reads top to bottom.
    const juce::AffineTransform turn(0.0f, -1.0f, (float) getWidth(), 1.0f, 0.0f, 0.0f);
    g.addTransform(turn);
    // A caption longer than the label ("OUTPUT" beside a short panel) is narrowed, not cut off.
    TextFit::drawFittedText(g, *this, getText(), { 0, 0, getHeight(), getWidth() }, juce::Justification::centred, 1,
                            minimumScale, turn);
}
} // namespace plvq
