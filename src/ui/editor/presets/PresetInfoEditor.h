#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor of the current preset's free-text description ("params" "presetdesc"), shown in a
    call-out box under the preset bar's description button. Every change of the text is written
    at once, through the undo manager (the editor's timer groups the changes into undo steps), so
    closing the box needs no commit.

    Message thread only. 300 x 180 pixels. */
class PresetInfoEditor : public juce::Component, public juce::TextEditor::Listener
{
public:
    static constexpr int editorWidth = 300;
    static constexpr int editorHeight = 180;

    PresetInfoEditor(juce::ValueTree paramsTree, juce::UndoManager* undoManager);
    ~PresetInfoEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void textEditorTextChanged(juce::TextEditor& editor) override;

    juce::TextEditor& getTextEditor() noexcept { return textEditor; }

private:
    juce::ValueTree paramsTree;
    juce::UndoManager* undoManager = nullptr;
    juce::TextEditor textEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetInfoEditor)
};
