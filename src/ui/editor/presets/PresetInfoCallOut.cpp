/*
 * Opens a modal call-out box that owns its content; this object is the box's modal callback, so
 * JUCE's modal manager owns it and deletes it, box and content with it, when the box closes. A 200
 * ms timer dismisses the box when the editor is gone or the host moves from front to back.
 */
#include "ui/editor/presets/PresetInfoCallOut.h"

#include "ui/toolkit/PluginEditor.h"

juce::CallOutBox& PresetInfoCallOut::launch(std::unique_ptr<juce::Component> content, juce::Rectangle<int> area,
                                            plvq::PluginEditor& editor)
{
    return (new PresetInfoCallOut(std::move(content), area, editor))->callout;
}

// content is declared before callout, so it is built first and *content is valid when the box is
// made around it.
PresetInfoCallOut::PresetInfoCallOut(std::unique_ptr<juce::Component> contentToOwn, juce::Rectangle<int> area,
                                     plvq::PluginEditor& owner)
    : content(std::move(contentToOwn)), callout(*content, area, &owner), editor(&owner)
{
    callout.setVisible(true);
    callout.enterModalState(true, this);
    lastSeenInForeground = isHostInForeground();
    startTimer(foregroundCheckMs);
}

PresetInfoCallOut::~PresetInfoCallOut()
{
    stopTimer();
}

bool PresetInfoCallOut::isHostInForeground() const
{
    return editor == nullptr || editor->getUiServices().isHostInForeground();
}

void PresetInfoCallOut::timerCallback()
{
    const bool inForeground = isHostInForeground();
    // Only a change is acted on: in front then behind dismisses; behind then in front does
    // nothing.
    if (editor == nullptr || (lastSeenInForeground && ! inForeground))
        callout.dismiss();
    lastSeenInForeground = inForeground;
}
