#pragma once

// JUCE's standalone holder expects the modules it uses to be declared before it.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

namespace plvq
{
class StandaloneContent;

/** The Standalone's window, in place of JUCE's standalone window: JUCE's holder plays the plug-in
    through the audio device and keeps the settings; the window shows the editor with the notice
    line about the audio device above it (StandaloneContent) and JUCE's "Options" menu (audio
    settings, saving and loading a state, resetting it).

    Message thread only. */
class StandaloneWindow : public juce::DocumentWindow, private juce::Button::Listener
{
public:
    /** settings: JUCE's standalone settings (not owned; must outlive the window). */
    StandaloneWindow(const juce::String& title, juce::Colour background, juce::PropertySet* settings);
    ~StandaloneWindow() override;

    juce::StandalonePluginHolder& getPluginHolder() noexcept { return *holder; }

    void closeButtonPressed() override;
    void resized() override;

private:
    void buttonClicked(juce::Button*) override;
    void handleMenuResult(int result);
    /** Deletes and re-creates the plug-in in its default state. */
    void resetToDefaultState();
    void makeContent();
    /** Where the window was last time, kept on the screen; the screen's centre the first time. */
    juce::Rectangle<int> placeOnScreen() const;
    /** Why no audio device is open: asks the device manager to open the device it chose once
        more, which answers with the reason (or opens it); empty when it chose none. */
    juce::String retryOpeningDevice();

    std::unique_ptr<juce::StandalonePluginHolder> holder;
    juce::TextButton optionsButton { "Options" };
    juce::String openError;

    JUCE_DECLARE_NON_COPYABLE(StandaloneWindow)
};
} // namespace plvq
