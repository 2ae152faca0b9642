/*
 * Reads a snapshot of the device manager and picks the notice line from it: no device (with its
 * reason), a shared-device warning, or nothing.
 */
#include "ui/standalone/StandaloneAudioStatus.h"

namespace plvq
{
StandaloneAudioStatus::State StandaloneAudioStatus::read(juce::AudioDeviceManager& devices, bool inputMuted,
                                                         const juce::String& openError)
{
    State state;
    state.inputMuted = inputMuted;
    auto* device = devices.getCurrentAudioDevice();
    state.deviceOpen = device != nullptr;
    // With no device open, the device names stay empty and the channel count zero.
    if (! state.deviceOpen)
    {
        state.openError = openError;
        return state;
    }
    const auto setup = devices.getAudioDeviceSetup();
    state.inputDevice = setup.inputDeviceName;
    state.outputDevice = setup.outputDeviceName;
    // Only the channels the open device has active are counted.
    state.activeInputChannels = device->getActiveInputChannels().countNumberOfSetBits();
    return state;
}

bool StandaloneAudioStatus::inputSharesOutputDevice(const State& state)
{
    // An empty input name never counts as shared, even when the output name is empty too.
    return state.deviceOpen && state.activeInputChannels > 0 && state.inputDevice.isNotEmpty()
           && state.inputDevice == state.outputDevice;
}

juce::String StandaloneAudioStatus::noticeFor(const State& state)
{
    if (! state.deviceOpen)
        return juce::String(noDeviceNotice) + ": "
               + (state.openError.isNotEmpty() ? state.openError.trim() : juce::String(noneFoundReason));
    if (! inputSharesOutputDevice(state))
        return {};
    return state.inputMuted ? mutedNotice : sharedDeviceNotice;
}
} // namespace plvq
