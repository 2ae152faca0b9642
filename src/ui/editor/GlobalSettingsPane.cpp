/*
 * Builds the settings and information page: MIDI range knobs bound to the instance parameters,
 * toggles, a storage choice and three combo boxes bound to the global parameters node, plus link,
 * manual and close buttons. Properties flow from the tree to the combo boxes in
 * valueTreePropertyChanged and back in comboBoxChanged, both through asynchronous combo
 * notifications, so each write first checks for no change to end the round trip. The constructor
 * fills the combo items before rewriting them with thin spaces and binds settings last, so stored
 * values land on filled boxes. Closing hides the editor's overlay and detaches the page.
 */
#include "ui/editor/GlobalSettingsPane.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/ProductRanges.h"
#include "frame/RegularFile.h"
#include "frame/StandardRanges.h"
#include "ui/editor/GlobalSettingsRules.h"
#include "ui/toolkit/ColourScheme.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/VectorIcons.h"

// Shown by openManual when the manual path is not a regular file.
const juce::String GlobalSettingsPane::manualMissingTitle = "Manual pdf file not found.";
const juce::String GlobalSettingsPane::manualMissingMessage =
    "Please run the Thudra3 installer again to re-install the manual to right location.";

namespace
{
namespace layout
{
// Placed once: they do not follow the page's size.
const juce::Rectangle<int> title { 2, 8, 256, 25 };
const juce::Rectangle<int> info { 2, 29, 256, 146 };

// The two settings boxes on the right, with a 2-pixel gap of the page colour between them.
constexpr int boxWidth = 212;
// The MIDI box covers y 0 to 73 and the global box starts at y 76, leaving the 2-pixel gap at y 74
// and 75.
constexpr int midiBoxHeight = 74;
constexpr int globalBoxTop = 76;
} // namespace layout

// Default sans-serif family with a named style such as "Bold" and the given height.
juce::Font labelFont(float height, const juce::String& style)
{
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), style, height);
}

// Text set without notification and both editing modes off, so the labels only display.
void setUpLabel(juce::Label& label, const juce::String& text, const juce::Font& font, juce::Justification justification)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(font);
    label.setJustificationType(justification);
    label.setEditable(false, false);
}
} // namespace

