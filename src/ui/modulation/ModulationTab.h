#pragma once

#include "frame/MultiValueTree.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/MultiValueTreeWidgetAdapter.h"
#include "ui/toolkit/widgets/ComboBoxLargeItems.h"
#include "ui/toolkit/widgets/ViewportHorizontalWheelTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ModulationUserRuleContent;

/** The "Modulation" page of the layer editor (page 4). For every selected layer at once it edits
    the fixed modulations on the layer's "modlist" node: how the playback level follows the hit
    ("levelmod"), the pitch range, random amount and source, and the filter frequency range, random
    amount, source and unit ("filtermodmode": 0 hertz, 1 octaves). Below, the row of user rules
    (ModulationUserRuleContent) scrolls sideways in its own viewport.

    The page keeps no values of its own: each control shows the layers' tree values, and each edit
    is a tree write with the processor's undo manager.

    It is also the one place where the modulation source and target codes meet their display
    texts: every menu and combo box of the modulation editors uses item id = code + 1000 (code 0 is
    id 1000), so a chosen item's code is its id - 1000; the menus write nothing into the data tree.

    Message thread only; 428 x 216 pixels at construction. */
class ModulationTab : public juce::Component,
                      public plvq::PluginComponent,
                      public MultiValueTree::Listener,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener
{
public:
    using Knob = plvq::MultiValueTreeWidgetAdapter<plvq::vqKnobVT>;

    /** Item ids are the code plus this. */
    static constexpr int itemIdOffset = 1000;

    /** Empties the combo (as juce::ComboBox::clear does, with its asynchronous notification) and
        adds the sources: "none", "const", "level abs", "level rel", the two user values named by
        "mod1name" and "mod2name" of settings (the "sampler" "params" node), the three random
        sources, "midi pitch", "midi pitchbend" and the submenu "midi cc". Nothing is ticked or
        selected; callers select the stored code afterwards. */
    static void fillSourceCombo(juce::ComboBox& combo, const juce::ValueTree& settings);

    /** Appends the targets after menu's existing items, ticking the one whose code is
        currentTarget (-1 for none; the custom envelope's two targets are never ticked). The custom
        envelope's name comes from the layer editor above context ("mod env" without one). */
    static void fillTargetMenu(juce::PopupMenu& menu, juce::Component* context, int currentTarget);

    /** The controller numbers the "midi cc" submenu offers, in its order; controller n is source
        code 100 + n. */
    static constexpr int offeredControllers[] = { 1, 2, 4, 7, 8, 10, 11, 70, 71, 72, 73, 75 };

    explicit ModulationTab(plvq::PluginEditor* editor);
    ~ModulationTab() override;

    /** Binds every control and the rule row to the given layers ("sample" / "synth1" nodes). */
    void bindToLayers(const MultiValueTree& selectedLayers);
    /** Switches "filtermodmode" of every selected layer to 0 (hertz) or 1 (octaves), keeping the
        filter range knobs where they stand; as one undo step with the mode. During an undo or redo
        only the mode is written. */
    void setFilterModMode(int mode);

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void multiValueTreePropertyChanged(MultiValueTree& source, juce::ValueTree& tree,
                                       const juce::Identifier& property) override;
    void multiValueTreePropertyWillChange(MultiValueTree&, const juce::Identifier&) override {}
    void multiValueTreeChildAdded(MultiValueTree& source, juce::ValueTree& parent, juce::ValueTree& child) override;
    void multiValueTreeChildRemoved(MultiValueTree& source, juce::ValueTree& parent, juce::ValueTree& child) override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* combo) override;

    Knob& getLevelKnob() noexcept { return *levelKnob; }
    Knob& getPitchMinKnob() noexcept { return *pitchMinKnob; }
    Knob& getPitchMaxKnob() noexcept { return *pitchMaxKnob; }
    Knob& getPitchRandomKnob() noexcept { return *pitchRandomKnob; }
    Knob& getFilterMinKnob() noexcept { return *filterMinKnob; }
    Knob& getFilterMaxKnob() noexcept { return *filterMaxKnob; }
    Knob& getFilterRandomKnob() noexcept { return *filterRandomKnob; }
    juce::TextButton& getHzButton() noexcept { return *hzButton; }
    juce::TextButton& getOctButton() noexcept { return *octButton; }
    juce::TextButton& getLevelCurveButton() noexcept { return *levelCurveButton; }
    plvq::ComboBoxLargeItems& getPitchSourceCombo() noexcept { return *pitchSourceCombo; }
    plvq::ComboBoxLargeItems& getFilterSourceCombo() noexcept { return *filterSourceCombo; }
    plvq::ViewportHorizontalWheelTimer& getRuleViewport() noexcept { return *ruleViewport; }
    ModulationUserRuleContent& getRuleContent() noexcept { return *ruleContent; }
    /** How often the filter bounds' mode was shown (and its knobs attached again) since construction. */
    int getFilterModeShows() const noexcept { return filterModeShows; }

    /** Pixel bounds of the top band's fixed parts. */
    static constexpr int topBandHeight = 92;
    static constexpr int viewportHeight = 122;

private:
    /** Re-reads one "modlist" property into the control that shows it. */
    void showSource(plvq::ComboBoxLargeItems& combo, const juce::Identifier& property);
    void showFilterMode();
    /** Binds a knob with its range and starts its value arc where the range says. */
    void attachKnob(Knob& knob, const juce::Identifier& property, const plvq::ParameterRange& range);
    void setModeButtons(int mode);
    const plvq::ParameterRange& hertzRange() const;

    MultiValueTree layers;
    MultiValueTree modLists;
    std::unique_ptr<ModulationUserRuleContent> ruleContent;

    std::unique_ptr<Knob> levelKnob;
    std::unique_ptr<juce::TextButton> levelCurveButton;
    std::unique_ptr<juce::Label> levelLabel;
    std::unique_ptr<juce::TextButton> pitchCurveButton;
    std::unique_ptr<juce::Label> pitchLabel;
    std::unique_ptr<Knob> pitchMaxKnob;
    std::unique_ptr<Knob> pitchMinKnob;
    std::unique_ptr<Knob> pitchRandomKnob;
    std::unique_ptr<juce::TextButton> filterCurveButton;
    std::unique_ptr<juce::Label> filterLabel;
    std::unique_ptr<Knob> filterMaxKnob;
    std::unique_ptr<Knob> filterMinKnob;
    std::unique_ptr<Knob> filterRandomKnob;
    std::unique_ptr<juce::TextButton> hzButton;
    std::unique_ptr<juce::TextButton> octButton;
    std::unique_ptr<plvq::ComboBoxLargeItems> pitchSourceCombo;
    std::unique_ptr<plvq::ComboBoxLargeItems> filterSourceCombo;
    std::unique_ptr<plvq::ViewportHorizontalWheelTimer> ruleViewport;

    int filterModeShows = 0;

    juce::Path pitchSeparatorPath;
    juce::Path filterSeparatorPath;
    juce::Path pitchArrowPath;
    juce::Path filterArrowPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulationTab)
};
