#pragma once

#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/widgets/ComboBoxLargeItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace plvq
{
/** A choice box bound to an int property: each item stands for a value (item id = value + 1000),
    and a value may carry a short text that the closed box shows instead of the item's text.

    The user's choice of an added value is written with the undo manager; a change of the property
    selects the item without notification, except while the box stands for several differing
    values ("..."). Bound by its multi-tree adapter. Message thread only. */
class ComboBoxVT : public ComboBoxLargeItems, public PluginComponent, public juce::ComboBox::Listener
{
public:
    explicit ComboBoxVT(const juce::String& name);
    ~ComboBoxVT() override;

    /** Adds an item for the value; the first registration of a value decides its short text. */
    void addItem(const juce::String& text, int value, const juce::String& shortText = {});

    void comboBoxChanged(juce::ComboBox* box) override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Shows "..." (mixed) or the stored value; nothing when the flag does not change. */
    void setMixedValues(bool shouldBeMixed);
    bool isMixed() const noexcept { return mixed; }

    static constexpr const char* mixedText = "...";

    const int idOffset = 1000;
    juce::UndoManager* undoManager = nullptr;
    juce::ValueTree boundTree;
    juce::Identifier property;

protected:
    bool mixed = false;
    std::map<int, juce::String> shortTexts;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComboBoxVT)
};
} // namespace plvq
