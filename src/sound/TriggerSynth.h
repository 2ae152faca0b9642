#pragma once

#include "sound/TriggerSound.h"

namespace plvq
{
/** The sound of a synth layer ("synth1"): an oscillator or noise source, always playable, mono,
    twelve hours long (1905120000 samples at 44.1 kHz).

    Threads: as TriggerSound; the oscillator fields travel in the settings block, so a voice reads
    the 64-bit frequency whole.
*/
class TriggerSynth : public TriggerSound
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TriggerSynth>;

    /** Twelve hours at 44100 Hz. */
    static constexpr int lengthSamples = 1905120000;

    struct Settings : TriggerSound::Settings
    {
        std::unique_ptr<TriggerSound::Settings> clone() const override { return std::make_unique<Settings> (*this); }

        /** Oscillator frequency in Hz; for the noise types the cut-off of the noise's high pass. */
        double frequency = 440.0;
        int oscType = 0; ///< 0 sine, 1 triangle, 2 saw, 3 square, 4 pink, 5 white, 6 brown noise
    };

    explicit TriggerSynth (int soundId);

    int getLength() const override { return lengthSamples; }
};
} // namespace plvq
