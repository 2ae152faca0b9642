/*
 * Binds the type box and four knobs to the "filter" child of each selected layer, the envelope
 * section to their "envfilter" and "envvol" children, and the preview to their filter children.
 * bindToLayers rebuilds three sets in turn (the layers, their filter children, their "modlist"
 * children) and attaches every widget again. The listener callbacks re-run the type rule when a
 * filter's "type" changes, re-run the modulation rule when "filtermodmode" changes, and rebind
 * when a filter or envelope child appears. Both rules end in updateFrequencyKnob, which combines
 * typeAllowsFrequency and modulationAllowsFrequency, so the frequency knob works only when both
 * are true.
 */
#include "ui/sound/LayerFilterPane.h"

#include "dsp/filters/Filter.h"
#include "dsp/filters/FilterFactory.h"
#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/PluginProcessor.h"
#include "frame/ProductKeys.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/widgets/PaneControls.h"

using namespace plvq;

namespace
{
/** The filter types as the box lists them: not the order of the stored codes. */
struct TypeItem
{
    const char* text;
    int code;
};
// The box shows rows in this order, but each row's item id is the stored code, so choosing "band
// pass" (fourth row) writes 2.
const TypeItem typeItems[] = { { "off", 0 },       { "low pass", 1 },  { "high pass", 3 },
                               { "band pass", 2 }, { "band stop", 4 }, { "peak", 5 },
                               { "low shelf", 6 }, { "high shelf", 7 }, { "comb", 8 } };

/** The first present tree of the set, or an invalid tree. */
juce::ValueTree firstValidTree(const MultiValueTree& set)
{
    // An empty set, or one whose trees are all invalid, gives the default invalid tree.
    for (int i = 0; i < set.getNumTrees(); ++i)
        if (auto tree = set.getTree(i); tree.isValid())
            return tree;
    return {};
}
} // namespace

LayerFilterPane::LayerFilterPane(PluginEditor* editor) : PluginComponent(editor)
{
    typeCombo = std::make_unique<ComboBox>("new combo box");
    PaneControls::setUpChoiceBox(*this, *typeCombo, "Choose between various types of filters for the selected layers.",
                                 "FilterType");
    typeCombo->setBounds(6, 23, 80, 18);
    typeCombo->addListener(this);

    // Each knob is made by PaneControls and set up by the pane in the same way; only gain and freq
    // get their bounds here, and poles and width get theirs in resized.
    const auto makeKnob = [this](const char* name, const char* tooltip) {
        return PaneControls::makeKnob<Knob>(*this, name, tooltip);
    };
    gainKnob = makeKnob("gain", "The filter gain in decibels. The effect depends on the filter type and can be "
                                "observed on the filter frequency graph to the right.");
    polesKnob = makeKnob("poles", "The number of poles to use for this filter. \nMore poles means a more defined "
                                  "shape and steeper rolloffs. Each pole produces a rolloff of 6 dB per octave.\n\n"
                                  "**Note:** Symmetrical filter shapes require an even number of poles.");
    widthKnob = makeKnob("width", "The filter bandwidth in octaves for supported filter types like peak/bandstop "
                                  "or bandpass.");
    freqKnob = makeKnob("freq", "The filter center/cutoff frequency.\n\nOn layers using absolute filter frequency "
                                "modulation, this setting is disabled.");
    gainKnob->setBounds(132, 2, 50, 50);
    freqKnob->setBounds(88, 2, 50, 50);

    envelopeSection = std::make_unique<EnvEditorSection>(editor);
    envelopeSection->setName("new component");
    addAndMakeVisible(*envelopeSection);

    typeLabel = std::make_unique<juce::Label>("new label", "type");
    PaneControls::setUpCaption(*this, *typeLabel);
    typeLabel->setColour(juce::TextEditor::textColourId, juce::Colours::black);
    typeLabel->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    typeLabel->setBounds(6, 9, 80, 12);

    preview = std::make_unique<FilterPreview>(editor);
    preview->setName("new component");
    addAndMakeVisible(*preview);

    // setSize calls resized, which dereferences polesKnob, widthKnob, preview and envelopeSection,
    // so this must come after all of them exist.
    setSize(428, 216);

    typeCombo->clear(juce::dontSendNotification);
    for (const auto& item : typeItems)
        typeCombo->addItem(item.text, item.code, {});
    typeCombo->setWantsKeyboardFocus(false);

    // The envelope's targets: filter frequency, gain and bandwidth (modulation target codes).
    envelopeSection->getTargetCombo().clear(juce::dontSendNotification);
    // The target codes are stored as they stand; they are not positions in the list.
    for (const auto& [name, code] : { std::pair { "none", 0 }, { "f frq", 3 }, { "f gain", 5 }, { "f bw", 4 } })
        envelopeSection->addTargetItem(name, code);

    applySchemeColours(this);
}

