/*
 * Keeps the pool of trigger sounds in step with the layer list. Each layer's "storage" names its
 * slot, and owners records which layer node a slot belongs to, so a copied layer naming the same
 * id is not taken for its owner. syncSounds walks the list, keeps the sounds whose owners still
 * name them, loads or creates sounds for the other layers and removes what is left unclaimed.
 * Loading a sample shares decoded audio between slots that read the same file and counts new
 * decodes against keptAudio's budget. As a tree listener, the pool passes property and child edits
 * to LayerPropertyUpdates for the layer's own sound.
 */
#include "generator/pool/SamplePoolManager.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerConversions.h"
#include "generator/layers/LayerDefaults.h"
#include "generator/layers/LayerList.h"
#include "generator/pool/LayerPropertyUpdates.h"
#include "sound/sample/SampleAudioFormats.h"
#include "sound/sample/SampleDecoder.h"
#include "sound/sample/SampleWavEncoding.h"

#include <algorithm>

using namespace plvq;

namespace
{
// -1 is used both as the fallback for a missing storage and as findFreeSlot's result when no slot
// is free.
constexpr int noSound = -1;

/** A layer's "storage", -1 when missing. */
int readSoundId (const juce::ValueTree& layer)
{
    return layerconversion::readInt (layer.getProperty (idStorage, noSound), noSound);
}

/** Makes the pool hear a layer's announcements while it is not inside the layer list (a layer
    that is loaded before it is attached): listeners of the list would not hear them. */
class ScopedLayerListening
{
public:
    // active is decided once, at construction: a layer already in the list is never listened to
    // twice, and a detached one keeps this listener until the scope ends.
    ScopedLayerListening (juce::ValueTree layerToWatch, const juce::ValueTree& list, juce::ValueTree::Listener& listener)
        : layer (std::move (layerToWatch)), pool (listener), active (! layer.isAChildOf (list))
    {
        if (active)
            layer.addListener (&pool);
    }

    ~ScopedLayerListening()
    {
        if (active)
            layer.removeListener (&pool);
    }

private:
    juce::ValueTree layer;
    juce::ValueTree::Listener& pool;
    const bool active;

    JUCE_DECLARE_NON_COPYABLE (ScopedLayerListening)
};

/** The file name of a path without folder and extension, for any text (juce::File refuses
    relative paths). */
juce::String fileLabel (const juce::String& path)
{
    // createFileWithoutCheckingPath accepts any text, so a relative path still yields a label.
    return juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension();
}
} // namespace

//==============================================================================
SamplePoolManager::SamplePoolManager (juce::ValueTree sampler, juce::UndoManager* undo)
    : undoManager (undo),
      sampleList (sampler.getChildWithName (idSList)),
      samplerParams (sampler.getChildWithName (idParams))
{
    addSampleAudioFormats (formatManager);
    sampleList.addListener (this);
    samplerParams.addListener (this);
    startTimer (releaseIntervalMs);
}

SamplePoolManager::~SamplePoolManager()
{
    // The timer stops and both listeners detach before the tree handles are dropped, so no
    // callback reaches a pool that is being destroyed.
    stopTimer();
    sampleList.removeListener (this);
    samplerParams.removeListener (this);
    sampleList = {};
    samplerParams = {};
}

//==============================================================================
TriggerSound::Ptr SamplePoolManager::getSound (int soundId) const noexcept
{
    // acquire hands out a counted reference; get below returns a raw pointer.
    return sounds.acquire (soundId);
}

TriggerSample* SamplePoolManager::getSample (int soundId) const noexcept
{
    return dynamic_cast<TriggerSample*> (sounds.get (soundId));
}

void SamplePoolManager::releaseUnused()
{
    sounds.releaseUnused();
}

//==============================================================================
int SamplePoolManager::findFreeSlot() const noexcept
{
    // Example: with slots 0 and 2 playable and slot 1 empty, the result is 1; with all three
    // playable and the store not full, it is 3, one past the end.
    for (int i = 0; i < sounds.size(); ++i)
    {
        auto* sound = sounds.get (i);
        if (sound == nullptr || ! sound->isPlayable())
            return i;
    }

    return sounds.isFull() ? noSound : sounds.size();
}

