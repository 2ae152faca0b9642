/*
 * Draws only the word "detector", centred in the main text colour at half opacity; it has no
 * children and handles no input.
 */
#include "ui/editor/DetectorPane.h"

#include "frame/ColourKeys.h"

DetectorPane::DetectorPane(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    setName("DetectorPane");
}

DetectorPane::~DetectorPane() = default;

void DetectorPane::paint(juce::Graphics& g)
{
    g.setColour(getSchemeColour(plvq::idTextMain).withMultipliedAlpha(0.5f));
    g.setFont(15.0f);
    g.drawText("detector", getLocalBounds(), juce::Justification::centred, false);
}
