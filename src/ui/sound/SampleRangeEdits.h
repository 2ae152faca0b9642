#pragma once

#include "frame/MultiValueTree.h"

#include <functional>

/** The arithmetic of moving a sample layer's active range, shared by the waveform display's
    start and end drags and the sample page's start, end and length fields. All positions are
    sample frames; frames must lie in 0 .. length, and an edit never leaves the end below the
    start. Pure functions, callable without a window. */
namespace SampleRangeEdits
{
/** What one layer holds before an edit. */
struct LayerFrames
{
    juce::Range<int> active;      ///< the active range
    int length = 0;               ///< "len", the sample's frames
    double sampleRate = 44100.0;  ///< "samplerate", 44100 when not above 0
};

/** The new active range, and whether a fade that was exactly 0 gets its default: 0.5 ms when
    the start leaves the sample's beginning, 3.0 ms when the end left the sample's end. */
struct Result
{
    int start = 0;
    int end = 0;
    bool defaultFadeIn = false;
    bool defaultFadeOut = false;
};

constexpr double defaultFadeInMs = 0.5;
constexpr double defaultFadeOutMs = 3.0;

/** A double as an int frame count: NaN gives 0, values beyond the int range saturate. */
int toFrames (double frames) noexcept;

/** The start dragged by moveFrames (already rounded); a start that reaches the end pushes it. */
Result dragStartBy (const LayerFrames& layer, int moveFrames) noexcept;
/** The end dragged to newEnd (start plus the dragged time, truncated); it stops at the length
    and pushes the start back when it reaches it. */
Result dragEndTo (const LayerFrames& layer, int newEnd) noexcept;
/** The start typed or dragged in the start field; it stops one frame before the length. */
Result startFieldTo (const LayerFrames& layer, int value) noexcept;
/** The end typed or dragged in the end field; it stops one frame before the length. */
Result endFieldTo (const LayerFrames& layer, int value) noexcept;
/** The length typed or dragged in the length field, from the start; never past the sample. */
Result lengthFieldTo (const LayerFrames& layer, int value) noexcept;

/** The view shift kept over the layers of one edit: starting at 1e10, a layer's start move d
    (ms) replaces it whenever d is below the kept value's magnitude (a signed comparison, so +5
    then +3 keeps +3, and -3 then +5 keeps -3). */
class ViewShift
{
public:
    void add (double moveMs) noexcept;
    bool hasAny() const noexcept { return count > 0; }
    float get() const noexcept { return kept; }

private:
    float kept = 1.0e10f;
    int count = 0;
};

/** Applies edit to every layer of the set that has frames, with the undo manager: the new
    active range ("min", then "max"), the default fades, and, when shiftView is set and a layer
    was edited, the view range ("min" then "max" of visibleRange, within its reach as
    sharedtimeview::write holds it) moved by minus the kept start move, so that a waveform drawn
    from its start marker stays where it was. Layers without frames ("len" 0 or absent: a missing
    file, an empty sample) are left alone, so that no start of -1 and no end beyond the sample is
    ever written. Returns whether any layer was edited. */
bool applyToLayers (MultiValueTree& layers, const std::function<Result (const LayerFrames&)>& edit,
                    juce::ValueTree visibleRange, bool shiftView, juce::UndoManager* undoManager);
} // namespace SampleRangeEdits