TriggerSound* SamplePoolManager::findSoundForLayer (const juce::ValueTree& layer) const noexcept
{
    const int id = readSoundId (layer);
    // A layer that names a slot owned by another layer, such as a duplicate, gets no sound here,
    // so its edits reach no sound.
    return isOwner (id, layer) ? sounds.get (id) : nullptr;
}

bool SamplePoolManager::isOwner (int slot, const juce::ValueTree& layer) const noexcept
{
    // juce::ValueTree's == compares node identity, not contents, so a copied layer with equal
    // properties does not match.
    return slot >= 0 && slot < (int) owners.size() && owners[(size_t) slot] == layer;
}

void SamplePoolManager::setOwner (int slot, const juce::ValueTree& layer)
{
    if (slot < 0)
        return;
    // owners grows on demand; slots beyond its end have no owner.
    if (slot >= (int) owners.size())
        owners.resize ((size_t) slot + 1);
    owners[(size_t) slot] = layer;
}

int SamplePoolManager::getDefaultStorage() const
{
    const auto globals = sampleList.getRoot().getChildWithName (idGlobalParams);
    // A missing globals node or property reads as 1.
    return layerconversion::readInt (globals.getProperty (idDefaultStorage, 1), 1);
}

//==============================================================================
TriggerSynth* SamplePoolManager::getOrCreateSynth()
{
    const int slot = findFreeSlot();
    if (slot == noSound)
    {
        // The refusal is counted before returning null; the caller leaves the layer without a
        // sound.
        ++numRefusedSounds;
        return nullptr;
    }

    // The new sound takes the current listener before it becomes reachable through sounds.
    TriggerSynth::Ptr synth (new TriggerSynth (slot));
    synth->setListener (soundListener);
    sounds.place (slot, synth);
    return synth.get();
}

int SamplePoolManager::findSlotForSample (const juce::ValueTree& layer, bool reuseNamedSample)
{
    const int named = readSoundId (layer);
    // The named slot is reused only while it still holds a sample and this layer owns it.
    if (reuseNamedSample && getSample (named) != nullptr && isOwner (named, layer))
        return named;

    const int slot = findFreeSlot();
    if (slot == noSound)
        return noSound;

    if (getSample (slot) == nullptr) // an unplayable sample is kept and reloaded; anything else is replaced
    {
        TriggerSample::Ptr sample (new TriggerSample (slot));
        sample->setListener (soundListener);
        sounds.place (slot, sample);
    }

    return slot;
}

void SamplePoolManager::setSoundListener (TriggerSound::Listener* listener)
{
    soundListener = listener;
    // Sounds created later take soundListener when they are made.
    for (int slot = 0; slot < sounds.size(); ++slot)
        if (auto* sound = sounds.get (slot))
            sound->setListener (listener);
}

void SamplePoolManager::loadSample (juce::ValueTree layer)
{
    loadSampleIntoSlot (std::move (layer), true);
}

