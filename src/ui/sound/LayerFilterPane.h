#pragma once

#include "frame/MultiValueTree.h"
#include "ui/modulation/EnvEditorSection.h"
#include "ui/sound/FilterPreview.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/MultiValueTreeWidgetAdapter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

/** The filter page of the layer editor: edits the "filter" child ("type", "freq", "gain", "poles",
    "bw") of every selected layer at once through bound widgets, shows their responses in a small
    graph and, below, edits the filter envelope ("envfilter") with the volume envelope drawn behind
    it; it keeps no filter state of its own.

    Which knobs work follows the capability word of a filter of the chosen type; the frequency knob
    also follows "filtermodmode" of the layers' "modlist" (0, absolute modulation in Hz, sets the
    frequency, so the knob is off and reads "-"). The knob is enabled only when both allow it.

    Message thread only; 428 x 216 pixels at construction. */
class LayerFilterPane : public juce::Component,
                        public plvq::PluginComponent,
                        public MultiValueTree::Listener,
                        public juce::ComboBox::Listener
{
public:
    explicit LayerFilterPane(plvq::PluginEditor* editor);
    ~LayerFilterPane() override;

    /** Binds every widget to the given layers ("sample" / "synth1" nodes). */
    void bindToLayers(const MultiValueTree& layers);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void multiValueTreePropertyChanged(MultiValueTree& source, juce::ValueTree& tree,
                                       const juce::Identifier& property) override;
    void multiValueTreeChildAdded(MultiValueTree& source, juce::ValueTree& parent,
                                  juce::ValueTree& child) override;
    void multiValueTreeChildRemoved(MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    void comboBoxChanged(juce::ComboBox*) override {}

    /** The capability word deciding the knobs for a stored "type": that of a freshly made filter,
        or noFrequency alone when the code makes none. */
    static std::uint32_t capabilitiesForType(int type);

    using ComboBox = plvq::MultiValueTreeWidgetAdapter<plvq::ComboBoxVT>;
    using Knob = plvq::MultiValueTreeWidgetAdapter<plvq::vqKnobVT>;

    /** The sound editor's type box in the filter tab, bound to "type" with the pane's own; set once
        before the first binding. Not owned. */
    ComboBox* tabTypeCombo = nullptr;

    ComboBox& getTypeCombo() noexcept { return *typeCombo; }
    Knob& getFreqKnob() noexcept { return *freqKnob; }
    Knob& getGainKnob() noexcept { return *gainKnob; }
    Knob& getPolesKnob() noexcept { return *polesKnob; }
    Knob& getWidthKnob() noexcept { return *widthKnob; }
    /** The range the pole knob is bound with (even counts only for symmetrical shapes). */
    const plvq::ParameterRange* getPoleRange() const noexcept { return poleRange; }

    /** The area below the knob row that holds the filter envelope. */
    juce::Rectangle<int> getEnvelopeArea() const;
    /** The area at the right of the knob row that holds the response graph. */
    juce::Rectangle<int> getPreviewArea() const;
    FilterPreview& getPreview() noexcept { return *preview; }
    /** The filter envelope ("envfilter") over the volume envelope ("envvol") as its reference. */
    EnvEditorSection& getEnvelopeSection() noexcept { return *envelopeSection; }

private:
    void applyTypeRule();
    void applyModulationModeRule();
    void updateFrequencyKnob();

    MultiValueTree selectedLayers;
    MultiValueTree filterTrees;
    MultiValueTree modListTrees;

    std::unique_ptr<ComboBox> typeCombo;
    std::unique_ptr<Knob> gainKnob;
    std::unique_ptr<Knob> polesKnob;
    std::unique_ptr<Knob> widthKnob;
    std::unique_ptr<Knob> freqKnob;
    std::unique_ptr<EnvEditorSection> envelopeSection;
    std::unique_ptr<juce::Label> typeLabel;
    std::unique_ptr<FilterPreview> preview;

    const plvq::ParameterRange* poleRange = nullptr;
    bool typeAllowsFrequency = false;
    bool modulationAllowsFrequency = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LayerFilterPane)
};
