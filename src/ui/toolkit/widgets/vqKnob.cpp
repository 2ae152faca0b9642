/*
 * Draws the knob and turns mouse input into values. mouseDown records the pointer and starts
 * dragValue from the current value, and mouseDrag adds ValueGestures deltas to it and sets the
 * snapped result. The wheel goes through ValueGestures::moveByWheel, and a double click opens the
 * popup value editor. paint reads only the public state (title, unit, marks, zero position) and
 * the mixed flag, which setMixedValues keeps in step with the value label.
 */
#include "ui/toolkit/widgets/vqKnob.h"

#include "frame/ColourKeys.h"
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/SchemeColour.h"
#include "ui/toolkit/popups/PopupValueEditor.h"
#include "ui/toolkit/TextFit.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
juce::Font knobFont()
{
    // One font for the value label, unit and title, so that layOutTitle measures the title in the
    // font paint draws it in.
    return juce::Font(plvq::LookNFeel::embeddedTypefaceName, 13.0f, juce::Font::plain);
}

juce::Point<float> pointAt(juce::Point<float> centre, float angle, float radius)
{
    // Sine for x and minus cosine for y because screen y grows downward: angle 0 gives (cx, cy -
    // r), straight up.
    return { centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle) };
}
} // namespace

vqKnob::vqKnob(const juce::String& name)
    : juce::Slider(name)
{
    setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    // No slider text box: the value is shown in valueLabel, a child placed by resized.
    setTextBoxStyle(juce::Slider::NoTextBox, false, 80, 20);
    setRange(0.0, 1.0, 0.0);
    setSize(600, 400);
    valueLabel.setFont(knobFont());
    valueLabel.setBorderSize(juce::BorderSize<int>(0));
    valueLabel.setJustificationType(juce::Justification::centred);
    valueLabel.addListener(this);
    // The label passes clicks through, so presses and double clicks on it reach the knob.
    valueLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(valueLabel);
    titleText = name;
}

vqKnob::~vqKnob()
{
    valueLabel.removeListener(this);
}

void vqKnob::mouseDown(const juce::MouseEvent& event)
{
    lastMousePosition = event.getPosition();
    // dragValue is never clamped, although setValue clamps the value: from 0.9 a drag of +0.3
    // leaves dragValue at 1.2 and the value at 1, and dragging back 0.1 still leaves the value at
    // 1.
    dragValue = static_cast<float>(getValue());
    pressed = true;
    repaint();
}

void vqKnob::mouseDrag(const juce::MouseEvent& event)
{
    if (! isEnabled()) // false also when an ancestor is disabled
        return;
    const auto position = event.getPosition();
    const bool fine = event.mods.isCtrlDown();
    const float delta = plvq::ValueGestures::dragDelta(lastMousePosition, position, fine);
    // Updated before the zero check, so each delta is measured from the latest position.
    lastMousePosition = position;
    if (delta == 0.0f)
        return;
    dragValue += delta;
    // The mode picked here is passed on, but this class's snapValue does not look at it.
    setValue(snapValue(dragValue, fine ? velocityDrag : absoluteDrag), juce::sendNotification);
}

void vqKnob::mouseUp(const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

void vqKnob::mouseDoubleClick(const juce::MouseEvent&)
{
    if (! isEnabled())
        return;
    // Without an enclosing editor there is nowhere to open the popup.
    auto* parent = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (parent == nullptr)
        return; // every knob of the product sits inside the editor; elsewhere there is no box
    // The popup's title joins the title and the unit; it is placed over the knob, in the editor's
    // coordinates.
    PopupValueEditor::show(titleText + " " + unitText, valueLabel.getText(),
                           parent->getLocalArea(this, getLocalBounds()), parent, nullptr, &valueLabel);
}

void vqKnob::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    plvq::ValueGestures::moveByWheel(*this, event, wheel, lastWheelTime);
}

double vqKnob::snapValue(double attemptedValue, juce::Slider::DragMode)
{
    return plvq::ValueGestures::snapWhileShiftHeld(attemptedValue, scaleMarks);
}

void vqKnob::labelTextChanged(juce::Label*) {}

void vqKnob::borderlessPopupClosed(BorderlessPopup*) {}

void vqKnob::setMixedValues(bool shouldBeMixed)
{
    // An unchanged state returns early, without a label update or a repaint.
    if (mixed == shouldBeMixed)
        return;
    mixed = shouldBeMixed;
    valueLabel.setText(mixed ? juce::String("...") : valueText, juce::dontSendNotification);
    repaint();
}

float vqKnob::angleForPosition(float position) noexcept
{
    // Position 0 gives -120 degrees, 0.5 gives 0 (12 o'clock) and 1 gives +120 degrees.
    return position * (arcEndAngle - arcStartAngle) + arcStartAngle;
}

