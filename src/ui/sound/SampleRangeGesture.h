#pragma once

#include "frame/MultiValueTree.h"
#include "ui/sound/SampleRangeEdits.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The bookkeeping of one gesture that moves the bound sample layers' active ranges: a drag of a
    waveform marker, or a drag or a run of wheel steps on a position field. Every step rebuilds the
    layers from the snapshot taken when the gesture began (SampleRangeEdits::applyFromPress), so a
    layer that a bound held on the way out gets back on the way back what the gesture took. The
    gesture goes on only while the layers and the view hold what its last step left: an undo or any
    other edit in between begins a new one, from the layers as that edit left them.

    Message thread. */
class SampleRangeGesture
{
public:
    /** Goes on with the gesture of source (the field or the handle being worked) when it is the one
        under way and the layers and the view hold what its last step left; otherwise begins one for
        source from them as they are now. Returns whether a new one began. */
    bool goOnOrBegin (const juce::Component* source, const MultiValueTree& layers, const juce::ValueTree& visibleRange);

    /** The layers and the view as the gesture found them: what every step rebuilds from. */
    const SampleRangeEdits::Snapshot& press() const noexcept { return atPress; }

    /** Notes what a step left, which the next step must still find to go on with the gesture. */
    void stepTaken (const MultiValueTree& layers, const juce::ValueTree& visibleRange);

    /** Ends the gesture: the next step begins a new one. */
    void end() noexcept { source = nullptr; }

private:
    const juce::Component* source = nullptr;
    SampleRangeEdits::Snapshot atPress, left;
};
