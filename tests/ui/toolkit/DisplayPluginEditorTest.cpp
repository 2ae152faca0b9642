#include "support/MessageLoop.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/UiTestFixture.h"
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/ScalablePluginEditor.h"

namespace
{
/** The wrapper and the editor in a real window (under Xvfb only). */
class DisplayPluginEditorTest : public testing_support::ProcessorTest
{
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
        EXPECT_FLOAT_EQ(plvq::PluginEditor::getSharedLookAndFeel()->getScaleFactor(), 2.0f);

        wrapper.reset();
        testing_support::runMessageLoopFor(50);
        EXPECT_EQ(plvq::PluginEditor::getSharedLookAndFeel(), nullptr);
        EXPECT_EQ(plvq::PluginEditor::getSharedTooltipWindow(), nullptr);
        EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 0);
    }
}
} // namespace
