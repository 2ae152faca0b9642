#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace plvq
{
/** Makes Escape close a window of JUCE's own (the file chooser JUCE shows when a preview is
    wanted) wherever the keyboard focus is inside it.

    JUCE's dialog closes on Escape through its Cancel button's shortcut, and a shortcut sees a key
    only when no component on the way up from the focused one takes the key's state change for
    itself. A text box does, even a read-only one such as the file name box of JUCE's multi-file
    chooser, so once a click had put the focus there Escape did nothing. This one listens for keys
    on every component of the window, ahead of the component's own handling, and on Escape hides
    the window as its Cancel button does, which ends its modal state with the result 0.

    Message thread only. Lives no longer than the window (it is owned beside it); it stops
    listening when it goes. */
class EscapeClosesWindow : private juce::KeyListener, private juce::ComponentListener
{
public:
    explicit EscapeClosesWindow(juce::Component& window);
    ~EscapeClosesWindow() override;

private:
    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    void componentChildrenChanged(juce::Component& component) override;
    void componentBeingDeleted(juce::Component& component) override;

    /** Listens to the component and everything inside it (each once). */
    void listenTo(juce::Component& component);

    juce::Component::SafePointer<juce::Component> window;
    std::vector<juce::Component::SafePointer<juce::Component>> listened;

    JUCE_DECLARE_NON_COPYABLE(EscapeClosesWindow)
};
} // namespace plvq
