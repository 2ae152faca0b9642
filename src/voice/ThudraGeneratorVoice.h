#pragma once

#include "dsp/filters/Filter.h"
#include "sound/TriggerSample.h"
#include "sound/TriggerSynth.h"
#include "sound/envelope/Envelope.h"
#include "sound/modulation/ModulationEngine.h"
#include "voice/PanLaw.h"
#include "voice/PolyBLEP.h"
#include "voice/RenderFlags.h"
#include "voice/RenderWorkRows.h"
#include "voice/VoiceEnvelope.h"
#include "voice/VoiceNoise.h"
#include "voice/VoiceRoom.h"
#include "voice/VoiceRoomKeeper.h"

#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace plvq
{
/** One voice of the generator: plays one layer's sound once, from a hit, from a group started
    late in a level-update window, or from an audition.

    Voice start does once what the render loops must not do per sample: it copies the sound's
    envelopes, builds the modulation rules and gives every target its first output, works out the
    gains, the increment and the start position, and sums up the features the voice needs in its
    render-flags word. Each render call runs the render variant compiled for exactly that word (a
    loop with no feature test inside), then the voice's fade-out; a sample voice reads its active
    range with 5th-order interpolation and its fades, shaped by the volume envelope through the
    amplitude curve, by its signed gain and gain target, and placed by the pan law. The
    modulation and filter envelopes feed sources 2 and 3 sample by sample; the layer filter runs
    over the signal rows after the loop, its frequency, gain and bandwidth taken once per 32
    samples of the voice's life (the control tick).

    The layer filter is not made per start: each voice builds one filter of every layer filter
    type but the comb (codes 1..7) at construction, and its room (below) holds the comb where a
    sound needs one; a start picks, renews and sets up the one of its sound's code, so a start
    never allocates or frees a filter.

    What grows with the sounds (the modulation engine and its rule storage, the target records,
    the envelope copies with their per-point records, the comb) lives in the voice's VoiceRoom. A
    voice of the generator takes its room from the generator's VoiceRoomKeeper at every start, so
    it plays each sound in a room sized for it on the message thread when the sound was made or
    swapped in; a sound its room cannot hold (one that never went through the keeper) is not
    played. A voice made on its own owns a room that holds any sound.

    The generator builds 128 voices once and never creates or deletes one in between. A voice
    holds its sound (and the sound's settings block, which it never refreshes, so the channel count
    and active range it started with stay those it reads) from start until it finishes; the render
    call that finishes it releases the sound, which the generator sees as hasSound() false.

    The generator knows it as ThudraGenerator::Voice.

    Threads: construction and destruction on the message thread; everything else on the audio
    thread, lock-free and allocation-free. Units: seconds, samples, linear gains, Hz, dB, octaves.
*/
class ThudraGeneratorVoice
{
public:
    /** Bits of the render-flags word the generator reads. */
    static constexpr int flagSample = renderflags::sample;
    static constexpr int flagSynth = renderflags::synth;
    static constexpr int flagStereo = renderflags::stereo;
    static constexpr int flagVolumeFollowsPitch = renderflags::volumeFollowsPitch;
    /** The volume envelope has fewer than two points: a release fades the voice out. */
    static constexpr int flagNoVolumeEnvelope = renderflags::noVolumeEnvelope;

    /** Layer filter type codes with a filter: 1 low pass .. 7 high shelf, 8 comb. */
    static constexpr int numLayerFilterTypes = 8;
    /** The rate the comb's delay rings are sized for (see VoiceRoom). */
    static constexpr double combPreparedSampleRate = VoiceRoom::combPreparedSampleRate;
    /** Q written with every filter design. */
    static constexpr double layerFilterQ = 0.71;
    /** Limits of the layer filter's frequency (Hz), gain (dB) and bandwidth (octaves). */
    static constexpr float minFilterFrequencyHz = 1.0f, maxFilterFrequencyHz = 40000.0f;
    static constexpr float minFilterGainDb = -40.0f, maxFilterGainDb = 40.0f;
    static constexpr float minFilterBandwidthOctaves = 0.01f, maxFilterBandwidthOctaves = 8.0f;

    /** x limited to lo..hi; a NaN gives lo (in voice start and at the control ticks alike). */
    static float clampFilterValue (float x, float lo, float hi) noexcept
    {
        if (! (x >= lo))
            return lo;
        return x < hi ? x : hi;
    }

    /** Length of a fade-out, and the fade gain at which it ends (-80 dB). */
    static constexpr double fadeOutSeconds = 0.05;
    static constexpr double fadeOutFloor = 1.0e-4;

    /** An idle voice: no sound, fade gain 0, gains 1, 44100 Hz, pan cache at the centre, with a
        room of its own that holds any sound. */
    ThudraGeneratorVoice();

    /** An idle voice that takes the rooms of voice index from keeper (which must outlive it). */
    ThudraGeneratorVoice (VoiceRoomKeeper& keeper, int index);
    ~ThudraGeneratorVoice();

    /** Binds the voice to sound (releasing any sound it still held) and starts it: trigger
        number, render gain = gain, envelopes copied and started startOffsetSeconds into their
        course (the volume envelope keeps its loop only with gate), modulation rules built and
        given sourceValues (indexed by source id, modulationsource::numIds entries), increment =
        pitchRatio * the sound's pitch ratio (for a sample also * its rate / the host rate), play
        position = the sound's start position advanced by the distance it would have played since
        the hit, and the render-flags word. sound must not be null. A sound the voice's room cannot
        hold is not played: the voice stays without a sound. */
    void start (TriggerSound* sound, int triggerNumber, bool gate, const float* sourceValues, double startOffsetSeconds,
                double sampleRate, float pitchRatio, float gain) noexcept;

    /** Overwrites rows 0 and 1 of rows with the voice's left and right output for numSamples
        samples (kept within 0 .. rows.getMaxSamples()), then applies the fade-out. A voice whose
        sample or volume envelope ends, or whose fade-out falls below fadeOutFloor, releases its
        sound at the end of the call. */
    void render (int numSamples, RenderWorkRows& rows) noexcept;

    /** render, then rows 0 and 1 added onto left and right (the generator's mix; left and right
        may be the same row, which then takes the left sum, then the right one). A sine voice whose
        pitch, gain and pan hold, without a layer filter or a fade-out, adds its output onto them
        in its render loop and leaves the rows as they were; the sums are the same to the bit. */
    void renderInto (int numSamples, RenderWorkRows& rows, float* left, float* right) noexcept;

    /** Runs the render variant of word. A word without a variant writes silence to rows 0 and 1
        and marks the voice finished, so the voice is released rather than left sounding stale rows. */
    void renderKernel (int word, int numSamples, RenderWorkRows& rows) noexcept;

    /** True when word has a render variant. */
    static bool hasRenderVariant (int word) noexcept;

    /** The generator's release: a voice without a volume envelope starts its fade-out; otherwise
        its volume envelope leaves its sustain loop. */
    void release() noexcept;

    /** Starts the 50 ms fade-out unless one runs already. */
    void startFadeOut() noexcept
    {
        if (fadeGain == 0.0)
            fadeGain = 1.0;
    }

    /** Drops the sound at once, without a fade (a record left behind by a level glide). */
    void stop() noexcept;

    bool hasSound() const noexcept { return static_cast<bool> (sound); }

    /** How many samples the voice surely goes on sounding, at most maxSamples: render calls of that
        many samples in all leave it holding its sound. Told only for a synth voice whose volume
        envelope's speed holds through a call (no modulation or filter envelope runs) and which
        is not fading out; 0 for any other voice. */
    int samplesSurelySounding (int maxSamples) const noexcept;
    TriggerSound* getSound() const noexcept { return sound.getSound(); }

    /** The gain of the voice's group: render gain = gain, signed gain = layer gain * gain. */
    void setRenderGain (float gain) noexcept
    {
        renderGain = std::isfinite (gain) ? gain : 0.0f; // a NaN weight silences rather than poisons the mix
        signedGain = layerGain * gain;
    }

    /** Scales the layer gain (a voice that becomes a tail of a preset switch). */
    void scaleLayerGain (float factor) noexcept
    {
        layerGain *= factor;
        signedGain *= factor;
    }

    int getTriggerNumber() const noexcept { return triggerNumber; }
    double getFadeGain() const noexcept { return fadeGain; }
    int getFlags() const noexcept { return flags; }
    float getLayerGain() const noexcept { return layerGain; }
    float getRenderGain() const noexcept { return renderGain; }
    /** Layer gain * render gain: the only gain the render loops read. */
    float getEffectiveGain() const noexcept { return signedGain; }
    double getPlayPosition() const noexcept { return playPosition; }
    float getIncrement() const noexcept { return increment; }
    bool isFinished() const noexcept { return finished; }
    const Envelope& getVolumeEnvelope() const noexcept { return room->volumeEnvelope.envelope; }
    const Envelope& getModulationEnvelope() const noexcept { return room->modulationEnvelope.envelope; }
    const Envelope& getFilterEnvelope() const noexcept { return room->filterEnvelope.envelope; }
    /** Lets the sample reads and the steady sine's outputs go eight at a time where the processor
        has AVX2 (on by default), or keeps them to four (SSE2): the two give the same bits; tests
        compare them. */
    void setWideReads (bool wide) noexcept;
    /** The layer filter of the current start, or null (filter type 0 or outside 1..8). */
    Filter* getLayerFilter() const noexcept { return layerFilter; }
    /** The noise sources (a test seeds their random generator through it). */
    VoiceNoise& getNoise() noexcept { return noise; }
    const PolyBLEP& getOscillator() const noexcept { return oscillator; }
    /** 0..31; a sample that begins at 0 is a control tick. */
    int getControlCounter() const noexcept { return controlCounter; }
    const PanLaw& getPanLaw() const noexcept { return panLaw; }
    ModulationEngine& getModulationEngine() noexcept { return room->modulation; }
    /** The room of the last start (or of construction). */
    const VoiceRoom& getRoom() const noexcept { return *room; }
    /** Output of the gain target (a linear factor) and of the pitch target (a frequency ratio). */
    float getGainTargetOutput() const noexcept;
    float getPitchTargetOutput() const noexcept;

private:
    template <int word>
    void renderVariant (int numSamples, RenderWorkRows& rows) noexcept;
    /** The loop of a sample word with per-sample rows. */
    template <int word>
    void renderSample (int numSamples, RenderWorkRows& rows) noexcept;
    /** The loops of a synth word: its source values formed over whole rows. */
    template <int word>
    void renderSynth (int numSamples, RenderWorkRows& rows) noexcept;
    /** Records the layer filter's control point at sample i (rows 5 to 8). */
    void recordFilterTick (RenderWorkRows& rows, int& numTicks, int i) noexcept;
    /** The stages over whole rows after the per-sample loop, and the end-of-voice rule. */
    template <int word>
    void finishRows (int numTicks, int numSamples, RenderWorkRows& rows) noexcept;
    /** The loop of a sample word whose values are all fixed for the call but the play position. */
    template <bool stereo>
    void renderSteadySample (int numSamples, RenderWorkRows& rows) noexcept;
    /** SampleRowReader::readRow, eight positions at a time where the reads may use AVX2. */
    template <bool stereo>
    bool readSampleRow (const TriggerSample::Settings& s, const float* d0, const float* d1, double end,
                        const double* positions, int n, float* out0, float* out1) const noexcept;
    /** After a render loop: a finished volume envelope ends a synth, and a sample when it ends silent. */
    template <bool isSample>
    void applyEndOfVoiceRule() noexcept;
    /** The loop of a sine word whose pitch, gain and pan hold for the call, without a layer
        filter: the output into left and right, or added onto them. */
    template <bool adding>
    void renderSteadySine (int numSamples, float* left, float* right) noexcept;
    /** What ends every render call after its loop and fade: a sound removed from the pool starts
        the fade-out; a finished voice lets its sound go. */
    void endCall() noexcept;

    using Variant = void (ThudraGeneratorVoice::*) (int, RenderWorkRows&) noexcept;
    /** A loop that adds its output onto two rows itself. */
    using AddingVariant = void (ThudraGeneratorVoice::*) (int, float*, float*) noexcept;
    struct VariantEntry
    {
        int word;
        Variant variant;
        AddingVariant adding; ///< null where the word's output goes through the rows
    };
    template <int word>
    static constexpr AddingVariant addingVariantOf() noexcept;
    template <std::size_t... I>
    static constexpr std::array<VariantEntry, sizeof...(I)> makeVariantTable (std::index_sequence<I...>) noexcept;
    static const VariantEntry* findVariant (int word) noexcept;

    void releaseSound() noexcept;
    void makeLayerFilters();
    void startLayerFilter (const TriggerSound::Settings& settings) noexcept;
    /** True when the envelope's source feeds a rule and the envelope can change its value. */
    static bool envelopeIsActive (const VoiceEnvelope& envelope, const ModulationEngine::Source& source) noexcept;
    /** The filter stage: runs the layer filter over the signal rows between the block's ticks. */
    void runLayerFilter (int numTicks, int numSamples, int numChannels, RenderWorkRows& rows) noexcept;

    std::unique_ptr<VoiceRoom> ownRoom; ///< the room of a voice made on its own
    VoiceRoomKeeper* keeper = nullptr;  ///< where a generator's voice takes its rooms
    int roomIndex = 0;
    const void* roomGeneration = nullptr;
    VoiceRoom* room = nullptr; ///< never null
    int triggerNumber = 0;
    TriggerSound::SettingsHold sound;
    const TriggerSample::Settings* sampleSettings = nullptr; ///< the held block as a sample's, or null
    const TriggerSynth::Settings* synthSettings = nullptr;   ///< the held block as a synth's, or null
    double playPosition = 0.0;
    double fadeGain = 0.0;
    double fadeFactor = 1.0;
    int flags = 0;
    const VariantEntry* variant = nullptr; ///< the entry of flags, found at start (null: none)
    float layerGain = 1.0f;
    float increment = 1.0f;
    double sampleRate = 44100.0;
    double samplePeriod = 1.0 / 44100.0;
    float renderGain = 1.0f;
    float signedGain = 1.0f;
    int controlCounter = 0;
    static constexpr int combCode = 8;
    std::array<std::unique_ptr<Filter>, numLayerFilterTypes - 1> layerFilters; ///< one per type code 1..7
    Filter* layerFilter = nullptr;
    PolyBLEP oscillator;
    VoiceNoise noise;
    PanLaw panLaw;
    bool finished = false;
    bool wideReads = false; ///< sample reads and steady sine outputs eight at a time (AVX2)


    JUCE_DECLARE_NON_COPYABLE (ThudraGeneratorVoice)
};
} // namespace plvq
