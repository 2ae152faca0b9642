/*
 * Builds the analyser settings strip from two radio-button groups, two toggle text buttons and a
 * caption, binds the four controls to properties of the equaliser's parameter node through the
 * editor's undo manager, and colours them from the scheme. It listens to that node so the two
 * groups follow the in and out switches. Resizing places the title, the out switch and the two
 * group rows, while the in switch keeps the bounds set at construction.
 */
#include "ui/detector/eq/eqDisplayPopupMenu.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductRanges.h"
#include "ui/toolkit/PluginEditor.h"

eqDisplayPopupMenu::eqDisplayPopupMenu(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    decayButtons = std::make_unique<plvq::RadioButtonGroupVT>(editor);
    decayButtons->setName("decay");
    addAndMakeVisible(*decayButtons);
    resolutionButtons = std::make_unique<plvq::RadioButtonGroupVT>(editor);
    resolutionButtons->setName("resolution");
    addAndMakeVisible(*resolutionButtons);
    preButton = std::make_unique<plvq::TextButtonVT>("in");
    preButton->setButtonText("in");
    preButton->setTooltip("Enable/disable the analyzer graph of the signal before filtering.");
    // Fixed here; resized places the other children but never this one.
    preButton->setBounds(81, 1, 24, 16);
    addAndMakeVisible(*preButton);
    postButton = std::make_unique<plvq::TextButtonVT>("out");
    postButton->setButtonText("out");
    postButton->setTooltip("Enable/disable the analyzer graph of the signal after filtering.");
    addAndMakeVisible(*postButton);
    titleLabel = std::make_unique<juce::Label>("analyzer", "analyzer");
    titleLabel->setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), "Regular", 13.0f));
    titleLabel->setJustificationType(juce::Justification::centredRight);
    titleLabel->setEditable(false, false, false);
    addAndMakeVisible(*titleLabel);

    setSize(220, 56);
    paramsTree = getPluginSubTree(plvq::idEq, plvq::idParams);

    auto* undoManager = getUndoManager();
    const auto topmost = getSchemeColour(plvq::idBackgroundTopmost);
    const auto content = getSchemeColour(plvq::idButtonContent);
    // The same three colours for every button-like child; the caption label gets its colour
    // separately.
    const auto colourButtons = [&](juce::Component& c)
    {
        c.setColour(juce::TextButton::buttonColourId, topmost);
        c.setColour(juce::TextButton::textColourOffId, content);
        c.setColour(juce::TextButton::textColourOnId, content);
    };
    resolutionButtons->attach(80.0f, paramsTree, plvq::idAnalyzerResolution, &rangeAnalyzerResolution, undoManager);
    resolutionButtons->setTooltip("The size of the FFT buffer to use to calculate the analyzer graphs.\n"
                                  "Larger buffer = more cpu usage, better frequency resolution, less time resolution");
    colourButtons(*resolutionButtons);
    decayButtons->attach(80.0f, paramsTree, plvq::idAnalyzerDecay, &rangeAnalyzerDecay, undoManager);
    decayButtons->setTooltip("The analyzer graph decay speed.\n"
                             "**frz** (freeze) means no decay at all, the max levels stay forever.");
    colourButtons(*decayButtons);

    preButton->bind(paramsTree, plvq::idAnalyzerPreEnabled, undoManager);
    postButton->bind(paramsTree, plvq::idAnalyzerPostEnabled, undoManager);
    colourButtons(*preButton);
    colourButtons(*postButton);
    titleLabel->setColour(juce::Label::textColourId, getSchemeColour(plvq::idTextMain));

    paramsTree.addListener(this);
    // Listening starts only after all bindings, and the direct call applies the enabled state for
    // the values already stored.
    valueTreePropertyChanged(paramsTree, plvq::idAnalyzerPostEnabled);
}

eqDisplayPopupMenu::~eqDisplayPopupMenu()
{
    // Stops tree notifications before the children they update are destroyed.
    paramsTree.removeListener(this);
    decayButtons.reset();
    resolutionButtons.reset();
    preButton.reset();
    postButton.reset();
    titleLabel.reset();
}

void eqDisplayPopupMenu::resized()
{
    const auto w = getWidth();
    titleLabel->setBounds(4, 1, 80, 16);
    postButton->setBounds(108, 1, 28, 16);
    resolutionButtons->setBounds(2, 19, w, 16);
    decayButtons->setBounds(2, 37, w, 16);
}

void eqDisplayPopupMenu::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only the two analyser switches of the watched node matter; other changes, including those in
    // nodes below it, are ignored.
    if (tree != paramsTree || (property != plvq::idAnalyzerPreEnabled && property != plvq::idAnalyzerPostEnabled))
        return;
    // A missing property counts as off: with in off and out on both groups stay enabled, with both
    // off or absent both are disabled.
    const bool on = (bool) paramsTree.getProperty(plvq::idAnalyzerPreEnabled, false)
                    || (bool) paramsTree.getProperty(plvq::idAnalyzerPostEnabled, false);
    resolutionButtons->setEnabled(on);
    decayButtons->setEnabled(on);
}
