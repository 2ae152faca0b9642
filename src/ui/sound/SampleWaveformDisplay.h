#pragma once

#include "frame/MultiValueTree.h"
#include "ui/sound/SampleRangeGesture.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/graph/DisplayAxisLinear.h"
#include "ui/toolkit/graph/GraphDisplay.h"
#include "ui/toolkit/graph/GraphDragHandle.h"
#include "ui/toolkit/graph/GraphHandleListener.h"

#include <functional>
#include <memory>

/** The waveform graph of the sample page: every selected sample layer drawn over the others on
    one time axis in milliseconds from its own start marker (the shared "visrange" of
    "sampler"/"params"), one lane per channel, with the areas outside the active range, the
    fades, gain, phase and the shared vertical zoom "wvzoom". Handles drag the layers' starts and
    ends, each layer from where it stood at the press by the drag's whole movement (a start move
    shifts "visrange" the other way, so the waveform stays where it is); a click inside the active
    range auditions the layers, and a click on a single missing layer asks for a replacement file.

    The start flag "S" is owned here but lives in the page's waveform area (it reaches over the
    ruler strip); the page moves it there and gives it the display's position as pixel offset.

    Message thread only. Units: ms on the time axis, full scale (1.0) on the lane axes. */
class SampleWaveformDisplay : public GraphDisplay,
                              public plvq::PluginComponent,
                              public plvq::GraphHandleListener,
                              public MultiValueTree::Listener
{
public:
    explicit SampleWaveformDisplay (plvq::PluginEditor* editor);
    ~SampleWaveformDisplay() override;

    /** Follows a copy of the page's selected sample layers and the shared visible range; shows
        the handles that apply to them. */
    void bindToLayers (const MultiValueTree& layers);

    /** The active length in ms that all bound layers share; mixed tells whether any differs
        (the first layer's length is returned then). -1 with no layer. */
    double getCommonActiveLengthMs (bool& mixed);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buildGrid (juce::Graphics&) override {}

    /** A press or a release on a handle ends the marker gesture: the next drag step begins one. */
    void handleDragStarted (plvq::GraphDragHandle*) override;
    void handleMoved (plvq::GraphDragHandle* handle, juce::Point<float>& proposedValue) override;
    void handleDragEnded (plvq::GraphDragHandle*, const juce::MouseEvent&) override;
    void handleMouseWheel (plvq::GraphDragHandle*, const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void multiValueTreePropertyChanged (MultiValueTree& source, juce::ValueTree& node,
                                        const juce::Identifier& property) override;
    void multiValueTreeChildAdded (MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    void multiValueTreeChildRemoved (MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}

    /** A click on the only bound layer while its file is missing: the page's replacement chooser,
        given the missing file's path. */
    std::function<void (const juce::String& missingPath)> onReplaceMissingFile;

    /** Alpha factor of the inactive background and the fade areas for n layers drawn over each
        other: (n² + 6n - 3) / (n³ + 3n²), 1 for one layer. */
    static float inactiveAlphaFactor (int numLayers) noexcept;

    /** The message drawn for a single missing layer. */
    static juce::String missingFileMessage();

    std::unique_ptr<plvq::GraphDragHandle> startMarkerHandle;
    plvq::DisplayAxisLinear monoLaneAxis, upperLaneAxis, lowerLaneAxis, timeAxis;
    MultiValueTree selectedLayers;
    juce::ValueTree samplerTree;
    juce::ValueTree visibleRangeTree;
    /** Pixels of the last layer painted: active start and end, fade-in end, fade-out start. */
    float activeStartX = 0.0f, activeEndX = 0.0f, fadeInEndX = 0.0f, fadeOutStartX = 0.0f;
    std::unique_ptr<plvq::GraphDragHandle> startLineHandle;
    std::unique_ptr<plvq::GraphDragHandle> endLineHandle;
    std::unique_ptr<plvq::GraphDragHandle> endMarkerHandle;

private:
    /** A drag of a start or end handle; every step rebuilds the layers from its press. */
    SampleRangeGesture markerGesture;
    /** The time axis and the dragged handle's value (ms) when the marker gesture began: a start
        step shifts the view, so the pointer's whole movement is read on the view of the press. */
    plvq::DisplayAxisLinear pressTimeAxis;
    float pressMarkerMs = 0.0f;

    static void setAxisValues (plvq::DisplayAxis& axis, float lo, float hi);
    void updateVisibleRange();
    void updateZoom();
    void updateMarkers();
    void updateHandlePositions();
    /** Each layer's start, or end, at the press moved by movedMs, rounded to frames. */
    void dragStart (double movedMs);
    void dragEnd (double movedMs);
    void paintLayer (juce::Graphics& g, const juce::ValueTree& layer, int numLayers);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleWaveformDisplay)
};
