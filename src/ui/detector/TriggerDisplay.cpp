// The trigger display's construction, layout, level bands and how it follows the data tree.

#include "ui/detector/TriggerDisplay.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "sound/modulation/FastExp2.h"
#include "ui/detector/DisplayBlob.h"
#include "ui/toolkit/PluginEditor.h"

#include <cmath>

namespace
{
/** A node's number as float; the fallback when missing or not finite. */
float readNumber(const juce::ValueTree& tree, const juce::Identifier& property, float fallback)
{
    // A missing property gives the fallback; otherwise the var is read as a double and converted
    // to float.
    const auto* value = tree.getPropertyPointer(property);
    if (value == nullptr)
        return fallback;
    const auto v = static_cast<float>(static_cast<double>(*value));
    return std::isfinite(v) ? v : fallback;
}

/** A view range's "min" and "max" for an axis: "max" raised to "min", a span of at least 0.01. */
void setAxisRange(plvq::DisplayAxisLinear& axis, const juce::ValueTree& range, float defaultMin, float defaultMax)
{
    const float low = readNumber(range, plvq::idMin, defaultMin);
    // With "min" 10 and "max" 5, high is raised to 10; the span is then 0, so high becomes 10.01.
    float high = std::max(readNumber(range, plvq::idMax, defaultMax), low);
    if (!(high - low > 0.0f))
        high = low + 0.01f;
    axis.minValue = low;
    axis.maxValue = high;
    axis.update();
}

const juce::String lowerTooltip =
    "The threshold level. Whenever the signal surpasses this line a trigger event is generated.";
const juce::String upperTooltip =
    "Maximum trigger gain. Defines the maximum signal level to use for playback modulation.";
} // namespace

TriggerDisplay::TriggerDisplay(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    backgroundColour = getSchemeColour(plvq::idDispBackground);
    gridColour = getSchemeColour(plvq::idDispRuler);
    setName("Trigger Display");

    // The trig listener also receives changes from its children, which include "params", the view
    // ranges and the display blobs; the layer list and the sampler's "params" are watched
    // separately.
    params = getPluginTree(plvq::idParams);
    trig = getPluginTree(idTrig);
    trigParams = trig.getChildWithName(plvq::idParams);
    valueRange = trig.getChildWithName(idDispValueRange);
    timeRange = trig.getChildWithName(idDispTimeRange);
    layerList = getPluginSubTree(idSampler, idSList);
    samplerParams = getPluginSubTree(idSampler, plvq::idParams);
    samplerParams.addListener(this);
    layerList.addListener(this);
    trig.addListener(this);

    timeAxis.startPosition = 0.0f;
    // These pixel ends are set again from the real size in resized.
    timeAxis.endPosition = static_cast<float>(getWidth() - marginWidth);
    valueAxis.startPosition = static_cast<float>(getHeight());
    valueAxis.endPosition = 0.0f;
    setAxisRange(timeAxis, timeRange, -5.0f, 0.0f);
    setAxisRange(valueAxis, valueRange, -55.0f, 5.0f);

    const auto thresholds = readThresholds();
    // Every threshold handle moves only vertically and has a default level, and reports its drags
    // to this display.
    const auto make = [this](int shape, float level, float defaultLevel, const juce::String& tooltip)
    {
        auto handle = std::make_unique<plvq::GraphDragHandle>(&timeAxis, &valueAxis, shape);
        handle->xDraggable = false;
        handle->listener = this;
        handle->value = { 0.0f, level };
        handle->hasDefaultValue = true;
        handle->defaultValue = { 0.0f, defaultLevel };
        handle->setTooltip(tooltip);
        addAndMakeVisible(*handle);
        return handle;
    };
    thresholdMinFlag = make(9, thresholds.lowerDb, -40.0f, lowerTooltip);
    thresholdMaxFlag = make(8, thresholds.upperDb, 0.0f, upperTooltip);
    thresholdMinLine = make(2, thresholds.lowerDb, -40.0f, lowerTooltip);
    thresholdMaxLine = make(2, thresholds.upperDb, 0.0f, upperTooltip);
    for (auto* line : { thresholdMinLine.get(), thresholdMaxLine.get() })
        line->colour = getSchemeColour(plvq::idHandle);
}

