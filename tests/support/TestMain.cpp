#include "support/PrivateHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
/** Creates JUCE's message manager once for the whole binary; the test thread is the
    message thread. */
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce::MessageManager::getInstance(); }
    void TearDown() override { juce::MessageManager::deleteInstance(); }
};
} // namespace

int main(int argc, char** argv)
{
    const auto home = testing_support::makePrivateHome();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment());
    const int result = RUN_ALL_TESTS();
    juce::File(home).deleteRecursively();
    return result;
}
