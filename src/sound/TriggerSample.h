#pragma once

#include "sound/TriggerSound.h"
#include "sound/sample/SampleData.h"

#include <atomic>

namespace plvq
{
/** The sound of a sample layer ("sample"): decoded audio with its active range (the part that
    plays) and linear fades at both ends of it. Empty, and so not playable, until audio is set.

    Positions and lengths count samples of the sample's own audio. The fade gain at position p is
    1 + fadeInSlope (p - fadeInEnd) below fadeInEnd and 1 + fadeOutSlope (fadeOutStart - p) above
    fadeOutStart: 0 at the active start and end, 1 in between, for fades of a sample or more.

    Threads: as TriggerSound. The queries read lock-free copies of the current block's length,
    channel count and active start; the remaining members of this class are the message thread's.
*/
class TriggerSample : public TriggerSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TriggerSample>;

    struct Settings : TriggerSound::Settings
    {
        std::unique_ptr<TriggerSound::Settings> clone() const override { return std::make_unique<Settings> (*this); }

        /** Sets the audio (null counts as empty), keeps the active range inside it and recomputes
            the fade positions. */
        void setAudio (SampleData::Ptr newAudio);

        /** The active range, limited to 0 <= start <= end <= the audio's length. */
        void setActiveRange (int start, int end);

        /** Fade lengths in samples: the fade-in fractional, the fade-out truncated to whole samples;
            a negative, infinite or NaN length counts as 0. */
        void setFadeLengths (double fadeInSamples, double fadeOutSamples);

        int getNumSamples() const noexcept { return sampleAudio->getNumSamples(); }

        SampleData::Ptr sampleAudio { new SampleData() }; ///< never null
        int activeStart = 0;
        int activeEnd = 0;
        double fadeInLength = 0.0;
        float fadeInSlope = 1.0f;
        double fadeInEnd = 0.0;
        double fadeOutLength = 0.0;
        double fadeOutStart = 0.0;
        float fadeOutSlope = 1.0f;
        bool phaseInvert = false; ///< the voice plays the sample with its sign inverted

    private:
        void updateFadePositions() noexcept;
    };

    explicit TriggerSample (int soundId);

    double getStartPosition() const override { return (double) publishedActiveStart.load(); }
    bool isStereo() const override { return publishedNumChannels.load() > 1; }
    int getLength() const override { return publishedNumSamples.load(); }
    bool isPlayable() const override { return getLength() > 0; }

    /** Factor between the levels of the waveform overview's peak pyramid. */
    int peakBlockSize = 8;
    /** Range shown by the waveform overview, in ms. */
    double visibleStartMs = 0.0;
    double visibleEndMs = 0.0;
    /** The layer's "filepath" or "data" changed: the pool reloads the sample at its next pass. */
    bool needsReload = false;

protected:
    void settingsPublished (const TriggerSound::Settings& settings) override;

private:
    std::atomic<int> publishedNumSamples { 0 };
    std::atomic<int> publishedNumChannels { 0 };
    std::atomic<int> publishedActiveStart { 0 };
};
} // namespace plvq