TriggerDisplay::~TriggerDisplay()
{
    // Cancelling the pending update means handleAsyncUpdate can no longer run on a display that is
    // being destroyed.
    cancelPendingUpdate();
    trig.removeListener(this);
    layerList.removeListener(this);
    samplerParams.removeListener(this);
}

float TriggerDisplay::gainToDb(float gain) noexcept
{
    // A gain of 0.5 gives log2 -1, which is about -6.02 dB; a gain of 0, a negative gain or NaN
    // fails the test and gives silenceDb.
    return gain > 0.0f ? 6.0206f * plvq::fastLog2(gain) : silenceDb;
}

float TriggerDisplay::dbToGain(float levelDb) noexcept
{
    // At -6.0206 dB the exponent is about -1.0, so the gain comes back to about 0.5, the reverse
    // of gainToDb.
    return plvq::fastExp2(levelDb * 0.1660964f);
}

ThresholdRules::Pair TriggerDisplay::readThresholds() const
{
    // These fallbacks are the same as the threshold handles' default levels, -40 and 0.
    return { readNumber(trigParams, idThresholdMin, -40.0f), readNumber(trigParams, idThresholdMax, 0.0f) };
}

void TriggerDisplay::updateValueAxisRange()
{
    setAxisRange(valueAxis, valueRange, -55.0f, 5.0f);
}

void TriggerDisplay::updateTimeAxisRange()
{
    setAxisRange(timeAxis, timeRange, -5.0f, 0.0f);
}

void TriggerDisplay::placeThresholdHandles()
{
    const auto thresholds = readThresholds();
    // A threshold's line and its flag always share one level.
    thresholdMinLine->value.y = thresholdMinFlag->value.y = thresholds.lowerDb;
    thresholdMaxLine->value.y = thresholdMaxFlag->value.y = thresholds.upperDb;
    for (auto* handle : { thresholdMinLine.get(), thresholdMaxLine.get(), thresholdMinFlag.get(), thresholdMaxFlag.get() })
        handle->updatePosition();
}

void TriggerDisplay::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Row h is the bottom of the value range and row 0 the top, so levels rise up the screen.
    valueAxis.startPosition = static_cast<float>(h);
    valueAxis.endPosition = 0.0f;
    valueAxis.update();
    timeAxis.startPosition = 0.0f;
    timeAxis.endPosition = static_cast<float>(w - marginWidth);
    timeAxis.update();

    thresholdMinLine->setBounds(0, 0, w, 6);
    thresholdMaxLine->setBounds(0, 0, w, 6);
    // A flag ends where the time axis ends.
    const int flagX = static_cast<int>(static_cast<float>(w) - 23.75f) - flagWidth;
    thresholdMinFlag->setBounds(flagX, 0, flagWidth, flagHeight);
    thresholdMaxFlag->setBounds(flagX, 0, flagWidth, flagHeight);
    // The handles are placed only after both axes have been updated, since their pixel positions
    // come from the axes.
    placeThresholdHandles();
    rebuildHandles();
}

void TriggerDisplay::buildGrid(juce::Graphics& g)
{
    addLinearGridLines(g, valueAxis, tickLeft, false);
}

void TriggerDisplay::requestRebuild()
{
    // JUCE merges repeated triggerAsyncUpdate calls into a single handleAsyncUpdate, so many
    // structural changes in one turn lead to one rebuild.
    ++rebuildRequests;
    triggerAsyncUpdate();
}

void TriggerDisplay::rebuildSoon()
{
    // A pending rebuild will read the tree as it is when it runs, so it already covers this
    // change.
    if (isUpdatePending())
        return;
    rebuildHandles();
}

