#include "support/MessageLoop.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/UiTestFixture.h"
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/ScalablePluginEditor.h"

#include "support/X11Windows.h" // after JUCE: X11's macros would clash with JUCE's names

#include <memory>

namespace
{
/** The wrapper and the editor in a real window (under Xvfb only). */
class DisplayPluginEditorTest : public testing_support::ProcessorTest
{
};

/** An editor that is one tooltip all over. */
class TippedEditor : public testing_support::BareEditor, public juce::SettableTooltipClient
{
public:
    TippedEditor(plvq::PluginProcessor& owner, const juce::String& tip) : BareEditor(owner) { setTooltip(tip); }
};

TEST_F(DisplayPluginEditorTest, ClosingWithATooltipShowingLeavesNoLookAndFeelBehind)
{
    globalParams().setProperty(plvq::idGuiScale, 200.0, nullptr);
    globalParams().setProperty(plvq::idTooltips, true, nullptr);
    for (int round = 0; round < 3; ++round)
    {
        auto wrapper = std::make_unique<plvq::ScalablePluginEditor>(
            *processor, std::make_unique<testing_support::BareEditor>(*processor));
        wrapper->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        wrapper->setVisible(true);
        ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return wrapper->isShowing(); }, 5000));
        EXPECT_EQ(wrapper->getWidth(), 1280);

        auto* tooltips = plvq::PluginEditor::getSharedTooltipWindow();
        ASSERT_NE(tooltips, nullptr);
        tooltips->displayTip(wrapper->getScreenPosition() + juce::Point<int>(20, 20), "Threshold: **fine** tuning");
        ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return tooltips->isShowing(); }, 5000));
        EXPECT_NE(dynamic_cast<plvq::LookNFeel*>(&tooltips->getLookAndFeel()), nullptr);

        wrapper.reset();
        testing_support::runMessageLoopFor(50);
        EXPECT_EQ(plvq::PluginEditor::getSharedLookAndFeel(), nullptr);
        EXPECT_EQ(plvq::PluginEditor::getSharedTooltipWindow(), nullptr);
        EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 0);
    }
}

// JUCE shows the tooltip window magnified by the scale of the component under the mouse (the
// wrapper's and the host's transforms), so the tip is laid out once, at 13 px, and placed in the
// window's units: the real pointer over a real window, the window's bounds read from its peer.
TEST_F(DisplayPluginEditorTest, TooltipsAreScaledOnceAndStayOnTheScreen)
{
    globalParams().setProperty(plvq::idTooltips, true, nullptr);
    const juce::String tip { "Threshold: **fine** tuning" };
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    juce::ModifierKeys::currentModifiers = {};
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_NE(display, nullptr);

    for (const auto& [guiScale, host] : { std::pair { 100.0, 1.0f }, { 150.0, 1.0f }, { 200.0, 1.0f },
                                         { 100.0, 1.5f }, { 150.0, 2.0f } })
    {
        const auto scale = static_cast<float>(guiScale) * 0.01f * host;
        SCOPED_TRACE(juce::String(guiScale) + " % with a host factor of " + juce::String(host));
        globalParams().setProperty(plvq::idGuiScale, guiScale, nullptr);

        // The host holds the editor in a window of its own and scales it, as JUCE's VST3 and LV2
        // wrappers do.
        juce::Component hostWindow;
        auto wrapper = std::make_unique<plvq::ScalablePluginEditor>(*processor,
                                                                    std::make_unique<TippedEditor>(*processor, tip));
        hostWindow.addAndMakeVisible(*wrapper);
        wrapper->setScaleFactor(host);
        hostWindow.setSize(wrapper->getBoundsInParent().getWidth(), wrapper->getBoundsInParent().getHeight());
        hostWindow.addToDesktop(0);
        hostWindow.setVisible(true);
        ASSERT_TRUE(testing_support::runMessageLoopUntil(
            [&]
            {
                hostWindow.toFront(true); // tooltips show only while the process is in the foreground
                return hostWindow.isShowing() && juce::Process::isForegroundProcess();
            },
            5000));
        auto* tooltips = plvq::PluginEditor::getSharedTooltipWindow();
        ASSERT_NE(tooltips, nullptr);
        tooltips->setMillisecondsBeforeTipAppears(0);
        // Measured while the editor's look-and-feel, with the embedded faces, is JUCE's default.
        const auto layout = plvq::LookNFeel::createTooltipLayout(tip, juce::Colours::black, 1.0f);
        const auto unscaledWidth = static_cast<float>(static_cast<int>(8.0f + layout.getWidth()));
        const auto unscaledHeight = static_cast<float>(static_cast<int>(layout.getHeight() + 6.0f));

        // The window in the upper left corner of the screen and the mouse near its own upper left
        // corner: the tip right of and below the mouse. Then the window in the lower right corner
        // and the mouse near the screen's edges: the tip left of and above the mouse, on screen.
        for (const bool lowerRight : { false, true })
        {
            SCOPED_TRACE(lowerRight ? "lower right" : "upper left");
            const juce::Point<int> size { hostWindow.getWidth(), hostWindow.getHeight() };
            hostWindow.setTopLeftPosition(lowerRight ? screen.getBottomRight() - size : screen.getTopLeft());
            const auto away = lowerRight ? screen.getTopLeft() + juce::Point<int>(5, 5)
                                         : screen.getBottomRight() - juce::Point<int>(5, 5);
            auto mouse = lowerRight ? screen.getBottomRight() - juce::Point<int>(10, 10)
                                    : screen.getTopLeft() + juce::Point<int>(30, 30);
            // One move each, as a hand makes it: the editor's window hands JUCE the events that wait
            // in Xlib's queue, so no further move is needed to have them read.
            ASSERT_TRUE(testing_support::movePointer(display.get(), away)); // off the window first
            ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return ! tooltips->isVisible(); }, 5000));
            ASSERT_TRUE(testing_support::movePointer(display.get(), mouse));
            ASSERT_TRUE(testing_support::runMessageLoopUntil(
                [&] { return tooltips->isVisible() && tooltips->getPeer() != nullptr; }, 5000));
            mouse = juce::Desktop::getMousePosition();

            const auto bounds = tooltips->getPeer()->getBounds();
            EXPECT_NEAR(bounds.getWidth(), unscaledWidth * scale, 1.5f);
            EXPECT_NEAR(bounds.getHeight(), unscaledHeight * scale, 1.5f);
            EXPECT_TRUE(screen.contains(bounds)) << bounds.toString();
            // The mouse position reaches the tooltip in its units, truncated: a unit's width apart.
            const auto slack = scale + 1.0f;
            if (lowerRight)
            {
                EXPECT_NEAR(bounds.getRight(), mouse.x - 12.0f * scale, slack);
                EXPECT_NEAR(bounds.getBottom(), mouse.y - 6.0f * scale, slack);
            }
            else
            {
                EXPECT_NEAR(bounds.getX(), mouse.x + 24.0f, slack); // room for the pointer, which keeps its size
                EXPECT_NEAR(bounds.getY(), mouse.y + 6.0f * scale, slack);
            }
        }
        wrapper.reset();
        testing_support::runMessageLoopFor(20);
    }
}
} // namespace
