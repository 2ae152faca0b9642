#pragma once

#include "ui/toolkit/PluginComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
/** A text toggle button bound to a bool property: each flip of the toggle state by the user is
    written with the undo manager; a change of the property sets the toggle state without any
    notification, so nothing is written back.

    Bound by the pane with bind() (or the same steps inline: undo manager, clicking toggles, node,
    property, then valueTreePropertyChanged to show the stored state). Message thread only. */
class TextButtonVT : public juce::TextButton, public PluginComponent, public juce::Button::Listener
{
public:
    explicit TextButtonVT(const juce::String& name);
    ~TextButtonVT() override;

    /** Binds the button to the property of the node and shows the stored state. */
    void bind(const juce::ValueTree& tree, const juce::Identifier& property, juce::UndoManager* undoManager);

    /** The toggle state to the tree (only a flip changes anything: JUCE also reports hover and
        press changes here, whose writes of the unchanged state are no-ops). */
    void buttonStateChanged(juce::Button* button) override;
    void buttonClicked(juce::Button*) override {}
    /** The bound property to the toggle state, without notification. */
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::UndoManager* undoManager = nullptr;
    juce::ValueTree boundTree;
    juce::Identifier property;

protected:
    using juce::TextButton::buttonStateChanged;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TextButtonVT)
};
} // namespace plvq