// Order matters: combo items exist before useThinSpaces rewrites them and before bindSettings
// shows the stored scale and rate through setText.
GlobalSettingsPane::GlobalSettingsPane(plvq::PluginEditor* editor)
    : plvq::PluginComponent(editor), storageGroup(editor)
{
    // Children in stacking order, each with its tooltip.
    for (auto* child : std::initializer_list<juce::Component*> {
             &closeButton, &infoLabel, &midiChannelKnob, &lowNoteKnob, &highNoteKnob, &midiSettingsLabel,
             &storageGroup, &tooltipsToggle, &updateButton, &manualButton, &globalSettingsLabel,
             &selectLayersToggle, &titleLabel, &homepageButton, &storageLabel, &scaleCombo, &scaleLabel,
             &rateCombo, &rateLabel, &schemeCombo, &schemeLabel, &presetTailsToggle })
        addAndMakeVisible(child);

    closeButton.setTooltip("Close the info/preferences dialog.");
    midiChannelKnob.setTooltip("The midi channel to react to.");
    lowNoteKnob.setTooltip(
        "The lowest midi note to react to. Double-click to enter note names or midi numbers.");
    highNoteKnob.setTooltip(
        "The highest midi note to react to. \nDouble-click to enter note names or midi numbers.");
    tooltipsToggle.setTooltip("When enabled, tooltips are displayed for most controls if the mouse keeps "
                              "hovering over them for a while.");
    updateButton.setTooltip("Launch your default browser to check online whether a new version is online and "
                            "list the improvements of newer versions.");
    manualButton.setTooltip("Opens your default pdf reader application and loads the Thudra3 manual.");
    selectLayersToggle.setTooltip(
        "When new sound layers are created, select them right after creation/loading of a sample.");
    homepageButton.setTooltip("Display the Vorquil homepage (" + GlobalSettingsRules::makerDomain
                              + ") in your default browser.");
    storageLabel.setTooltip("Choose how newly loaded waveform data gets stored initially.");
    const juce::String scaleTip = "The scale at which to draw the user interface. On windows, tweaking this setting "
                                  "helps to work around scaling problems in various hosts. Changing the scale might "
                                  "lead to a bad window size. In that case reopen the plugin editor window. ";
    scaleCombo.setTooltip(scaleTip);
    scaleLabel.setTooltip(scaleTip);
    const juce::String rateTip = "The number of interface redraws per second. A slow computer might not be able to "
                                 "reach high rates. High refresh rates will only work well with small host audio "
                                 "buffer sizes.";
    rateCombo.setTooltip(rateTip);
    rateLabel.setTooltip(rateTip);
    schemeCombo.setTooltip("Choose from the included color schemes. Custom schemes can be created by "
                           "editing/renaming the xml scheme files inside the Thudra3 data folder.");
    presetTailsToggle.setTooltip("If enabled, already triggered sounds play to their ends when a new preset is "
                                 "loaded. \n*Note:* This uses more CPU and memory during switches.");

    setUpLabels();

    // The pane listens to its buttons, boxes and knobs; the destructor removes each of them again.
    for (auto* button : std::initializer_list<juce::Button*> { &closeButton, &updateButton, &manualButton,
                                                               &homepageButton })
        button->addListener(this);
    for (auto* box : { &scaleCombo, &rateCombo, &schemeCombo })
        box->addListener(this);
    for (auto* knob : { &midiChannelKnob, &lowNoteKnob, &highNoteKnob })
        knob->addListener(this);

    setUpComboBoxes();

    titleLabel.setText(GlobalSettingsRules::titleText(), juce::dontSendNotification);
    // The info text depends on the wrapper type stored in the instance parameters.
    infoLabel.setText(GlobalSettingsRules::infoText(getPluginTree(plvq::idParams).getProperty(plvq::idWrapperType)),
                      juce::dontSendNotification);
    titleLabel.setBounds(layout::title);
    infoLabel.setBounds(layout::info);

    // Opaque holds only because paint fills the whole area before drawing the boxes.
    setOpaque(true);
    setSize(pageWidth, pageHeight);

    closeButton.setImages(plvq::createCloseIcon(getSchemeColour(plvq::idButtonContent)).get());
    closeButton.imageInset = 1.0f;
    // Recomputes the image layout for the new inset and redraws.
    closeButton.resized();
    closeButton.repaint();

    useThinSpaces(&scaleCombo);
    useThinSpaces(&rateCombo);

    bindSettings();
    applyColours();
}

GlobalSettingsPane::~GlobalSettingsPane()
{
    for (auto* box : { &scaleCombo, &rateCombo, &schemeCombo })
        box->removeListener(this);
    for (auto* button : std::initializer_list<juce::Button*> { &closeButton, &updateButton, &manualButton,
                                                               &homepageButton })
        button->removeListener(this);
    for (auto* knob : { &midiChannelKnob, &lowNoteKnob, &highNoteKnob })
        knob->removeListener(this);
    globalParams.removeListener(this);
}

// Title and info get their text later in the constructor; only the section and field captions are
// fixed here.
void GlobalSettingsPane::setUpLabels()
{
    const auto sectionFont = labelFont(14.0f, "Regular").withExtraKerningFactor(0.03f);
    setUpLabel(titleLabel, {}, labelFont(18.0f, "Bold"), juce::Justification::centred);
    setUpLabel(infoLabel, {}, labelFont(15.0f, "Regular"), juce::Justification::centredTop);
    setUpLabel(midiSettingsLabel, "INSTANCE MIDI SETTINGS", sectionFont, juce::Justification::centredLeft);
    setUpLabel(globalSettingsLabel, "GLOBAL SETTINGS\n", sectionFont, juce::Justification::centredLeft);
    setUpLabel(storageLabel, "default sample storage", labelFont(14.0f, "Regular"), juce::Justification::centred);
    setUpLabel(scaleLabel, "gui scale", labelFont(15.0f, "Regular"), juce::Justification::centredRight);
    setUpLabel(rateLabel, "redraw rate", labelFont(15.0f, "Regular"), juce::Justification::centredRight);
    setUpLabel(schemeLabel, "color scheme", labelFont(15.0f, "Regular"), juce::Justification::centredRight);
}

