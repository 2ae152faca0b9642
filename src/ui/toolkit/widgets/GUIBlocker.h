#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A translucent cover (black at alpha 3F) that the main editor lays over itself while the
    settings page shows; it takes clicks and does nothing with them. Message thread. */
class GUIBlocker : public juce::Component
{
public:
    GUIBlocker() = default;
    ~GUIBlocker() override;

    void paint(juce::Graphics& g) override;
    void resized() override {}

    static constexpr juce::uint32 fillArgb = 0x3f000000;
};
