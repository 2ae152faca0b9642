#include "voice/VoiceEnvelope.h"

#include <algorithm>

namespace plvq
{
VoiceEnvelope::VoiceEnvelope (ModulationEngine& engineToUse, int speedIdBase, int levelIdBase)
    : engine (engineToUse), speedBase (speedIdBase), levelBase (levelIdBase)
{
    envelope.reserveForVoice();
    speedRecords.reserve ((size_t) Envelope::maxSegments);
    levelRecords.reserve ((size_t) Envelope::maxSegments + 1);
    speedTargets.reserve ((size_t) Envelope::maxSegments);
    levelTargets.reserve ((size_t) Envelope::maxSegments + 1);
    ensureTargets (preparedPoints);
}

void VoiceEnvelope::ensureTargets (int numPoints)
{
    // One speed target per section, one level target per point plus one more (a rule on the level
    // of the point after the last one has a record to feed, as on the section count before).
    numPoints = std::clamp (numPoints, 1, Envelope::maxSegments);
    while ((int) speedTargets.size() < numPoints)
    {
        speedRecords.push_back (std::make_unique<ModulationEngine::Target> (speedBase + (int) speedTargets.size()));
        speedTargets.push_back (speedRecords.back().get());
        engine.addTarget (speedTargets.back());
    }
    while ((int) levelTargets.size() < numPoints + 1 && (int) levelTargets.size() < Envelope::maxSegments)
    {
        levelRecords.push_back (std::make_unique<ModulationEngine::Target> (levelBase + (int) levelTargets.size()));
        levelTargets.push_back (levelRecords.back().get());
        engine.addTarget (levelTargets.back());
    }
}

void VoiceEnvelope::copyFrom (const Envelope& source, double sampleRate)
{
    envelope.copyFrom (source);
    envelope.setSampleRate (sampleRate);
    if (envelope.getNumSegments() > (int) speedTargets.size())
        ensureTargets (envelope.getNumSegments());
}

void VoiceEnvelope::setLevelBases() noexcept
{
    const int numSegments = envelope.getNumSegments();
    // An envelope without sections (damaged data) holds level 0 rather than a former voice's base.
    if (numSegments == 0)
        engine.setTargetBase (*levelTargets[0], 0.0f);
    for (int k = 0; k < numSegments; ++k)
        engine.setTargetBase (*levelTargets[(size_t) k], (float) envelope.segments[(size_t) k].targetLevel);
}
} // namespace plvq
