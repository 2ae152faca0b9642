#pragma once

#include <juce_core/juce_core.h>

namespace plvq
{
/** The Standalone's own defaults in JUCE's standalone settings. JUCE's standalone mutes the
    audio input until the user turns it on, to avoid a feedback loop; a drum trigger exists to
    listen, so the Standalone starts with the input live. The user's choice, once made in the
    audio settings, is kept in the same settings and wins.

    Message thread only. */
class StandaloneDefaults
{
public:
    /** Writes the defaults the settings do not hold yet; leaves every value they hold. */
    static void applyTo(juce::PropertySet& settings);

    /** JUCE's standalone holder's key for the input's mute switch. */
    static constexpr const char* muteInputKey = "shouldMuteInput";

    StandaloneDefaults() = delete;
};
} // namespace plvq
