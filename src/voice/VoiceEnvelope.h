#pragma once

#include "sound/envelope/Envelope.h"
#include "sound/modulation/ModulationEngine.h"

#include <vector>

namespace plvq
{
/** A voice's own copy of one of its sound's three envelopes, with the modulation targets that
    rules may feed: the speed of section k (target id speedBase + k, a factor) and the level of
    point k (id levelBase + k, 0..1). The render loop reads the target outputs as they stand.

    The target records are owned here: a speed and a level record for each point the envelope
    may hold (maxPoints, given at construction), and one more level record (up to
    Envelope::maxSegments each), are made at construction, so a voice start never allocates; an
    envelope of more points than that is played as far as maxPoints (VoiceRoomKeeper sizes the
    rooms so that none is). A record counts as a target of the voice only once it is registered
    with the voice's engine, and that happens as envelopes need it: four speed and four level
    records at construction, and at a voice start one speed record per section and one level
    record per point plus one more of the envelope being started (within the room the engine
    reserved). Registered records stay registered while the voice exists, so a rule without a
    range expands over the sections or points of the longest envelope the voice has played (on a
    new voice, sections and points 0 to 3), and may reach one that the current envelope does not
    use.

    Threads: construction on the message thread; everything else on the audio thread.
*/
class VoiceEnvelope
{
public:
    /** Speed and level records registered at construction, before any envelope has played. */
    static constexpr int initialTargets = 4;

    VoiceEnvelope (ModulationEngine& engine, int speedBase, int levelBase, int maxPoints = Envelope::maxSegments);

    /** Copies source (segments and state) with increments for sampleRate and makes sure every
        section has its speed target and every point its level target registered. */
    void copyFrom (const Envelope& source, double sampleRate) noexcept;

    /** Voice start: the level target of each point takes that point's level as its base. */
    void setLevelBases() noexcept;

    /** One sample of the envelope: speed from the target of the running section (times
        pitchFactor for a pitch-tracked envelope), the step, and the level interpolated between the
        level targets of the section's two points. */
    forcedinline float step (float pitchFactor) noexcept
    {
        const int k = envelope.levelSegment;
        const auto speed = (double) (speedRecords[(size_t) k].output * pitchFactor);
        envelope.speed = speed;
        return valueAfterStep (k, envelope.getNextValueAtSpeed (speed));
    }

    /** Step without a speed write (the speed set in the previous sample serves). */
    float stepWithStoredSpeed() noexcept { return stepAtSpeed (envelope.speed); }

    /** stepWithStoredSpeed for a caller that holds the stored speed (the value setSpeed returned
        last) in a register: the speed does not go through memory between the two samples. */
    forcedinline float stepAtSpeed (double storedSpeed) noexcept
    {
        const int k = envelope.levelSegment;
        return valueAfterStep (k, envelope.getNextValueAtSpeed (storedSpeed));
    }

    /** The speed for the next step, from the section the last step left; returns what it stored. */
    forcedinline double setSpeed (float pitchFactor) noexcept
    {
        const auto speed = (double) (speedRecords[(size_t) envelope.levelSegment].output * pitchFactor);
        envelope.speed = speed;
        return speed;
    }

    /** The level of a straight section k as a function of its shape value r: for k >= 1
        span * r + start from point k - 1's level to point k's, for k < 1 point 0's level
        whatever r is (valueAfterStep's forms, so the bits are step's). */
    struct LevelLine
    {
        float start = 0.0f;
        float span = 0.0f;
        bool flat = true;

        float at (float r) const noexcept { return flat ? start : span * r + start; }
    };

    /** The steps of n samples at pitchFactor for a call in which no rule moves the speed or level
        targets, handed to the caller a run at a time. Where a straight section runs,
        straightRun (i, n, progress, step, line, lastShape) makes the steps of samples i on: the
        shape value of a sample is (float) progress before its advance progress = step + progress,
        and the run stops after the first sample whose advance takes progress to 1 or beyond, or at
        n; it returns how many samples it stepped (at least one), leaves progress after its last
        advance and that sample's shape value in lastShape. Elsewhere (a curved section, a finished
        envelope) single (i, value) takes one sample's value. Every value is what step would have
        given. */
    template <typename StraightRun, typename Single>
    forcedinline void stepRuns (float pitchFactor, int n, StraightRun&& straightRun, Single&& single) noexcept
    {
        int i = 0;
        while (i < n)
        {
            const int k = envelope.levelSegment;
            const auto speed = (double) (speedRecords[(size_t) k].output * pitchFactor);
            envelope.speed = speed;

            auto* section = envelope.getRunningStraightSection();
            if (section == nullptr)
            {
                single (i, valueAfterStep (k, envelope.getNextValueAtSpeed (speed)));
                ++i;
                continue;
            }

            double progress = section->progress;
            float lastShape = 0.0f;
            i += straightRun (i, n, progress, Envelope::stepOf (*section, speed), lineOf (k), lastShape);
            section->progress = progress;
            envelope.endStraightRun (lastShape);
        }
    }

