/*
 * Tests FiniteSettings, which tells whether a var holds a number that is NaN or infinite, as a
 * double or as text, and strips such properties from a value tree and all its descendants.
 */
#include "processor/presets/FiniteSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(FiniteSettings, NumbersAndTheirTextsThatAreNotFinite)
{
    const struct
    {
        juce::var value;
        bool nonFinite;
    } cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), true },
        { -std::numeric_limits<double>::infinity(), true },
        { "nan", true },
        { " -NaN ", true },
        { "inf", true },
        { "+Infinity", true },
        { "1e999", true },
        { "-2.5e400", true },
        { 1.0e300, false },
        { 42, false },
        { "3.25", false },
        { "-40", false },
        { "Infinity drums", false },
        { "Snare", false },
        { "", false },
        { true, false },
        { juce::var(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FiniteSettings::isNonFiniteNumber(c.value), c.nonFinite) << c.value.toString();
}

TEST(FiniteSettings, RemovedAtEveryDepthOthersStay)
{
    juce::ValueTree root("root");
    root.setProperty("a", "inf", nullptr);
    root.setProperty("b", 1.5, nullptr);
    juce::ValueTree child("child");
    child.setProperty("c", std::numeric_limits<double>::infinity(), nullptr);
    child.setProperty("label", "Infinite", nullptr);
    juce::ValueTree grandChild("grandchild");
    grandChild.setProperty("d", "nan", nullptr);
    child.appendChild(grandChild, nullptr);
    root.appendChild(child, nullptr);

    // Only properties go: the tree's nodes stay, and the grandchild ends with no properties at
    // all.
    FiniteSettings::removeNonFiniteNumbers(root);

    EXPECT_FALSE(root.hasProperty("a"));
    EXPECT_TRUE(root.hasProperty("b"));
    EXPECT_FALSE(child.hasProperty("c"));
    EXPECT_TRUE(child.hasProperty("label"));
    EXPECT_EQ(grandChild.getNumProperties(), 0);
}
} // namespace
