#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace plvq
{
/** What the Standalone tells the user about its audio device, in the line above the editor:
    that no device could be opened (and why, when known), or a feedback warning when the input and
    the output are one device (the one set-up where the output played through speakers reaches
    the input of the same card, so muting the input may be wanted there). Nothing otherwise: the
    audio settings show the device in use.

    Pure rules over a snapshot of the device manager; message thread only for read. */
class StandaloneAudioStatus
{
public:
    struct State
    {
        bool deviceOpen = false;
        /** Why opening the device failed, when known; empty otherwise. */
        juce::String openError;
        juce::String inputDevice;
        juce::String outputDevice;
        int activeInputChannels = 0;
        bool inputMuted = false;
    };

    /** The device manager's state now, with the input's mute switch and the last reason a device
        could not be opened. */
    static State read(juce::AudioDeviceManager& devices, bool inputMuted, const juce::String& openError);

    /** An open device whose live input channels come from the device that plays the output. */
    static bool inputSharesOutputDevice(const State& state);

    /** The line above the editor; empty: no line. */
    static juce::String noticeFor(const State& state);

    static constexpr const char* noDeviceNotice = "No audio device could be opened";
    static constexpr const char* noneFoundReason = "none was found";
    static constexpr const char* sharedDeviceNotice = "Input and output are the same device: watch for a feedback loop";
    static constexpr const char* mutedNotice = "Audio input is muted to avoid feedback loop";

    StandaloneAudioStatus() = delete;
};
} // namespace plvq
