#pragma once

#include "sound/modulation/ModulationRuleList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace plvq
{
/** Keeps a sound's stored modulation rules in step with the layer's "modlist" node.

    Because voice starts read the rules on the audio thread, the controller never changes a list:
    each change builds a new immutable ModulationRuleList and hands it to the sound through the
    publish function, which swaps it in. Built on the stack by the sample pool's tree listener for
    one change, or without a publish function by the modulation editor to add rules.

    Values that the tables do not cover are mended while reading: a "min" or "max" that is not a
    finite number reads as 0 and a finite one is limited to the rule value range of the target's
    value class (speed factors to 0.125..8, so their logarithms stay finite); "source", "target"
    and "range" are read without undefined conversions. Ids that no voice knows stay as stored:
    the engine refuses them at voice start.

    Message thread only.
*/
class ModulationDataController : public juce::ValueTree::Listener
{
public:
    /** Receives each new rule list; the sound swaps it in. */
    using PublishFunction = std::function<void (ModulationRuleList::Ptr)>;

    /** Listens to modlist. current is the sound's list (null counts as empty); without a publish
        function the controller has no rule list and only adds rules. */
    ModulationDataController (juce::ValueTree modlist, ModulationRuleList::Ptr current, PublishFunction publish);
    /** A controller without a rule list. */
    explicit ModulationDataController (juce::ValueTree modlist);
    ~ModulationDataController() override;

    /** Rebuilds the whole list from the children of "modlist" (its "modrule" nodes), one record
        per child in order, and publishes it. Nothing without a rule list. */
    void readRules();

    /** A "source", "target", "min", "max" or "range" change on a direct child of "modlist" rebuilds
        that child's record from the node and publishes the new list; changes elsewhere, other
        properties and children without a record are ignored. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Appends a "modrule" with "source" 0, "target" 0, "min" 0.0 and "max" 0.0 (no "range") to
        "modlist" through the undo manager; nothing when "modlist" is invalid. */
    void addRule (juce::UndoManager* undoManager);

    /** The list last published, or the one given at construction. */
    ModulationRuleList::Ptr getRules() const { return rules; }

    /** Fills the record's range from number-list text ("0-4,6,8"): ascending, without duplicates;
        empty text gives an empty range. Indices beyond an envelope family (100 and up) address
        nothing and are dropped. */
    static void setRangeFromText (const juce::String& text, ModulationRuleData& record);

    /** The record of one "modrule" node, mended as described for the class. */
    static ModulationRuleData readRule (const juce::ValueTree& modrule);

    /** The records of every child of a "modlist" node, in order. */
    static ModulationRuleList::Ptr buildRules (const juce::ValueTree& modlist);

private:
    void publish (ModulationRuleList::Ptr newRules);

    juce::ValueTree modlist;
    ModulationRuleList::Ptr rules;
    PublishFunction publishFunction;

    JUCE_DECLARE_NON_COPYABLE (ModulationDataController)
};
} // namespace plvq
