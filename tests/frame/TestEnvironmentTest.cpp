/*
 * Checks that tests see a home folder under a private temporary prefix and an existing temporary
 * folder inside that home, so files the tests create land there.
 */
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

TEST(TestEnvironment, HomeIsPrivate)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getFullPathName();
    EXPECT_TRUE(home.startsWith("/tmp/thudra3-test-home-")) << home;
}

TEST(TestEnvironment, TemporaryFolderIsPrivate)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const auto temporary = juce::File::getSpecialLocation(juce::File::tempDirectory);
    EXPECT_TRUE(temporary.isAChildOf(home)) << temporary.getFullPathName();
    EXPECT_TRUE(temporary.isDirectory());
}
