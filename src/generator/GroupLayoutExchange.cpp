#include "generator/GroupLayoutExchange.h"

#include <algorithm>

namespace plvq
{
GroupLayoutExchange::~GroupLayoutExchange()
{
    // Audio has stopped: whatever the voices still hold is released by their owner.
    latest.store (nullptr);
    inUse.store (nullptr);
    owned.clear();
    retiredSounds.clear();
}

void GroupLayoutExchange::publish (std::unique_ptr<GroupLayout> layout)
{
    if (layout == nullptr)
        return;

    latest.store (layout.get());
    owned.push_back (std::move (layout));
    freeUnused();
}

GroupLayout* GroupLayoutExchange::acquireLatest (const GroupLayout* current) noexcept
{
    auto* next = latest.load();
    if (next == current)
        return nullptr;

    for (;;)
    {
        inUse.store (next);
        auto* confirmed = latest.load();
        if (confirmed == next)
            break;
        next = confirmed;
    }

    return next != current ? next : nullptr;
}

void GroupLayoutExchange::freeUnused()
{
    auto* newest = latest.load();
    for (auto it = owned.begin(); it != owned.end();)
    {
        auto* layout = it->get();
        if (layout != newest && layout != inUse.load())
        {
            retireSoundsOf (*layout);
            it = owned.erase (it);
        }
        else
        {
            ++it;
        }
    }

    releaseRetiredSounds();
}

void GroupLayoutExchange::retireSoundsOf (GroupLayout& layout)
{
    for (auto* list : { &layout.layers, &layout.poolSounds })
        for (auto& sound : *list)
            if (sound != nullptr)
                retiredSounds.push_back (sound);

    // One reference per sound: the release test below counts on being the only other holder.
    std::sort (retiredSounds.begin(), retiredSounds.end(),
               [] (const TriggerSound::Ptr& a, const TriggerSound::Ptr& b) { return a.get() < b.get(); });
    retiredSounds.erase (std::unique (retiredSounds.begin(), retiredSounds.end()), retiredSounds.end());
}

void GroupLayoutExchange::releaseRetiredSounds()
{
    // A count of 1 is this list's own reference. Voices only copy references that a layout or
    // another voice holds, so a sound at 1 can never be taken again.
    retiredSounds.erase (std::remove_if (retiredSounds.begin(), retiredSounds.end(),
                                         [] (const TriggerSound::Ptr& sound) { return sound->getReferenceCount() == 1; }),
                         retiredSounds.end());
}
} // namespace plvq
