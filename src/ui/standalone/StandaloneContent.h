#pragma once

#include "ui/standalone/StandaloneNoticeBar.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace plvq
{
/** The Standalone window's content: the plug-in's editor, with the notice line above it when
    there is something to tell about the audio device (StandaloneAudioStatus). It follows the
    device manager, the input's mute switch and the editor's size, and takes the size of the
    editor plus the line, so the window around it follows too.

    Message thread only. */
class StandaloneContent : public juce::Component,
                          private juce::ChangeListener,
                          private juce::Value::Listener,
                          private juce::ComponentListener
{
public:
    /** Makes the processor's editor. inputMuted: the switch that mutes the audio input (JUCE's
        standalone holder's); openSettings: shows the audio settings. The device manager and the
        processor must outlive this. */
    StandaloneContent(juce::AudioProcessor& processor, juce::AudioDeviceManager& devices, juce::Value& inputMuted,
                      std::function<void()> openSettings);
    ~StandaloneContent() override;

    /** Why opening a device failed, for the notice while no device is open. */
    void setOpenError(const juce::String& error);

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    const StandaloneNoticeBar& getNoticeBar() const noexcept { return noticeBar; }

    void resized() override;

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void valueChanged(juce::Value&) override;
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    /** Shows or hides the line for the device's state now and sizes this to fit. */
    void update();

    juce::AudioProcessor& processor;
    juce::AudioDeviceManager& devices;
    juce::Value inputMuted;
    juce::String openError;
    StandaloneNoticeBar noticeBar;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE(StandaloneContent)
};
} // namespace plvq
