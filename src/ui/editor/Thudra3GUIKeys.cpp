// The main editor's keys, the test hit and the PDF snapshot.

#include "ui/editor/Thudra3GUI.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/editor/EditorKeyCommands.h"
#include "ui/layers/GeneratorPane.h"
#include "ui/toolkit/pdf/PdfSnapshot.h"

// Takes keyboard focus whenever the editor becomes shown in a new parent and nothing inside it
// already has focus, so keys reach keyPressed without a click first.
void Thudra3GUI::parentHierarchyChanged()
{
    if (isShowing() && ! hasKeyboardFocus(true))
        grabKeyboardFocus();
}

bool Thudra3GUI::keyPressed(const juce::KeyPress& key)
{
    // Commands recognised before the page are handled first; test hit and none fall through, so
    // the generator pane sees the key before the test-hit check.
    switch (editorKeys::commandBeforePage(key))
    {
        case editorKeys::Command::pdfSnapshot:
            writeSnapshot();
            return true;
        // Through the buttons' click handling, disabled or not, so the undo flag and the pool pass
        // come with it.
        case editorKeys::Command::undo:
            buttonClicked(undoButton.get());
            return true;
        case editorKeys::Command::redo:
            buttonClicked(redoButton.get());
            return true;
        case editorKeys::Command::testHit:
        case editorKeys::Command::none:
            break;
    }

    // The generator pane gets keys only while eqParams' idVisible is false, and a key it consumes
    // posts no test hit.
    if (! static_cast<bool>(eqParams.getProperty(plvq::idVisible)) && generatorPane->keyPressed(key))
        return true;

    if (editorKeys::isTestHitKey(key))
    {
        postTestHit();
        return true;
    }
    return false;
}

void Thudra3GUI::postTestHit()
{
    // The gain sent with the hit comes from the trigger's idThresholdMax through
    // editorKeys::testHitGain.
    const auto threshold = getSubTree(idTrig, plvq::idParams).getProperty(idThresholdMax);
    juce::ValueTree press { idTdMouseDown };
    press.setProperty(plvq::idGain, static_cast<double>(editorKeys::testHitGain(threshold)), nullptr);
    // Mouse-down is posted before mouse-up, as two separate GUI events.
    postGuiEvent(press);
    postGuiEvent(juce::ValueTree { idTdMouseUp });
}

juce::File Thudra3GUI::writeSnapshot()
{
    return plvq::writePdfSnapshot(*this, getUiServices());
}
