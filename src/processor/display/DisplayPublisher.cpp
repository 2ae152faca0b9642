/*
 * Builds the editor's display blobs on each timer tick. For each source with new data it clears
 * the flag, copies the data into a member scratch vector and stores the bytes as a property
 * through setBlob, whose equality check keeps unchanged blobs silent. Spectra have no new-data
 * flag, so they are pulled on every tick and first reshaped into zero-padded records.
 */
#include "processor/display/DisplayPublisher.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "processor/display/SignalHistory.h"

using namespace plvq;

void DisplayPublisher::setBlob (juce::ValueTree& parent, const juce::Identifier& childType, const void* data,
                                size_t numBytes)
{
    auto child = parent.getChildWithName (childType);
    if (! child.isValid())
        return;
    // setProperty notifies only when the value differs, so an equal blob reaches no listener.
    if (numBytes == 0)
        child.setProperty (idVd, juce::var(), nullptr);
    else
        child.setProperty (idVd, juce::var (juce::MemoryBlock (data, numBytes)), nullptr);
}

bool DisplayPublisher::publish (const juce::ValueTree& params, juce::ValueTree& trig, juce::ValueTree& eq,
                                const Sources& sources, double runningTime)
{
    if ((int) params.getProperty (idEditorsOpen, 0) <= 0)
        return false;

    // May be invalid; getProperty on an invalid tree returns the given default, so the range then
    // reads as 0 .. 0.
    const auto timeRange = trig.getChildWithName (idDispTimeRange);

    if (auto* collector = sources.detectorEvents; collector != nullptr && collector->hasNewData())
    {
        // Cleared before collecting, so records added while collecting set the flag again and are
        // picked up on the next tick.
        collector->clearNewData();
        const float leftEdge = (float) timeRange.getProperty (idMin, 0.0f);
        // The left edge is relative to now and the margin is applied in float before widening: an
        // edge of -5 s at a current time of 100 s gives a from of about 94.9 s.
        const double from = collector->getCurrentTime() + (double) (float) (leftEdge - leftEdgeMarginSeconds);
        collector->collectActiveFrom (from, displayEvents);
        setBlob (trig, idEvents, displayEvents.data(), displayEvents.size() * sizeof (DetectorDisplayEvent));
    }

    if (auto* history = sources.signalHistory; history != nullptr && history->hasNewData())
    {
        history->clearNewData();
        // Cleared first, so a tick that finds the history busy publishes an empty blob (a void
        // value).
        preTriggerPoints.clear();
        if (! history->isBusy())
            history->getPoints (preTriggerPoints, (double) timeRange.getProperty (idMin, 0.0),
                                (double) timeRange.getProperty (idMax, 0.0), runningTime);
        setBlob (trig, idPreTrigSignal, preTriggerPoints.data(), preTriggerPoints.size() * sizeof (PreTriggerPoint));
    }

    if (auto* collector = sources.playbackEvents; collector != nullptr && collector->hasNewData())
    {
        collector->clearNewData();
        collector->collectRecent (playbackEvents);
        setBlob (trig, idPlaybackEvents, playbackEvents.data(), playbackEvents.size() * sizeof (SoundPlaybackEvent));
    }

    // Both analysers are read on every tick they are present; setBlob keeps equal spectra from
    // reaching any listener.
    if (sources.analyzerBeforeFilters != nullptr)
        publishSpectrum (*sources.analyzerBeforeFilters, eq, idAnlzDataPre);
    if (sources.analyzerAfterFilters != nullptr)
        publishSpectrum (*sources.analyzerAfterFilters, eq, idAnlzDataPost);
    // True means only that an editor was open, not that any blob changed.
    return true;
}

void DisplayPublisher::publishSpectrum (SpectrumAnalyzer& analyzer, juce::ValueTree& eq, const juce::Identifier& childType)
{
    const auto range = eq.getChildWithName (idFreqRange);
    analyzer.getSpectrumPoints (analyzerPoints, (float) range.getProperty (idMin, 0.0f),
                                (float) range.getProperty (idMax, 0.0f), (float) spectrumPoints);
    // Copied into zeroed records, so that the reserved bytes of equal spectra compare equal.
    spectrumPointsOut.clear();
    for (const auto& point : analyzerPoints)
        spectrumPointsOut.push_back ({ point.frequencyHz, point.levelDb, 0 });
    setBlob (eq, childType, spectrumPointsOut.data(), spectrumPointsOut.size() * sizeof (SpectrumPoint));
}
