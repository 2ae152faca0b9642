/*
 * Paints a vertical ruler: a background over the tick area, ticks with their labels from
 * rulerTicks placed through the axis, the value label's strip when it shows, and a line down the
 * right edge. paint recomputes the three zones on every call, so they match the current size only
 * after a paint. drawTick maps a value to a position with the axis, then shifts it by the vertical
 * offset between this ruler and the reference component, because the axis gives positions in that
 * component's pixels.
 */
#include "ui/toolkit/widgets/AxisRulerSlider.h"

#include "frame/ColourKeys.h"
#include "ui/toolkit/SchemeColour.h"
#include "ui/toolkit/graph/GraphMaths.h"
#include "ui/toolkit/TextFit.h"

#include <cmath>

AxisRulerSlider::AxisRulerSlider()
{
    addChildComponent(valueLabel);
}

AxisRulerSlider::~AxisRulerSlider() = default;

void AxisRulerSlider::resized()
{
    // The value label is at most 16 px tall and sits at the bottom, over the full width.
    const auto h = juce::jmin(getHeight(), 16);
    valueLabel.setBounds(0, getHeight() - h, getWidth(), h);
}

float AxisRulerSlider::getTickAreaHeight() const
{
    // The tick area ends at the label's top, clamped at 0 for a label above the component.
    return valueLabel.isVisible() ? (float) juce::jmax(0, valueLabel.getY()) : (float) getHeight();
}

void AxisRulerSlider::paint(juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto fullHeight = (float) getHeight();
    const auto areaHeight = getTickAreaHeight();
    if (valueLabel.isVisible())
        valueLabel.setColour(juce::Label::textColourId, plvq::getSchemeColour(this, plvq::idTextMain));
    g.setColour(plvq::getSchemeColour(this, plvq::idDispBackground));
    g.fillRect(0.0f, 0.0f, w, areaHeight);

    if (axis != nullptr)
    {
        // Ticks stay in the tick area: the value label's area is filled over them below anyway.
        const juce::Graphics::ScopedSaveState saved(g);
        g.reduceClipRegion(juce::Rectangle<float>(w, areaHeight).getSmallestIntegerContainer());
        g.setColour(plvq::getSchemeColour(this, plvq::idDispRuler));
        const auto span = axis->maxValue - axis->minValue;
        // For example, values 0 to 100 drawn from position 300 to 0 give 3 px per unit; a zero
        // span gives 0 and so avoids a division by zero.
        const auto pixelsPerUnit = span != 0.0f ? std::abs(axis->startPosition - axis->endPosition) / span : 0.0f;
        for (const auto& tick : plvq::rulerTicks(axis->minValue, axis->maxValue, pixelsPerUnit))
            drawTick(g, tick.value, tick.label, tick.length);
    }

    // With a height of 200 the zones are 0–20, 20–180 and 180–200; below 40 px the middle zone
    // gets a negative height.
    bottomZone = { 0.0f, fullHeight - 20.0f, w, 20.0f };
    middleZone = { 0.0f, 20.0f, w, fullHeight - 40.0f };
    topZone = { 0.0f, 0.0f, w, 20.0f };

    if (valueLabel.isVisible())
    {
        g.setColour(plvq::getSchemeColour(this, plvq::idBackgroundTop));
        g.fillRect(valueLabel.getBounds());
    }
    g.setColour(plvq::getSchemeColour(this, plvq::idDispRuler));
    g.drawLine(w, 0.0f, w, fullHeight);
}

void AxisRulerSlider::drawTick(juce::Graphics& g, const float& value, const juce::String& label, const float& length)
{
    if (axis == nullptr)
        return;
    auto y = axis->toPosition(value);
    // For example, with the ruler at y 10 and the reference at y 30 in the same parent, a value at
    // 50 in the reference is drawn at 70 here.
    if (referenceComponent != nullptr)
        y -= (float) (getY() - referenceComponent->getY());
    const auto w = (float) getWidth();
    g.drawLine(w - length, y, w, y, 0.5f);
    if (label.isNotEmpty())
    {
        // A label hangs below its tick; the last one at the bottom of the tick area would be cut
        // there, so it stands above its tick instead, whole and clear of it.
        constexpr float labelHeight = 12.0f;
        // With a tick area of 100, a tick at 95 would put its label at 95–107, so the label goes
        // to 83–95 instead.
        const auto top = y + labelHeight > getTickAreaHeight() ? y - labelHeight : y;
        g.setFont(juce::Font("NQBook", 10.0f, juce::Font::plain));
        plvq::TextFit::drawText(g, *this, label, juce::Rectangle<float>(0.5f, top, w - 1.0f, labelHeight),
                                juce::Justification::left, true);
    }
}
