/*
 * Draws the selected sample layers' waveform over a time axis and lets start and end handles drag
 * their active ranges. Times are ms from the active start, so the start handles sit at 0 and the
 * end handles at the common active length. The time axis follows the shared view range, and the
 * three lane axes follow the waveform zoom. A drag runs as a SampleRangeGesture: each move
 * rebuilds all layers from the press snapshot and shifts the view by the start move. A click
 * either asks to replace a missing file or posts an audition event for each playable layer.
 */
#include "ui/sound/SampleWaveformDisplay.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/sound/SampleActiveRange.h"
#include "ui/sound/SampleRangeEdits.h"
#include "ui/toolkit/PluginEditor.h"

#include <cmath>

using namespace plvq;

namespace
{
/** The lane axes span -r .. +r with r = laneReach / zoom. */
constexpr float laneReach = 1.05f;
// Fixed lane values of the line and flag handles, which drag only in x.
constexpr float lineValueY = 0.8f;
constexpr float flagValueY = 1.0f;
constexpr int lineGripWidth = 8;
constexpr int flagSize = 13;

// Converts through double so any numeric var reads; NaN or infinity gives the fallback.
float finiteOr (const juce::var& value, float fallback)
{
    const auto v = (float) (double) value;
    return std::isfinite (v) ? v : fallback;
}
} // namespace

SampleWaveformDisplay::SampleWaveformDisplay (PluginEditor* editor) : PluginComponent (editor)
{
    samplerTree = getPluginTree (idSampler);
    samplerTree.addListener (this);

    // Until a view range is bound, the axis shows 0 .. 1000 ms.
    timeAxis.startPosition = 0.0f;
    timeAxis.endPosition = (float) getWidth();
    setAxisValues (timeAxis, 0.0f, 1000.0f);
    updateZoom();

    const auto makeHandle = [this] (int shape, const juce::String& label, juce::Point<float> value) {
        auto handle = std::make_unique<GraphDragHandle> (&timeAxis, &monoLaneAxis, shape);
        addAndMakeVisible (*handle);
        handle->listener = this;
        handle->xDraggable = true;
        handle->yDraggable = false;
        handle->label = label;
        handle->value = value;
        handle->clampToAxes = false;
        handle->updatePosition();
        return handle;
    };
    // Line handles are sized in resized as full-height grips, marker handles as square flags
    // labelled S and E.
    startLineHandle = makeHandle (3, {}, { 0.0f, lineValueY });
    endLineHandle = makeHandle (3, {}, { 1000.0f, lineValueY });
    startMarkerHandle = makeHandle (4, "S", { 0.0f, flagValueY });
    endMarkerHandle = makeHandle (4, "E", { 1000.0f, flagValueY });
    endMarkerHandle->flagOnLeft = false;
    endMarkerHandle->flipFlagNearEdges = true;
    // Repositioned again because the flag settings changed after makeHandle placed it.
    endMarkerHandle->updatePosition();
    startLineHandle->colour = getSchemeColour (idDispRuler);
    endLineHandle->colour = getSchemeColour (idDispRuler);

    setSize (600, 400);
}

SampleWaveformDisplay::~SampleWaveformDisplay()
{
    endMarkerHandle.reset();
    endLineHandle.reset();
    startLineHandle.reset();
    visibleRangeTree.removeListener (this);
    samplerTree.removeListener (this);
    selectedLayers.removeListener (this);
    selectedLayers.clear();
    startMarkerHandle.reset();
}

float SampleWaveformDisplay::inactiveAlphaFactor (int numLayers) noexcept
{
    // Counts below 1 count as 1. For n = 1 the factor is (1+6-3)/(1+3) = 1, for n = 2 it is 13/20
    // = 0.65, and for n = 3 it is 24/54, about 0.44.
    const auto n = (float) std::max (1, numLayers);
    return (n * n + 6.0f * n - 3.0f) / (n * n * n + 3.0f * n * n);
}

juce::String SampleWaveformDisplay::missingFileMessage()
{
    return juce::String (juce::CharPointer_UTF8 ("this sample could not be found/loaded.\n"
                                                 "click to replace it with a different \xef\xac\x81le."));
}

void SampleWaveformDisplay::setAxisValues (DisplayAxis& axis, float lo, float hi)
{
    // Keeps a positive span: hi below lo is raised to lo, and an empty or NaN span gets 0.01
    // added, so 500..500 becomes 500..500.01.
    hi = std::max (lo, hi);
    if (! (hi - lo > 0.0f))
        hi = std::max (lo + 0.01f, lo);
    axis.minValue = lo;
    axis.maxValue = hi;
    axis.update();
}

