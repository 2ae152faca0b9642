/*
 * These tests open the editor from the processor's factory in a real titled window. A Ctrl+Z sent
 * to that window's peer must reach the inner editor and undo an edit. Closing the window must then
 * leave no component on the desktop.
 */
#include "support/MessageLoop.h"
#include "ui/editor/EditorFactory.h"
#include "ui/editor/MainEditorFixture.h"

namespace
{
/** The editor the processor makes, in a real window (under Xvfb only). */
class DisplayMainEditorTest : public testing_support::ProcessorTest
{
};

TEST_F(DisplayMainEditorTest, KeysTypedIntoTheWindowReachTheEditorInsideTheWrapper)
{
    // The factory is installed only around createEditor, so other tests still get the default
    // editor.
    Thudra3AudioProcessor::setEditorFactory(&createThudra3Editor);
    std::unique_ptr<juce::AudioProcessorEditor> window(processor->createEditor());
    Thudra3AudioProcessor::setEditorFactory(nullptr);
    auto* wrapper = dynamic_cast<plvq::ScalablePluginEditor*>(window.get());
    ASSERT_NE(wrapper, nullptr);
    auto& editor = *dynamic_cast<Thudra3GUI*>(wrapper->getInnerEditor());

    window->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window->setVisible(true);
    window->toFront(true);
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return editor.isShowing(); }, 5000));
    // The key press goes to the focused component, so the test waits until focus is inside the
    // editor.
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return editor.hasKeyboardFocus(true); }, 5000));

    // Starting a transaction before and after the edit makes it one undo step that a single Ctrl+Z
    // takes back.
    undoManager().beginNewTransaction();
    params().setProperty(idDetectorPreset, "edited", &undoManager());
    undoManager().beginNewTransaction();
    ASSERT_NE(window->getPeer(), nullptr);
    window->getPeer()->handleKeyPress(juce::KeyPress('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_NE(params()[idDetectorPreset].toString(), "edited");

    window.reset();
    testing_support::runMessageLoopFor(50);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 0);
}
} // namespace
