/*
 * Checks the text-input dialog's layout when it is hosted in an editor with the editor's
 * look-and-feel. For the one-field request and for the labelled two-field request, it paints the
 * dialog at double scale, saves the picture when asked, and compares the dialog width and the
 * bounds of the fields and buttons against fixed frames. The dialog is rebuilt for each form and
 * detached from the editor before it goes out of scope.
 */
#include "ui/toolkit/services/TextInputDialog.h"

#include "ui/support/ComponentImages.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/UiTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// Gives the processor fixture its own suite name and adds nothing to it.
class TextInputDialogLooks : public testing_support::ProcessorTest
{
};

/** The dialog inside an editor, with the editor's look-and-feel: the one-field form as the preset
    manager asks for a name, and the labelled two-field form. */
TEST_F(TextInputDialogLooks, BothFormsAtTheirFrames)
{
    testing_support::BareEditor editor(*processor);
    for (const bool twoFields : { false, true })
    {
        plvq::UiServices::TextInputRequest request;
        request.title = "Add preset to menu.";
        request.prompt = "Edit the preset name here. Create preset subfolders by adding path seperators "
                         "(\"Category/Presetname\").";
        request.text1 = "Drums/Kick 2.1";
        request.twoFields = twoFields;
        request.label1 = twoFields ? "Name" : "";
        request.label2 = twoFields ? "Folder" : "";
        request.text2 = "Kits";
        plvq::TextInputDialog dialog(request, {});
        editor.addAndMakeVisible(dialog);
        const auto image = testing_support::paintToImage(dialog, 2.0f);
        testing_support::savePictureIfAsked(image, twoFields ? "TextInputDialogTwoFields" : "TextInputDialog");
        // The frames of the form (y downwards, below the 24-pixel title strip).
        const int t = plvq::TextInputDialog::titleHeight;
        if (twoFields)
        {
            // The labels push the fields to x 100, and 100 + 330 leaves a 20 px right margin in
            // the 450 px dialog. OK ends flush with that margin (350 + 80 = 430), and Cancel sits
            // 10 px to its left.
            EXPECT_EQ(dialog.getBounds().getWidth(), 450);
            EXPECT_EQ(dialog.getField(0).getBounds(), juce::Rectangle<int>(100, t + 75, 330, 23));
            EXPECT_EQ(dialog.getField(1).getBounds(), juce::Rectangle<int>(100, t + 110, 330, 23));
            EXPECT_EQ(dialog.getOkButton().getBounds(), juce::Rectangle<int>(350, t + 147, 80, 25));
            EXPECT_EQ(dialog.getCancelButton().getBounds(), juce::Rectangle<int>(260, t + 147, 80, 25));
        }
        else
        {
            // Without labels the field spans the width less 20 px on each side (20 + 320 + 20 =
            // 360). The button row sits 30 px higher than in the two-field form.
            EXPECT_EQ(dialog.getBounds().getWidth(), 360);
            EXPECT_EQ(dialog.getField(0).getBounds(), juce::Rectangle<int>(20, t + 75, 320, 23));
            EXPECT_EQ(dialog.getOkButton().getBounds(), juce::Rectangle<int>(260, t + 117, 80, 25));
            EXPECT_EQ(dialog.getCancelButton().getBounds(), juce::Rectangle<int>(170, t + 117, 80, 25));
        }
        // The dialog is local to the loop while the editor outlives it, so it must leave the
        // editor before it is destroyed.
        editor.removeChildComponent(&dialog);
    }
}
} // namespace
