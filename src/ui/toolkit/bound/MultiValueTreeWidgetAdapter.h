#pragma once

#include "frame/LibraryKeys.h"
#include "frame/MultiValueTree.h"
#include "frame/ProductRanges.h"
#include "frame/StandardRanges.h"
#include "frame/ranges/ParameterRangeStrings.h"
#include "ui/toolkit/bound/ComboBoxVT.h"
#include "ui/toolkit/bound/RadioButtonsEnumHelperVT.h"

#include <type_traits>

namespace plvq
{
/** Binds a tree-bound widget to one property of several nodes at once (the selected layers).

    The widget stays bound to a private node of type "proxy" (without undo manager); the adapter
    carries values between that node and the real nodes of a MultiValueTree in both directions.
    A user edit is written into every node through MultiValueTree::setProperty, with the undo
    manager, as one step; while the nodes hold different values (or one lacks the property, or a
    node is missing) the widget shows its mixed state ("...", or no radio button on), which stays
    while they keep differing and ends as soon as they agree.

    W is ComboBoxVT or RadioButtonsEnumHelperVT. Message thread only. */
template <typename W>
class MultiValueTreeWidgetAdapter : public W, public MultiValueTree::Listener
{
public:
    static constexpr bool isComboBox = std::is_base_of_v<ComboBoxVT, W>;
    static constexpr bool isRadioDriver = std::is_base_of_v<RadioButtonsEnumHelperVT, W>;
    static_assert(isComboBox || isRadioDriver, "no multi-tree binding for this widget");

    /** For the widgets that take a name (the radio driver takes none). */
    template <typename... Args>
    explicit MultiValueTreeWidgetAdapter(Args&&... args) : W(std::forward<Args>(args)...)
    {
    }

    ~MultiValueTreeWidgetAdapter() override { nodes.removeListener(this); }

    /** For the choice box: a null range means the standard unit range; a range of choice names
        fills the box with one item per name. */
    void attach(const MultiValueTree& newNodes, const juce::Identifier& propertyToEdit, const ParameterRange* range,
                juce::UndoManager* undo)
    {
        static_assert(isComboBox, "this widget is attached without a range");
        const juce::ScopedValueSetter<bool> attaching(guard, true);
        const auto mixed = takeNodes(newNodes, propertyToEdit, undo);

        if (mixed != W::isMixed())
            W::setMixedValues(mixed);
        W::undoManager = nullptr;
        W::boundTree.removeListener(this);
        W::boundTree = privateNode;
        W::boundTree.addListener(this);
        W::property = property;
        if (const auto* names = dynamic_cast<const ParameterRangeStrings*>(range != nullptr ? range : &rangeZeroToOne))
        {
            W::clear();
            for (size_t i = 0; i < names->choices.size(); ++i)
                W::addItem(names->choices[i], static_cast<int>(i), {});
        }
        W::valueTreePropertyChanged(privateNode, property);
        listenToNodes();
    }

    /** For the radio driver. */
    void attach(const MultiValueTree& newNodes, const juce::Identifier& propertyToEdit, juce::UndoManager* undo)
    {
        static_assert(isRadioDriver, "this widget is attached with a range");
        const juce::ScopedValueSetter<bool> attaching(guard, true);
        const auto mixed = takeNodes(newNodes, propertyToEdit, undo);

        if (mixed != W::mixed)
        {
            W::mixed = mixed;
            W::updateButtons();
        }
        W::undoManager = nullptr;
        W::boundTree.removeListener(this);
        W::boundTree = privateNode;
        W::property = property;
        W::boundTree.addListener(this);
        W::updateButtons();
        listenToNodes();
    }

    /** The private node changed: the user edited the widget. */
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& changed) override
    {
        if (tree != privateNode || changed != property)
            return;
        W::valueTreePropertyChanged(tree, changed);
        // While attach runs the widget only shows the private node; nothing reaches the real nodes
        // and the mixed display that attach set stays.
        if (guard)
            return;
        nodes.setProperty(property, privateNode.getProperty(property), undoManager);
        if constexpr (isComboBox)
        {
            if (W::isMixed())
                W::setMixedValues(false);
        }
        else
        {
            if (W::mixed)
            {
                W::mixed = false;
                W::updateButtons();
            }
        }
    }

    /** One of the real nodes changed, or the adapter's own write completed. */
    void multiValueTreePropertyChanged(MultiValueTree&, juce::ValueTree&, const juce::Identifier& changed) override
    {
        if (changed != property)
            return;
        bool mixed = false;
        const auto value = nodes.getProperty(property, mixed);
        privateNode.setPropertyExcludingListener(this, property, value, nullptr);
        if constexpr (isComboBox)
        {
            W::valueTreePropertyChanged(privateNode, property);
            if (mixed != W::isMixed())
                W::setMixedValues(mixed);
        }
        else
        {
            W::updateButtons();
            if (mixed != W::mixed)
            {
                W::mixed = mixed;
                W::updateButtons();
            }
        }
    }

    void multiValueTreeChildAdded(MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    void multiValueTreeChildRemoved(MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    void multiValueTreePropertyWillChange(MultiValueTree&, const juce::Identifier&) override {}
    bool wantsChangesWhileMixed() override { return false; }

    const juce::ValueTree& getPrivateNode() const noexcept { return privateNode; }

private:
    /** Steps shared by every attach: takes the nodes and shows their value in the private node
        (without telling the widget). Returns whether the nodes disagree. */
    bool takeNodes(const MultiValueTree& newNodes, const juce::Identifier& propertyToEdit, juce::UndoManager* undo)
    {
        undoManager = undo;
        property = propertyToEdit;
        nodes.removeListener(this);
        nodes = newNodes;
        bool mixed = false;
        const auto value = nodes.getProperty(property, mixed);
        privateNode.setPropertyExcludingListener(this, property, value, nullptr);
        return mixed;
    }

    void listenToNodes() { nodes.addListener(this); }

    bool guard = false;
    juce::Identifier property;
    juce::UndoManager* undoManager = nullptr;
    MultiValueTree nodes;
    juce::ValueTree privateNode { idProxy };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MultiValueTreeWidgetAdapter)
};
} // namespace plvq
