/*
 * Owns a modal popup and its content, informs the listener of closing, and polls the host's
 * foreground state to close the popup on a move to the background.
 */
#include "ui/toolkit/popups/BorderlessPopupCallback.h"

#include "ui/toolkit/PluginEditor.h"

BorderlessPopupCallback::BorderlessPopupCallback(std::unique_ptr<juce::Component> contentToOwn)
    : content(std::move(contentToOwn))
{
}

BorderlessPopupCallback::~BorderlessPopupCallback()
{
    stopTimer();
}

void BorderlessPopupCallback::modalStateFinished(int)
{
    // The timer is stopped first, so no close command is posted after the modal state has ended.
    stopTimer();
    if (auto* target = listener.get())
        target->borderlessPopupClosed(&popup);
}

void BorderlessPopupCallback::startForegroundWatch()
{
    lastSeenInForeground = isHostInForeground();
    startTimer(foregroundCheckMs);
}

void BorderlessPopupCallback::timerCallback()
{
    const bool inForeground = isHostInForeground();
    // Only a change from foreground to background closes the popup; staying in the background does
    // not.
    if (lastSeenInForeground && ! inForeground)
        popup.postCommandMessage(BorderlessPopup::closeCommand);
    lastSeenInForeground = inForeground;
}

bool BorderlessPopupCallback::isHostInForeground() const
{
    if (auto* editor = popup.findParentComponentOfClass<plvq::PluginEditor>())
        return editor->getUiServices().isHostInForeground();
    return true;
}