void TriggerDisplay::rebuildHandles()
{
    // The rebuild made here meets any request that is still pending, so it is cancelled.
    cancelPendingUpdate();
    ++rebuilds;
    const auto thresholds = readThresholds();
    const auto layout = TriggerBands::build(layerList, thresholds.lowerDb, thresholds.upperDb,
                                            readNumber(samplerParams, idXFade, 0.0f), groupBands);
    totalWeight = layout.totalWeight;
    weightsAreStored = layout.weightsAreStored;

    const auto bandCount = static_cast<int>(groupBands.size());
    // n bands have n - 1 boundaries: 3 bands give 2 handles, while 0 or 1 bands give none.
    const int handleCount = displayMode == recordingMode ? 0 : std::max(bandCount - 1, 0);
    // Existing handles are reused, and only the surplus is removed; their shape stays the one
    // chosen when each was created.
    while (static_cast<int>(groupHandles.size()) > handleCount)
    {
        removeChildComponent(groupHandles.back().get());
        groupHandles.pop_back();
    }
    while (static_cast<int>(groupHandles.size()) < handleCount)
    {
        auto handle = std::make_unique<plvq::GraphDragHandle>(&timeAxis, &valueAxis, displayMode == detectorMode ? 7 : 2);
        handle->xDraggable = false;
        handle->listener = this;
        addAndMakeVisible(*handle);
        groupHandles.push_back(std::move(handle));
    }

    const auto lineColour = getSchemeColour(plvq::idDynamicLevelLines);
    const int handleWidth = displayMode == detectorMode ? getWidth() : getWidth() - 12;
    for (int i = 0; i < handleCount; ++i)
    {
        auto& handle = *groupHandles[static_cast<size_t>(i)];
        handle.setBounds(0, 0, handleWidth, 6);
        // Handle i sits at band i's bottom, which is the boundary between bands i and i + 1.
        handle.value = { 0.0f, groupBands[static_cast<size_t>(i)].bottom };
        handle.updatePosition();
        if (handle.colour != lineColour)
        {
            handle.colour = lineColour;
            handle.repaint();
        }
    }

    // Brings the threshold handles in front of any group handles that were just added.
    for (auto* handle : { thresholdMaxLine.get(), thresholdMinLine.get(), thresholdMinFlag.get(), thresholdMaxFlag.get() })
        handle->toFront(false);
    thresholdMaxLine->setVisible(displayMode != recordingMode);
    thresholdMaxFlag->setVisible(displayMode != recordingMode);
}

void TriggerDisplay::setDisplayMode(int mode)
{
    // For example, 5 is limited to 2 and -1 to 0.
    displayMode = juce::jlimit(0, 2, mode);
    // All handles are dropped, because a handle's shape is fixed by the mode at the moment it is
    // created.
    while (!groupHandles.empty())
    {
        removeChildComponent(groupHandles.back().get());
        groupHandles.pop_back();
    }
    groupHandles.shrink_to_fit();
    rebuildHandles();
    repaint();
}

void TriggerDisplay::setPaused(bool shouldBePaused)
{
    paused = shouldBePaused;
}

void TriggerDisplay::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // Display blobs are copied from their "vd" property into the event or signal vectors.
    if (tree.hasType(idEvents) || tree.hasType(idPreTrigSignal))
    {
        // Blobs that arrive while paused or hidden are ignored, not queued.
        if (paused || !isVisible())
            return;
        if (tree.hasType(idEvents))
            DisplayBlob::copyRecords(tree[plvq::idVd], events);
        else
            DisplayBlob::copyRecords(tree[plvq::idVd], signalPoints);
        repaint();
        return;
    }
    if (tree == trigParams)
    {
        if (property == idThresholdMin || property == idThresholdMax)
        {
            placeThresholdHandles();
            // The bands lie between the thresholds, so they have to be recomputed when a threshold
            // changes.
            rebuildSoon();
            repaint();
        }
        else if (property == idHysteresis)
            repaint();
        return;
    }
    if ((tree == samplerParams && property == idXFade)
        || ((tree.hasType(idSample) || tree.hasType(idSynth1) || tree.hasType(idSGroup)) && property == idTriggerWeight))
    {
        rebuildSoon();
        repaint();
        return;
    }
    if (tree == valueRange)
    {
        // A new value range changes how dB maps to pixels, so the handles, the cached grid and the
        // band handles are all redone.
        updateValueAxisRange();
        placeThresholdHandles();
        invalidateGridCache();
        rebuildSoon();
        repaint();
    }
    else if (tree == timeRange)
    {
        // The time range affects only how the signal and events are drawn.
        updateTimeAxisRange();
        repaint();
    }
}

void TriggerDisplay::valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree&)
{
    // Additions inside any "sgroup" count as well as those directly in the list; all of them in
    // one turn are merged into one rebuild.
    if (parent == layerList || parent.hasType(idSGroup))
        requestRebuild();
}

void TriggerDisplay::valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree&, int)
{
    // Removals follow the same rule as additions and are merged with them into a single rebuild.
    if (parent == layerList || parent.hasType(idSGroup))
        requestRebuild();
}
