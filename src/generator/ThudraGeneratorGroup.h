#pragma once

#include "generator/ThudraGenerator.h"
#include "sound/TriggerSound.h"

namespace plvq
{
/** One group record of the generator: a top-level entry of the layer list (a group of layers,
    or a single layer) with its sounds, playback mode and slice of the threshold range, and the
    voices it started for the current hit.

    When a hit selects the record it starts its current layer (modes random, random without
    repetition and sequence) or every layer (stack); once the hit's gains are final it writes a
    playback event per layer that played and moves on to its next layer.

    Records are made on the message thread before the layout that first names them is
    published, and live as long as the generator; the audio thread changes their layers, id,
    mode and dynamic level at a rebuild and reuses them by position. The layers are raw pointers
    into the active GroupLayout, which keeps the sounds alive.

    Threads: construction on the message thread; everything else on the audio thread.
*/
class ThudraGenerator::Group
{
public:
    enum Mode
    {
        random = 0,
        randomNoRepeat = 1,
        sequence = 2,
        stack = 3
    };

    /** Id 0, dynamic level -1000 dB, mode random, next layer 0, no layers, room for every voice. */
    Group();

    /** Starts the voices of a hit: the layer at the next layer index, or every layer in stack
        mode, each playable one taking the last voice of freeVoices while any is left. Another
        mode starts nothing. */
    void trigger (VoiceList& freeVoices, int triggerNumber, bool gate, const float* sourceValues,
                  double startOffsetSeconds, double sampleRate, float pitchRatio, float gain) noexcept;

    /** Writes the hit's playback events (every layer in stack mode, else the current layer) with
        time and gain, then chooses the next layer. Nothing at all for a gain of 0 or NaN. */
    void recordPlaybackAndAdvance (LocatedDataCollector<SoundPlaybackEvent>& collector, const double& time,
                                   const float& gain) noexcept;

    /** Sets every voice's render gain to gain, renders each into the work rows and adds rows 0
        and 1 to left and right; finished voices go to freeVoices. */
    void render (VoiceList& freeVoices, float* left, float* right, int numSamples, RenderWorkRows& rows,
                 float gain) noexcept;

    /** Points the record at a layout's sounds. */
    void setLayers (const TriggerSound::Ptr* newLayers, int count) noexcept;

    /** Appends every voice to list and empties the record's list. */
    void moveVoicesTo (VoiceList& list) noexcept { moveVoicesFrom (0, list); }

    /** Appends the voices from index first on (those a trigger just added) to list and leaves
        the earlier ones, a hit still sounding on the record, where they are. */
    void moveVoicesFrom (size_t first, VoiceList& list) noexcept;

    size_t getNumVoices() const noexcept { return voices.size(); }

    int getNumLayers() const noexcept { return numLayers; }
    TriggerSound* getLayer (int index) const noexcept { return layers[index].get(); }
    const VoiceList& getVoices() const noexcept { return voices; }

    int id = 0;
    float dynamicLevel = -1000.0f; ///< dB: the lower edge of the entry's slice
    int mode = random;
    int nextLayerIndex = 0;

private:
    void startLayer (TriggerSound* sound, VoiceList& freeVoices, int triggerNumber, bool gate, const float* sourceValues,
                     double startOffsetSeconds, double sampleRate, float pitchRatio, float gain) noexcept;

    const TriggerSound::Ptr* layers = nullptr;
    int numLayers = 0;
    VoiceList voices;

    friend class ThudraGenerator;

    JUCE_DECLARE_NON_COPYABLE (Group)
};
} // namespace plvq
