/*
 * Lays out the detector page's equaliser area: the EQDisplay graph, a frequency span slider below
 * it, a level span slider left of it that shows only while an analyser is on, reset and listen
 * buttons, and a bottom slot showing either the selected band's details or the analyser settings.
 * The pane listens to "filters" and "params": selecting a band puts its details in the slot,
 * deselecting or removing that band brings the settings back, and switching an analyser redoes the
 * layout. The sliders are attached to the stored span nodes EQDisplay draws from and also take the
 * graph's wheel turns.
 */
#include "ui/detector/eq/EQPane.h"

#include "dsp/filters/FilterFactory.h"
#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/StandardRanges.h"
#include "ui/detector/eq/BandHandleMaths.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/VectorIcons.h"

namespace
{
/** The state builder's values, the spans a reset restores; the widths are the single-precision
    numbers it stores, so that resetting an untouched view records nothing. */
constexpr double defaultMinHz = 50.0, defaultMaxHz = 15000.0;
constexpr double defaultMinDb = -80.0, defaultMaxDb = 0.0;
constexpr float defaultFrequencyWidth = 0.1f, defaultLevelWidth = 0.2f;
} // namespace

EQPane::EQPane(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    auto* undoManager = getUndoManager();

    // The details and analyser panels share one slot; only one is visible at a time.
    detailsPanel = std::make_unique<EQPaneFilterDetails>(editor);
    addAndMakeVisible(*detailsPanel);
    analyzerPanel = std::make_unique<eqDisplayPopupMenu>(editor);
    addAndMakeVisible(*analyzerPanel);
    eqDisplay = std::make_unique<EQDisplay>(editor);
    eqDisplay->setName("EQ Display");
    addAndMakeVisible(*eqDisplay);

    frequencyRangeSlider = std::make_unique<plvq::GrabRangeSliderVT>("eq frequency slider");
    frequencyRangeSlider->setTooltip(
        "Drag this slider to adjust the frequency range for analyzer graph and filter response graphs.");
    frequencyRangeSlider->setRange(0.0, 1.0, 0.0);
    frequencyRangeSlider->setSliderStyle(juce::Slider::TwoValueHorizontal);
    frequencyRangeSlider->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    addAndMakeVisible(*frequencyRangeSlider);

    gainRangeSlider = std::make_unique<plvq::GrabRangeSliderVT>("EQ Gain Range Slider");
    gainRangeSlider->setTooltip("Drag this slider to adjust the dB range for the analyzer graph.");
    gainRangeSlider->setRange(0.0, 1.0, 0.0);
    gainRangeSlider->setSliderStyle(juce::Slider::TwoValueVertical);
    gainRangeSlider->horizontal = false;
    gainRangeSlider->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    addAndMakeVisible(*gainRangeSlider);

    resetButton = std::make_unique<juce::TextButton>("r");
    resetButton->setButtonText("r");
    resetButton->setTooltip("Reset the frequency graph display to default settings.");
    addAndMakeVisible(*resetButton);

    listenButton = std::make_unique<plvq::IconButtonVT>("Listen Button", juce::DrawableButton::ImageOnButtonBackground);
    listenButton->setButtonText("L");
    listenButton->setTooltip(juce::String::fromUTF8(
        "Input \xef\xac\x81lter preview toogle. To check the input \xef\xac\x81lter setup, the output of the input "
        "\xef\xac\x81lter is played back through the plugin output. "));
    addAndMakeVisible(*listenButton);

    frequencyRangeSlider->addListener(this);
    gainRangeSlider->addListener(this);
    resetButton->addListener(this);
    listenButton->addListener(this);
    resetButton->setColour(juce::TextButton::buttonColourId, juce::Colour(0x00ffffff));

    eqTree = getPluginTree(plvq::idEq);

    for (auto* slider : { frequencyRangeSlider.get(), gainRangeSlider.get() })
    {
        slider->railColour = getSchemeColour(plvq::idScrollbarRail);
        slider->handleColour = getSchemeColour(plvq::idScrollbarHandle);
        slider->selectedColour = getSchemeColour(plvq::idScrollbarHandleSelected);
    }
    // The frequency slider needs the processor's frequency range for its bounds, so it is attached
    // only when an editor exists; the level slider uses the fixed view gain range.
    if (editor != nullptr)
        frequencyRangeSlider->attach(eqTree.getChildWithName(plvq::idFreqRange),
                                     &editor->getPluginProcessor().frequencyRange, undoManager);
    gainRangeSlider->attach(eqTree.getChildWithName(plvq::idGainRange), &plvq::rangeViewGain, undoManager);

    filtersTree = eqTree.getChildWithName(plvq::idFilters);
    paramsTree = eqTree.getChildWithName(plvq::idParams);
    filtersTree.addListener(this);
    paramsTree.addListener(this);

    // Wheel turns over the graph go to the span sliders: horizontal ones move the frequency span,
    // vertical ones the level span.
    eqDisplay->horizontalWheelTarget = frequencyRangeSlider.get();
    eqDisplay->verticalWheelTarget = gainRangeSlider.get();
    setOpaque(true);

    listenButton->bind(paramsTree, plvq::idListen, undoManager);
    listenButton->setImages(plvq::createSpeakerIcon(getSchemeColour(plvq::idButtonContent), false).get());
    listenButton->setColour(juce::TextButton::buttonColourId, getSchemeColour(plvq::idBackgroundTop));
    resetButton->setColour(juce::TextButton::textColourOffId, getSchemeColour(plvq::idTextMain));
    resetButton->setColour(juce::TextButton::textColourOnId, getSchemeColour(plvq::idTextMain));

    setSize(220, 220);
    // The pane starts on the analyser settings, and any band already stored as selected is
    // replayed through the listener so its details show instead.
    showAnalyzerSettings();
    for (auto band : filtersTree)
        if (band.hasType(plvq::idFilter) && (bool) band.getProperty(plvq::idSelected, false))
            valueTreePropertyChanged(band, plvq::idSelected);
    setWantsKeyboardFocus(true);
}

