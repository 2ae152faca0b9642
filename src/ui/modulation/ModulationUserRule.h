#pragma once

#include "frame/MultiValueTree.h"
#include "frame/ranges/ParameterRange.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/IconButtonVT.h"
#include "ui/toolkit/bound/MultiValueTreeWidgetAdapter.h"
#include "ui/toolkit/widgets/ComboBoxLargeItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** One column of the user modulation rule row: the "modrule" child at one index of the "modlist"
    of every selected layer, edited as one. It shows the target (title), the source, the target
    values at the minimum and maximum source value (knobs) and, for envelope targets, the range
    filter of section or point indices; its menu changes the target, duplicates or deletes the rule.

    The row (ModulationUserRuleContent) creates, binds, lays out and destroys the columns. When some
    selected layer's list is too short for this rule, a write of "source", "range" or "target" first
    asks the row to append default rules, so that it reaches every layer; the knobs write only the
    layers that have the rule. Rebuilds run inside the tree changes, also in the middle of this
    column's own action, and may destroy the column: actions collect what they act on first and
    touch no member afterwards; menu results reach only a column that still exists.

    Message thread only; 120 x 110 pixels. */
class ModulationUserRule : public juce::Component,
                           public plvq::PluginComponent,
                           public MultiValueTree::Listener,
                           public juce::ComboBox::Listener,
                           public juce::Button::Listener,
                           public juce::Label::Listener
{
public:
    using Knob = plvq::MultiValueTreeWidgetAdapter<plvq::vqKnobVT>;

    explicit ModulationUserRule(plvq::PluginEditor* editor);
    ~ModulationUserRule() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Follows "source", "target" and "range" of the rule trees; other properties are ignored. */
    void multiValueTreePropertyChanged(MultiValueTree& source, juce::ValueTree& node,
                                       const juce::Identifier& property) override;
    /** A write through the rule trees while some layer lacks the rule: the row pads the lists. */
    void multiValueTreePropertyWillChange(MultiValueTree& source, const juce::Identifier& property) override;
    void multiValueTreeChildAdded(MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    void multiValueTreeChildRemoved(MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}

    void comboBoxChanged(juce::ComboBox* combo) override;
    void buttonClicked(juce::Button* button) override;
    void labelTextChanged(juce::Label* label) override;

    /** Binds and enables the knobs and shows the range filter for the current target and source. */
    void updateForTarget();
    /** The rule menu's result: a target item (code + 1000) sets the target of every selected
        layer's rule, carrying "min" and "max" over to the new range; anything else does nothing. */
    void applyTargetMenuResult(int result);
    /** Inserts a copy of the rule after itself in every layer that has it. */
    void duplicateRule();
    /** Removes the rule from every layer that has it. May destroy this column. */
    void deleteRule();
    /** The rule menu: the "target" submenu, "duplicate rule" and "delete rule". */
    juce::PopupMenu createRuleMenu();

    const MultiValueTree& getRuleTrees() const noexcept { return ruleTrees; }
    const plvq::ParameterRange* getValueRange() const noexcept { return valueRange; }
    juce::Label& getTitleLabel() noexcept { return *titleLabel; }
    Knob& getMinKnob() noexcept { return *minKnob; }
    Knob& getMaxKnob() noexcept { return *maxKnob; }
    juce::Label& getMinCaption() noexcept { return *minCaption; }
    juce::Label& getMaxCaption() noexcept { return *maxCaption; }
    plvq::ComboBoxLargeItems& getSourceCombo() noexcept { return *sourceCombo; }
    plvq::ComboBoxLargeItems& getTargetList() noexcept { return *targetList; }
    juce::Label& getRangeCaption() noexcept { return *rangeCaption; }
    juce::Label& getRangeFilterLabel() noexcept { return *rangeFilterLabel; }
    plvq::IconButtonVT& getTargetButton() noexcept { return *targetButton; }

    static constexpr int columnWidth = 120;
    static constexpr int columnHeight = 110;

private:
    // The row binds the column by setting these directly.
    friend class ModulationUserRuleContent;

    /** The first present rule tree, or an invalid tree. */
    juce::ValueTree firstRule() const;
    /** The position of the first present rule in its list, or -1. */
    int ruleIndex() const;
    void showSource();
    void showTarget();
    void showRange();

    MultiValueTree ruleTrees;
    const plvq::ParameterRange* valueRange = nullptr;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<Knob> maxKnob;
    std::unique_ptr<Knob> minKnob;
    std::unique_ptr<juce::Label> minCaption;
    std::unique_ptr<plvq::ComboBoxLargeItems> sourceCombo;
    std::unique_ptr<plvq::ComboBoxLargeItems> targetList;
    std::unique_ptr<juce::Label> rangeCaption;
    std::unique_ptr<juce::Label> maxCaption;
    std::unique_ptr<juce::Label> rangeFilterLabel;
    std::unique_ptr<juce::Label> sourceCaption;
    std::unique_ptr<plvq::IconButtonVT> targetButton;

    /** The source item the column itself last showed: a change notification that still finds it
        selected is the echo of a display update (they arrive asynchronously), not a user choice. */
    int shownSourceId = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulationUserRule)
};
