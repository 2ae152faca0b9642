#pragma once

#include "processor/display/DetectorDisplayEvent.h"
#include "processor/display/PreTriggerPoint.h"
#include "ui/detector/BandOutline.h"
#include "ui/detector/ThresholdRules.h"
#include "ui/detector/TriggerBands.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/graph/DisplayAxisLinear.h"
#include "ui/toolkit/graph/GraphDisplay.h"
#include "ui/toolkit/graph/GraphDragHandle.h"
#include "ui/toolkit/graph/GraphHandleListener.h"

#include <memory>
#include <vector>

/** The scrolling graph of the detector: the last seconds of the detector signal as a min/max band
    in dB against time, the two thresholds with the hysteresis below the lower one, hits and
    retriggers as markers, the beat grid, and the dynamic level bands of the layer list's
    top-level entries between the thresholds.

    Everything it shows comes from the data tree: the display blobs the processor's timer
    publishes under "trig" ("events", "pretrigsignal"), "trig" "params", the view ranges
    "dispvaluerange" (dB) and "disptimerange" (seconds before "params" "timestamp"), and the layer
    list. Its edits go back the same way: threshold drags and typed values, weight drags between
    the level bands (with the processor's undo manager), and test hits as "guievents" commands.

    Layers and groups arriving in or leaving the list ask for a rebuild of the level bands that
    is made once, at the end of the message loop's turn, from the list as it then is: grouping,
    deleting or undoing the deletion of 500 layers rebuilds once, not once per layer. Changes of
    weights, thresholds, crossfade and view range rebuild at once (one per gesture), or join the
    rebuild already asked for.

    The trigger pane hosts it and sets its mode: detector page, levels tab (the initial mode) or
    recording tab. Message thread only. */