void SamplePoolManager::loadSampleIntoSlot (juce::ValueTree layer, bool reuseNamedSample)
{
    if (! layer.hasType (idSample))
        return;

    // Listening starts before any write, so a detached layer's writes below still reach
    // valueTreePropertyChanged.
    const ScopedLayerListening listening (layer, sampleList, *this);

    // previousId and hasData are read before anything is written, because storage and data may
    // change below.
    const int previousId = readSoundId (layer);
    const bool hasData = layer.hasProperty (idData);

    const int slot = findSlotForSample (layer, reuseNamedSample);
    if (slot == noSound)
    {
        ++numRefusedSounds;
        // The storage is cleared without undo, so the layer stops naming a slot it cannot have.
        if (previousId != noSound)
            layer.setProperty (idStorage, noSound, nullptr);
        return;
    }

    // Storage and owner are set before the writes below, so that their announcements find this
    // slot's sound through findSoundForLayer.
    if (slot != previousId)
        layer.setProperty (idStorage, slot, nullptr);
    setOwner (slot, layer);

    // The slot's audio is about to be replaced: until then it must not be shared as the file's.
    if ((int) loadedFiles.size() <= slot)
        loadedFiles.resize ((size_t) slot + 1);
    loadedFiles[(size_t) slot] = {};

    // obtainAudio fills key for audio read from a file and clears it otherwise, so only audio from
    // a real file can be shared later.
    FileKey key;
    bool notFound = false;
    const auto data = obtainAudio (layer, slot, key, notFound);
    if (notFound)
        layer.setProperty (idSampleNotFound, true, nullptr);
    loadedFiles[(size_t) slot] = key;
    // The new data counts against the budget at once, so the next load sees the room it leaves.
    keptAudio.set (slot, data.get());

    // New data in a new settings block: voices keep reading the data they started with.
    auto* sample = getSample (slot);
    const int numSamples = data->getNumSamples();
    sample->edit<TriggerSample::Settings> ([&] (TriggerSample::Settings& s) {
        s.setAudio (data);
        s.setActiveRange (0, numSamples);
    });
    sample->visibleStartMs = 0.0;
    // Example: 88200 samples at 44100 Hz give a visible end of 2000 ms.
    sample->visibleEndMs = std::max (0.0, numSamples * 1000.0 / data->sampleRate);

    const auto path = layer.getProperty (idFilePath).toString();
    // These writes go through the undo manager, unlike storage, which is the pool's own
    // bookkeeping.
    layer.setProperty (idLen, numSamples, undoManager);
    layer.setProperty (idSampleRate, data->sampleRate, undoManager);
    layer.setProperty (idNumChannels, data->getNumChannels(), undoManager);
    if (! layer.hasProperty (idLabel) && path.isNotEmpty())
        layer.setProperty (idLabel, fileLabel (path), undoManager);

    // The completion runs once the sound holds the new audio, so its announcements reach a sound
    // with the right length.
    completeLayer (layer);

    // Embedded data means location 0; a reload of a layer that already had a slot means 1; a new
    // layer with location 0 embeds the decoded audio; a new layer without one takes the default
    // storage, or 1 when its file was missing.
    if (hasData)
    {
        layer.setProperty (idStorLoc, 0, undoManager);
    }
    else if (previousId != noSound)
    {
        layer.setProperty (idStorLoc, 1, undoManager);
    }
    else if (layer.hasProperty (idStorLoc))
    {
        // The silence standing in for a file that was not loaded is never taken in: the layer
        // keeps naming its file.
        if (layerconversion::readInt (layer.getProperty (idStorLoc), 1) == 0 && ! notFound)
        {
            juce::MemoryBlock wav;
            data->encodeWav (wav);
            layer.setProperty (idData, wav, undoManager);
        }
    }
    else
    {
        setSampleStorage (layer, notFound ? 1 : getDefaultStorage(), undoManager);
    }
}

SampleData::Ptr SamplePoolManager::obtainAudio (const juce::ValueTree& layer, int slot, FileKey& key, bool& notFound)
{
    // The slot's own audio is replaced by this load, so it leaves room.
    const auto room = std::max (budgetBytes - keptAudio.getReservedBytesWithout (slot), juce::int64 (0));

    juce::MemoryBlock fileBytes;
    // bytes points at the layer's embedded block when there is one, so that block is decoded in
    // place without a copy.
    const juce::MemoryBlock* bytes = &fileBytes;

    if (layer.hasProperty (idData))
    {
        if (const auto* data = layer.getProperty (idData).getBinaryData())
            bytes = data;
    }
    else
    {
        const auto path = layer.getProperty (idFilePath).toString();
        // A relative path is not resolved; it becomes a default File.
        const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());

        bool overBudget = false;
        if (RegularFile::getIdentity (file, key.identity))
        {
            key.path = path;
            // Each slot whose recorded key equals this file's key is a candidate for sharing.
            for (size_t i = 0; i < loadedFiles.size(); ++i)
            {
                const auto* other = getSample ((int) i);
                if (other == nullptr || ! (loadedFiles[i] == key))
                    continue;

                // Sharing allocates nothing, but audio that no listed layer keeps yet counts now.
                SampleData::Ptr shared = other->getSettingsAs<TriggerSample::Settings>()->sampleAudio;
                // Audio already kept by another slot costs nothing more; otherwise it must fit in
                // room, just as a fresh decode would.
                if (keptAudio.isKeptElsewhere (shared.get(), slot) || shared->getReservedBytes() <= room)
                    return shared;
                overBudget = true; // decoding it again would take as much
                break;
            }
        }

        // The identity of the bytes read replaces the one looked up before.
        if (overBudget
            || RegularFile::read (file, fileBytes, SampleDecoder::maxFileBytes, &key.identity)
                   != RegularFile::ReadStatus::read)
        {
            notFound = true;
            key = {};
        }
    }

    juce::AudioBuffer<float> decoded;
    int bitsPerSample = 32;
    double sampleRate = layerconversion::defaultSampleRate;
    // A missing or over-budget file skips decoding and gets silence.
    const auto status = notFound
                            ? SampleDecoder::Status::unrecognised
                            : SampleDecoder::decode (formatManager, *bytes, decoded, bitsPerSample, sampleRate, room);
    // A decode refused as too large is treated like a missing file: silence, a cleared key so
    // nothing shares it, and notFound set so the layer keeps naming its file.
    if (status == SampleDecoder::Status::tooLarge)
    {
        notFound = true;
        key = {};
    }
    if (status != SampleDecoder::Status::decoded)
        SampleDecoder::makeSilence (decoded, bitsPerSample, sampleRate);

    return new SampleData (decoded, sampleRate, bitsPerSample);
}

