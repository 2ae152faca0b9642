#pragma once

#include "generator/SoundPoolView.h"
#include "generator/pool/SamplePoolManager.h"

/** The sample pool as the generator sees it: sounds by id, read when the group layout is built.

    Threads: message thread, like the layout build.
*/
class SamplePoolSoundView : public plvq::SoundPoolView
{
public:
    /** pool must outlive the view. */
    explicit SamplePoolSoundView (const SamplePoolManager& poolToRead) : pool (poolToRead) {}

    int getNumSoundSlots() const override { return pool.getNumSlots(); }
    plvq::TriggerSound::Ptr getSoundForId (int soundId) const override { return pool.getSound (soundId); }

private:
    const SamplePoolManager& pool;
};
