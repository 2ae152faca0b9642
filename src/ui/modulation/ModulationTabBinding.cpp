// The modulation page's binding to the selected layers, its tree changes and its edits.

#include "ui/modulation/ModulationTab.h"

#include "frame/ColourKeys.h"
#include "frame/PluginProcessor.h"
#include "frame/ProductKeys.h"
#include "frame/ProductRanges.h"
#include "frame/StandardRanges.h"
#include "ui/modulation/ModulationPageMaths.h"
#include "ui/modulation/ModulationUserRuleContent.h"
#include "ui/toolkit/PluginEditor.h"

#include <optional>
#include <vector>

using namespace plvq;

const ParameterRange& ModulationTab::hertzRange() const
{
    // Without an editor there is no processor range; the same bounds stand in for it.
    static const ParameterRangeLog fallback("Hz", { 10.0f, 30000.0f });
    auto* editor = getPluginEditor();
    return editor != nullptr ? static_cast<const ParameterRange&>(editor->getPluginProcessor().frequencyRange)
                             : static_cast<const ParameterRange&>(fallback);
}

void ModulationTab::attachKnob(Knob& knob, const juce::Identifier& property, const ParameterRange& range)
{
    knob.attach(modLists, property, &range, getUndoManager());
    // The level knob has no name, so no title above it either.
    if (knob.getName().isEmpty())
        knob.titleText.clear();
    knob.zeroPosition = modulationpage::arcOrigin(range);
    knob.repaint();
}

void ModulationTab::bindToLayers(const MultiValueTree& selectedLayers)
{
    // The argument may be this page's own set (a rebinding from one of its callbacks).
    const MultiValueTree given(selectedLayers);
    layers = given;
    layers.addListener(this);
    // The page also hears its own writes through modLists: the echo that arrives through the
    // layers comes while modLists still holds the mixed state from before the write.
    modLists.removeListener(this);
    modLists = MultiValueTree(layers.getTrees(), idModList);
    modLists.addListener(this);

    attachKnob(*levelKnob, idLevelMod, rangePercent200);
    attachKnob(*pitchMinKnob, idPitchModMin, rangeModPitch);
    attachKnob(*pitchMaxKnob, idPitchModMax, rangeModPitch);
    attachKnob(*pitchRandomKnob, idPitchModRand, rangeModPitch);
    showSource(*pitchSourceCombo, idPitchModSource);
    attachKnob(*filterMinKnob, idFiltModMin, rangeModOctaves);
    attachKnob(*filterMaxKnob, idFiltModMax, rangeModOctaves);
    attachKnob(*filterRandomKnob, idFilterModRand, rangeModOctaves);
    showSource(*filterSourceCombo, idFilterModSource);
    showFilterMode();

    ruleContent->bindToLists(modLists);

    levelCurveButton->setVisible(false);
    pitchCurveButton->setVisible(false);
    filterCurveButton->setVisible(false);
}

void ModulationTab::visibilityChanged()
{
    const MultiValueTree current(layers);
    bindToLayers(current);
}

void ModulationTab::multiValueTreePropertyChanged(MultiValueTree& source, juce::ValueTree& tree,
                                                  const juce::Identifier& property)
{
    // The modulation lists' own set tells of their changes, holding back those that leave a value
    // mixed; the same change heard again through the layers (their parents) would come for every
    // layer of a write over the whole selection, each re-attaching the knobs to all layers.
    if (&source != &modLists || ! tree.isValid() || ! tree.hasType(idModList))
        return;
    if (property == idPitchModSource)
        showSource(*pitchSourceCombo, idPitchModSource);
    else if (property == idFilterModSource)
        showSource(*filterSourceCombo, idFilterModSource);
    else if (property == idFilterModMode)
        showFilterMode();
}

void ModulationTab::multiValueTreeChildAdded(MultiValueTree& source, juce::ValueTree&, juce::ValueTree& child)
{
    if (&source == &layers && (child.hasType(idModList) || child.hasType(idModRule)))
    {
        const MultiValueTree current(layers);
        bindToLayers(current);
    }
}

void ModulationTab::multiValueTreeChildRemoved(MultiValueTree& source, juce::ValueTree&, juce::ValueTree& child)
{
    if (&source == &layers && (child.hasType(idModList) || child.hasType(idModRule)))
    {
        const MultiValueTree current(layers);
        bindToLayers(current);
    }
}

