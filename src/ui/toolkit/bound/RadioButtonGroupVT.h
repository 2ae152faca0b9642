#pragma once

#include "frame/ranges/ParameterRangeStrings.h"
#include "ui/toolkit/PluginComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
/** A row of connected radio text buttons, one per choice name, bound to an int property that
    holds the index of the chosen button, with a title drawn right-aligned to their left.

    The user's choice is written with the undo manager; a change of the property turns the
    matching button on without notification (a value outside the choices turns all off).
    attach may be called again and rebuilds the buttons. Message thread only; pixels. */
class RadioButtonGroupVT : public juce::Component,
                           public PluginComponent,
                           public juce::Button::Listener,
                           public juce::SettableTooltipClient
{
public:
    explicit RadioButtonGroupVT(PluginEditor* editor);
    ~RadioButtonGroupVT() override;

    /** Binds the group (title = the component's name) and builds one button per choice. */
    void attach(const float& titleWidth, const juce::ValueTree& tree, const juce::Identifier& property,
                const ParameterRangeStrings* choices, juce::UndoManager* undoManager);

    void enablementChanged() override { repaint(); }
    void paint(juce::Graphics& g) override;
    void resized() override;
    /** Hands the group's button colours on to every button. */
    void colourChanged() override;

    void buttonStateChanged(juce::Button* button) override;
    void buttonClicked(juce::Button*) override {}
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    /** Stores the tooltip and gives it to every button. */
    void setTooltip(const juce::String& newTooltip) override;

    int getNumButtons() const noexcept { return buttons.size(); }
    juce::TextButton* getButton(int index) const noexcept { return buttons[index]; }

    static constexpr float titleFontHeight = 13.0f;

private:
    juce::UndoManager* undoManager = nullptr;
    juce::ValueTree boundTree;
    juce::Identifier property;
    const ParameterRangeStrings* choices = nullptr;
    juce::String titleText;
    juce::Font titleFont { "NQBook", titleFontHeight, juce::Font::plain };
    float titleWidth = 0.0f;
    juce::OwnedArray<juce::TextButton> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RadioButtonGroupVT)
};
} // namespace plvq
