#include "generator/pool/SoundSlots.h"

#include "sound/TriggerSynth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using plvq::TriggerSound;
using plvq::TriggerSynth;

TEST (SoundSlots, PlacesLooksUpRemovesAndRetires)
{
    SoundSlots slots;
    EXPECT_EQ (slots.acquire (0), nullptr);
    EXPECT_EQ (slots.acquire (-1), nullptr);

    slots.place (0, new TriggerSynth (0));
    slots.place (1, new TriggerSynth (1));
    ASSERT_EQ (slots.size(), 2);
    EXPECT_EQ (slots.acquire (1)->soundId, 1);
    EXPECT_EQ (slots.acquire (2), nullptr);

    TriggerSound::Ptr voice = slots.acquire (0);
    slots.remove (0, false);
    EXPECT_EQ (slots.get (0), nullptr);
    EXPECT_EQ (slots.acquire (0), nullptr);
    EXPECT_EQ (slots.size(), 2); // slots are never removed
    EXPECT_TRUE (voice->removed.load());
    EXPECT_FALSE (voice->fadeOutOnRemoval.load());

    slots.releaseUnused();
    EXPECT_EQ (slots.getNumRetired(), 1); // the voice still holds it
    EXPECT_EQ (voice->getReferenceCount(), 2);
    voice = nullptr; // not the last reference: the retired list keeps it
    slots.releaseUnused();
    EXPECT_EQ (slots.getNumRetired(), 0);

    // A sound placed over another retires it, fading out.
    TriggerSound::Ptr replaced = slots.acquire (1);
    slots.place (1, new TriggerSynth (1));
    EXPECT_TRUE (replaced->removed.load());
    EXPECT_TRUE (replaced->fadeOutOnRemoval.load());
    EXPECT_NE (slots.acquire (1), replaced);
}

TEST (SoundSlots, LookupsOnAnotherThreadAlwaysGetALiveSound)
{
    // A reader (the audio thread's rebuild and voice starts) acquires sounds and holds their
    // settings while the message thread replaces, removes and releases them. A sound freed under
    // the reader would show as a crash or a wrong id (and as an error under a sanitizer).
    constexpr int numIds = 8;
    const auto seed = (juce::int64) juce::Time::currentTimeMillis();
    SCOPED_TRACE ("seed " + juce::String (seed));
    juce::Random random (seed);

    SoundSlots slots;
    for (int i = 0; i < numIds; ++i)
        slots.place (i, new TriggerSynth (i));

    std::atomic<bool> stop { false };
    std::atomic<int> wrongIds { 0 };
    std::atomic<int> lookups { 0 };

    std::thread reader ([&] {
        int id = 0;
        while (! stop.load())
        {
            id = (id + 3) % numIds;
            TriggerSound::SettingsHold hold (slots.acquire (id));
            if (hold && (hold.getSound()->soundId != id || hold->gain != 1.0f))
                wrongIds.fetch_add (1);
            lookups.fetch_add (1);
        }
    });

    for (int step = 0; step < 20000 || lookups.load() < 1000; ++step)
    {
        const int id = random.nextInt (numIds);
        if (random.nextBool())
            slots.remove (id, true);
        else
            slots.place (id, new TriggerSynth (id));

        if (step % 7 == 0)
            slots.releaseUnused();
    }

    stop.store (true);
    reader.join();
    slots.releaseUnused();

    EXPECT_EQ (wrongIds.load(), 0);
    EXPECT_EQ (slots.getNumRetired(), 0);
}
