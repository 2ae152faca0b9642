#pragma once

#include "frame/LibraryKeys.h"
#include "frame/MultiValueTree.h"
#include "frame/ProductRanges.h"
#include "frame/StandardRanges.h"
#include "frame/ranges/ParameterRangeStrings.h"
#include "ui/toolkit/bound/ComboBoxVT.h"
#include "ui/toolkit/bound/DragLabelVT.h"
#include "ui/toolkit/bound/RadioButtonsEnumHelperVT.h"
#include "ui/toolkit/bound/vqKnobVT.h"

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

    W is vqKnobVT, ComboBoxVT, DragLabelVT or RadioButtonsEnumHelperVT. Message thread only. */
template <typename W>
class MultiValueTreeWidgetAdapter : public W, public MultiValueTree::Listener
{
public:
    static constexpr bool isKnob = std::is_base_of_v<vqKnobVT, W>;
    static constexpr bool isComboBox = std::is_base_of_v<ComboBoxVT, W>;
    static constexpr bool isDragLabel = std::is_base_of_v<DragLabelVT, W>;
    static constexpr bool isRadioDriver = std::is_base_of_v<RadioButtonsEnumHelperVT, W>;
    static_assert(isKnob || isComboBox || isDragLabel || isRadioDriver, "no multi-tree binding for this widget");

    /** With the widget's name (the radio driver takes none). */
    template <typename... Args>
    explicit MultiValueTreeWidgetAdapter(Args&&... args) : W(std::forward<Args>(args)...)
    {
    }

    ~MultiValueTreeWidgetAdapter() override { nodes.removeListener(this); }

    /** For the knob and the choice box: a null range means the standard unit range; for the box a
        range of choice names fills it with one item per name. */
    void attach(const MultiValueTree& newNodes, const juce::Identifier& propertyToEdit, const ParameterRange* range,
                juce::UndoManager* undo)
    {
        static_assert(isKnob || isComboBox, "this widget is attached without a range");
        const juce::ScopedValueSetter<bool> attaching(guard, true);
        const auto differ = takeNodes(newNodes, propertyToEdit, undo);
        const auto* shownRange = range != nullptr ? range : &rangeZeroToOne;
        if constexpr (isKnob)
        {
            W::setMixedValues(differ);
            W::attach(privateNode, property, shownRange, nullptr);
        }
        else
        {
            attachComboBox(differ, shownRange);
        }
        nodes.addListener(this);
    }

    /** For the drag label (always on the fade-time range) and the radio driver. */
    void attach(const MultiValueTree& newNodes, const juce::Identifier& propertyToEdit, juce::UndoManager* undo)
    {
        static_assert(isDragLabel || isRadioDriver, "this widget is attached with a range");
        const juce::ScopedValueSetter<bool> attaching(guard, true);
        const auto differ = takeNodes(newNodes, propertyToEdit, undo);
        if constexpr (isDragLabel)
        {
            W::setMixedValues(differ);
            W::attach(privateNode, property, &rangeFadeTime, {}, nullptr, 0, {});
        }
        else
        {
            attachRadioDriver(differ);
        }
        nodes.addListener(this);
    }

    /** The private node changed: the user edited the widget. */
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& changed) override
    {
        if (tree != privateNode || changed != property)
            return;
        W::valueTreePropertyChanged(tree, changed);
        // While attach runs the widget only shows the private node: nothing reaches the real nodes
        // and the mixed display that attach set stays.
        if (guard)
            return;
        nodes.setProperty(property, privateNode.getProperty(property), undoManager);
        if (isShownMixed())
            showMixed(false);
    }

    /** One of the real nodes changed, or the adapter's own write completed. */
    void multiValueTreePropertyChanged(MultiValueTree&, juce::ValueTree&, const juce::Identifier& changed) override
    {
        if (changed != property)
            return;
        bool differ = false;
        const auto value = nodes.getProperty(property, differ);
        privateNode.setPropertyExcludingListener(this, property, value, nullptr);
        if constexpr (isRadioDriver)
            W::updateButtons();
        else
            W::valueTreePropertyChanged(privateNode, property);
        if constexpr (isKnob || isDragLabel)
            W::setMixedValues(differ);
        else if (differ != isShownMixed())
            showMixed(differ);
    }

    void multiValueTreeChildAdded(MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    void multiValueTreeChildRemoved(MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    void multiValueTreePropertyWillChange(MultiValueTree&, const juce::Identifier&) override {}
    bool wantsChangesWhileMixed() override { return false; }

    const juce::ValueTree& getPrivateNode() const noexcept { return privateNode; }

private:
    /** Steps shared by every attach: takes the nodes and puts their value into the private node
        without telling the widget. Returns whether the nodes disagree. */
    bool takeNodes(const MultiValueTree& newNodes, const juce::Identifier& propertyToEdit, juce::UndoManager* undo)
    {
        undoManager = undo;
        property = propertyToEdit;
        nodes.removeListener(this);
        nodes = newNodes;
        bool differ = false;
        const auto value = nodes.getProperty(property, differ);
        privateNode.setPropertyExcludingListener(this, property, value, nullptr);
        return differ;
    }

    void attachComboBox(bool differ, const ParameterRange* range)
    {
        if (differ != W::isMixed())
            W::setMixedValues(differ);
        W::undoManager = nullptr;
        W::boundTree.removeListener(this);
        W::boundTree = privateNode;
        W::boundTree.addListener(this);
        W::property = property;
        if (const auto* names = dynamic_cast<const ParameterRangeStrings*>(range))
        {
            W::clear();
            for (size_t i = 0; i < names->choices.size(); ++i)
                W::addItem(names->choices[i], static_cast<int>(i), {});
            // Clearing the items also cleared the box's text: "..." goes back up.
            if (W::isMixed())
                W::setText(ComboBoxVT::mixedText, juce::dontSendNotification);
        }
        W::valueTreePropertyChanged(privateNode, property);
    }

    void attachRadioDriver(bool differ)
    {
        if (differ != W::mixed)
            showMixed(differ);
        W::undoManager = nullptr;
        W::boundTree.removeListener(this);
        W::boundTree = privateNode;
        W::property = property;
        W::boundTree.addListener(this);
        W::updateButtons();
    }

    bool isShownMixed() const
    {
        if constexpr (isRadioDriver)
            return W::mixed;
        else
            return W::isMixed();
    }

    /** The widget's own way of showing (or leaving) the mixed state. */
    void showMixed(bool differ)
    {
        if constexpr (isRadioDriver)
        {
            W::mixed = differ;
            W::updateButtons();
        }
        else
        {
            W::setMixedValues(differ);
        }
    }

    bool guard = false;
    juce::Identifier property;
    juce::UndoManager* undoManager = nullptr;
    MultiValueTree nodes;
    juce::ValueTree privateNode { idProxy };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MultiValueTreeWidgetAdapter)
};
} // namespace plvq