LayerFilterPane::~LayerFilterPane()
{
    // Unregisters from both sets and from the box before the members they belong to are destroyed.
    selectedLayers.removeListener(this);
    modListTrees.removeListener(this);
    typeCombo->removeListener(this);
}

std::uint32_t LayerFilterPane::capabilitiesForType(int type)
{
    // A throwaway filter is built only to read its flags; a code the factory rejects leaves only
    // noFrequency, so the frequency knob is turned off.
    const auto filter = createFilterByType(type);
    return filter != nullptr ? filter->getTypeFlags() : Filter::TypeFlags::noFrequency;
}

void LayerFilterPane::bindToLayers(const MultiValueTree& layers)
{
    auto* undoManager = getUndoManager();
    auto* editor = getPluginEditor();

    // The pane stops listening to the old selection before replacing it and listens to the new one
    // afterwards.
    selectedLayers.removeListener(this);
    selectedLayers = layers;
    selectedLayers.addListener(this);

    const auto layerTrees = selectedLayers.getTrees();
    // filterTrees must be rebuilt before applyModulationModeRule, because that rule can attach the
    // frequency knob to filterTrees again.
    filterTrees = MultiValueTree(layerTrees, idFilter);
    if (editor != nullptr)
        freqKnob->attach(filterTrees, idFreq, &editor->getPluginProcessor().frequencyRange, undoManager);

    modListTrees.removeListener(this);
    modListTrees = MultiValueTree(layerTrees, idModList);
    modListTrees.addListener(this);
    // Runs after modListTrees is rebuilt, because the rule reads the first modlist tree.
    applyModulationModeRule();

    widthKnob->attach(filterTrees, idBw, &rangeFilterBandwidth, undoManager);
    gainKnob->attach(filterTrees, idGain, &rangeFilterGain, undoManager);
    typeCombo->attach(filterTrees, idType, nullptr, undoManager);
    // The tab's box is bound to the same "type" property, so both boxes show and write one value.
    if (tabTypeCombo != nullptr)
        tabTypeCombo->attach(filterTrees, idType, nullptr, undoManager);

    envelopeSection->bindToEnvelopes(MultiValueTree(layerTrees, idEnvFilter), MultiValueTree(layerTrees, idEnvVol));
    preview->setFilterTrees(MultiValueTree(layerTrees, idFilter));

    // The poles knob is attached only inside applyTypeRule, so it is bound only when some layer
    // has a filter child.
    if (firstValidTree(filterTrees).isValid())
        applyTypeRule();
}

void LayerFilterPane::multiValueTreePropertyChanged(MultiValueTree& source, juce::ValueTree& tree,
                                                    const juce::Identifier& property)
{
    // A type change needs only the type rule, so the callback returns before the mod-mode check.
    if (tree.isValid() && tree.hasType(idFilter) && property == idType)
    {
        applyTypeRule();
        return;
    }
    bool mixedType = false;
    // The mixed flag written by getType is not used; only the set's type decides the branch.
    if (property == idFilterModMode && source.getType(mixedType) == idModList)
        applyModulationModeRule();
}

