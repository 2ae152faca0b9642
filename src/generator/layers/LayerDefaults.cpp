/*
 * Completes a layer node with every key and child it lacks, and re-announces the ones it has, so
 * the pool's listener can fill the layer's sound in one pass. `Completer` does the per-key work:
 * it writes a missing default through the undo manager, or sends a change message for a present
 * key. For a sample layer, `completeSampleRanges` first clamps `visrange` and `actrange` to the
 * audio length from "len" and "samplerate", and chooses fade defaults from whether the range is
 * cropped. The active length in ms then sizes each envelope's visible range; synth layers use 1000
 * ms instead. The three envelopes, "filter" and "modlist" follow, and a child-added call to the
 * listener ends the pass.
 */
#include "generator/layers/LayerDefaults.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerConversions.h"
#include "generator/layers/LayerList.h"
#include "sound/envelope/EnvelopeData.h"

#include <algorithm>
#include <cmath>

namespace plvq
{
namespace
{
    using layerconversion::readInt;
    using layerconversion::readNumber;

    constexpr double oneThird = 1.0 / 3.0;
    constexpr double twoThirds = 2.0 / 3.0;

    /** Sets a missing key to its default through the undo manager, or announces a present one. */
    struct Completer
    {
        juce::UndoManager* undoManager;

        void operator() (juce::ValueTree& node, const juce::Identifier& key, const juce::var& value) const
        {
            // A present key gets a notification without a change, so listeners read its stored
            // value again. A missing key is written, and the write itself notifies.
            if (node.hasProperty (key))
                node.sendPropertyChangeMessage (key);
            else
                node.setProperty (key, value, undoManager);
        }
    };

    /** The child of the given type, appended empty through the undo manager when missing. */
    juce::ValueTree getOrAddChild (juce::ValueTree& layer, const juce::Identifier& type, juce::UndoManager* undoManager)
    {
        auto child = layer.getChildWithName (type);
        if (! child.isValid())
        {
            child = juce::ValueTree (type);
            // Appended empty; the caller then completes its keys one by one.
            layer.appendChild (child, undoManager);
        }
        return child;
    }

    /** Lengths of a sample layer's audio, as the completion of its envelopes needs them. */
    struct SampleExtent
    {
        // This default stands only until `completeSampleRanges` replaces it with the active
        // range's length.
        double activeMs = layerdefaults::visibleRangeMs;
    };

