#include "support/PrivateHome.h"
#include "support/WindowManagerAtoms.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
/** Initialises JUCE's GUI side once for the whole binary (the test thread is the message
    thread) and shuts it down at the end, deleting the objects JUCE keeps until shutdown (the
    desktop, typeface caches), so that a sanitizer build reports only real leaks. */
class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce::initialiseJuce_GUI(); }
    void TearDown() override { juce::shutdownJuce_GUI(); }
};
} // namespace

int main(int argc, char** argv)
{
    const auto home = testing_support::makePrivateHome();
    const testing_support::WindowManagerAtoms atoms;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new JuceGuiEnvironment());
    const int result = RUN_ALL_TESTS();
    juce::File(home).deleteRecursively();
    return result;
}
