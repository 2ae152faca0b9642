#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editable field of the popup value editor: when its text editor goes away (Return, Escape
    or a click elsewhere) it posts the close command to the popup around it, so the popup closes
    after the field has committed or discarded the text. Message thread only. */
class LabelPVE : public juce::Label
{
public:
    using juce::Label::Label;

    void editorAboutToBeHidden(juce::TextEditor* textEditor) override;
};
