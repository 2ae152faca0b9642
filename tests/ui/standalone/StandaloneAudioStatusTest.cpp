/*
 * Checks which notice the standalone status text gives for a device state. A closed device gives
 * the no-device notice followed by its error, or "none was found" when there is no error. An open
 * device gets a warning only when the input and output have the same name and an input channel is
 * on. The warning reads differently when the input is muted.
 */
#include "ui/standalone/StandaloneAudioStatus.h"

#include <gtest/gtest.h>

namespace
{
using Status = plvq::StandaloneAudioStatus;

struct Case
{
    const char* what;
    Status::State state;
    juce::String notice;
};

// This builds an open device state with the given names, active input channel count and mute
// switch.
Status::State openDevice(const char* input, const char* output, int inputs, bool muted)
{
    Status::State state;
    state.deviceOpen = true;
    state.inputDevice = input;
    state.outputDevice = output;
    state.activeInputChannels = inputs;
    state.inputMuted = muted;
    return state;
}

// Only the error is set here; an empty error stands for no device found.
Status::State closedDevice(const char* error)
{
    Status::State state;
    state.openError = error;
    return state;
}

TEST(StandaloneAudioStatus, TellsOfAMissingDeviceAndWarnsOfFeedbackOnlyWhenInputAndOutputAreOneDevice)
{
    const juce::String noDevice(Status::noDeviceNotice);
    // The second case expects the error's trailing newline to be gone from the notice.
    const Case cases[] = {
        { "no device found", closedDevice(""), noDevice + ": none was found" },
        { "the device failed", closedDevice("Error opening output device: busy\n"),
          noDevice + ": Error opening output device: busy" },
        { "one card, input live", openDevice("system", "system", 2, false), Status::sharedDeviceNotice },
        { "one card, input muted", openDevice("system", "system", 2, true), Status::mutedNotice },
        { "two cards, input live", openDevice("USB mic", "HDMI", 2, false), "" },
        { "two cards, input muted by choice", openDevice("USB mic", "HDMI", 2, true), "" },
        { "one card, no input channel on", openDevice("system", "system", 0, true), "" },
        { "output only", openDevice("", "", 0, false), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Status::noticeFor(c.state), c.notice) << c.what;
}
} // namespace
