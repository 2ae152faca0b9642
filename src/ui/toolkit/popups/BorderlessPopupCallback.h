#pragma once

#include "ui/toolkit/popups/BorderlessPopup.h"

#include <memory>

/** Owns a shown popup and its content for as long as the popup is modal: the modal component
    manager deletes it once the modal state has ended, which destroys the popup and the content.
    Tells the popup's listener (held weakly) that it closed, and every 200 ms closes the popup when
    it sees the host go from the foreground to the background (asked through the editor's
    UiServices: on Linux the process counts as background until one of its windows has had the
    focus, so only a change seen by the popup itself counts). Message thread only. */
class BorderlessPopupCallback : public juce::ModalComponentManager::Callback, public juce::Timer
{
public:
    static constexpr int foregroundCheckMs = 200;

    explicit BorderlessPopupCallback(std::unique_ptr<juce::Component> contentToOwn);
    ~BorderlessPopupCallback() override;

    void modalStateFinished(int returnValue) override;
    void timerCallback() override;

    BorderlessPopup& getPopup() noexcept { return popup; }
    void setListener(BorderlessPopupListener* newListener) { listener = newListener; }
    /** Starts the foreground watch, taking the host's present state as the one last seen. */
    void startForegroundWatch();

private:
    /** The host's foreground state through the services of the editor around the popup; true
        (nothing to close for) outside an editor. */
    bool isHostInForeground() const;

    std::unique_ptr<juce::Component> content;
    BorderlessPopup popup;
    juce::WeakReference<BorderlessPopupListener> listener;
    bool lastSeenInForeground = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BorderlessPopupCallback)
};
