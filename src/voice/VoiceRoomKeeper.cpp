/*
 * Keeps generations of voice rooms, one room per voice and one capacity per generation, and moves
 * each voice to the newest generation when it starts. ensure, on the message thread, widens the
 * capacity by a sound's needs and by the largest rule counts seen so far, builds a whole new
 * generation and publishes it through the atomic newest pointer, then tries to free older ones.
 * takeRoom, on the audio thread, reads newest, moves the voice's user count from its old
 * generation to the new one and returns the voice's room. The taking counter brackets that read,
 * and freeUnused does nothing while it is non-zero. freeUnused never frees the newest generation.
 */
#include "voice/VoiceRoomKeeper.h"

#include <algorithm>

namespace plvq
{
// One generation: numVoices rooms, all built at the same capacity on the message thread, and a
// count of the voices now using it; freeUnused removes it only when that count is zero and it is
// not the newest.
struct VoiceRoomKeeper::Generation
{
    Generation (const VoiceRoom::Capacity& capacityToHold, int numVoices) : capacity (capacityToHold)
    {
        // Every room is allocated here, so takeRoom only has to index into rooms.
        rooms.reserve ((size_t) numVoices);
        for (int i = 0; i < numVoices; ++i)
            rooms.push_back (std::make_unique<VoiceRoom> (capacity));
    }

    const VoiceRoom::Capacity capacity;
    std::vector<std::unique_ptr<VoiceRoom>> rooms;
    std::atomic<int> users { 0 }; ///< voices whose room is of this generation
};

// A negative voice count is clamped to 0, which gives generations with no rooms. The first
// generation is published at once, so newest is set from construction on.
VoiceRoomKeeper::VoiceRoomKeeper (int numVoicesToServe) : numVoices (std::max (0, numVoicesToServe))
{
    generations.push_back (std::make_unique<Generation> (initialCapacity, numVoices));
    newest.store (generations.back().get());
}

VoiceRoomKeeper::~VoiceRoomKeeper() = default;

VoiceRoom* VoiceRoomKeeper::takeRoom (int voiceIndex, const void*& generation) noexcept
{
    // This count is raised before newest is read and lowered only after the user counts have
    // moved; freeUnused returns without freeing while it is non-zero.
    taking.fetch_add (1);
    auto* next = newest.load();
    // Only a voice that changes generation touches the counts. The new count is raised before the
    // old one is lowered, so the voice is counted in at least one generation throughout.
    if (next != generation)
    {
        next->users.fetch_add (1);
        if (generation != nullptr)
            static_cast<Generation*> (const_cast<void*> (generation))->users.fetch_sub (1);
        generation = next;
    }
    // rooms is indexed without a check, so voiceIndex must lie in 0 .. numVoices - 1.
    auto* room = next->rooms[(size_t) voiceIndex].get();
    taking.fetch_sub (1);
    return room;
}

namespace
{
/** The envelope records of one family that a room of points holds and registers. */
int recordsPerFamily (int points) noexcept { return std::min (points + 1, (int) modulationtarget::familySize); }

// Stored rules without a range count once per envelope record of their family, so they grow with
// the room's points; long long keeps the product from overflowing int before the cap. Example:
// with 4 points and a familySize above 5, 3 plain and 2 unranged rules need 3 + 2 * 5 = 13.
int rulesFor (long long plain, long long unranged, int points) noexcept
{
    return (int) std::min (plain + unranged * recordsPerFamily (points), (long long) ModulationEngine::defaultMaxRules);
}
} // namespace

// Points come from the longest of the three envelopes, clamped to 1 .. Envelope::maxSegments, so
// an envelope with no segments still needs one point. Rules are counted over the larger of
// roomPoints and those points, because the room that serves the sound expands unranged rules over
// every record it holds.
VoiceRoom::Capacity VoiceRoomKeeper::needsOf (const TriggerSound::Settings& settings, int roomPoints) noexcept
{
    VoiceRoom::Capacity needs;
    needs.envelopePoints = std::clamp (std::max ({ settings.volumeEnvelope.getNumSegments(),
                                                   settings.modEnvelope.getNumSegments(),
                                                   settings.filterEnvelope.getNumSegments() }),
                                       1, Envelope::maxSegments);
    needs.comb = settings.filterType == 8;
    needs.rules = rulesFor (settings.plainRuleCount, settings.unrangedRuleCount,
                            std::max (roomPoints, needs.envelopePoints));
    return needs;
}

void VoiceRoomKeeper::ensure (const TriggerSound::Settings& settings)
{
    // Rules without a range are counted apart, so a room widened later for more points still
    // holds the expanded rules of every sound seen before.
    mostPlainRules = std::max (mostPlainRules, settings.plainRuleCount);
    mostUnrangedRules = std::max (mostUnrangedRules, settings.unrangedRuleCount);

    const auto current = getCapacity();
    // The check uses the current room's points, because a room wider than the sound still expands
    // its unranged rules over all of its records.
    if (current.holds (needsOf (settings, current.envelopePoints)))
        return;

    // widenedBy keeps the larger value of each part, so capacities never shrink. The rule count is
    // then raised to the most plain and unranged rules seen, expanded over the new point count,
    // because more points make earlier unranged rules need more room.
    auto wanted = current.widenedBy (needsOf (settings, current.envelopePoints));
    wanted.rules = std::max (wanted.rules, rulesFor (mostPlainRules, mostUnrangedRules, wanted.envelopePoints));

    // The whole generation is built before newest switches, so a voice start that reads the new
    // pointer finds every room already made.
    generations.push_back (std::make_unique<Generation> (wanted, numVoices));
    newest.store (generations.back().get());
    // Only generations that no voice uses are freed; the others wait for a later freeUnused call.
    freeUnused();
}

void VoiceRoomKeeper::freeUnused()
{
    auto* current = newest.load();
    // A voice start that read an older generation is counted in taking until it has counted
    // itself among that generation's users.
    if (taking.load() != 0)
        return;
    // Each generation that is not the newest and has no users is erased, and its unique_ptr
    // destroys its rooms.
    generations.erase (std::remove_if (generations.begin(), generations.end(),
                                       [current] (const std::unique_ptr<Generation>& g)
                                       { return g.get() != current && g->users.load() == 0; }),
                       generations.end());
}

// newest is set by the constructor and is only ever replaced with another generation, never
// cleared.
VoiceRoom::Capacity VoiceRoomKeeper::getCapacity() const noexcept { return newest.load()->capacity; }
} // namespace plvq