    /** "visrange" in ms clamped to the audio's length, its "minwidth", "actrange" clamped to it and
        the fades, which depend on whether the active range was cropped. */
    SampleExtent completeSampleRanges (juce::ValueTree& layer, juce::UndoManager* undoManager, const Completer& complete)
    {
        // A missing or negative "len" counts as 0 samples.
        const int length = std::max (readInt (layer.getProperty (idLen)), 0);
        const double sampleRate = layerconversion::usableSampleRate (readNumber (layer.getProperty (idSampleRate)));
        // For example, 88200 frames at 44100 Hz give 2000 ms.
        const double lengthMs = layerconversion::framesToMs (length, sampleRate);

        auto visible = layer.getChildWithName (idVisRange);
        if (visible.isValid())
        {
            // A portable preset measures a layer's view from its start marker, so a view may begin
            // before 0, by at most the whole sample.
            const double min = readNumber (visible.getProperty (idMin));
            // With a length of 2000 ms, a min of -3000 becomes -2000; a NaN min becomes 0.
            const double minMs = std::isnan (min) ? 0.0 : std::clamp (min, -lengthMs, lengthMs);
            double max = readNumber (visible.getProperty (idMax));
            if (std::isnan (max))
                max = lengthMs;
            // A NaN max becomes the audio's end, a max below min collapses to min, and a max
            // beyond the audio is cut to its length. For example, 500..300 becomes 500..500.
            const double maxMs = max < minMs ? minMs : std::min (max, lengthMs);
            visible.setProperty (idMin, minMs, undoManager);
            visible.setProperty (idMax, maxMs, undoManager);
        }
        else
        {
            // A new node gets its values without undo before it is attached, so only the append
            // joins the transaction.
            visible = juce::ValueTree (idVisRange);
            visible.setProperty (idMin, 0, nullptr);
            visible.setProperty (idMax, lengthMs, nullptr);
            layer.appendChild (visible, undoManager);
        }

        // Plain set: it notifies only when the value changed.
        const double minWidth = length > 0 ? layerdefaults::minVisibleSamples / length : 1.0;
        visible.setProperty (idMinWidth, minWidth, nullptr);
        // Sent even when the writes above left the value unchanged, so the listener always hears
        // the range.
        visible.sendPropertyChangeMessage (idMin);

        auto active = layer.getChildWithName (idActRange);
        if (active.isValid())
        {
            // A missing "max" reads as the audio length: min 100 with no max at length 500 gives
            // (100, 500).
            const auto [start, end] = layerconversion::activeRangeFromValues (
                readInt (active.getProperty (idMin)), readInt (active.getProperty (idMax), length), length);
            active.setProperty (idMin, start, undoManager);
            active.setProperty (idMax, end, undoManager);
        }
        else
        {
            active = juce::ValueTree (idActRange);
            active.setProperty (idMin, 0, nullptr);
            active.setProperty (idMax, length, nullptr);
            layer.appendChild (active, undoManager);
        }

        // Read back after clamping or creation, so both branches yield the final values.
        const double activeEnd = readNumber (active.getProperty (idMax));
        const double activeStart = readNumber (active.getProperty (idMin));
        active.sendPropertyChangeMessage (idMin);

        // A full range (0, length) defaults both fades to 0 ms; a cropped one defaults them to 0.1
        // ms in and 3 ms out. These defaults apply only to fade keys that are missing.
        const bool cropped = readInt (active.getProperty (idMin)) > 0 || readInt (active.getProperty (idMax)) < length;
        complete (layer, idFadeInTime, cropped ? layerdefaults::croppedFadeInMs : 0.0);
        complete (layer, idFadeOutTime, cropped ? layerdefaults::croppedFadeOutMs : 0.0);

        // 22050 active samples at 44100 Hz give 500 ms for the envelopes' visible range.
        return { layerconversion::framesToMs (activeEnd - activeStart, sampleRate) };
    }

