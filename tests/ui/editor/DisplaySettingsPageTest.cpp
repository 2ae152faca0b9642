#include "frame/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "ui/editor/GlobalSettingsPane.h"
#include "ui/editor/MainEditorFixture.h"
#include "ui/support/EditorTestSupport.h"

#include <functional>

namespace
{
using testing_support::runMessageLoopUntil;

/** The main editor in a real window (under Xvfb only), where a combo box's list opens as a real
    popup menu. */
class DisplaySettingsPageTest : public testing_support::MainEditorTest
{
protected:
    DisplaySettingsPageTest()
    {
        wrapper->setTopLeftPosition(0, 0);
        // Without a native title bar, as inside a host's window: JUCE closes every popup menu when
        // a window with one is reconfigured, and a new window's configure events arrive late.
        wrapper->addToDesktop(0);
        wrapper->setVisible(true);
        wrapper->toFront(true);
    }

    ~DisplaySettingsPageTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModifierKeys::currentModifiers = {};
    }

    /** A press and a release of the left button on the target's centre, as the window system
        delivers them to the window. */
    void clickThroughTheWindow(juce::Component& target)
    {
        const auto point = wrapper->getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
        for (const auto buttons : { juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
        {
            juce::ModifierKeys::currentModifiers = buttons;
            wrapper->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, point, buttons,
                                                 juce::MouseInputSource::defaultPressure,
                                                 juce::MouseInputSource::defaultOrientation,
                                                 juce::Time::currentTimeMillis());
        }
    }

    /** The items of the popup menus showing now, as the menu reports them to assistive
        technology, "ticked" added to a ticked one; empty when no menu shows. */
    static juce::StringArray shownMenuItems()
    {
        juce::StringArray items;
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* window = modal.getModalComponent(i))
                for (auto* item : window->getChildren())
                    if (auto* handler = item->getAccessibilityHandler();
                        handler != nullptr && handler->getTitle().isNotEmpty())
                        items.add(handler->getTitle() + (handler->getCurrentState().isChecked() ? " ticked" : ""));
        return items;
    }
};

TEST_F(DisplaySettingsPageTest, TheSchemeBoxOpensOnAClickWithTheSchemeFilesOfEachShowing)
{
    ASSERT_TRUE(runMessageLoopUntil([this] { return editor().isShowing(); }, 5000));
    const auto folder = plvq::PluginProcessor::getDataSubfolder("ColorSchemes");
    struct Showing
    {
        const char* when;
        std::function<void()> change; // made while the editor is open, the page closed
        const char* items;            // the list the click opens
    };
    const Showing showings[] = {
        { "the first, on a fresh data folder", [] {}, "Bright ticked" },
        { "after every scheme file was removed",
          [&]
          {
              for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.xml"))
                  file.deleteFile();
          },
          "(no choices)" },
        { "after two scheme files were added",
          []
          {
              testing_support::writeScheme("Mine", {});
              testing_support::writeScheme("Dark", {});
          },
          "Dark|Mine" },
    };
    for (const auto& showing : showings)
    {
        SCOPED_TRACE(showing.when);
        showing.change();
        editor().getSettingsButton().triggerClick();
        GlobalSettingsPane* page = nullptr;
        ASSERT_TRUE(runMessageLoopUntil([&]
                                        {
                                            page = dynamic_cast<GlobalSettingsPane*>(editor().getSettingsPage());
                                            return page != nullptr && page->schemeCombo.isShowing();
                                        },
                                        5000));
        auto& box = page->schemeCombo;

        clickThroughTheWindow(box);
        // Read while it shows: JUCE may close a menu of a process it does not see in front.
        juce::StringArray items;
        ASSERT_TRUE(runMessageLoopUntil([&] { return ! (items = shownMenuItems()).isEmpty(); }, 5000))
            << "the click opened no list";
        EXPECT_EQ(items.joinIntoString("|"), showing.items);

        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE(runMessageLoopUntil([&]
                                        {
                                            return juce::ModalComponentManager::getInstance()->getNumModalComponents()
                                                       == 0
                                                   && ! box.isPopupActive();
                                        },
                                        5000));
        page->closeButton.triggerClick();
        ASSERT_TRUE(runMessageLoopUntil([&] { return ! page->isVisible(); }, 5000));
    }
}
} // namespace
