#include "frame/ProductKeys.h"
#include "support/MessageLoop.h"
#include "ui/samples/LoadSamplesDialog.h"
#include "ui/samples/OpenSamplePreview.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/UiTestFixture.h"
#include "ui/support/XErrorRecorder.h"
#include "ui/toolkit/services/XEventWake.h"

#include "support/X11Windows.h" // after JUCE: X11's macros would clash with JUCE's names

#include <X11/keysym.h>

#include <functional>
#include <memory>

namespace
{
/** The sample chooser in a real window (under Xvfb only), opened as the layer list opens it. */
class DisplayLoadSamplesChooserTest : public testing_support::ProcessorTest
{
protected:
    DisplayLoadSamplesChooserTest()
    {
        folder.createDirectory();
        for (const auto* name : { "kick.wav", "snare.wav" })
            folder.getChildFile(name).replaceWithText("not audio");
        globalParams().setProperty(idSampleChooserPath, folder.getFullPathName(), nullptr);
    }

    ~DisplayLoadSamplesChooserTest() override
    {
        editor.reset();
        folder.deleteRecursively();
    }

    /** The chooser's window while it is open and modal. */
    static juce::FileChooserDialogBox* openChooser()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0
                   ? dynamic_cast<juce::FileChooserDialogBox*>(modal.getModalComponent(0))
                   : nullptr;
    }

    /** The first component of the type inside the component, itself included. */
    template <typename Type>
    static Type* find(juce::Component& component)
    {
        if (auto* found = dynamic_cast<Type*>(&component))
            return found;
        for (auto* child : component.getChildren())
            if (auto* found = find<Type>(*child))
                return found;
        return nullptr;
    }

    static ::Window windowOf(juce::Component& window)
    {
        return reinterpret_cast<::Window>(window.getWindowHandle());
    }

    juce::File folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("drums");
    std::unique_ptr<testing_support::BareEditor> editor = std::make_unique<testing_support::BareEditor>(*processor);
};

// JUCE's dialog closes on Escape through its Cancel button's shortcut, which a text box on the way
// up from the focused component (even the read-only file name box) kept from seeing the key: real
// clicks and a real key, since the shortcut reads the key's state from the server.
TEST_F(DisplayLoadSamplesChooserTest, EscapeClosesTheChooserWhereverTheFocusIs)
{
    const testing_support::XErrorRecorder errors;
    const juce::SharedResourcePointer<plvq::XEventWake> wake; // as the editor's window holds it
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_NE(display, nullptr);

    struct Target
    {
        const char* name;
        std::function<juce::Component*(juce::FileChooserDialogBox&)> find;
        bool typing; // the click starts typing into a text box inside it
    };
    const Target targets[] = {
        { "the file list", [](auto& d) { return find<juce::FileListComponent>(d); }, false },
        // Read-only: the chooser picks several files.
        { "the file name box", [](auto& d) { return find<juce::TextEditor>(*find<juce::FileBrowserComponent>(d)); },
          true },
        { "the folder box", [](auto& d) { return find<juce::ComboBox>(d); }, true },
        { "the preview's autoplay toggle", [](auto& d) { return &find<OpenSamplePreview>(d)->getAutoplayToggle(); },
          false },
    };

    for (const auto& target : targets)
    {
        SCOPED_TRACE(target.name);
        bool added = false;
        LoadSamplesDialog::show(*editor, [&](const juce::StringArray&, juce::ValueTree, int) { added = true; });
        const juce::Component::SafePointer<juce::FileChooserDialogBox> chooser(openChooser());
        ASSERT_NE(chooser, nullptr);
        // Clicked once the server shows the window (JUCE's own showing comes first).
        ASSERT_TRUE(testing_support::runMessageLoopUntil(
            [&] { return chooser->isShowing() && testing_support::isViewable(display.get(), windowOf(*chooser)); },
            5000));
        auto* clicked = target.find(*chooser);
        ASSERT_NE(clicked, nullptr);

        // Its left part: the folder box's text, not its arrow.
        const auto point = clicked->getScreenBounds().getTopLeft() + juce::Point<int>(20, 8);
        ASSERT_TRUE(testing_support::clickAt(display.get(), point));
        // Focused for JUCE and for the server, which sends the key to the window it has focused.
        ASSERT_TRUE(testing_support::runMessageLoopUntil(
            [&]
            {
                auto* focused = juce::Component::getCurrentlyFocusedComponent();
                return focused != nullptr && (focused == clicked || clicked->isParentOf(focused))
                       && (! target.typing || dynamic_cast<juce::TextEditor*>(focused) != nullptr)
                       && chooser->getPeer()->isFocused();
            },
            5000));

        ASSERT_TRUE(testing_support::typeKey(display.get(), XK_Escape));
        EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return chooser == nullptr; }, 5000));

        // A chooser Escape left open is cancelled for the next case.
        if (chooser != nullptr)
            chooser->setVisible(false);
        ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return chooser == nullptr; }, 5000));
        EXPECT_FALSE(added) << "cancelled: no files reach the layer list";
    }
    EXPECT_EQ(testing_support::XErrorRecorder::count(), 0) << testing_support::XErrorRecorder::first();
}
} // namespace
