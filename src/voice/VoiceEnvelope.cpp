#include "voice/VoiceEnvelope.h"

#include <algorithm>

namespace plvq
{
VoiceEnvelope::VoiceEnvelope (ModulationEngine& engineToUse, int speedBase, int levelBase, int maxPointsToHold)
    : engine (engineToUse), maxPoints (std::clamp (maxPointsToHold, 1, Envelope::maxSegments))
{
    envelope.reserveForVoice (maxPoints);

    // One speed target per section and one level target per point, and a level target for the
    // point after the last.
    const int numRecords = std::min (maxPoints + 1, Envelope::maxSegments);
    speedRecords.reserve ((size_t) numRecords);
    levelRecords.reserve ((size_t) numRecords);
    for (int k = 0; k < numRecords; ++k)
    {
        speedRecords.emplace_back (speedBase + k);
        levelRecords.emplace_back (levelBase + k);
    }
    registerTargets (initialTargets, initialTargets);
}

void VoiceEnvelope::registerTargets (int numSpeeds, int numLevels) noexcept
{
    numSpeeds = std::min (numSpeeds, (int) speedRecords.size());
    while (numSpeedRegistered < numSpeeds && engine.addTargetWithinRoom (&speedRecords[(size_t) numSpeedRegistered]))
        ++numSpeedRegistered;

    numLevels = std::min (numLevels, (int) levelRecords.size());
    while (numLevelRegistered < numLevels && engine.addTargetWithinRoom (&levelRecords[(size_t) numLevelRegistered]))
        ++numLevelRegistered;
}

void VoiceEnvelope::copyFrom (const Envelope& source, double sampleRate) noexcept
{
    envelope.copyFrom (source, maxPoints);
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