EQPane::~EQPane()
{
    // Listeners go first, so no tree callback reaches the pane while its children are being
    // destroyed.
    filtersTree.removeListener(this);
    paramsTree.removeListener(this);
    detailsPanel.reset();
    analyzerPanel.reset();
    eqDisplay.reset();
    frequencyRangeSlider.reset();
    gainRangeSlider.reset();
    resetButton.reset();
    listenButton.reset();
}

void EQPane::paint(juce::Graphics& g)
{
    g.fillAll(getSchemeColour(plvq::idBackgroundTop));
}

void EQPane::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto graphHeight = h - bottomSlotHeight - sliderThickness;
    detailsPanel->setBounds(0, h - bottomSlotHeight, w, bottomSlotHeight);
    analyzerPanel->setBounds(0, h - bottomSlotHeight, w, bottomSlotHeight);
    eqDisplay->setBounds(sliderThickness, 0, w - sliderThickness, graphHeight);
    frequencyRangeSlider->setBounds(sliderThickness, graphHeight, w - sliderThickness, sliderThickness);
    gainRangeSlider->setBounds(0, 0, sliderThickness, graphHeight);
    resetButton->setBounds(-2, h - 69, 14, 14);
    listenButton->setBounds(16, 2, 16, 16);

    // The same test as EQDisplay::isAnalyzerOn.
    const bool analyzerOn = (bool) paramsTree.getProperty(plvq::idAnalyzerPreEnabled, false)
                            || (bool) paramsTree.getProperty(plvq::idAnalyzerPostEnabled, false);
    gainRangeSlider->setVisible(analyzerOn);
    if (!analyzerOn)
    {
        // Without a level span to choose, the graph and its frequency slider take the column too.
        const auto widen = gainRangeSlider->getWidth();
        for (auto* c : { static_cast<juce::Component*>(eqDisplay.get()), static_cast<juce::Component*>(frequencyRangeSlider.get()) })
            c->setBounds(c->getX() - widen, c->getY(), juce::jmax(0, c->getWidth() + widen), c->getHeight());
    }
}

void EQPane::showDetails(const juce::ValueTree& band)
{
    // The shown band is remembered, so only its own deselection returns the slot to the analyser
    // settings.
    selectedBand = band;
    analyzerPanel->setVisible(false);
    detailsPanel->setVisible(true);
    detailsPanel->showFilter(band);
}

