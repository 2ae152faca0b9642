/*
 * Adds a zoom label and a zoom menu to a value ruler. zoomValue is listened to from construction
 * to destruction, a menu choice writes it, and each change refreshes the label and repaints.
 */
#include "ui/sound/SampleValueAxis.h"

#include <cmath>

namespace plvq
{
SampleValueAxis::SampleValueAxis()
{
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setFont (juce::Font ("NQBook", 13.0f, juce::Font::plain));
    valueLabel.setBorderSize (juce::BorderSize<int> (0));
    valueLabel.setInterceptsMouseClicks (false, false);
    setSize (200, 20);
    // Registered here and removed in the destructor, so valueChanged runs for every change of the
    // bound zoom.
    zoomValue.addListener (this);
}

SampleValueAxis::~SampleValueAxis()
{
    zoomValue.removeListener (this);
}

juce::String SampleValueAxis::zoomText (const juce::var& zoom)
{
    const auto factor = (double) zoom;
    // Non-finite zooms show 0; others are clamped to ±1e6 and truncated, so 1.5 shows "1x" and a
    // void var "0x".
    return juce::String (std::isfinite (factor) ? (int) juce::jlimit (-1.0e6, 1.0e6, factor) : 0) + "x";
}

juce::PopupMenu SampleValueAxis::createZoomMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Waveform Zoom");
    for (const int factor : { 1, 2, 4, 8 })
        menu.addItem (factor, juce::String (factor) + "x");
    return menu;
}

void SampleValueAxis::applyZoomMenuResult (int result)
{
    if (result != 0)
        zoomValue = (double) result;
}

void SampleValueAxis::mouseDown (const juce::MouseEvent&)
{
    // The menu closes asynchronously, so the callback checks the pointer in case the ruler was
    // deleted in the meantime.
    juce::Component::SafePointer<SampleValueAxis> safeThis (this);
    createZoomMenu().showMenuAsync (juce::PopupMenu::Options().withParentComponent (getParentComponent()).withMousePosition(),
                                    [safeThis] (int result) {
                                        if (safeThis != nullptr)
                                            safeThis->applyZoomMenuResult (result);
                                    });
}

void SampleValueAxis::valueChanged (juce::Value& value)
{
    if (! zoomTextShown)
    {
        // With the text turned off the label is emptied and hidden, but the ruler still repaints
        // for the new zoom.
        valueLabel.setText ({}, juce::dontSendNotification);
        valueLabel.setVisible (false);
    }
    else
    {
        const auto text = zoomText (value.getValue());
        valueLabel.setText (text, juce::dontSendNotification);
        valueLabel.setVisible (text.isNotEmpty());
    }
    repaint();
}
} // namespace plvq
