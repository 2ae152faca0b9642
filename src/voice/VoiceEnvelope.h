#pragma once

#include "generator/envelope/Envelope.h"
#include "generator/modulation/ModulationEngine.h"

#include <memory>
#include <vector>

namespace plvq
{
/** A voice's own copy of one of its sound's three envelopes, with the modulation targets that
    rules may feed: the speed of section k (target id speedBase + k, a factor) and the level of
    point k (id levelBase + k, 0..1). The render loop reads the target outputs as they stand.

    The target records are owned here and registered with the voice's engine. Room for the first
    `preparedPoints` points is made at construction; an envelope with more points adds records at
    voice start (an allocation, and the only one a start can make). Records never go away while the
    voice exists, so a rule may still reach one that the current envelope does not use.

    Threads: construction on the message thread; everything else on the audio thread.
*/
class VoiceEnvelope
{
public:
    /** Points prepared at construction: the editors' envelopes rarely have more. */
    static constexpr int preparedPoints = Envelope::reservedSegments;

    VoiceEnvelope (ModulationEngine& engine, int speedBase, int levelBase);

    /** Copies source (segments and state) with increments for sampleRate and makes sure every
        section has its speed target and every point its level target. */
    void copyFrom (const Envelope& source, double sampleRate);

    /** Voice start: the level target of each point takes that point's level as its base. */
    void setLevelBases() noexcept;

    /** One sample of the envelope: speed from the target of the running section (times
        pitchFactor for a pitch-tracked envelope), the step, and the level interpolated between the
        level targets of the section's two points. */
    float step (float pitchFactor) noexcept
    {
        const int k = envelope.levelSegment;
        envelope.speed = (double) (speedTargets[(size_t) k]->output * pitchFactor);
        return valueAfterStep (k, envelope.getNextValue());
    }

    /** Step without a speed write (the speed set in the previous sample serves). */
    float stepWithStoredSpeed() noexcept
    {
        const int k = envelope.levelSegment;
        return valueAfterStep (k, envelope.getNextValue());
    }

    /** The speed for the next step, from the section the last step left. */
    void setSpeed (float pitchFactor) noexcept
    {
        envelope.speed = (double) (speedTargets[(size_t) envelope.levelSegment]->output * pitchFactor);
    }

    float level (int point) const noexcept { return levelTargets[(size_t) point]->output; }

    /** The stored level of the last section's end point; 0 for an envelope without sections. */
    double lastStoredLevel() const noexcept
    {
        return envelope.segments.empty() ? 0.0 : envelope.segments.back().targetLevel;
    }

    Envelope envelope;

private:
    float valueAfterStep (int k, float r) const noexcept
    {
        if (k < 1)
            return level (0);
        const float start = level (k - 1);
        return (level (k) - start) * r + start;
    }

    void ensureTargets (int numPoints);

    ModulationEngine& engine;
    const int speedBase, levelBase;
    std::vector<std::unique_ptr<ModulationEngine::Target>> speedRecords, levelRecords;
    std::vector<ModulationEngine::Target*> speedTargets, levelTargets;
};
} // namespace plvq