void ModulationTab::showSource(ComboBoxLargeItems& combo, const juce::Identifier& property)
{
    if (modLists.getNumTrees() == 0)
        return;
    bool mixed = false;
    const auto value = modLists.getProperty(property, mixed);
    if (mixed)
        combo.setText("...", juce::dontSendNotification);
    else
        combo.setSelectedId(static_cast<int>(value) + itemIdOffset, juce::dontSendNotification);
}

void ModulationTab::showFilterMode()
{
    if (modLists.getNumTrees() == 0)
        return;
    ++filterModeShows;
    bool mixed = false;
    const auto mode = static_cast<int>(modLists.getProperty(idFilterModMode, mixed));
    filterMinKnob->setEnabled(! mixed);
    filterMaxKnob->setEnabled(! mixed);

    const auto offColour = mixed ? getSchemeColour(idBackgroundTopmost)
                                       .interpolatedWith(getSchemeColour(idSelectionMain), 0.5f)
                                 : getSchemeColour(idBackgroundTopmost);
    hzButton->setColour(juce::TextButton::buttonColourId, offColour);
    octButton->setColour(juce::TextButton::buttonColourId, offColour);

    if (mixed)
    {
        filterMinKnob->setMixedValues(true);
        filterMaxKnob->setMixedValues(true);
        hzButton->setToggleState(false, juce::dontSendNotification);
        octButton->setToggleState(false, juce::dontSendNotification);
        return;
    }
    filterMinKnob->setMixedValues(false);
    filterMaxKnob->setMixedValues(false);
    if (mode == modulationpage::filterModeHertz || mode == modulationpage::filterModeOctaves)
    {
        const auto& range = modulationpage::filterBoundsRange(mode, hertzRange());
        attachKnob(*filterMinKnob, idFiltModMin, range);
        attachKnob(*filterMaxKnob, idFiltModMax, range);
    }
    setModeButtons(mode);
}

void ModulationTab::setModeButtons(int mode)
{
    hzButton->setToggleState(mode == modulationpage::filterModeHertz, juce::dontSendNotification);
    octButton->setToggleState(mode == modulationpage::filterModeOctaves, juce::dontSendNotification);
}

void ModulationTab::setFilterModMode(int mode)
{
    auto* undoManager = getUndoManager();
    // Every layer's bounds at their old positions first: writing the mode rebinds the knobs.
    const auto trees = modLists.getTrees();
    std::vector<std::optional<modulationpage::FilterBounds>> converted;
    for (const auto& tree : trees)
    {
        if (! tree.isValid())
        {
            converted.emplace_back();
            continue;
        }
        const modulationpage::FilterBounds old { static_cast<double>(tree.getProperty(idFiltModMin)),
                                                 static_cast<double>(tree.getProperty(idFiltModMax)) };
        converted.push_back(modulationpage::convertFilterBounds(old, static_cast<int>(tree.getProperty(idFilterModMode)),
                                                                mode, hertzRange()));
    }

    modLists.setProperty(idFilterModMode, mode, undoManager);

    auto* editor = getPluginEditor();
    const bool undoRedoRunning = editor != nullptr && editor->getPluginProcessor().undoRedoRunning;
    if (! undoRedoRunning)
    {
        for (int i = 0; i < trees.size(); ++i)
        {
            const auto& bounds = converted[static_cast<size_t>(i)];
            auto tree = trees[i];
            if (! bounds.has_value() || ! tree.isValid())
                continue;
            tree.setProperty(idFiltModMin, bounds->min, undoManager);
            tree.setProperty(idFiltModMax, bounds->max, undoManager);
        }
    }
    setModeButtons(mode);
}

void ModulationTab::buttonClicked(juce::Button* button)
{
    if (button == hzButton.get())
        setFilterModMode(modulationpage::filterModeHertz);
    else if (button == octButton.get())
        setFilterModMode(modulationpage::filterModeOctaves);
}

void ModulationTab::comboBoxChanged(juce::ComboBox* combo)
{
    // A box showing no item ("..." or a code it does not list) has nothing to write: its change
    // notices arrive late, after rebindings, and must not turn into edits.
    const auto id = combo->getSelectedId();
    if (id == 0)
        return;
    if (combo == pitchSourceCombo.get())
        modLists.setProperty(idPitchModSource, id - itemIdOffset, getUndoManager());
    else if (combo == filterSourceCombo.get())
        modLists.setProperty(idFilterModSource, id - itemIdOffset, getUndoManager());
}