void SampleWaveformDisplay::bindToLayers (const MultiValueTree& layers)
{
    selectedLayers = layers;
    selectedLayers.addListener (this);

    // Detached before reassigning so the old range tree stops notifying this display.
    visibleRangeTree.removeListener (this);
    visibleRangeTree = getPluginSubTree (idSampler, idParams).getChildWithName (idVisRange);
    visibleRangeTree.addListener (this);

    updateVisibleRange();
    // Markers need an active-range child on the first layer; without one they keep their previous
    // positions.
    if (selectedLayers.getNumTrees() > 0 && selectedLayers.getTree (0).getChildWithName (idActRange).isValid())
        updateMarkers();

    bool notFoundMixed = false;
    const bool notFound = (bool) selectedLayers.getProperty (idSampleNotFound, notFoundMixed);
    bool lengthsDiffer = false;
    getCommonActiveLengthMs (lengthsDiffer);
    // Start handles show only when no layer is missing its file. End handles also need one common
    // active length, since there is only one end position to draw.
    const bool startsShown = ! notFound && ! notFoundMixed;
    startLineHandle->setVisible (startsShown);
    startMarkerHandle->setVisible (startsShown);
    endLineHandle->setVisible (startsShown && ! lengthsDiffer);
    endMarkerHandle->setVisible (startsShown && ! lengthsDiffer);
    repaint();
}

double SampleWaveformDisplay::getCommonActiveLengthMs (bool& mixed)
{
    mixed = false;
    // -1 comes back when there are no layers. Otherwise the result is the first layer's length,
    // with mixed set at the first layer whose length differs exactly.
    double common = -1.0;
    for (int i = 0; i < selectedLayers.getNumTrees(); ++i)
    {
        const auto range = getSampleActiveRangeMs (selectedLayers.getTree (i));
        const double length = range.getLength();
        if (i == 0)
            common = length;
        else if (length != common)
        {
            mixed = true;
            break;
        }
    }
    return common;
}

void SampleWaveformDisplay::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    timeAxis.startPosition = 0.0f;
    timeAxis.endPosition = w;
    timeAxis.update();
    // Vertical axes run bottom to top. The upper lane ends one pixel above the middle, the lower
    // lane starts at the middle, and the mono lane spans the whole height.
    monoLaneAxis.startPosition = h;
    monoLaneAxis.endPosition = 0.0f;
    monoLaneAxis.update();
    upperLaneAxis.startPosition = h * 0.5f - 1.0f;
    upperLaneAxis.endPosition = 0.0f;
    upperLaneAxis.update();
    lowerLaneAxis.startPosition = h;
    lowerLaneAxis.endPosition = h * 0.5f;
    lowerLaneAxis.update();

    startLineHandle->setSize (lineGripWidth, getHeight());
    endLineHandle->setSize (lineGripWidth, getHeight());
    startMarkerHandle->setSize (flagSize, flagSize);
    endMarkerHandle->setSize (flagSize, flagSize);
    startLineHandle->updatePosition();
    endLineHandle->updatePosition();
}

void SampleWaveformDisplay::updateHandlePositions()
{
    for (auto* handle : { startLineHandle.get(), endLineHandle.get(), startMarkerHandle.get(), endMarkerHandle.get() })
        handle->updatePosition();
}

void SampleWaveformDisplay::updateVisibleRange()
{
    if (visibleRangeTree.isValid())
    {
        // Missing properties fall back to 0 .. 1000; a non-finite max becomes min + 1000.
        const float lo = finiteOr (visibleRangeTree.getProperty (idMin, 0.0), 0.0f);
        const float hi = finiteOr (visibleRangeTree.getProperty (idMax, 1000.0), lo + 1000.0f);
        setAxisValues (timeAxis, lo, hi);
    }
    updateHandlePositions();
    repaint();
}

void SampleWaveformDisplay::updateZoom()
{
    float zoom = finiteOr (getPluginSubTree (idSampler, idParams).getProperty (idWvZoom, 1.0), 1.0f);
    // Catches 0 and negative zooms, which finiteOr passes through. For example, zoom 4 gives r =
    // 1.05 / 4 = 0.2625, so each lane spans ±0.2625.
    if (! (zoom > 0.0f))
        zoom = 1.0f;
    const float r = laneReach / zoom;
    setAxisValues (monoLaneAxis, -r, r);
    setAxisValues (upperLaneAxis, -r, r);
    setAxisValues (lowerLaneAxis, -r, r);
    repaint();
}

void SampleWaveformDisplay::updateMarkers()
{
    bool lengthsDiffer = false;
    const auto length = (float) getCommonActiveLengthMs (lengthsDiffer);
    // The active start is the time origin, so the start handles always stand at 0 ms and only the
    // end follows the active length.
    startLineHandle->value = { 0.0f, lineValueY };
    startMarkerHandle->value = { 0.0f, flagValueY };
    startLineHandle->updatePosition();
    startMarkerHandle->updatePosition();
    // With differing lengths the end handles are hidden, though still positioned at the first
    // layer's length.
    endLineHandle->setVisible (! lengthsDiffer);
    endMarkerHandle->setVisible (! lengthsDiffer);
    endLineHandle->value = { length, lineValueY };
    endMarkerHandle->value = { length, flagValueY };
    endLineHandle->updatePosition();
    endMarkerHandle->updatePosition();
    repaint();
}

