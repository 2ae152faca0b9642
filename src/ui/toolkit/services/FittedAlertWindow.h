#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace plvq
{
/** JUCE's alert window (a message or a question, its icon and buttons) laid out to fit inside the
    component it belongs to. JUCE sizes an alert by its text alone, up to 70 % of the screen's
    width, so a long message (a settings notice naming file paths) came out wider than the editor
    and than the plug-in's or Standalone's window showing it.

    This one keeps JUCE's look (the look-and-feel draws the box and icon, the text is JUCE's
    title and message fonts) but takes at most the owner's width and height less a margin each
    side, and wraps the text within that width, breaking a word too wide for it (a long path)
    between folders. A text too long for the owner's height scrolls rather than being cut.

    Message thread only. Sizes in the alert's own units, which JUCE scales like the owner. */
class FittedAlertWindow : public juce::AlertWindow
{
public:
    /** The gap kept between the box and each side of the owner. */
    static constexpr int marginPx = 10;

    /** owner: the component the box is centred on and fits into; must outlive the box. */
    FittedAlertWindow(const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon,
                      juce::Component& owner);
    ~FittedAlertWindow() override;

    /** Lays the box out for the owner's current size and centres it on the owner; call after the
        buttons are added and before the box is shown. */
    void fitToOwner();

    /** The title and message as laid out, and the view that shows (and when needed scrolls)
        them; for checks of the layout. */
    const juce::TextLayout& getTextLayout() const;
    juce::Viewport& getTextView() noexcept { return textView; }

    /** The text with a line break put into every word (a run without spaces or line breaks)
        wider than maxWidth in the font, so that each line of it fits: after the last "/" that keeps
        the line within the width (a path breaks between folders), else after the last character
        that fits. */
    static juce::String breakLongWords(const juce::String& text, const juce::Font& font, float maxWidth);

protected:
    void paint(juce::Graphics& g) override;
    void lookAndFeelChanged() override;

private:
    class Text;

    juce::Component& owner;
    juce::String message;
    std::unique_ptr<Text> text;
    juce::Viewport textView;
    juce::Rectangle<int> textArea;
    bool fitted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FittedAlertWindow)
};
} // namespace plvq