    /** n samples of step (pitchFactor) into out, for a call in which no rule moves the speed or
        level targets: a straight section runs in a loop of its own with its progress in a register,
        each sample's shape value turned into a level after the run. eachSample (i) is called once
        per sample in order, inside that loop, so a caller's own chains of per-sample values run
        beside the envelope's. Every value is what step would have given. */
    template <typename EachSample>
    forcedinline void stepRow (float pitchFactor, float* out, int n, EachSample&& eachSample) noexcept
    {
        const auto straightRun = [&] (int first, int count, double& progress, double step, const LevelLine& line,
                                      float& lastShape)
        {
            int i = first;
            do
            {
                lastShape = (float) progress;
                progress = step + progress;
                out[i] = lastShape;
                eachSample (i);
                ++i;
            } while (i < count && ! (progress >= 1.0));

            for (int j = first; j < i; ++j)
                out[j] = line.at (out[j]);
            return i - first;
        };
        stepRuns (pitchFactor, n, straightRun, [&] (int i, float value) {
            out[i] = value;
            eachSample (i);
        });
    }

    /** How many more steps at pitchFactor surely leave the envelope running, at most maxSteps,
        for steps in which no rule moves the speed targets: the running section cannot end before
        its progress reaches 1, and nothing ends the envelope but a section's end. 0 once finished
        (or where it cannot be told); a section held by a zero step runs on. */
    int stepsSurelyRunning (float pitchFactor, int maxSteps) const noexcept
    {
        const int k = envelope.currentSegment;
        if (k < 0 || maxSteps <= 0)
            return 0;

        const auto& s = envelope.segments[(size_t) k];
        const double step = Envelope::stepOf (s, (double) (speedRecords[(size_t) k].output * pitchFactor));

        // Each progress sum rounds by at most half a unit in the last place of a value below 2,
        // so maxSteps sums drift by less than maxSteps * 2^-52; two steps of margin take the
        // division's own rounding.
        const double left = 1.0 - s.progress - (double) maxSteps * 0x1p-52;
        if (! (left > 0.0))
            return 0;
        if (step == 0.0)
            return maxSteps;

        const double steps = left / step - 2.0;
        if (! (steps > 0.0))
            return 0;
        return steps >= (double) maxSteps ? maxSteps : (int) steps;
    }

    float level (int point) const noexcept { return levelRecords[(size_t) point].output; }

    /** The stored level of the last section's end point; 0 for an envelope without sections. */
    double lastStoredLevel() const noexcept
    {
        return envelope.segments.empty() ? 0.0 : envelope.segments.back().targetLevel;
    }

    Envelope envelope;

private:
    forcedinline float valueAfterStep (int k, float r) const noexcept
    {
        if (k < 1)
            return level (0);
        const float start = level (k - 1);
        return (level (k) - start) * r + start;
    }

    /** The level line of section k, from the level targets as they stand. */
    LevelLine lineOf (int k) const noexcept
    {
        if (k < 1)
            return { level (0), 0.0f, true };
        const float start = level (k - 1);
        return { start, level (k) - start, false };
    }

    /** Registers speed records up to numSpeeds and level records up to numLevels (never fewer
        than are registered already). */
    void registerTargets (int numSpeeds, int numLevels) noexcept;

    ModulationEngine& engine;
    const int maxPoints;
    /** Record k has id speedBase + k or levelBase + k, built once (the engine points into them,
        so they never reallocate). */
    std::vector<ModulationEngine::Target> speedRecords, levelRecords;
    int numSpeedRegistered = 0, numLevelRegistered = 0;
};
} // namespace plvq
