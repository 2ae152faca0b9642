#pragma once

#include "frame/MultiValueTree.h"

#include <functional>
#include <vector>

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

/** The layers of a set that have frames, their fades as stored, and the view range, as a gesture
    found or left them. Layers without frames ("len" 0 or absent: a missing file, an empty sample)
    are left out and so never edited: no start of -1 and no end beyond the sample is written. */
struct Snapshot
{
    struct Layer
    {
        juce::ValueTree tree;
        LayerFrames frames;
        juce::var fadeInMs, fadeOutMs; ///< void when the layer has none

        bool operator== (const Layer& other) const;
    };

    std::vector<Layer> layers;
    juce::var viewMin, viewMax; ///< void without a view range

    static Snapshot of (const MultiValueTree& set, const juce::ValueTree& visibleRange);
    bool operator== (const Snapshot& other) const;
    bool operator!= (const Snapshot& other) const { return ! operator== (other); }
};

/** Rebuilds every layer of press from its state then, with the undo manager: the active range
    that edit gives for the frames at the press ("min", then "max"); each fade as it was at the
    press, or its default where edit asks for it and the fade was exactly 0 then; and, when
    shiftView is set, the view range as it was at the press ("min" then "max" of visibleRange,
    within its reach as sharedtimeview::write holds it) moved by minus the start move kept over
    the layers, so that a waveform drawn from its start marker stays where it was. A gesture
    calls this on every step with the snapshot of its press, so a layer held at a bound on the way
    out gets back what the gesture took on the way back, and an edit that gives every layer its
    range at the press leaves the layers and the view exactly as they were. Returns whether press
    holds any layer. */
bool applyFromPress (const Snapshot& press, const std::function<Result (const LayerFrames&)>& edit,
                     juce::ValueTree visibleRange, bool shiftView, juce::UndoManager* undoManager);

/** One edit from the layers as they are now: applyFromPress with a snapshot taken at once. */
bool applyToLayers (MultiValueTree& layers, const std::function<Result (const LayerFrames&)>& edit,
                    juce::ValueTree visibleRange, bool shiftView, juce::UndoManager* undoManager);
} // namespace SampleRangeEdits
