/*
 * Builds one voice's modulation engine, its three envelopes and an optional comb filter from a
 * clamped capacity, then registers the six plain targets and two envelope sources with that
 * engine. Capacities merge field by field, so one room can hold any of the sounds merged into it.
 */
#include "voice/VoiceRoom.h"

#include <algorithm>

namespace plvq
{
VoiceRoom::Capacity VoiceRoom::Capacity::widenedBy (const Capacity& other) const noexcept
{
    // Each count takes the larger of the two and the comb is kept if either side needs it: 8
    // points and 5 rules widened by 12 points and 3 rules give 12 points and 5 rules.
    return { std::max (envelopePoints, other.envelopePoints), std::max (rules, other.rules), comb || other.comb };
}

VoiceRoom::Capacity VoiceRoom::Capacity::largest() noexcept
{
    return { Envelope::maxSegments, ModulationEngine::defaultMaxRules, true };
}

// Points are clamped to 1..Envelope::maxSegments and rules to 0..defaultMaxRules before anything
// is sized from them. Without a comb, comb stays null.
VoiceRoom::VoiceRoom (const Capacity& roomCapacity)
    : capacity { std::clamp (roomCapacity.envelopePoints, 1, Envelope::maxSegments),
                 std::clamp (roomCapacity.rules, 0, ModulationEngine::defaultMaxRules), roomCapacity.comb },
      modulation (capacity.rules),
      volumeEnvelope (modulation, modulationtarget::volumeEnvelopeSpeed, modulationtarget::volumeEnvelopeLevel,
                      capacity.envelopePoints),
      modulationEnvelope (modulation, modulationtarget::modulationEnvelopeSpeed,
                          modulationtarget::modulationEnvelopeLevel, capacity.envelopePoints),
      filterEnvelope (modulation, modulationtarget::filterEnvelopeSpeed, modulationtarget::filterEnvelopeLevel,
                      capacity.envelopePoints),
      comb (capacity.comb ? std::make_unique<VoiceComb1Filter> (combPreparedSampleRate) : nullptr)
{
    // The engine is handed pointers into targets, so these records must outlive its rules, which
    // the destructor clears first.
    for (auto* target : { &targets.gain, &targets.pitch, &targets.filterFrequency, &targets.filterBandwidth,
                          &targets.filterGain, &targets.pan })
        modulation.addTarget (target);

    modulation.addSource (&targets.modulationEnvelope);
    modulation.addSource (&targets.filterEnvelope);
}

VoiceRoom::~VoiceRoom()
{
    // The rules point into the target records: empty them before the records go.
    modulation.clearRules();
}
} // namespace plvq
