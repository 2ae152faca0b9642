#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A label that, when its text is too wide, drops characters from the front and shows ".." in
    their place, drawn flush right, so that the end of a long name (a preset's own name after its
    folders, a sample file's name) stays visible. Otherwise drawn as the look-and-feel draws
    labels: one line, the label's justification, border and colours, half alpha when disabled.

    Message thread only; pixels. */
class LabelLeftEllipses : public juce::Label
{
public:
    using juce::Label::Label;

    /** What the label draws of text in font within available pixels: text itself when it fits
        (rounded up) or has fewer than two characters, else ".." followed by the longest tail that
        fits with it (shortened is then true), else text itself. */
    static juce::String fitText(const juce::String& text, const juce::Font& font, float available, bool& shortened);

    void paint(juce::Graphics& g) override;
};