class TriggerDisplay : public GraphDisplay,
                       public plvq::GraphHandleListener,
                       public plvq::PluginComponent,
                       public juce::Label::Listener,
                       private juce::AsyncUpdater
{
public:
    enum DisplayMode : int
    {
        detectorMode = 0,  ///< zebra stripes, beat grid, invisible full-width level handles
        levelsMode = 1,    ///< crossfade areas, level lines and numbered bands in the right margin
        recordingMode = 2  ///< no level bands, no upper threshold handles or shading
    };

    using GroupBand = TriggerBands::Band;

    /** Width of the margin right of the time axis, where the current level and the now line are. */
    static constexpr int marginWidth = 24;
    static constexpr int flagWidth = 34;
    static constexpr int flagHeight = 12;
    /** dB levels are drawn from gains as 6.0206 x fastLog2(gain); a gain of 0 or less at this. */
    static constexpr float silenceDb = -1000.0f;
    /** The signal band is grown by this much on every side (a constant signal is 0.75 px high). */
    static constexpr float bandGrowth = 0.375f;

    explicit TriggerDisplay(plvq::PluginEditor* editor);
    ~TriggerDisplay() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buildGrid(juce::Graphics& g) override;

    void handleDragStarted(plvq::GraphDragHandle* handle) override;
    void handleMoved(plvq::GraphDragHandle* handle, juce::Point<float>& value) override;
    void handleDoubleClicked(plvq::GraphDragHandle* handle, const juce::MouseEvent& e) override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void labelTextChanged(juce::Label* label) override;

    /** Recomputes the level bands, their total weight and the level handles (one per boundary
        between two bands, none in the recording mode), and brings the threshold handles forward.
        A rebuild asked for and not made yet is then no longer needed. */
    void rebuildHandles();
    /** Makes a rebuild asked for in this turn of the message loop now. */
    void rebuildNow() { handleUpdateNowIfNeeded(); }
    /** Rebuilds asked for by changes of the list's structure, and rebuilds made. */
    int getRebuildRequests() const noexcept { return rebuildRequests; }
    int getRebuilds() const noexcept { return rebuilds; }
    /** Sets the mode (out-of-range values are limited to 0..2), rebuilds the level handles from
        scratch and repaints. */
    void setDisplayMode(int mode);
    int getDisplayMode() const noexcept { return displayMode; }
    /** While paused the time base stands still and new blobs are ignored. */
    void setPaused(bool shouldBePaused);
    bool isPaused() const noexcept { return paused; }

    /** A gain as drawn: 6.0206 x fastLog2(gain) dB, silenceDb for 0 or less (or NaN). */
    static float gainToDb(float gain) noexcept;
    /** The test hit's gain for a level: fastExp2(level x 0.1660964). */
    static float dbToGain(float levelDb) noexcept;

    const std::vector<GroupBand>& getGroupBands() const noexcept { return groupBands; }
    const std::vector<std::unique_ptr<plvq::GraphDragHandle>>& getGroupHandles() const noexcept { return groupHandles; }
    float getTotalWeight() const noexcept { return totalWeight; }
    const std::vector<plvq::DetectorDisplayEvent>& getEvents() const noexcept { return events; }
    const std::vector<PreTriggerPoint>& getSignalPoints() const noexcept { return signalPoints; }
    double getReferenceTime() const noexcept { return referenceTime; }
    const plvq::DisplayAxisLinear& getTimeAxis() const noexcept { return timeAxis; }
    const plvq::DisplayAxisLinear& getValueAxis() const noexcept { return valueAxis; }
    plvq::GraphDragHandle& getThresholdMinLine() noexcept { return *thresholdMinLine; }
    plvq::GraphDragHandle& getThresholdMaxLine() noexcept { return *thresholdMaxLine; }
    plvq::GraphDragHandle& getThresholdMinFlag() noexcept { return *thresholdMinFlag; }
    plvq::GraphDragHandle& getThresholdMaxFlag() noexcept { return *thresholdMaxFlag; }

private:
    void requestRebuild();
    /** Rebuilds at once, or joins the rebuild already asked for in this turn. */
    void rebuildSoon();
    void handleAsyncUpdate() override { rebuildHandles(); }
    bool isLowerHandle(const plvq::GraphDragHandle* handle) const noexcept;
    bool isUpperHandle(const plvq::GraphDragHandle* handle) const noexcept;
    ThresholdRules::Pair readThresholds() const;
    void writeThresholds(ThresholdRules::Pair thresholds);
    void moveGroupBoundary(plvq::GraphDragHandle* handle, float levelDb);
    /** The axis ranges from the view-range nodes, repaired for drawing only. */
    void updateValueAxisRange();
    void updateTimeAxisRange();
    void placeThresholdHandles();

    void paintSignal(juce::Graphics& g);
    void paintGroupBands(juce::Graphics& g);
    void paintThresholdAreas(juce::Graphics& g);
    void paintEvents(juce::Graphics& g);
    /** A dB level's pixel row, finite and limited to -1 .. height + 1. */
    float rowOf(float levelDb) const noexcept;

    double referenceTime = -1.0;
    bool paused = false;
    int displayMode = levelsMode;
    std::unique_ptr<plvq::GraphDragHandle> thresholdMinLine, thresholdMaxLine, thresholdMinFlag, thresholdMaxFlag;
    plvq::GraphDragHandle* editedHandle = nullptr;
    std::vector<std::unique_ptr<plvq::GraphDragHandle>> groupHandles;
    std::vector<GroupBand> groupBands;
    float totalWeight = 1.0f;
    bool weightsAreStored = true;
    ThresholdRules::Gesture thresholdGesture;
    int rebuildRequests = 0;
    int rebuilds = 0;

    juce::ValueTree params, trig, trigParams, valueRange, timeRange, layerList, samplerParams;

    std::vector<float> pointX, pointLowerDb, pointUpperDb;
    std::vector<juce::Point<float>> bandPoints;
    BandOutline bandOutline;
    juce::Path bandPath;
    std::vector<plvq::DetectorDisplayEvent> events;
    std::vector<PreTriggerPoint> signalPoints;

    plvq::DisplayAxisLinear timeAxis { 0.0f, 1.0f, 0.0f, 100.0f };
    plvq::DisplayAxisLinear valueAxis { 0.0f, 1.0f, 100.0f, 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TriggerDisplay)
};
