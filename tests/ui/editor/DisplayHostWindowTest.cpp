#include "support/MessageLoop.h"
#include "ui/editor/EditorFactory.h"
#include "ui/editor/Thudra3GUI.h"
#include "ui/support/EmbeddingHost.h"
#include "ui/support/UiTestFixture.h"
#include "ui/support/XErrorRecorder.h"
#include "ui/toolkit/ScalablePluginEditor.h"

namespace
{
/** The editor the processor makes, embedded in a host's window (under Xvfb only). */
class DisplayHostWindowTest : public testing_support::ProcessorTest
{
};

/** The open sample chooser: JUCE's dialog box, the one modal component then. */
juce::Component* openChooser()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    auto* box = modal.getNumModalComponents() > 0 ? modal.getModalComponent(0) : nullptr;
    return dynamic_cast<juce::FileChooserDialogBox*>(box) != nullptr && box->isShowing() ? box : nullptr;
}

juce::Button* findButton(juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = findButton(*child, text))
            return found;
    }
    return nullptr;
}

// The user's steps in Ardour: the sample chooser opened from the editor and cancelled, then the
// plug-in window closed (hidden, the editor kept) and opened again, many times over. No X error
// may reach the host's handler: Ardour's ends the program.
TEST_F(DisplayHostWindowTest, HidingAndShowingTheWindowAfterTheSampleChooserGivesTheHostNoXError)
{
    const testing_support::XErrorRecorder errors;
    testing_support::EmbeddingHost host;
    ASSERT_NE(host.window(), 0u);

    Thudra3AudioProcessor::setEditorFactory(&createThudra3Editor);
    std::unique_ptr<juce::AudioProcessorEditor> wrapper(processor->createEditor());
    Thudra3AudioProcessor::setEditorFactory(nullptr);
    auto* editor = dynamic_cast<Thudra3GUI*>(dynamic_cast<plvq::ScalablePluginEditor&>(*wrapper).getInnerEditor());
    ASSERT_NE(editor, nullptr);

    // As JUCE's VST3 wrapper embeds the editor in the window the host hands it.
    wrapper->addToDesktop(0, reinterpret_cast<void*>(host.window()));
    wrapper->setVisible(true);
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return editor->isShowing(); }, 5000));

    editor->showLoadSamplesDialog();
    ASSERT_TRUE(testing_support::runMessageLoopUntil([] { return openChooser() != nullptr; }, 5000));
    auto* cancel = findButton(*openChooser(), "Cancel");
    ASSERT_NE(cancel, nullptr);
    cancel->triggerClick();
    ASSERT_TRUE(testing_support::runMessageLoopUntil(
        [] { return openChooser() == nullptr && juce::ComponentPeer::getNumPeers() == 1; }, 5000));

    // The click that opened the chooser gave the editor the keyboard focus.
    editor->grabKeyboardFocus();
    // The editor asks the server about the host's windows at each focus change: when its errors
    // reach the host, about one cycle in six gives one, so these give dozens.
    constexpr int cycles = 300;
    host.hideAndShow(static_cast<unsigned long>(reinterpret_cast<juce::pointer_sized_uint>(
                         wrapper->getPeer()->getNativeHandle())),
                     cycles);
    testing_support::runMessageLoopUntil([&] { return host.isDone(); }, 120000);
    host.stop();
    testing_support::runMessageLoopFor(50);

    EXPECT_EQ(testing_support::XErrorRecorder::count(), 0) << testing_support::XErrorRecorder::first();
    EXPECT_EQ(host.cycles(), cycles);

    wrapper.reset();
    testing_support::runMessageLoopFor(50);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 0);
}
} // namespace