void LayerFilterPane::multiValueTreeChildAdded(MultiValueTree&, juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType(idFilter) || child.hasType(idEnvFilter))
    {
        // A copy is passed because bindToLayers assigns selectedLayers from its argument; the copy
        // keeps that argument apart from the assignment.
        const auto layers = selectedLayers;
        bindToLayers(layers);
    }
}

void LayerFilterPane::applyTypeRule()
{
    bool mixed = false;
    const auto type = static_cast<int>(filterTrees.getProperty(idType, mixed));
    using Flags = Filter::TypeFlags;
    // With mixed types, the gain, poles and width knobs all stay enabled, and frequency counts as
    // allowed because noFrequency is absent; the value read as type is then not used.
    const auto capabilities = mixed ? (Flags::usesBandwidth | Flags::usesGain | Flags::usesPoles) : capabilitiesForType(type);

    typeAllowsFrequency = (capabilities & Flags::noFrequency) == 0;
    gainKnob->setEnabled((capabilities & Flags::usesGain) != 0);
    polesKnob->setEnabled((capabilities & Flags::usesPoles) != 0);
    widthKnob->setEnabled((capabilities & Flags::usesBandwidth) != 0);
    // Symmetrical shapes get the even-only pole range; the knob is attached again on every call so
    // that the new range takes effect.
    poleRange = (capabilities & Flags::evenPoles) != 0 ? static_cast<const ParameterRange*>(&rangeFilterPolesEven)
                                                : static_cast<const ParameterRange*>(&rangeFilterPoles);
    polesKnob->attach(filterTrees, idPoles, poleRange, getUndoManager());
    updateFrequencyKnob();
}

void LayerFilterPane::applyModulationModeRule()
{
    // The mode is read only through the first layer's "modlist": without it the knob stays as it is.
    if (modListTrees.getNumTrees() == 0 || ! modListTrees.getTree(0).isValid())
        return;
    bool mixed = false;
    const auto mode = static_cast<int>(modListTrees.getProperty(idFilterModMode, mixed));
    // Mixed modes count as "not allowed". For example, layers with modes 0 and 1 give false, so
    // the knob is disabled and shows "-".
    modulationAllowsFrequency = ! mixed && mode != 0;
    // Binding again replaces the "-" with the stored frequency.
    if (modulationAllowsFrequency)
        if (auto* editor = getPluginEditor())
            freqKnob->attach(filterTrees, idFreq, &editor->getPluginProcessor().frequencyRange, getUndoManager());
    updateFrequencyKnob();
}

void LayerFilterPane::updateFrequencyKnob()
{
    // A type without a frequency only disables the knob and keeps its value text; only the
    // modulation mode replaces that text with "-".
    freqKnob->setEnabled(typeAllowsFrequency && modulationAllowsFrequency);
    if (! modulationAllowsFrequency)
        freqKnob->getValueLabel().setText("-", juce::dontSendNotification);
}

juce::Rectangle<int> LayerFilterPane::getEnvelopeArea() const
{
    // At 428 x 216 this is y 58 to 216, which leaves a 2-pixel gap under the 56-pixel top band.
    return { 0, getHeight() - 158, getWidth(), 158 };
}

juce::Rectangle<int> LayerFilterPane::getPreviewArea() const
{
    // At width 428 the graph starts at x 278.
    return { getWidth() - 150, 0, 150, 56 };
}

void LayerFilterPane::paint(juce::Graphics& g)
{
    g.setColour(getSchemeColour(idBackgroundTop));
    // The band stops 152 pixels from the right edge (x 276 at width 428), which leaves 2 pixels
    // before the preview.
    g.fillRect(0, 0, getWidth() - 152, 56);
}

void LayerFilterPane::resized()
{
    // These bounds are fixed, so poles and width stay at the same place whatever the size.
    polesKnob->setBounds(176, 2, 50, 50);
    widthKnob->setBounds(220, 2, 50, 50);
    preview->setBounds(getPreviewArea());
    envelopeSection->setBounds(getEnvelopeArea());
}