void GlobalSettingsPane::setUpComboBoxes()
{
    // Editable, so any number can be typed; writeTypedNumber bounds it before writing.
    scaleCombo.setEditableText(true);
    scaleCombo.setTextWhenNothingSelected("100 %");
    // Item ids start at 1, so a selected id of 0 means typed or refilled text rather than a list
    // choice; "125 %" has id 4.
    scaleCombo.addItemList({ "50 %", "75 %", "100 %", "125 %", "150 %", "200 %" }, 1);

    rateCombo.setEditableText(true);
    rateCombo.setTextWhenNothingSelected("20");
    rateCombo.addItemList({ "20", "30", "60" }, 1);

    // Not editable: schemes are picked from the list, which visibilityChanged replaces with the
    // scheme files found.
    schemeCombo.setEditableText(false);
    schemeCombo.setTextWhenNothingSelected("Bright");
    schemeCombo.addItemList({ "Bright", "Dark" }, 1);

    for (auto* box : { &scaleCombo, &rateCombo, &schemeCombo })
    {
        box->setTextWhenNoChoicesAvailable("(no choices)");
        box->setJustificationType(juce::Justification::centredLeft);
    }
}

void GlobalSettingsPane::bindSettings()
{
    // Without an editor the writes below are not undoable.
    auto* undo = pluginEditor != nullptr ? pluginEditor->getUndoManager() : nullptr;

    const auto params = getPluginTree(plvq::idParams);
    // The MIDI knobs write the instance's own parameter node, not the global one, so their values
    // belong to this instance.
    midiChannelKnob.attach(params, plvq::idMidiCh, &plvq::rangeMidiChannel, undo);
    lowNoteKnob.attach(params, idMidiNoteLow, &plvq::rangeMidiNote, undo);
    highNoteKnob.attach(params, idMidiNoteHigh, &plvq::rangeMidiNote, undo);

    globalParams = getPluginTree(plvq::idGlobalParams);
    // This node's changes drive the scale, rate and scheme combo boxes through
    // valueTreePropertyChanged.
    globalParams.addListener(this);

    // The toggles and the storage choice stay unbound when the global node is missing.
    if (globalParams.isValid())
    {
        // JUCE's value sources write with the undo manager and follow the tree asynchronously.
        constexpr bool synchronous = false;
        tooltipsToggle.getToggleStateValue().referTo(globalParams.getPropertyAsValue(plvq::idTooltips, undo, synchronous));
        selectLayersToggle.getToggleStateValue().referTo(
            globalParams.getPropertyAsValue(idSelectSamplesOnLoad, undo, synchronous));
        presetTailsToggle.getToggleStateValue().referTo(
            globalParams.getPropertyAsValue(idPresetSwitchTails, undo, synchronous));

        storageGroup.attach(0.0f, globalParams, idDefaultStorage, &rangeDefaultStorage, undo);
    }

    storageGroup.setTooltip("Choose how newly loaded sample files get stored initially.\n");
    // Each tooltip is set only when the group has that button.
    if (auto* internal = storageGroup.getButton(0))
        internal->setTooltip("Save the waveform data inside presets/songs. This will make preset/song files larger, "
                             "but samples cannot be lost and easily be loaded on other machines as everything is "
                             "contained in the preset.");
    if (auto* external = storageGroup.getButton(1))
        external->setTooltip("Just store the local file system path of the added files. This makes presets/songs "
                             "smaller and no space gets wasted from using the same sample multiple times.");

    // Shows the stored scale and rate at once instead of waiting for a change; the scheme is shown
    // each time the page becomes visible.
    valueTreePropertyChanged(globalParams, plvq::idGuiScale);
    valueTreePropertyChanged(globalParams, plvq::idGuiRate);
}

void GlobalSettingsPane::applyColours()
{
    const auto textMain = getSchemeColour(plvq::idTextMain);
    const auto buttonContent = getSchemeColour(plvq::idButtonContent);
    const auto top = getSchemeColour(plvq::idBackgroundTop);
    const auto topmost = getSchemeColour(plvq::idBackgroundTopmost);

    for (auto* label : { &titleLabel, &infoLabel })
        label->setColour(juce::Label::textColourId, buttonContent);
    for (auto* label : { &midiSettingsLabel, &globalSettingsLabel, &storageLabel, &scaleLabel, &rateLabel,
                         &schemeLabel })
        label->setColour(juce::Label::textColourId, textMain);

    // The three link-style buttons share the top background, set apart from the page's topmost
    // fill.
    for (auto* button : { &homepageButton, &updateButton, &manualButton })
    {
        button->setColour(juce::TextButton::buttonColourId, top);
        button->setColour(juce::TextButton::textColourOnId, textMain);
        button->setColour(juce::TextButton::textColourOffId, textMain);
    }
    closeButton.setColour(juce::TextButton::buttonColourId, topmost);
    storageGroup.setColour(juce::TextButton::buttonColourId, topmost);
    storageGroup.setColour(juce::TextButton::textColourOnId, buttonContent);
    storageGroup.setColour(juce::TextButton::textColourOffId, buttonContent);

    for (auto* toggle : { &tooltipsToggle, &selectLayersToggle })
        toggle->setColour(juce::ToggleButton::textColourId, textMain);

    for (auto* box : { &scaleCombo, &rateCombo, &schemeCombo })
    {
        box->setColour(juce::ComboBox::textColourId, buttonContent);
        box->setColour(juce::ComboBox::backgroundColourId, topmost);
    }
}

