#pragma once

#include "generator/GroupLayout.h"

#include <atomic>
#include <memory>
#include <vector>

namespace plvq
{
/** Hands group layouts from the message thread to the audio thread without a lock, and frees
    them on the message thread once the audio thread has moved on.

    The message thread publishes a new layout as the latest. The audio thread, at a rebuild,
    takes the latest layout: it marks it as in use and checks that it is still the latest before
    reading it (a hazard pointer; if a newer layout arrived in between, it takes that one
    instead). The message thread frees every layout that is neither the latest nor marked in
    use. With sequentially consistent atomics a layout that the audio thread has marked and
    confirmed is never freed under it.

    A freed layout's sounds may still be held by voices; they go to a list of retired sounds that
    releases each one only when that list is its last holder, so no sound is ever deleted on the
    audio thread.

    Threads: publish, freeUnused, releaseRetiredSounds and destruction on the message thread;
    acquireLatest on the audio thread (wait-free unless the message thread publishes in the
    same instant, then it retries).
*/
class GroupLayoutExchange
{
public:
    GroupLayoutExchange() = default;
    ~GroupLayoutExchange();

    /** Makes layout the latest, then frees the layouts that nobody uses any more. */
    void publish (std::unique_ptr<GroupLayout> layout);

    /** The audio thread: the latest layout when it differs from current, now marked as in use
        (current is then free to go); nullptr when current is still the latest. */
    GroupLayout* acquireLatest (const GroupLayout* current) noexcept;

    /** The latest published layout (message thread). */
    const GroupLayout* getLatest() const noexcept { return latest.load(); }

    /** Frees the layouts that are neither the latest nor in use and releases retired sounds
        that nothing else holds. */
    void freeUnused();

    /** Layouts still owned, the latest included (for tests). */
    int getNumOwnedLayouts() const noexcept { return (int) owned.size(); }
    /** Sounds kept because a freed layout named them and something else still holds them. */
    int getNumRetiredSounds() const noexcept { return (int) retiredSounds.size(); }

private:
    void retireSoundsOf (GroupLayout& layout);
    void releaseRetiredSounds();

    std::vector<std::unique_ptr<GroupLayout>> owned;
    std::vector<TriggerSound::Ptr> retiredSounds;
    std::atomic<GroupLayout*> latest { nullptr };
    std::atomic<GroupLayout*> inUse { nullptr };

    JUCE_DECLARE_NON_COPYABLE (GroupLayoutExchange)
};
} // namespace plvq
