/*
 * A fixed 400 by 220 panel that paints "settings" centred on the scheme's background and offers a
 * close button.
 */
#include "ui/editor/SettingsPagePlaceholder.h"

#include "frame/ColourKeys.h"
#include "ui/toolkit/PluginEditor.h"

SettingsPagePlaceholder::SettingsPagePlaceholder(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    setName("SettingsPage");
    addAndMakeVisible(closeButton);
    closeButton.onClick = [this]
    {
        if (auto* owner = getPluginEditor())
            owner->hideModalOverlay();
        if (auto* parent = getParentComponent())
            parent->removeChildComponent(this);
    };
    setSize(400, 220);
}

SettingsPagePlaceholder::~SettingsPagePlaceholder() = default;

void SettingsPagePlaceholder::paint(juce::Graphics& g)
{
    g.fillAll(getSchemeColour(plvq::idBackgroundMiddle));
    g.setColour(getSchemeColour(plvq::idTextMain));
    g.setFont(15.0f);
    g.drawText("settings", getLocalBounds(), juce::Justification::centred, false);
}

void SettingsPagePlaceholder::resized()
{
    closeButton.setBounds(getWidth() - 64, 8, 56, 20);
}