void GlobalSettingsPane::visibilityChanged()
{
    // Each showing lists the scheme files as they are now; closing lists nothing.
    if (pluginEditor == nullptr || ! isVisible())
        return;

    // Clearing sends an asynchronous change with selected id 0, which comboBoxChanged ignores.
    schemeCombo.clear(juce::sendNotificationAsync);
    const auto names = GlobalSettingsRules::schemeNames(pluginEditor->getColourScheme().getSchemesFolder());
    // With no scheme files the list stays empty and only the stored name is shown as text.
    if (! names.isEmpty())
        schemeCombo.addItemList(names, 1);
    // Setting the stored name as text after the refill selects its item again; the notification
    // that follows finds the same name and writes nothing.
    valueTreePropertyChanged(globalParams, plvq::idGuiColorScheme);
}

void GlobalSettingsPane::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // The page fill is the topmost background; the two boxes on the right use the top background.
    g.fillAll(getSchemeColour(plvq::idBackgroundTopmost));
    g.setColour(getSchemeColour(plvq::idBackgroundTop));
    // Both boxes hug the right edge: for a 470-pixel width they span x 258 to 469, the lower one
    // from y 76 down to the bottom.
    g.fillRect(w - layout::boxWidth, 0, layout::boxWidth, layout::midiBoxHeight);
    g.fillRect(w - layout::boxWidth, layout::globalBoxTop, layout::boxWidth, h - layout::globalBoxTop);
}

void GlobalSettingsPane::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The storage caption is as wide as the page minus 329 and centred near x = w - 102: for w =
    // 470 it is 141 wide and starts at x 298.
    const int storageWidth = w - 329;

    closeButton.setBounds(w - 24, 4, 20, 20);
    midiSettingsLabel.setBounds(w - 212, 1, 188, 17);
    lowNoteKnob.setBounds(w - 188, 20, 45, 50);
    highNoteKnob.setBounds(w - 137, 20, 45, 50);
    midiChannelKnob.setBounds(w - 76, 20, 45, 50);
    globalSettingsLabel.setBounds(w - 212, 76, 128, 17);
    tooltipsToggle.setBounds(w - 209, 97, 100, 18);
    selectLayersToggle.setBounds(w - 118, 97, 123, 18);
    presetTailsToggle.setBounds(w - 209, 118, 186, 18);
    storageLabel.setBounds(w - 102 - storageWidth / 2, 140, storageWidth, 17);
    storageGroup.setBounds(w - 182, 156, 160, 18);
    scaleLabel.setBounds(w - 159, 181, 70, 17);
    scaleCombo.setBounds(w - 89, 181, 64, 17);
    rateLabel.setBounds(w - 206, 203, 117, 17);
    rateCombo.setBounds(w - 89, 203, 64, 17);
    schemeLabel.setBounds(w - 206, 226, 117, 17);
    schemeCombo.setBounds(w - 89, h - 24, 64, 17);
    // The link and manual buttons sit at the left, measured from the bottom edge.
    homepageButton.setBounds(8, h - 50, 123, 18);
    manualButton.setBounds(137, h - 50, 123, 18);
    updateButton.setBounds(8, h - 26, 123, 18);
}

void GlobalSettingsPane::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only the watched global node counts; changes elsewhere, or before the node is bound, do
    // nothing.
    if (! globalParams.isValid() || tree != globalParams)
        return;

    if (property == plvq::idGuiScale)
        scaleCombo.setText(GlobalSettingsRules::scaleText(tree.getProperty(property)), juce::sendNotificationAsync);
    else if (property == plvq::idGuiRate)
        rateCombo.setText(GlobalSettingsRules::rateText(tree.getProperty(property)), juce::sendNotificationAsync);
    else if (property == plvq::idGuiColorScheme)
        schemeCombo.setText(tree.getProperty(property).toString(), juce::sendNotificationAsync);
}

