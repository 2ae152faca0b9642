#pragma once

#include "ui/toolkit/widgets/MouseListenerDetour.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
class SampleListSample;

/** The row of a layer in the layer list: its name (double-click to rename; red while the layer's
    audio file was missing when the row was made) and the listen button that auditions the layer.
    Presses and drags on the row and its name go to the tree view's content. Message thread only. */
class SampleListSampleContent : public juce::Component, public juce::Button::Listener
{
public:
    explicit SampleListSampleContent(SampleListSample& owner);
    ~SampleListSampleContent() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    juce::Label& getNameLabel() noexcept { return nameLabel; }
    juce::DrawableButton& getListenButton() noexcept { return listenButton; }

private:
    juce::ValueTree layerNode;
    MouseListenerDetour mouseForwarder;
    juce::Label nameLabel;
    juce::DrawableButton listenButton { "Listen Button", juce::DrawableButton::ImageOnButtonBackground };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SampleListSampleContent)
};
} // namespace plvq
