/*
 * Shows the current preset's name in a label over a rounded bar, with the label's text bound to
 * the "progname" property of the "params" tree, so renaming in the label writes through the
 * editor's undo manager.
 */
#include "ui/editor/PresetSection.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "ui/toolkit/PluginEditor.h"

PresetSection::PresetSection(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    setName("PresetSection");
    addAndMakeVisible(nameLabel);
    nameLabel.setText("Preset Name", juce::dontSendNotification);
    nameLabel.setTooltip("The name of the current preset. Click to rename. This name is used when adding presets to "
                         "the presets menu.");
    nameLabel.setFont(juce::Font(15.0f).withTypefaceStyle("Regular"));
    nameLabel.setJustificationType(juce::Justification::centredLeft);
    nameLabel.setBorderSize(juce::BorderSize<int>(1, 2, 1, 2));
    nameLabel.setColour(juce::Label::backgroundColourId, juce::Colour(0x00ffffffu));
    nameLabel.setColour(juce::Label::textColourId, getSchemeColour(plvq::idPresetText));
    setInterceptsMouseClicks(false, true);

    paramsTree = getPluginTree(plvq::idParams);
    // Without an editor or a valid "params" tree the label is left unbound and keeps showing
    // "Preset Name".
    if (editor != nullptr && paramsTree.isValid())
        nameLabel.getTextValue().referTo(paramsTree.getPropertyAsValue(plvq::idProgName, editor->getUndoManager()));
    setSize(defaultWidth, defaultHeight);
}

PresetSection::~PresetSection() = default;

void PresetSection::paint(juce::Graphics& g)
{
    g.setColour(getSchemeColour(plvq::idPresetBackground));
    g.fillRoundedRectangle(44.0f, 0.0f, static_cast<float>(getWidth() - 44), 20.0f, 4.0f);
}

void PresetSection::resized()
{
    // At the default width of 280 the label spans x 60 to 224, inside the bar that paint draws
    // from x 44.
    nameLabel.setBounds(60, 2, getWidth() - 116, 16);
}
