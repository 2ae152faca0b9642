/*
 * Fills the page with the scheme's bottom background colour and draws its name, lower-cased and
 * centred.
 */
#include "ui/sound/SoundEditorPage.h"

#include "frame/ColourKeys.h"

SoundEditorPage::SoundEditorPage(plvq::PluginEditor* editor, const juce::String& pageName)
    : plvq::PluginComponent(editor)
{
    setName(pageName);
}

void SoundEditorPage::paint(juce::Graphics& g)
{
    g.fillAll(getSchemeColour(plvq::idBackgroundBottom));
    // The main text colour at 40% of its alpha, so the name reads faintly.
    g.setColour(getSchemeColour(plvq::idTextMain).withMultipliedAlpha(0.4f));
    g.setFont(juce::Font("NQBook", 13.0f, juce::Font::plain));
    g.drawText(getName().toLowerCase(), getLocalBounds(), juce::Justification::centred, false);
}
