#pragma once

#include "ui/toolkit/popups/BorderlessPopupListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A small transient panel (a value box, a chooser) shown as a modal child component inside the
    editor rather than as a desktop window. It is placed at an anchor rectangle, centred on it or
    beside it, stays inside its parent, and closes on Escape, on a click outside, on the close
    command (closeCommand, posted with postCommandMessage), when the host goes to the background,
    and when it loses its parent (the editor closed while it was open).

    The popup and its content are owned by a BorderlessPopupCallback that the modal component
    manager deletes once the modal state has ended; nothing else keeps pointers to it.
    Message thread only; coordinates are the parent's, in pixels. */
class BorderlessPopup : public juce::Component
{
public:
    /** The component command that closes a popup (also posted by the value editor's field). */
    static constexpr int closeCommand = 0x4F83EF4B;

    /** Puts the content (taking ownership) into a new modal popup inside the parent at the anchor
        (parent coordinates) and returns the popup. centred chooses between centring on the anchor
        and placing beside it. The listener, when given, is told when the popup has closed, unless
        it is gone by then. Refused (null, the content deleted) without content or parent. */
    static BorderlessPopup* show(juce::Component* content, const juce::Rectangle<int>& anchor, juce::Component* parent,
                                 BorderlessPopupListener* listener, bool centred);

    /** The popup's bounds for content of cw x ch centred on the anchor, kept inside area. */
    static juce::Rectangle<int> placeCentred(juce::Rectangle<int> anchor, juce::Rectangle<int> area, int cw, int ch);
    /** The popup's bounds for content of cw x ch beside the anchor, 4 px away: below, right, left
        or above, whichever keeps it nearest to its side of the anchor inside area (earlier sides
        win ties; a side whose line lies wholly outside area is scored 1000 worse). */
    static juce::Rectangle<int> placeBeside(juce::Rectangle<int> anchor, juce::Rectangle<int> area, int cw, int ch);

    ~BorderlessPopup() override;

    bool hitTest(int x, int y) override;
    void paint(juce::Graphics&) override {}
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void moved() override;
    void childBoundsChanged(juce::Component* child) override;
    void handleCommandMessage(int commandId) override;
    void inputAttemptWhenModal() override;
    void parentHierarchyChanged() override;

    /** Ends the modal state and hides the popup; the manager deletes it afterwards. */
    void close();

    juce::Component* getContent() const noexcept { return content; }
    bool isCentred() const noexcept { return centred; }

private:
    friend class BorderlessPopupCallback;
    BorderlessPopup() = default;

    /** Places the popup with the stored anchor and available area. */
    void place();

    bool centred = true;
    juce::Component* content = nullptr;
    juce::Rectangle<int> availableArea;
    juce::Rectangle<int> anchor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BorderlessPopup)
};
