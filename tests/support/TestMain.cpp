#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

namespace
{
/** Points HOME and the XDG folders at a fresh temporary folder, so that no test can write
    into the real home folder, whichever way the binary is started. */
std::string makePrivateHome()
{
    char pattern[] = "/tmp/thudra3-test-home-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr)
        std::abort();

    const std::string home(dir);
    setenv("HOME", home.c_str(), 1);
    // Not HOME/.config, so that tests show the variable itself is honoured.
    setenv("XDG_CONFIG_HOME", (home + "/xdg-config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    return home;
}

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
    const auto home = makePrivateHome();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment());
    const int result = RUN_ALL_TESTS();
    juce::File(home).deleteRecursively();
    return result;
}
