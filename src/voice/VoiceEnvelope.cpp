#include "voice/VoiceEnvelope.h"

#include <algorithm>

namespace plvq
{
VoiceEnvelope::VoiceEnvelope (ModulationEngine& engineToUse, int speedBase, int levelBase) : engine (engineToUse)
{
    envelope.reserveForVoice();

    // One speed target per section and one level target per point, for as many points as an
    // envelope can have.
    speedRecords.reserve ((size_t) Envelope::maxSegments);
    levelRecords.reserve ((size_t) Envelope::maxSegments);
    for (int k = 0; k < Envelope::maxSegments; ++k)
    {
        speedRecords.emplace_back (speedBase + k);
        levelRecords.emplace_back (levelBase + k);
    }
    registerTargets (initialTargets, initialTargets);
}

void VoiceEnvelope::registerTargets (int numSpeeds, int numLevels) noexcept
{
    numSpeeds = std::min (numSpeeds, Envelope::maxSegments);
    while (numSpeedRegistered < numSpeeds && engine.addTargetWithinRoom (&speedRecords[(size_t) numSpeedRegistered]))
        ++numSpeedRegistered;

    numLevels = std::min (numLevels, Envelope::maxSegments);
    while (numLevelRegistered < numLevels && engine.addTargetWithinRoom (&levelRecords[(size_t) numLevelRegistered]))
        ++numLevelRegistered;
}

void VoiceEnvelope::copyFrom (const Envelope& source, double sampleRate) noexcept
{
    envelope.copyFrom (source);
    envelope.setSampleRate (sampleRate);
    // One speed target per section, one level target per point plus one more (a rule on the level
    // of the point after the last one has a record to feed).
    const int numSegments = envelope.getNumSegments();
    registerTargets (numSegments, numSegments + 1);
}

void VoiceEnvelope::setLevelBases() noexcept
{
    const int numSegments = envelope.getNumSegments();
    // An envelope without sections (damaged data) holds level 0 rather than a former voice's base.
    if (numSegments == 0)
        engine.setTargetBase (levelRecords[0], 0.0f);
    for (int k = 0; k < numSegments; ++k)
        engine.setTargetBase (levelRecords[(size_t) k], (float) envelope.segments[(size_t) k].targetLevel);
}
} // namespace plvq
