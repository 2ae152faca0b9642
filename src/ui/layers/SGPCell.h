#pragma once

#include "ui/layers/LayerTableParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class SampleGroupPane;

/** One cell of the layer table: its value label, and while it is edited a popup over it with a
    text editor and an ">All" button. The layers the edit writes to are captured when the popup
    opens, so a selection that changes meanwhile (an undo from the host, a preset change) cannot
    send the value to other layers. Message thread only. */
class SGPCell : public juce::Component,
                public juce::TextEditor::Listener,
                public juce::Button::Listener,
                public SGPPopup::Listener
{
public:
    explicit SGPCell(SampleGroupPane& owner);
    ~SGPCell() override;

    /** New content for a new or reused cell. */
    void update(int rowIndex, int column, const juce::String& valueText, const juce::String& unitText,
                bool isEditable);

    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;
    void popupInputAttemptWhenModal(SGPPopup*) override;
    void popupShiftReturnPressed(SGPPopup*) override;
    void buttonClicked(juce::Button*) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    bool isEditing() const noexcept { return popup != nullptr; }
    juce::TextEditor* getEditor() const noexcept { return editor.get(); }
    juce::Button* getAllButton() const noexcept { return allButton.get(); }
    const juce::Label& getValueLabel() const noexcept { return valueLabel; }

private:
    /** Closes the popup and, unless the text is empty, writes it to the captured layers: to all of
        the table's rows when allRows, else to this cell's own. */
    void closeAndCommit(bool allRows);
    void closePopup();

    SampleGroupPane& pane;
    int row = 0;
    int columnId = 0;
    bool editable = false;
    juce::String value;
    juce::String unit;
    juce::Label valueLabel;

    std::unique_ptr<SGPPopup> popup;
    std::unique_ptr<juce::TextEditor> editor;
    std::unique_ptr<juce::TextButton> allButton;
    juce::ValueTree ownLayer;
    std::vector<juce::ValueTree> allLayers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SGPCell)
};