void EQPane::showAnalyzerSettings()
{
    detailsPanel->setVisible(false);
    analyzerPanel->setVisible(true);
}

void EQPane::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == paramsTree)
    {
        // Other parameter changes do not affect the layout.
        if (property == plvq::idAnalyzerPreEnabled || property == plvq::idAnalyzerPostEnabled)
            resized();
        return;
    }
    if (!tree.hasType(plvq::idFilter) || property != plvq::idSelected)
        return;
    // Selecting B while A is selected ends with B's details whichever listener runs first: if
    // EQDisplay deselects A first, A's deselection resets the slot and B's selection then shows B;
    // otherwise B shows first and A, no longer selectedBand, is ignored.
    if ((bool) tree.getProperty(plvq::idSelected, false))
        showDetails(tree);
    else if (tree == selectedBand)
        showAnalyzerSettings();
}

void EQPane::valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child)
{
    // A band that arrives already selected, such as one restored by undo, shows its details.
    if (parent == filtersTree && child.hasType(plvq::idFilter) && (bool) child.getProperty(plvq::idSelected, false))
        showDetails(child);
}

void EQPane::valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // Removing the selected band, for example by Delete below, brings the analyser settings back.
    if (parent == filtersTree && child.hasType(plvq::idFilter) && (bool) child.getProperty(plvq::idSelected, false))
        showAnalyzerSettings();
}

bool EQPane::keyPressed(const juce::KeyPress& key)
{
    // Linux delivers these two keys with JUCE's own codes, never the macOS ones.
    const auto code = key.getKeyCode();
    if (code != juce::KeyPress::backspaceKey && code != juce::KeyPress::deleteKey)
        return false;
    const auto mods = key.getModifiers();
    // Any modifier leaves the key for other handlers.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    // From here on the key counts as handled, even when nothing is deleted.
    if (!selectedBand.isValid() || !(bool) selectedBand.getProperty(plvq::idSelected, false))
        return true;
    auto* editor = getPluginEditor();
    auto* factory = editor != nullptr ? editor->getFilterFactory() : nullptr;
    const auto type = (int) selectedBand.getProperty(plvq::idType, 0);
    if (factory == nullptr || factory->getNumPrototypes() == 0 || type < 0)
        return true;
    // A stored type past the end is held to the last prototype; a negative type was rejected
    // above.
    const auto* prototype = factory->getPrototype(juce::jmin(type, factory->getNumPrototypes() - 1));
    // Bands whose type carries the hidden flag, such as the master band, cannot be deleted.
    if ((prototype->getTypeFlags() & bandhandles::flags::hidden) != 0)
        return true;
    auto parent = selectedBand.getParent();
    // The removal is recorded with the editor's undo manager, and the listener above then switches
    // the slot back to the analyser settings.
    if (parent.isValid())
        parent.removeChild(selectedBand, editor->getUndoManager());
    return true;
}

void EQPane::buttonClicked(juce::Button* button)
{
    if (button != resetButton.get())
        return;
    auto* editor = getPluginEditor();
    if (editor == nullptr)
        return;
    auto* undoManager = editor->getUndoManager();
    // All six writes form one transaction, so one undo restores the previous spans; a missing node
    // is skipped alone.
    undoManager->beginNewTransaction("EQ view reset");
    auto frequency = eqTree.getChildWithName(plvq::idFreqRange);
    if (frequency.isValid())
    {
        frequency.setProperty(plvq::idMin, defaultMinHz, undoManager);
        frequency.setProperty(plvq::idMax, defaultMaxHz, undoManager);
        frequency.setProperty(plvq::idMinWidth, (double) defaultFrequencyWidth, undoManager);
    }
    auto level = eqTree.getChildWithName(plvq::idGainRange);
    if (level.isValid())
    {
        level.setProperty(plvq::idMin, defaultMinDb, undoManager);
        level.setProperty(plvq::idMax, defaultMaxDb, undoManager);
        level.setProperty(plvq::idMinWidth, (double) defaultLevelWidth, undoManager);
    }
}
