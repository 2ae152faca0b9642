#pragma once

#include "frame/LocatedDataCollector.h"
#include "frame/SoundPlaybackEvent.h"
#include "processor/display/DetectorDisplayEvent.h"
#include "processor/display/PreTriggerPoint.h"
#include "processor/display/SpectrumPoint.h"

#include "dsp/analysis/SpectrumAnalyzer.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class SignalHistory;

/** The display half of the processor's timer tick: turns whatever the audio thread's display
    structures hold that is new into the binary "vd" blobs that the editor's views watch (the
    trigger display's hits and lines, its detector signal, the layers that just played, and the
    equaliser's two spectra). Nothing is built while no editor is open; the new-data flags then
    stay set, so the first tick with an editor publishes everything that changed meanwhile.

    Its scratch vectors keep their storage, so publishing stops allocating once they have grown
    (the blobs themselves are new juce::var values, made on the message thread).

    Threads: message thread only (the processor's timer).
*/
class DisplayPublisher
{
public:
    /** What one tick reads; a null analyser is not published (switched off or not visible). */
    struct Sources
    {
        plvq::LocatedDataCollector<plvq::DetectorDisplayEvent>* detectorEvents = nullptr;
        SignalHistory* signalHistory = nullptr;
        plvq::LocatedDataCollector<plvq::SoundPlaybackEvent>* playbackEvents = nullptr;
        SpectrumAnalyzer* analyzerBeforeFilters = nullptr;
        SpectrumAnalyzer* analyzerAfterFilters = nullptr;
    };

    /** Points asked of each analyser, however large its FFT. */
    static constexpr int spectrumPoints = 256;
    /** Detector records that ended this long before the display's left edge still count. */
    static constexpr float leftEdgeMarginSeconds = 0.1f;

    /** One tick: returns false, publishing nothing, unless "editorsopen" of params is above 0.
        runningTime is the processor's running clock. */
    bool publish (const juce::ValueTree& params, juce::ValueTree& trig, juce::ValueTree& eq, const Sources& sources,
                  double runningTime);

    /** Sets "vd" of parent's child of the given type to the bytes (a void value when there are
        none), without undo; does nothing when the child does not exist. */
    static void setBlob (juce::ValueTree& parent, const juce::Identifier& childType, const void* data, size_t numBytes);

private:
    void publishSpectrum (SpectrumAnalyzer& analyzer, juce::ValueTree& eq, const juce::Identifier& childType);

    std::vector<plvq::DetectorDisplayEvent> displayEvents;
    std::vector<PreTriggerPoint> preTriggerPoints;
    std::vector<plvq::SoundPlaybackEvent> playbackEvents;
    std::vector<SpectrumAnalyzer::Point> analyzerPoints;
    std::vector<SpectrumPoint> spectrumPointsOut;
};
