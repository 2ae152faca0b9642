#pragma once

#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/IconButtonVT.h"
#include "ui/toolkit/bound/RadioButtonGroupVT.h"
#include "ui/toolkit/bound/vqKnobVT.h"
#include "ui/toolkit/widgets/ComboBoxLargeItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The settings and information page, 480 x 250, that the main editor shows centred over its
    overlay. Left: the title, the build line with the credits, and buttons for the home page, the
    manual and the update check (all opened through the editor's UiServices, never through a
    shell). Right: this instance's MIDI channel and note range ("params"), and the user-wide
    settings of "globalparams": tooltips, selecting new layers, tails on preset switches, the
    default sample storage, the interface scale, the redraw rate and the colour scheme.

    The page keeps no copy of a setting: every write goes into the tree through the processor's
    undo manager, and the tree is what it shows. The scale and rate boxes show the stored value
    truncated to an integer; the box's change notification, which JUCE delivers asynchronously,
    writes the typed or shown value back clamped to 25..500 % or 1..250 per second, so an
    out-of-range value from the settings file is mended as soon as a page exists. The scheme box
    writes only a scheme the user picked from its list that differs from the stored one: refilling
    the list never writes a passing name, which would make the editor rebuild itself.

    The editor given to the constructor must outlive the page. Message thread only; pixels. */
class GlobalSettingsPane : public juce::Component,
                           public plvq::PluginComponent,
                           public juce::Button::Listener,
                           public juce::Slider::Listener,
                           public juce::ComboBox::Listener
{
public:
    explicit GlobalSettingsPane(plvq::PluginEditor* editor);
    ~GlobalSettingsPane() override;

    /** Refills the colour-scheme list from the schemes folder and shows the stored scheme. */
    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    /** Shows a changed "guiscale", "guirate" or "guicolorscheme" in its box. */
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    /** Close, update check, manual, home page. */
    void buttonClicked(juce::Button* button) override;
    /** Nothing: the knobs write the tree themselves. */
    void sliderValueChanged(juce::Slider*) override {}
    /** Writes the scale, the rate or the picked scheme into "globalparams". */
    void comboBoxChanged(juce::ComboBox* box) override;

    /** Replaces every blank in the box's item texts by a thin space, keeping the ids. */
    static void useThinSpaces(juce::ComboBox* box);

    static constexpr int pageWidth = 480;
    static constexpr int pageHeight = 250;

    /** The missing manual's warning box. */
    static const juce::String manualMissingTitle;
    static const juce::String manualMissingMessage;

    // The children, in the order in which they are created and stacked (the first at the back).
    plvq::IconButtonVT closeButton { "X", juce::DrawableButton::ImageOnButtonBackground };
    juce::Label infoLabel;
    plvq::vqKnobVT midiChannelKnob { "channel" };
    plvq::vqKnobVT lowNoteKnob { "lo note" };
    plvq::vqKnobVT highNoteKnob { "hi note" };
    juce::Label midiSettingsLabel;
    plvq::RadioButtonGroupVT storageGroup;
    juce::ToggleButton tooltipsToggle { "show tooltips" };
    juce::TextButton updateButton { "check for updates.." };
    juce::TextButton manualButton { "view manual.." };
    juce::Label globalSettingsLabel;
    juce::ToggleButton selectLayersToggle { "select new layers" };
    juce::Label titleLabel;
    juce::TextButton homepageButton { "Vorquil homepage.." };
    juce::Label storageLabel;
    plvq::ComboBoxLargeItems scaleCombo;
    juce::Label scaleLabel;
    plvq::ComboBoxLargeItems rateCombo;
    juce::Label rateLabel;
    plvq::ComboBoxLargeItems schemeCombo;
    juce::Label schemeLabel;
    juce::ToggleButton presetTailsToggle { "preset switch tails" };

private:
    void setUpLabels();
    void setUpComboBoxes();
    void bindSettings();
    void applyColours();
    /** The text of a box, read as a number and clamped, set as the property with undo. */
    void writeTypedNumber(juce::ComboBox& box, const juce::Identifier& property, float lowest, float highest);
    void openManual();

    juce::ValueTree globalParams;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GlobalSettingsPane)
};
