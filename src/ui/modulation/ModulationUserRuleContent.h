#pragma once

#include "frame/MultiValueTree.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/IconButtonVT.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ModulationUserRule;

/** The row of user modulation rules at the bottom of the modulation page: one column
    (ModulationUserRule) per rule index up to the longest "modlist" among the selected layers, then
    an add button whose menu of targets appends a rule to every selected layer. While no selected
    layer has a rule the row shows a hint next to the button.

    Column i edits rule i of every selected layer, so before a rule is added or written for a layer
    whose list is too short, the row appends default rules to that list (ensureRuleCount).

    Rule additions and removals rebuild the row at once, inside the tree change that caused them,
    which may be in the middle of a column's own action; a rebuild may destroy that column. Menu
    results arrive later and reach the row only while it exists.

    Message thread only; 428 x 110 pixels at construction, wider as the columns need. */
class ModulationUserRuleContent : public juce::Component,
                                  public plvq::PluginComponent,
                                  public MultiValueTree::Listener,
                                  public juce::Button::Listener
{
public:
    explicit ModulationUserRuleContent(plvq::PluginEditor* editor);
    ~ModulationUserRuleContent() override;

    /** Takes the "modlist" trees of the selected layers (invalid where a layer has none), in the
        order of the layers, and rebuilds the columns. */
    void bindToLists(const MultiValueTree& lists);
    /** Makes the columns match the longest list, binds each to its rule index and lays them out. */
    void rebuildRules();
    /** Appends default rules to every list shorter than n, with undo; true when any was appended.
        Lists of layers without a "modlist" are skipped. */
    bool ensureRuleCount(int n);
    /** The add menu's result: a target item (code + 1000) appends a rule with that target to every
        selected layer, its "min" and "max" in the middle of the target's range; anything else
        changes nothing. */
    void addRule(int menuResult);
    /** The add menu: the header "Add Modulation Target" over the targets. */
    juce::PopupMenu createAddMenu();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void multiValueTreePropertyChanged(MultiValueTree&, juce::ValueTree&, const juce::Identifier&) override {}
    void multiValueTreeChildAdded(MultiValueTree& source, juce::ValueTree& parent, juce::ValueTree& child) override;
    void multiValueTreeChildRemoved(MultiValueTree& source, juce::ValueTree& parent, juce::ValueTree& child) override;
    void buttonClicked(juce::Button* button) override;
    /** The viewport around the row was resized: the row follows its width (never narrower than
        its columns), so a page laid out narrower than it was made shows no scroll bar for room
        it does not need, and a wider one no bare strip. */
    void parentSizeChanged() override;

    int getNumColumns() const noexcept { return columns.size(); }
    ModulationUserRule* getColumn(int index) const noexcept { return columns[index]; }
    plvq::IconButtonVT& getAddButton() noexcept { return *addButton; }

    static constexpr int columnGap = 2;
    static constexpr int addButtonMargin = 8;
    static constexpr int addButtonSize = 32;

private:
    /** Places the columns side by side and the add button after them, then widens the row to
        reach the button (at least as wide as its parent). */
    void layOutColumns();

    MultiValueTree ruleLists;
    juce::OwnedArray<ModulationUserRule> columns;
    std::unique_ptr<plvq::IconButtonVT> addButton;
    bool rebuilding = false;
    bool rebuildAgain = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulationUserRuleContent)
};
