#pragma once

#include "ui/toolkit/popups/BorderlessPopupListener.h"
#include "ui/toolkit/popups/LabelPVE.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The box in which the user types a value for a knob, a drag label or a display: a title and
    one text field that is being edited as soon as the box opens, shown as a centred borderless
    popup. Return or a click elsewhere commits, Escape discards; either closes the box. Typed text
    that equals what the field showed commits nothing.

    The committed text goes to the target label (set with a notification, so the label's own
    listeners interpret it) or, without one, to the receiver's labelTextChanged. Both are held
    weakly: when the widget was rebuilt or rebound while the box was open, the commit does nothing.
    Message thread only. */
class PopupValueEditor : public juce::Component,
                         public BorderlessPopupListener,
                         public juce::TextEditor::Listener,
                         public juce::Label::Listener
{
public:
    static constexpr int minimumWidth = 80;
    static constexpr int boxHeight = 40;

    /** Opens the box centred on the anchor (parent coordinates) inside the parent. The receiver is
        used only when it is a component (so that it can be held weakly); every receiver of this
        program is one. Nothing happens without a parent. */
    static void show(const juce::String& title, const juce::String& valueText, const juce::Rectangle<int>& anchor,
                     juce::Component* parent, juce::Label::Listener* receiver, juce::Label* target);

    /** max(80, title width in the title font rounded up + 16). */
    static int widthForTitle(const juce::String& title);

    PopupValueEditor();
    ~PopupValueEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void borderlessPopupClosed(BorderlessPopup*) override {}
    void labelTextChanged(juce::Label* label) override;

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    LabelPVE& getValueLabel() noexcept { return valueLabel; }
    const juce::Path& getOutline() const noexcept { return outline; }

private:
    static juce::Font labelFont();

    juce::Label::Listener* receiver = nullptr;
    juce::Component::SafePointer<juce::Component> receiverComponent;
    juce::Component::SafePointer<juce::Label> target;
    bool targetGiven = false; ///< a target that has gone since is not replaced by the receiver
    juce::Colour backgroundColour;
    juce::Colour textColour;
    juce::Label titleLabel;
    LabelPVE valueLabel;
    juce::Path outline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PopupValueEditor)
};
