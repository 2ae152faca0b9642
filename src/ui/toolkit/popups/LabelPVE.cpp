/*
 * When the label's text editor hides inside a PopupValueEditor that sits in a BorderlessPopup, the
 * label posts the close command so the popup closes.
 */
#include "ui/toolkit/popups/LabelPVE.h"

#include "ui/toolkit/popups/BorderlessPopup.h"
#include "ui/toolkit/popups/PopupValueEditor.h"

void LabelPVE::editorAboutToBeHidden(juce::TextEditor* textEditor)
{
    juce::Label::editorAboutToBeHidden(textEditor);
    if (auto* valueEditor = findParentComponentOfClass<PopupValueEditor>())
        if (auto* popup = valueEditor->findParentComponentOfClass<BorderlessPopup>())
            popup->postCommandMessage(BorderlessPopup::closeCommand);
}
