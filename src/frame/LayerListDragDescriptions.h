#pragma once

#include <juce_core/juce_core.h>

/*  Drag-and-drop descriptions of the layer list: a dragged layer describes itself with
    dragDescriptionSample, a dragged group with dragDescriptionGroup. A group, and a layer directly
    in "slist", accept only drags described as dragDescriptionSample. Message thread only.
*/
inline const juce::String dragDescriptionSample { "SampleListDragSample" };
inline const juce::String dragDescriptionGroup { "SampleListDragSampleGroup" };
