#pragma once

#include "dsp/filters/VoiceComb1Filter.h"
#include "sound/modulation/ModulationEngine.h"
#include "voice/VoiceEnvelope.h"

#include <memory>

namespace plvq
{
/** The part of a voice whose size follows the sounds it may play: the modulation engine with its
    rule storage, the target and source records, the three envelope copies with a speed and a level
    record per point, and the comb of the layer filter. A sound with many envelope points, many
    rules or a comb filter needs far more of it than a plain one, so a voice does not carry the
    largest room every sound could need: the generator's voices take their rooms from a
    VoiceRoomKeeper, which makes larger ones on the message thread when a sound that needs them is
    made or swapped in.

    Threads: construction and destruction on the message thread; everything else on the audio
    thread of the voice using it.
*/
class VoiceRoom
{
public:
    /** How much a room holds. */
    struct Capacity
    {
        int envelopePoints = 1; ///< points of each of the three envelopes, 1 .. Envelope::maxSegments
        int rules = 0;          ///< rules of one voice start, 0 .. ModulationEngine::defaultMaxRules
        bool comb = false;      ///< a comb for the layer filter (filter type 8)

        /** True when every part of this is at least that of other. */
        bool holds (const Capacity& other) const noexcept
        {
            return envelopePoints >= other.envelopePoints && rules >= other.rules && (comb || ! other.comb);
        }

        /** The larger of each part. */
        Capacity widenedBy (const Capacity& other) const noexcept;

        /** What any sound can need: the rooms of a voice made on its own. */
        static Capacity largest() noexcept;

        bool operator== (const Capacity& other) const noexcept
        {
            return envelopePoints == other.envelopePoints && rules == other.rules && comb == other.comb;
        }
    };

    /** The target and source records that rules may feed besides the envelope records. */
    struct Targets
    {
        ModulationEngine::Target gain { modulationtarget::gain };
        ModulationEngine::Target pitch { modulationtarget::pitch };
        ModulationEngine::Target filterFrequency { modulationtarget::filterFrequency };
        ModulationEngine::Target filterBandwidth { modulationtarget::filterBandwidth };
        ModulationEngine::Target filterGain { modulationtarget::filterGain };
        ModulationEngine::Target pan { modulationtarget::panorama };
        ModulationEngine::Source modulationEnvelope { modulationsource::modulationEnvelope };
        ModulationEngine::Source filterEnvelope { modulationsource::filterEnvelope };
    };

    /** The comb's delay rings are sized for 10 Hz at this rate (4805 samples per channel); at
        higher host rates the lowest comb frequency rises in proportion (20 Hz at 192 kHz) instead
        of the rings growing on the audio thread. */
    static constexpr double combPreparedSampleRate = 96000.0;

    explicit VoiceRoom (const Capacity& capacity);
    ~VoiceRoom();

    const Capacity capacity;
    ModulationEngine modulation;
    Targets targets;
    VoiceEnvelope volumeEnvelope, modulationEnvelope, filterEnvelope;
    /** Null where the capacity has no comb. */
    const std::unique_ptr<VoiceComb1Filter> comb;

    JUCE_DECLARE_NON_COPYABLE (VoiceRoom)
};
} // namespace plvq
