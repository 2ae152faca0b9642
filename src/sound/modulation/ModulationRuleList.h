#pragma once

#include "sound/modulation/ModulationRuleData.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace plvq
{
/** The stored modulation rules of one sound, in rule order, as one immutable block.

    Built on the message thread (ModulationDataController) and never changed afterwards: an edit
    builds a new list and the sound swaps its reference-counted pointer. A voice start on the audio
    thread may therefore read a list while the message thread builds the next one; the sound keeps
    the old list alive until no voice start can still be reading it and releases it on the message
    thread. Reading is allocation-free and lock-free from any thread.
*/
class ModulationRuleList : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ModulationRuleList>;

    ModulationRuleList() = default;
    explicit ModulationRuleList (std::vector<ModulationRuleData> rulesToHold) : rules (std::move (rulesToHold)) {}

    int size() const noexcept { return static_cast<int> (rules.size()); }
    bool isEmpty() const noexcept { return rules.empty(); }
    const ModulationRuleData& operator[] (int index) const noexcept { return rules[static_cast<size_t> (index)]; }
    const std::vector<ModulationRuleData>& getRules() const noexcept { return rules; }
    std::vector<ModulationRuleData>::const_iterator begin() const noexcept { return rules.begin(); }
    std::vector<ModulationRuleData>::const_iterator end() const noexcept { return rules.end(); }

private:
    const std::vector<ModulationRuleData> rules;

    JUCE_DECLARE_NON_COPYABLE (ModulationRuleList)
};
} // namespace plvq