void GlobalSettingsPane::buttonClicked(juce::Button* button)
{
    // Each of the four buttons has its own branch; any other button does nothing.
    if (button == &closeButton)
    {
        // Found by walking up the parents, so the overlay is hidden only while the page sits
        // inside the editor.
        if (auto* editor = findParentComponentOfClass<plvq::PluginEditor>())
            editor->hideModalOverlay();
        // The editor rebuilt for a later scheme change shows the page again only when its flag
        // is set: a closed page must not come back by itself.
        setVisible(false);
        // Detached as the last step, after the overlay is hidden and the page made invisible.
        if (auto* parent = getParentComponent())
            parent->removeChildComponent(this);
    }
    else if (button == &updateButton || button == &homepageButton)
    {
        // Without an editor the link buttons do nothing; both addresses come from
        // GlobalSettingsRules.
        if (pluginEditor != nullptr)
            pluginEditor->getUiServices().openWithDefaultApp(button == &updateButton
                                                                 ? GlobalSettingsRules::updateCheckUrl()
                                                                 : GlobalSettingsRules::homepageUrl());
    }
    else if (button == &manualButton)
    {
        openManual();
    }
}

void GlobalSettingsPane::openManual()
{
    // Without an editor there are no services to open the file or to warn with.
    if (pluginEditor == nullptr)
        return;
    auto& services = pluginEditor->getUiServices();
    // The manual's path is derived from the data folder by GlobalSettingsRules::manualFile.
    const auto manual = GlobalSettingsRules::manualFile(plvq::PluginProcessor::getDataFolder());
    // Opened with the desktop's viewer for it, never executed, whatever its permissions.
    if (plvq::RegularFile::isRegular(manual))
        services.openWithDefaultApp(manual.getFullPathName());
    else
        services.showWarning(manualMissingTitle, manualMissingMessage);
}

void GlobalSettingsPane::comboBoxChanged(juce::ComboBox* box)
{
    // Without a global node no combo box writes anything.
    if (! globalParams.isValid())
        return;

    if (box == &scaleCombo)
    {
        // Bounded by the scale limits in percent; the number, not the displayed text, is written.
        writeTypedNumber(scaleCombo, plvq::idGuiScale, GlobalSettingsRules::minScalePercent,
                         GlobalSettingsRules::maxScalePercent);
    }
    else if (box == &rateCombo)
    {
        // The same bounding and no-change check as the scale, with the rate's limits.
        writeTypedNumber(rateCombo, plvq::idGuiRate, GlobalSettingsRules::minRate, GlobalSettingsRules::maxRate);
    }
    else if (box == &schemeCombo)
    {
        // Only a name picked from the list, and only a change: the notification of a refill (the
        // list cleared, then the stored name shown again) must not write anything.
        const auto text = schemeCombo.getText();
        if (schemeCombo.getSelectedId() == 0 || text.isEmpty()
            || text == globalParams.getProperty(plvq::idGuiColorScheme).toString())
            return;
        globalParams.setProperty(plvq::idGuiColorScheme, text, pluginEditor->getUndoManager());
    }
}

void GlobalSettingsPane::writeTypedNumber(juce::ComboBox& box, const juce::Identifier& property, float lowest,
                                          float highest)
{
    // The typed text becomes a number within lowest..highest through
    // GlobalSettingsRules::clampTyped before any comparison.
    const auto value = static_cast<double>(GlobalSettingsRules::clampTyped(box.getText(), lowest, highest));
    // The settings mirror stores text ("150"): a number equal to the stored one is no change and
    // must not leave an undo step that seems to do nothing.
    const auto& stored = globalParams.getProperty(property);
    // A void property is always written, since there is nothing to compare against.
    if (! stored.isVoid() && static_cast<double>(stored) == value)
        return;
    globalParams.setProperty(property, value, pluginEditor != nullptr ? pluginEditor->getUndoManager() : nullptr);
}

// Rewrites each item's text with GlobalSettingsRules::withThinSpaces while keeping its id, so
// selection by id still works; only the items present at the call are rewritten, and a null box is
// ignored.
void GlobalSettingsPane::useThinSpaces(juce::ComboBox* box)
{
    if (box == nullptr)
        return;
    for (int i = 0; i < box->getNumItems(); ++i)
        box->changeItemText(box->getItemId(i), GlobalSettingsRules::withThinSpaces(box->getItemText(i)));
}
