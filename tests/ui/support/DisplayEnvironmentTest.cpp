#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** Runs only under Xvfb (see run-display-tests.sh): the virtual display itself works, so a
    failing display test points at the test, not at the environment. */
TEST(DisplayEnvironment, AWindowOpensOnTheDesktopAndPaints)
{
    struct Window : juce::Component
    {
        void paint(juce::Graphics& g) override
        {
            g.fillAll(juce::Colours::red);
            ++paints;
        }
        int paints = 0;
    } window;

    window.setBounds(10, 10, 200, 100);
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);
    ASSERT_NE(window.getPeer(), nullptr);
    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return window.paints > 0; }, 5000));
    EXPECT_TRUE(window.isShowing());
    window.removeFromDesktop();
}
} // namespace
