#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
/** A label whose text runs from top to bottom (turned 90 degrees clockwise), centred, at half the
    alpha of its text colour while it or an ancestor is disabled. Otherwise an ordinary label.
    Message thread. */
class VerticalLabel : public juce::Label
{
public:
    using juce::Label::Label;
    ~VerticalLabel() override;

    void paint(juce::Graphics& g) override;

    /** The narrowest a caption is squeezed to fit the label's length. */
    static constexpr float minimumScale = 0.7f;
};
} // namespace plvq
