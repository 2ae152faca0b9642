#include "generator/pool/SoundSlots.h"

using plvq::TriggerSound;

SoundSlots::SoundSlots() : published (new std::atomic<TriggerSound*>[(size_t) capacity])
{
    for (int i = 0; i < capacity; ++i)
        published[(size_t) i].store (nullptr);
}

SoundSlots::~SoundSlots()
{
    for (int i = sounds.size(); --i >= 0;)
    {
        published[(size_t) i].store (nullptr);
        sounds.set (i, nullptr);
    }
}

TriggerSound* SoundSlots::get (int slot) const noexcept
{
    if (slot < 0 || slot >= sounds.size())
        return nullptr;

    return sounds.getObjectPointerUnchecked (slot);
}

TriggerSound::Ptr SoundSlots::acquire (int slot) const noexcept
{
    if (slot < 0 || slot >= numSlots.load())
        return nullptr;

    // Announced before the slot is read: a sound that the message thread retires after this read
    // is not released while `readers` is above 0, and once it is back at 0 this reference counts.
    readers.fetch_add (1);
    TriggerSound::Ptr sound (published[(size_t) slot].load());
    readers.fetch_sub (1);
    return sound;
}

void SoundSlots::place (int slot, TriggerSound::Ptr sound)
{
    jassert (slot >= 0 && slot <= sounds.size() && slot < capacity);
    if (slot < 0 || slot > sounds.size() || slot >= capacity)
        return;

    if (slot == sounds.size())
    {
        sounds.add (sound);
        published[(size_t) slot].store (sound.get());
        numSlots.store (slot + 1); // after the slot holds its sound
        return;
    }

    auto* previous = sounds.getObjectPointerUnchecked (slot);
    published[(size_t) slot].store (sound.get());
    retire (previous, true);
    sounds.set (slot, sound);
}

void SoundSlots::remove (int slot, bool fadeOut)
{
    auto* sound = get (slot);
    if (sound == nullptr)
        return;

    published[(size_t) slot].store (nullptr);
    retire (sound, fadeOut);
    sounds.set (slot, nullptr);
}

void SoundSlots::retire (TriggerSound* sound, bool fadeOut)
{
    if (sound == nullptr)
        return;

    sound->markRemoved (fadeOut);
    sound->setListener (nullptr); // a retired sound is never edited again
    retired.add (sound);
}

void SoundSlots::releaseUnused()
{
    for (auto* sound : sounds)
        if (sound != nullptr)
            sound->freeUnusedSettings();

    if (readers.load() == 0)
        retired.releaseUnused();
}
