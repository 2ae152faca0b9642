/*
 * Wraps a multi-line text editor around the params tree's description property, writing every edit
 * back through the given undo manager and taking its selection and background colours from the
 * scheme found through its parents.
 */
#include "ui/editor/presets/PresetInfoEditor.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "ui/toolkit/SchemeColour.h"

PresetInfoEditor::PresetInfoEditor(juce::ValueTree params, juce::UndoManager* undo)
    : paramsTree(std::move(params)), undoManager(undo)
{
    addAndMakeVisible(textEditor);
    textEditor.setMultiLine(true, true);
    textEditor.setReturnKeyStartsNewLine(true);
    textEditor.setReadOnly(false);
    textEditor.setScrollbarsShown(true);
    textEditor.setCaretVisible(true);
    textEditor.setPopupMenuEnabled(true);
    textEditor.setText({}, false);
    // Notification off: loading the stored text does not reach textEditorTextChanged, so opening
    // the box writes nothing to the tree.
    textEditor.setText(paramsTree[plvq::idPresetDesc].toString(), false);
    textEditor.addListener(this);
    setSize(editorWidth, editorHeight);
}

PresetInfoEditor::~PresetInfoEditor()
{
    textEditor.removeListener(this);
}

void PresetInfoEditor::parentHierarchyChanged()
{
    // The scheme is found through the parents, so the selection colours are set once the box
    // holding this editor sits inside the plug-in's editor.
    const auto selection = plvq::getSchemeColour(this, plvq::idSelectionMain);
    textEditor.setColour(juce::TextEditor::highlightColourId, selection);
    textEditor.setColour(juce::TextEditor::focusedOutlineColourId, selection);
}

void PresetInfoEditor::paint(juce::Graphics& g)
{
    g.fillAll(plvq::getSchemeColour(this, plvq::idPopupBackground));
}

void PresetInfoEditor::resized()
{
    textEditor.setBounds(getLocalBounds());
}

void PresetInfoEditor::textEditorTextChanged(juce::TextEditor& editor)
{
    // With an invalid tree the text is edited in the box only and stored nowhere.
    if (paramsTree.isValid())
        paramsTree.setProperty(plvq::idPresetDesc, editor.getText(), undoManager);
}
