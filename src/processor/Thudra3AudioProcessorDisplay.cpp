// The product's timer tick: the running time, the display blobs and MIDI program changes.

#include "processor/Thudra3AudioProcessor.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "processor/recorder/RecordedTakeLayers.h"

void Thudra3AudioProcessor::updateGuiData()
{
    plvq::PluginProcessor::updateGuiData();

    // Layer-list edits the message loop has not yet handed to the generator, and the layouts and
    // sounds the audio thread has let go.
    generator->publishGroupsIfNeeded();
    generator->releaseUnused();
    previewPlayer->releaseFinished();

    // The history's latest time is the running time at the end of the last block, kept in an
    // atomic; the running time itself belongs to the audio thread.
    const double latestTime = signalHistory.getLatestTime();
    paramsTree.setProperty(plvq::idTimestamp, latestTime, nullptr);

    // The analysers are fed only while the equaliser view is shown and they are switched on.
    const auto eqParams = eqTree.getChildWithName(plvq::idParams);
    const bool eqVisible = static_cast<bool>(eqParams.getProperty(plvq::idVisible, false));
    DisplayPublisher::Sources sources;
    sources.detectorEvents = &displayEvents;
    sources.signalHistory = &signalHistory;
    sources.playbackEvents = &generator->getPlaybackCollector();
    if (eqVisible && analyzerBeforeFilters != nullptr
        && static_cast<bool>(eqParams.getProperty(plvq::idAnalyzerPreEnabled, false)))
    {
        sources.analyzerBeforeFilters = analyzerBeforeFilters.get();
        if (static_cast<bool>(eqParams.getProperty(plvq::idAnalyzerPostEnabled, false)))
            sources.analyzerAfterFilters = analyzerAfterFilters.get();
    }
    displayPublisher.publish(paramsTree, trigTree, eqTree, sources, latestTime);

    // Finished recordings become sample layers.
    RecordedTakeLayers::Context takeContext { recorder, paramsTree,
                                              stateTree.getChildWithName(idSampler).getChildWithName(idSList),
                                              undoManager.get(), *samplePool, generator->getSampleRate() };
    RecordedTakeLayers::process(takeContext);

    // A later program change replaces one that was still pending.
    const int program = takePendingMidiProgram();
    if (program != -1)
    {
        juce::ValueTree command(plvq::idMidiPresetChange);
        command.setProperty(plvq::idVal, program, nullptr);
        guiEventsTree.appendChild(command, nullptr);
    }
}