void SamplePoolManager::ensureLayerProperties (juce::ValueTree layer)
{
    const ScopedLayerListening listening (layer, sampleList, *this);
    // The same scoped listening as in a load, so the completion's writes on a detached layer reach
    // the pool.
    completeLayer (std::move (layer));
}

void SamplePoolManager::completeLayer (juce::ValueTree layer)
{
    plvq::ensureLayerProperties (std::move (layer), undoManager, this);
}

//==============================================================================
void SamplePoolManager::syncSounds (bool ringOut)
{
    std::vector<juce::ValueTree> layers;
    // Layers come in list order with groups expanded, and that order decides which duplicate keeps
    // a shared slot.
    collectLayers (sampleList, layers, false);

    // unclaimed: the playable sounds at the start of the pass that no layer has named yet.
    // taken: the slots that a layer of this pass plays, so that no second layer shares one.
    const int numBits = sounds.size();
    std::vector<bool> unclaimed ((size_t) numBits);
    for (int i = 0; i < numBits; ++i)
    {
        auto* sound = sounds.get (i);
        unclaimed[(size_t) i] = sound != nullptr && sound->isPlayable();
    }

    // The audio of sounds that no layer of the list names leaves with this pass: it no longer
    // counts against the budget of the layers loaded below (a preset switch between two large
    // presets).
    std::vector<bool> named ((size_t) numBits, false);
    for (const auto& layer : layers)
    {
        const int id = readSoundId (layer);
        if (id >= 0 && id < numBits && isOwner (id, layer))
            named[(size_t) id] = true;
    }
    // Clearing these entries before the loop leaves the loads below only the audio of named layers
    // counted against them.
    for (int i = 0; i < numBits; ++i)
        if (! named[(size_t) i])
            keptAudio.set (i, nullptr);

    // Sized by maxSounds, not numBits, because sounds created during this pass may take slots past
    // the old size.
    std::vector<bool> taken ((size_t) maxSounds, false);
    auto markTaken = [&taken] (const juce::ValueTree& layer) {
        const int id = readSoundId (layer);
        if (id >= 0 && id < maxSounds)
            taken[(size_t) id] = true;
    };

    for (auto& layer : layers)
    {
        const bool isSample = layer.hasType (idSample);
        const int id = readSoundId (layer);
        bool reuseNamedSample = id != noSound;

        // A layer keeps its slot only if it owns it and no earlier layer of this pass has taken
        // it.
        if (id >= 0 && id < numBits && ! taken[(size_t) id] && isOwner (id, layer))
        {
            unclaimed[(size_t) id] = false;

            auto* sample = getSample (id);
            if (isSample && sample != nullptr)
            {
                taken[(size_t) id] = true;
                // The flag comes from a filepath or data edit; the sample is reloaded in place,
                // reusing its slot.
                if (sample->needsReload)
                {
                    sample->needsReload = false;
                    loadSampleIntoSlot (layer, true);
                }
                continue;
            }
        }
        else if (id != noSound)
        {
            // The slot is another layer's (a duplicated layer, or a deleted layer brought back
            // whose slot a newer layer took), or the id names no slot: the layer gets a sound of
            // its own.
            reuseNamedSample = false;
        }

        if (isSample)
        {
            // With reuseNamedSample false, a duplicate gets a free slot and shares or decodes its
            // audio anew.
            loadSampleIntoSlot (layer, reuseNamedSample);
        }
        else if (auto* synth = getOrCreateSynth())
        {
            layer.setProperty (idStorage, synth->soundId, nullptr);
            setOwner (synth->soundId, layer);
            taken[(size_t) synth->soundId] = true;
            completeLayer (layer);
        }
        else if (id != noSound)
        {
            layer.setProperty (idStorage, noSound, nullptr);
        }

        // Marking after the layer is handled records whatever slot it ended with, including one
        // just assigned.
        markTaken (layer);
    }

    // Each playable sound that no layer claimed is removed, and its owner, file key and budget
    // entry are cleared with it.
    for (int i = 0; i < numBits; ++i)
        if (unclaimed[(size_t) i])
        {
            sounds.remove (i, ! ringOut);
            owners[(size_t) i] = {};
            if ((size_t) i < loadedFiles.size())
                loadedFiles[(size_t) i] = {};
            keptAudio.set (i, nullptr);
        }

    releaseUnused();
}

