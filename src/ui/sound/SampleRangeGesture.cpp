/*
 * Decides per step whether a range gesture goes on by comparing a fresh snapshot with the one its
 * last step left. It keeps the snapshot from the gesture's start for every step to rebuild from.
 */
#include "ui/sound/SampleRangeGesture.h"

bool SampleRangeGesture::goOnOrBegin (const juce::Component* sourceToWork, const MultiValueTree& layers,
                                      const juce::ValueTree& visibleRange)
{
    const auto now = SampleRangeEdits::Snapshot::of (layers, visibleRange);
    if (source != nullptr && source == sourceToWork && now == left)
        return false;
    source = sourceToWork;
    atPress = now;
    left = now;
    return true;
}

void SampleRangeGesture::stepTaken (const MultiValueTree& layers, const juce::ValueTree& visibleRange)
{
    left = SampleRangeEdits::Snapshot::of (layers, visibleRange);
}
