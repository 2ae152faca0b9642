#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plvq
{
/** The Standalone's line above the editor, in the look of JUCE's own standalone notices: a text
    on light yellow and a "Settings..." button that opens the audio settings.

    Message thread only. */
class StandaloneNoticeBar : public juce::Component
{
public:
    StandaloneNoticeBar();

    void setText(const juce::String& text);
    juce::String getText() const { return notice.getText(); }

    /** Runs when "Settings..." is clicked. */
    std::function<void()> onSettings;

    static constexpr int heightPx = 30;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::Label notice;
    juce::TextButton settingsButton { "Settings..." };

    JUCE_DECLARE_NON_COPYABLE(StandaloneNoticeBar)
};
} // namespace plvq