//==============================================================================
juce::ValueTree SamplePoolManager::findLayerBySoundId (int soundId) const
{
    if (soundId < 0)
        return {};

    std::vector<juce::ValueTree> layers;
    collectLayers (sampleList, layers, false);

    // A duplicate naming the same id fails isOwner, so only the owning layer is returned.
    for (const auto& layer : layers)
        if (readSoundId (layer) == soundId && isOwner (soundId, layer))
            return layer;

    return {};
}

void SamplePoolManager::decodeAudio (const juce::MemoryBlock& bytes, juce::AudioBuffer<float>& out, int& bitsPerSample,
                                     double& sampleRate)
{
    SampleDecoder::decodeOrSilence (formatManager, bytes, out, bitsPerSample, sampleRate);
}

void SamplePoolManager::setSampleStorage (juce::ValueTree layer, int storage, juce::UndoManager* undo)
{
    // Storage 1 moves the layer to its file and 0 embeds the current audio; any other value
    // changes nothing.
    if (storage == 1)
    {
        // Without a readable file the embedded audio would be the only copy: keep it.
        const auto path = layer.getProperty (idFilePath).toString();
        const bool fileUsable = juce::File::isAbsolutePath (path)
                                && createReaderForSampleFile (formatManager, juce::File (path));
        if (layer.hasProperty (idData) && ! fileUsable)
            return;

        layer.setProperty (idStorLoc, 1, undo);
        layer.removeProperty (idData, undo);
    }
    else if (storage == 0)
    {
        layer.setProperty (idStorLoc, 0, undo);

        // Embedding needs the layer's own sample sound; without one, only storloc changes.
        if (const auto* sample = dynamic_cast<const TriggerSample*> (findSoundForLayer (layer)))
        {
            juce::MemoryBlock wav;
            sample->getSettingsAs<TriggerSample::Settings>()->sampleAudio->encodeWav (wav);
            layer.setProperty (idData, wav, undo);
        }
    }
}

//==============================================================================
void SamplePoolManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Edits outside any layer, and edits of a layer that owns no sound, are ignored.
    auto layer = LayerPropertyUpdates::findLayer (tree);
    if (! layer.isValid())
        return;

    if (auto* sound = findSoundForLayer (layer))
        LayerPropertyUpdates::propertyChanged (*sound, layer, tree, property);
}

void SamplePoolManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    juce::ValueTree layer;
    // Only stage and modrule children are routed; other additions reach the sound through the
    // properties the completion writes.
    if (child.hasType (idStage) && parent.hasType (idStages))
        layer = LayerPropertyUpdates::findLayer (parent.getParent()); // the envelope's layer
    else if (child.hasType (idModRule) && parent.hasType (idModList))
        layer = LayerPropertyUpdates::findLayer (parent);

    if (! layer.isValid())
        return;

    if (auto* sound = findSoundForLayer (layer))
        LayerPropertyUpdates::childAddedOrRemoved (*sound, parent, child);
}

void SamplePoolManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // A removal is handled like an addition: both rebuild the whole envelope or rule list from the
    // tree as it stands after the change.
    valueTreeChildAdded (parent, child);
}
