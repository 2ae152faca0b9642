#pragma once

#include <juce_core/juce_core.h>

class BorderlessPopup;

/** Told when a borderless popup has closed. Popups hold their listener weakly, so a listener
    deleted while its popup is open is simply not called. Message thread only. */
class BorderlessPopupListener
{
public:
    virtual ~BorderlessPopupListener() = default;

    virtual void borderlessPopupClosed(BorderlessPopup* popup) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE(BorderlessPopupListener)
};
