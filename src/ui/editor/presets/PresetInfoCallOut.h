#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
class PluginEditor;
}

/** A call-out box inside the editor that owns its content and deletes itself with it when it
    closes: a click outside it or Escape (JUCE's call-out box behaviour), the host's window going
    to the back (a change from in front to behind that it has seen itself, through the editor's
    services, since JUCE's own check reads "behind" on Linux until a JUCE window has had the
    focus), or the editor closing.

    Message thread only. */
class PresetInfoCallOut : public juce::ModalComponentManager::Callback, private juce::Timer
{
public:
    /** Opens the box pointing at area (editor coordinates); the modal manager owns it. */
    static juce::CallOutBox& launch(std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                    plvq::PluginEditor& editor);

    static constexpr int foregroundCheckMs = 200;

    ~PresetInfoCallOut() override;
    void modalStateFinished(int) override {}

private:
    PresetInfoCallOut(std::unique_ptr<juce::Component> content, juce::Rectangle<int> area, plvq::PluginEditor& editor);
    void timerCallback() override;
    bool isHostInForeground() const;

    std::unique_ptr<juce::Component> content;
    juce::CallOutBox callout;
    juce::Component::SafePointer<plvq::PluginEditor> editor;
    bool lastSeenInForeground = true;

    JUCE_DECLARE_NON_COPYABLE(PresetInfoCallOut)
};
