/*
 * Fills up to two waveform overviews of a trigger sample's audio over the sample range `range`,
 * and returns how many channels it drew. Every failure returns 1 with both vectors empty: no pool,
 * an id outside the pool's slots, a sound that is not a `TriggerSample`, missing settings or empty
 * audio. Audio with more than two channels also returns 1 with nothing drawn. Before drawing, it
 * records the range in ms on the sample and resets `samplePositionRange` to the whole audio.
 */
#include "generator/ThudraGenerator.h"

#include "frame/ranges/ParameterRange.h"
#include "sound/TriggerSample.h"

namespace plvq
{
int ThudraGenerator::getSampleOverview (int soundId, std::vector<WaveformPoint>& first,
                                        std::vector<WaveformPoint>& second, juce::Range<int> range, int numPoints)
{
    // Cleared first, so every early return leaves both outputs empty.
    first.clear();
    second.clear();
    if (soundPool == nullptr || soundId < 0 || soundId >= soundPool->getNumSoundSlots())
        return 1;

    const auto sound = soundPool->getSoundForId (soundId);
    auto* sample = dynamic_cast<TriggerSample*> (sound.get());
    if (sample == nullptr)
        return 1;

    const auto* settings = sample->getSettingsAs<TriggerSample::Settings>();
    if (settings == nullptr)
        return 1;
    const auto audio = settings->sampleAudio;
    const int length = audio->getNumSamples();
    if (length <= 0)
        return 1;

    // The sample's rate is always positive (SampleData refuses anything else).
    sample->visibleStartMs = range.getStart() * 1000.0 / audio->sampleRate;
    // The end is held at or after the start: a range of 44100..22050 at 44100 Hz gives 1000..1000
    // ms.
    sample->visibleEndMs = std::max (range.getEnd() * 1000.0 / audio->sampleRate, sample->visibleStartMs);

    // The range is set only when it differs from 0..length.
    if (samplePositionRange != nullptr
        && (samplePositionRange->start != 0.0f || samplePositionRange->end != (float) length))
        samplePositionRange->setRange (0.0f, (float) length);

    const auto& peaks = audio->getPeaks();
    switch (audio->getNumChannels())
    {
        case 1:
            peaks.getWaveformOverview (first, 0, numPoints, range.getStart(), range.getEnd());
            return 1;
        case 2:
            peaks.getWaveformOverview (first, 0, numPoints, range.getStart(), range.getEnd());
            peaks.getWaveformOverview (second, 1, numPoints, range.getStart(), range.getEnd());
            return 2;
        default:
            return 1;
    }
}
} // namespace plvq
