#pragma once

#include "ui/toolkit/PluginComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
/** An icon toggle button bound to a bool property, as TextButtonVT, with an image area of its own:
    the local bounds (less a strip for the text below the image) reduced by the image inset + 3
    pixels on every side.

    Bound by the pane with bind() (or the same steps inline). Message thread only; pixels. */
class IconButtonVT : public juce::DrawableButton, public PluginComponent, public juce::Button::Listener
{
public:
    IconButtonVT(const juce::String& name, juce::DrawableButton::ButtonStyle buttonStyle);
    ~IconButtonVT() override;

    /** Binds the button to the property of the node and shows the stored state. */
    void bind(const juce::ValueTree& tree, const juce::Identifier& property, juce::UndoManager* undoManager);

    juce::Rectangle<float> getImageBounds() const override;
    void buttonStateChanged(juce::Button* button) override;
    void buttonClicked(juce::Button*) override {}
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::UndoManager* undoManager = nullptr;
    float imageInset = 0.0f; ///< pixels; set by the pane (may be negative)
    juce::ValueTree boundTree;
    juce::Identifier property;

protected:
    using juce::DrawableButton::buttonStateChanged;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IconButtonVT)
};
} // namespace plvq