void vqKnob::resized()
{
    juce::Slider::resized();
    // A knob shorter than the label leaves the label where it was; otherwise it sits centred at
    // the bottom: width 50 puts it at x = (50 - 38) / 2 = 6.
    if (getHeight() >= valueLabelHeight)
        valueLabel.setBounds((getWidth() - valueLabelWidth) / 2, getHeight() - valueLabelHeight, valueLabelWidth,
                             valueLabelHeight);
}

juce::GlyphArrangement vqKnob::layOutTitle(const juce::String& title, float width, float height)
{
    juce::GlyphArrangement glyphs;
    // A single line, squeezed horizontally to no less than minimumTitleScale of its width.
    glyphs.addFittedText(knobFont(), title, 0.0f, 0.0f, width, height, juce::Justification::centred, 1,
                         minimumTitleScale);
    return glyphs;
}

void vqKnob::paint(juce::Graphics& g)
{
    const bool enabled = isEnabled();
    // A disabled knob's text is drawn at alpha 127, about half.
    const auto textColour = plvq::getSchemeColour(this, plvq::idTextMain).withAlpha(static_cast<juce::uint8>(enabled ? 255 : 127));
    valueLabel.setColour(juce::Label::textColourId, textColour);

    const float top = titleText.isNotEmpty() ? 9.0f : 0.0f;
    // A title takes the top 9 px, so a titled knob's centre is at y 29 and an untitled one's at y
    // 20.
    const juce::Point<float> centre(static_cast<float>(getWidth()) / 2.0f, top + 20.0f);
    const double span = getMaximum() - getMinimum();
    // An empty range gives position 0 instead of dividing by zero.
    const auto position = span > 0.0 ? static_cast<float>((getValue() - getMinimum()) / span) : 0.0f;
    const float valueAngle = angleForPosition(position);

    const auto railColour = plvq::getSchemeColour(this, plvq::idBackgroundBottom);
    g.setColour(railColour);
    juce::Path rail;
    rail.addCentredArc(centre.x, centre.y, railRadius, railRadius, 0.0f, arcStartAngle, arcEndAngle, true);
    g.strokePath(rail, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    for (const auto& mark : scaleMarks)
    {
        // Only levels 0 and 1 are drawn, and marks that are not finite or lie outside 0..1 (give
        // or take 0.0001) are skipped.
        if (mark.level > 1 || ! std::isfinite(mark.value) || mark.value < -0.0001f || mark.value > 1.0001f)
            continue;
        const float angle = angleForPosition(mark.value);
        const bool major = mark.level == 0;
        g.drawLine({ pointAt(centre, angle, 12.0f), pointAt(centre, angle, major ? 17.0f : 16.0f) },
                   major ? 1.5f : 0.75f);
    }

    if (! mixed)
    {
        const float zeroAngle = angleForPosition(zeroPosition);
        juce::Path arc;
        // The arc runs from whichever angle is smaller, so it grows to either side of the zero
        // position: zero 0.5 and value 0.25 give an arc from -60 to 0 degrees.
        arc.addCentredArc(centre.x, centre.y, valueRadius, valueRadius, 0.0f, juce::jmin(zeroAngle, valueAngle),
                          juce::jmax(zeroAngle, valueAngle), true);
        g.setColour(plvq::getSchemeColour(this, enabled ? plvq::idSelectionMain : plvq::idSelectionDisabled));
        g.strokePath(arc, juce::PathStrokeType(3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }

    g.setColour(textColour);
    g.setFont(knobFont());
    // A band 38 px tall from the top offset, so the unit text is centred about 1 px above the
    // knob's centre.
    plvq::TextFit::drawText(g, *this, unitText, juce::Rectangle<float>(0.0f, top, static_cast<float>(getWidth()), 38.0f),
                            juce::Justification::centred, false);
    if (titleText.isNotEmpty())
    {
        // The title band takes the full width at y 0, 12 px tall, or less on a shorter knob.
        const juce::Rectangle<float> titleArea(static_cast<float>(getWidth()), static_cast<float>(juce::jmin(getHeight(), 12)));
        plvq::TextFit::drawArrangement(g, *this, layOutTitle(titleText, titleArea.getWidth(), titleArea.getHeight()),
                                       titleText, knobFont(), titleArea);
    }

    // The dot sits on the value arc's radius and is left out while disabled or mixed.
    if (enabled && ! mixed)
    {
        const float diameter = pressed ? 8.0f : 7.0f;
        g.setColour(plvq::getSchemeColour(this, plvq::idHandle));
        g.fillEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(pointAt(centre, valueAngle, valueRadius)));
    }
}
