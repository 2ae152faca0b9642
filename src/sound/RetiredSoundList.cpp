#include "sound/RetiredSoundList.h"

#include <algorithm>

namespace plvq
{
void RetiredSoundList::add (TriggerSound::Ptr sound)
{
    if (sound != nullptr)
        sounds.push_back (std::move (sound));
}

void RetiredSoundList::releaseUnused()
{
    // A count of 1 is this list's own reference: no voice or group can take a new one, since
    // they only ever copy references they already hold.
    sounds.erase (std::remove_if (sounds.begin(),
                                  sounds.end(),
                                  [] (const TriggerSound::Ptr& sound) { return sound->getReferenceCount() == 1; }),
                  sounds.end());

    for (auto& sound : sounds)
        sound->freeUnusedSettings();
}
} // namespace plvq
