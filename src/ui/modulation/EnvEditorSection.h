#pragma once

#include "frame/MultiValueTree.h"
#include "ui/modulation/EnvelopeEditor.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/IconButtonVT.h"
#include "ui/toolkit/bound/MultiValueTreeWidgetAdapter.h"
#include "ui/toolkit/widgets/ComboBoxLargeItems.h"
#include "ui/toolkit/widgets/GrabRangeSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The frame around one envelope graph of the selected layers: an actions button opening the
    graph's menu, a slider scrolling and zooming the time view ("sampler" "params" "visrange"), the
    "showenvnumbers" and "showrefenv" toggles, the time reference "pitchtrack" (sample layers only)
    and, for envelopes that modulate something, a side panel with the target box, the amount knob
    ("modfactn") and the polarity buttons ("pol").

    Three owners build one each: the volume envelope (no targets: the side panel is hidden and the
    graph takes the full width), the custom envelope page and the filter page (each adds its target
    items after construction). A target change converts every layer's amount from that layer's own
    old target through the normalised position (held within 0..1) into the new target's range, so
    the knob keeps its place. A target without an amount range (code 13) leaves the knob unbound
    and disabled.

    Message thread only; pixels, 400 x 200 at construction. */
class EnvEditorSection : public juce::Component,
                         public plvq::PluginComponent,
                         public MultiValueTree::Listener,
                         public juce::Slider::Listener,
                         public juce::ComboBox::Listener
{
public:
    explicit EnvEditorSection(plvq::PluginEditor* editor);
    ~EnvEditorSection() override;

    /** Appends a target item (id code + 1000); an empty name or code -1000 adds nothing. The first
        item lays the section out again, which shows the side panel. */
    void addTargetItem(const juce::String& name, int code);
    /** Binds the section and its graph to the envelope trees of the selected layers and to the
        reference envelopes drawn behind them (an empty set for none). */
    void bindToEnvelopes(const MultiValueTree& envelopeTrees, const MultiValueTree& referenceTrees);
    /** The target box's text; empty for "none" (and while nothing is selected). */
    juce::String getTargetName() const;
    /** The graph's menu at the actions button. */
    void showActionsMenu();

    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void multiValueTreePropertyChanged(MultiValueTree& source, juce::ValueTree& tree,
                                       const juce::Identifier& property) override;
    void multiValueTreeChildAdded(MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    void multiValueTreeChildRemoved(MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    void sliderValueChanged(juce::Slider* slider) override;
    void comboBoxChanged(juce::ComboBox* comboBox) override;

    using Knob = plvq::MultiValueTreeWidgetAdapter<plvq::vqKnobVT>;
    using RadioButtons = plvq::MultiValueTreeWidgetAdapter<plvq::RadioButtonsEnumHelperVT>;

    EnvelopeEditor& getEnvelopeEditor() noexcept { return *envelopeEditor; }
    GrabRangeSlider& getViewRangeSlider() noexcept { return *viewRangeSlider; }
    /** Owners clear it before adding their items. */
    plvq::ComboBoxLargeItems& getTargetCombo() noexcept { return *targetCombo; }
    Knob& getAmountKnob() noexcept { return *amountKnob; }
    plvq::IconButtonVT& getActionsButton() noexcept { return *actionsButton; }
    plvq::IconButtonVT& getPolarityButton(int pol) noexcept;
    juce::TextButton& getNumbersButton() noexcept { return *numbersButton; }
    juce::TextButton& getReferenceButton() noexcept { return *referenceButton; }
    juce::TextButton& getAbsButton() noexcept { return *absButton; }
    juce::TextButton& getSmpButton() noexcept { return *smpButton; }
    juce::Label& getTargetLabel() noexcept { return *targetLabel; }
    juce::Label& getPolarityLabel() noexcept { return *polarityLabel; }
    juce::Label& getTimeLabel() noexcept { return *timeLabel; }
    juce::Label& getTimeLabelCompact() noexcept { return *timeLabelCompact; }
    /** The amount range of the shown target; null for a target without one. */
    const plvq::ParameterRange* getAmountRange() const noexcept { return amountRange; }
    bool hasTargetItems() const noexcept { return hasTargets; }

    /** Width of the side panel with its parting strip. */
    static constexpr int sidePanelWidth = 60;
    /** Height of the control row under the graph. */
    static constexpr int controlRowHeight = 20;
    /** Combo ids are target codes plus this. */
    static constexpr int targetIdOffset = 1000;

private:
    /** The type of the envelope trees' parents; differ when they disagree (or one is missing). */
    juce::Identifier parentType(bool& differ) const;
    /** Sample layers, or layers of mixed type: the time reference applies. */
    bool belongsToSampleLayers() const;
    void bindSettingToggle(juce::TextButton& button, const juce::Identifier& property);

    bool hasTargets = false;
    MultiValueTree envelopes;
    juce::ValueTree settingsTree;
    juce::ValueTree viewRangeTree;
    const plvq::ParameterRange* amountRange = nullptr;

    std::unique_ptr<EnvelopeEditor> envelopeEditor;
    std::unique_ptr<GrabRangeSlider> viewRangeSlider;
    std::unique_ptr<plvq::IconButtonVT> actionsButton;
    std::unique_ptr<Knob> amountKnob;
    std::unique_ptr<plvq::ComboBoxLargeItems> targetCombo;
    std::unique_ptr<juce::Label> targetLabel;
    std::unique_ptr<plvq::IconButtonVT> polarityPlusButton;
    std::unique_ptr<plvq::IconButtonVT> polarityBipolarButton;
    std::unique_ptr<plvq::IconButtonVT> polarityMinusButton;
    std::unique_ptr<juce::TextButton> numbersButton;
    std::unique_ptr<juce::TextButton> referenceButton;
    std::unique_ptr<juce::TextButton> absButton;
    std::unique_ptr<juce::TextButton> smpButton;
    std::unique_ptr<juce::Label> polarityLabel;
    std::unique_ptr<juce::Label> timeLabel;
    std::unique_ptr<juce::Label> timeLabelCompact;

    // The button drivers keep raw pointers to the buttons and unregister from them when they go,
    // so they are declared after the buttons (and destroyed before them).
    RadioButtons polarityButtons;
    RadioButtons timeReferenceButtons;

    juce::Path sidePanelPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EnvEditorSection)
};