    /** One of the three envelopes: created with its default points when it or its "stages" is
        missing, every point announced, its keys completed and its visible range ensured. */
    void completeEnvelope (juce::ValueTree& layer,
                           const juce::Identifier& type,
                           bool isSynth,
                           double visibleMs,
                           juce::UndoManager* undoManager,
                           const Completer& complete)
    {
        auto envelope = layer.getChildWithName (type);
        EnvelopeData data (envelope);

        // Rebuilt when the envelope or its "stages" child is missing; complete stored points are
        // kept.
        if (! envelope.isValid() || ! data.stages.isValid())
        {
            data.initialise (type);

            // A synth's volume envelope gets two stages, rising to 1 over 20 ms and falling to 0
            // over 400 ms. Any other envelope sets the target of its first stage: 1 for volume, 0
            // for modulation and filter.
            if (type == idEnvVol && isSynth)
            {
                data.stages.appendChild (
                    EnvelopeData::createStage (1.0, layerdefaults::synthAttackMs, oneThird, oneThird, twoThirds, twoThirds),
                    nullptr);
                data.stages.appendChild (
                    EnvelopeData::createStage (0.0, layerdefaults::synthDecayMs, oneThird, oneThird, twoThirds, twoThirds),
                    nullptr);
            }
            else
            {
                data.setStageTarget (0, type == idEnvVol ? 1.0 : 0.0, nullptr);
            }

            // Only a missing envelope is appended; an existing node stays where it is.
            if (! envelope.isValid())
            {
                envelope = data.envelope;
                layer.appendChild (envelope, undoManager);
            }
        }

        // Points are announced even when they were just created, so the listener reads each one.
        data.announceStages();
        complete (envelope, idLoopStart, -1);
        complete (envelope, idLoopEnd, -1);

        // The volume envelope takes only "pitchtrack"; the other two take target, amount and
        // polarity, and on sample layers also "pitchtrack".
        if (type == idEnvVol)
        {
            complete (envelope, idPitchTrack, false);
        }
        else
        {
            const bool isModEnvelope = type == idEnvMod;
            complete (envelope, idTarget, isModEnvelope ? layerdefaults::modEnvelopeTarget : layerdefaults::filterEnvelopeTarget);
            complete (envelope, idModFactN, isModEnvelope ? layerdefaults::modEnvelopeAmount : layerdefaults::filterEnvelopeAmount);
            complete (envelope, idPol, 0);

            if (! isSynth)
                complete (envelope, idPitchTrack, false);
        }

        // Sized by the sample's active length in ms, or 1000 ms for a synth.
        createVisibleRange (envelope, undoManager, visibleMs);
    }
} // namespace

void ensureLayerProperties (juce::ValueTree layer, juce::UndoManager* undoManager, juce::ValueTree::Listener* soundListener)
{
    // Groups and other nodes return here with nothing written.
    if (! isLayerNode (layer))
        return;

    const Completer complete { undoManager };
    const bool isSynth = layer.hasType (idSynth1);

    complete (layer, idGain, layerdefaults::gainDecibels);
    complete (layer, idPan, layerdefaults::panPercent);

    double envelopeVisibleMs = layerdefaults::visibleRangeMs;

    if (isSynth)
    {
        complete (layer, idOscPitch, layerdefaults::oscPitchNote);
        complete (layer, idPitchFine, layerdefaults::pitchFineCents);
        complete (layer, idOscType, layerdefaults::oscType);
    }
    else
    {
        complete (layer, idPitch, layerdefaults::pitchHalfSteps);
        complete (layer, idPhaseInv, layerdefaults::phaseInvert);
        // The sample ranges must be done before the envelopes, which need the active length.
        envelopeVisibleMs = completeSampleRanges (layer, undoManager, complete).activeMs;
    }

    completeEnvelope (layer, idEnvVol, isSynth, envelopeVisibleMs, undoManager, complete);
    completeEnvelope (layer, idEnvMod, isSynth, envelopeVisibleMs, undoManager, complete);
    completeEnvelope (layer, idEnvFilter, isSynth, envelopeVisibleMs, undoManager, complete);

    // "filter" is completed before "modlist", because Hz bounds are converted relative to its
    // "freq".
    auto filter = getOrAddChild (layer, idFilter, undoManager);
    complete (filter, idType, layerdefaults::filterType);
    complete (filter, idFreq, layerdefaults::filterFrequencyHz);
    complete (filter, idGain, layerdefaults::filterGainDecibels);
    complete (filter, idBw, layerdefaults::filterBandwidthOctaves);
    complete (filter, idPoles, layerdefaults::filterPoles);

    // "filtermodmode" before the bounds: their conversion from Hz depends on it.
    auto modulation = getOrAddChild (layer, idModList, undoManager);
    complete (modulation, idLevelMod, layerdefaults::levelModPercent);
    complete (modulation, idPitchModSource, layerdefaults::pitchModSource);
    complete (modulation, idPitchModMin, 0.0);
    complete (modulation, idPitchModMax, 0.0);
    complete (modulation, idPitchModRand, 0.0);
    complete (modulation, idFilterModSource, layerdefaults::filterModSource);
    complete (modulation, idFilterModMode, layerdefaults::filterModMode);
    complete (modulation, idFiltModMin, 0.0);
    complete (modulation, idFiltModMax, 0.0);
    complete (modulation, idFilterModRand, 0.0);

    if (soundListener != nullptr)
    {
        auto firstChild = modulation.getChild (0); // invalid when there are no rules
        // Makes the listener read the stored modulation rules again.
        soundListener->valueTreeChildAdded (modulation, firstChild);
    }
}
} // namespace plvq
