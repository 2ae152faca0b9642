/*
 * Checks that applying the standalone defaults leaves the input live when no mute choice was ever
 * stored, keeps a stored choice, and leaves other stored settings alone.
 */
#include "ui/standalone/StandaloneDefaults.h"

#include <gtest/gtest.h>

namespace
{
TEST(StandaloneDefaults, InputStartsLiveUnlessTheUserChoseOtherwise)
{
    struct Case
    {
        const char* stored; // nullptr: never chosen
        bool muted;
    };
    for (const auto& c : { Case { nullptr, false }, Case { "1", true }, Case { "0", false } })
    {
        juce::PropertySet settings;
        if (c.stored != nullptr)
            settings.setValue(plvq::StandaloneDefaults::muteInputKey, c.stored);
        // An unrelated key shows that the defaults do not clear the rest of the settings.
        settings.setValue("audioSetup", "kept");

        plvq::StandaloneDefaults::applyTo(settings);

        // JUCE's holder reads the switch with "muted" as its default.
        EXPECT_EQ(settings.getBoolValue(plvq::StandaloneDefaults::muteInputKey, true), c.muted)
            << (c.stored != nullptr ? c.stored : "never chosen");
        // The unrelated value must come through unchanged.
        EXPECT_EQ(settings.getValue("audioSetup"), "kept");
    }
}
} // namespace