void SampleWaveformDisplay::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Range changes are matched by tree identity before the property name, so only wvzoom changes
    // elsewhere in the sampler tree rezoom.
    if (visibleRangeTree.isValid() && tree == visibleRangeTree)
        updateVisibleRange();
    else if (property == idWvZoom)
        updateZoom();
}

void SampleWaveformDisplay::multiValueTreePropertyChanged (MultiValueTree&, juce::ValueTree& node,
                                                           const juce::Identifier& property)
{
    // Any change in an active-range node or a length moves the markers; gain, fade and phase
    // changes only alter the drawing.
    if ((node.isValid() && node.hasType (idActRange)) || property == idLen)
        updateMarkers();
    else if (property == idGain || property == idFadeInTime || property == idFadeOutTime || property == idPhaseInv)
        repaint();
}

void SampleWaveformDisplay::handleDragStarted (GraphDragHandle*)
{
    // Ending at both press and release makes each drag take a fresh press snapshot on its first
    // move, even when the same handle is dragged twice with nothing edited in between.
    markerGesture.end();
}

void SampleWaveformDisplay::handleDragEnded (GraphDragHandle*, const juce::MouseEvent&)
{
    markerGesture.end();
}

void SampleWaveformDisplay::handleMoved (GraphDragHandle* handle, juce::Point<float>& proposedValue)
{
    const bool start = handle == startLineHandle.get() || handle == startMarkerHandle.get();
    if (! start && handle != endLineHandle.get() && handle != endMarkerHandle.get())
        return;
    if (markerGesture.goOnOrBegin (handle, selectedLayers, visibleRangeTree))
    {
        // Saved only when a gesture begins, since later steps measure against this axis and marker
        // value.
        pressTimeAxis = timeAxis;
        pressMarkerMs = handle->value.x;
    }
    // The proposal lies on the view as the last step shifted it; the pixel it stands for, read on
    // the view of the press, gives the pointer's whole movement since the press.
    const double movedMs = (double) pressTimeAxis.toValue (timeAxis.toPosition (proposedValue.x)) - pressMarkerMs;
    // With a linear axis: the press view is 0 .. 1000 ms over 1000 px with the start at 0, and
    // after a 10 ms start move the view is -10 .. 990. A proposal of 10 ms then sits at pixel 20,
    // which the press view reads as 20 ms, so the edit moves 20 ms from the press.
    if (start)
        dragStart (movedMs);
    else
        dragEnd (movedMs);
    // Recorded after the edit so the next move finds the tree as this step left it and the gesture
    // goes on.
    markerGesture.stepTaken (selectedLayers, visibleRangeTree);
}

void SampleWaveformDisplay::dragStart (double movedMs)
{
    using namespace SampleRangeEdits;
    applyFromPress (
        markerGesture.press(),
        [movedMs] (const LayerFrames& layer) {
            // Rounded per layer at its own rate, so layers at different rates move by the same
            // time: 10 ms is 441 frames at 44100 Hz and 480 at 48000 Hz.
            return dragStartBy (layer, toFrames (std::nearbyint (movedMs * layer.sampleRate * 0.001)));
        },
        visibleRangeTree, true, getUndoManager());
}

void SampleWaveformDisplay::dragEnd (double movedMs)
{
    using namespace SampleRangeEdits;
    // The end at the press plus the movement in whole frames, rounded as the start's is: the
    // dragged position itself, read back from pixels, lies a hair off the end it was drawn from,
    // and truncating it would leave a drag that comes back a frame short.
    applyFromPress (
        markerGesture.press(),
        [movedMs] (const LayerFrames& layer) {
            // The view is shifted here too, but the kept start move is 0, and the view is
            // rewritten at its press position, unless the end pushes a layer's start back.
            return dragEndTo (layer, toFrames (layer.active.getEnd()
                                               + std::nearbyint (movedMs * layer.sampleRate * 0.001)));
        },
        visibleRangeTree, true, getUndoManager());
}

void SampleWaveformDisplay::mouseDown (const juce::MouseEvent& e)
{
    const int count = selectedLayers.getNumTrees();
    // A single missing layer turns the click into a replace request with its stored path, and
    // nothing is auditioned.
    if (count == 1 && (bool) selectedLayers.getTree (0).getProperty (idSampleNotFound, false))
    {
        if (onReplaceMissingFile)
            onReplaceMissingFile (selectedLayers.getTree (0).getProperty (idFilePath).toString());
        return;
    }

    const auto x = (float) e.x;
    // Only clicks inside the active span audition.
    if (x < activeStartX || x > activeEndX)
        return;

    auto* editor = getPluginEditor();
    if (editor == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        // A layer without a sound is not auditioned: a negative id would name a group.
        const auto layer = selectedLayers.getTree (i);
        if (! layer.isValid() || (int) layer.getProperty (idStorage, -1) < 0)
            continue;
        // Each playable layer posts its own preview event, so a multi-layer selection auditions
        // every layer.
        juce::ValueTree preview (idSListPreview);
        preview.setProperty (idStorage, (int) layer.getProperty (idStorage, -1), nullptr);
        editor->postGuiEvent (preview);
    }
}
