/*
 * Tests that edits to a layer's tree reach the pool's sound settings, converted to the sound's
 * units. LayerUpdateTest adds a 1000-sample ramp file layer and a synth layer, syncs the sounds
 * and opens a fresh undo transaction. checkCases applies each ConversionCase as one transaction
 * and reads one settings field. It then undoes the edit and completes the layer again with
 * pool->ensureLayerProperties, so the next case starts from defaults. Further tests cover a bare
 * synth completed on sync, peak gain from the active range, envelope rebuilds, stored modulation
 * rules, and edits on layers that do not match a sound.
 */
#include "generator/pool/LayerPropertyUpdates.h"

#include "PoolTestSupport.h"
#include "frame/PluginProcessor.h"
#include "sound/envelope/EnvelopeData.h"
#include "sound/modulation/ModulationDataController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace plvq;

namespace
{
/** One edit of a layer (or of one of its child nodes) and the sound field it must reach. */
struct ConversionCase
{
    const char* what;
    // apply edits the layer itself when its type matches this node, and otherwise its first child
    // of this type.
    juce::Identifier node; ///< the layer's own type, or the child node's type
    // Applied in order as one undo transaction, so a case can set several keys together, such as a
    // mode and a bound.
    std::vector<std::pair<juce::Identifier, juce::var>> edits;
    // Reads the one settings field under test; expected and tolerance bound the result.
    std::function<double (const TriggerSound::Settings&)> field;
    double expected;
    double tolerance;
};

const TriggerSample::Settings& asSample (const TriggerSound::Settings& s)
{
    // A reference dynamic_cast throws std::bad_cast when the settings are of another type, which
    // fails the test instead of reading the wrong fields.
    return dynamic_cast<const TriggerSample::Settings&> (s);
}

const TriggerSynth::Settings& asSynth (const TriggerSound::Settings& s)
{
    return dynamic_cast<const TriggerSynth::Settings&> (s);
}

// fixedRules is indexed by the FixedRule value converted to size_t.
double ruleMin (const TriggerSound::Settings& s, TriggerSound::FixedRule r) { return s.fixedRules[(size_t) r].min; }
double ruleMax (const TriggerSound::Settings& s, TriggerSound::FixedRule r) { return s.fixedRules[(size_t) r].max; }

/** Layers whose sounds the edits reach: a 1000-sample mono ramp at 44.1 kHz and a synth. */
class LayerUpdateTest : public PoolTest
{
protected:
    LayerUpdateTest()
    {
        // The reference pitch is set before any sound is built, so synth frequencies are computed
        // against 440 Hz.
        PluginProcessor::referencePitch.store (440.0);
        sample = addFileLayer (writeWav ("ramp.wav", makeRamp (1, 1000), 44100.0, 24).getFullPathName());
        synth = addSynthLayer();
        pool->syncSounds (false);
        // Starts a new transaction so that undoing the first case cannot also revert the setup.
        undo.beginNewTransaction();
    }

    void apply (const ConversionCase& c, juce::ValueTree layer)
    {
        // ASSERT_TRUE returns only from apply, so checkCases still goes on to read the field after
        // a missing node.
        auto node = layer.hasType (c.node) ? layer : layer.getChildWithName (c.node);
        ASSERT_TRUE (node.isValid()) << c.node.toString();
        // Each case gets its own transaction, which undoCurrentTransactionOnly reverts whole.
        undo.beginNewTransaction();
        for (const auto& [key, value] : c.edits)
            node.setProperty (key, value, &undo);
    }

    /** Applies each case to layer and checks its field; undo arrives as an ordinary change, and
        completing the layer again restores every field before the next case. */
    template <size_t N>
    void checkCases (const ConversionCase (&cases)[N], juce::ValueTree layer)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            apply (c, layer);
            EXPECT_NEAR (c.field (settingsOf (layer)), c.expected, c.tolerance);
            undo.undoCurrentTransactionOnly();
            // Undo removes the keys the edit added, so the layer is completed again before the
            // next case reads defaults.
            pool->ensureLayerProperties (layer);
        }
    }

    const TriggerSound::Settings& settingsOf (const juce::ValueTree& layer) const
    {
        // The sound is looked up by the slot the layer names, so the settings read always belong
        // to this layer's sound.
        return pool->getSound (soundIdOf (layer))->getSettings();
    }

    juce::ValueTree sample, synth;
};
} // namespace

//==============================================================================
TEST_F (LayerUpdateTest, SampleLayerPropertiesReachTheSoundInItsUnits)
{
    using S = TriggerSound;
    // Worked values: -6 dB, or the text "-6", gives 0.50119 gain, and NaN falls back to 1. 12
    // semitones gives ratio 2, and pan -100 gives -1. A 1 ms fade-in is 44.1 samples at 44.1 kHz,
    // while a 1 ms fade-out is whole samples, 44, starting at 1000 - 44 = 956. A 0.01 ms fade-out
    // rounds to 0 samples with slope 1. Active bounds clamp to 0..1000, and an end below the start
    // moves up to the start, 800. An unknown filter type gives 0.
    const ConversionCase cases[] = {
        { "gain -6 dB", idSample, { { idGain, -6.0 } }, [] (auto& s) { return s.gain; }, 0.50119, 1.0e-4 },
        { "gain 0 dB", idSample, { { idGain, 0.0 } }, [] (auto& s) { return s.gain; }, 1.0, 0.0 },
        { "gain as text", idSample, { { idGain, "-6" } }, [] (auto& s) { return s.gain; }, 0.50119, 1.0e-4 },
        { "gain NaN", idSample, { { idGain, std::nan ("") } }, [] (auto& s) { return s.gain; }, 1.0, 0.0 },
        { "pitch 12", idSample, { { idPitch, 12 } }, [] (auto& s) { return s.pitchRatio; }, 2.0, 0.0 },
        { "pitch -12", idSample, { { idPitch, -12.0 } }, [] (auto& s) { return s.pitchRatio; }, 0.5, 0.0 },
        { "pan -100", idSample, { { idPan, -100.0 } }, [] (auto& s) { return s.pan; }, -1.0, 0.0 },
        { "fade-in 1 ms", idSample, { { idFadeInTime, 1.0 } },
          [] (auto& s) { return asSample (s).fadeInLength; }, 44.1, 1.0e-4 },
        { "fade-in end", idSample, { { idFadeInTime, 1.0 } },
          [] (auto& s) { return asSample (s).fadeInEnd; }, 44.1, 1.0e-4 },
        { "fade-out 1 ms", idSample, { { idFadeOutTime, 1.0 } },
          [] (auto& s) { return asSample (s).fadeOutLength; }, 44.0, 0.0 },
        { "fade-out start", idSample, { { idFadeOutTime, 1.0 } },
          [] (auto& s) { return asSample (s).fadeOutStart; }, 956.0, 0.0 },
        { "fade-out 0.01 ms", idSample, { { idFadeOutTime, 0.01 } },
          [] (auto& s) { return asSample (s).fadeOutLength; }, 0.0, 0.0 },
        { "fade-out 0.01 ms slope", idSample, { { idFadeOutTime, 0.01 } },
          [] (auto& s) { return asSample (s).fadeOutSlope; }, 1.0, 0.0 },
        { "fade-in negative", idSample, { { idFadeInTime, -5.0 } },
          [] (auto& s) { return asSample (s).fadeInLength; }, 0.0, 0.0 },
        { "phase inverted", idSample, { { idPhaseInv, 1 } },
          [] (auto& s) { return asSample (s).phaseInvert ? 1.0 : 0.0; }, 1.0, 0.0 },
        { "active range clamped start", idActRange, { { idMin, -10 }, { idMax, 99999 } },
          [] (auto& s) { return asSample (s).activeStart; }, 0.0, 0.0 },
        { "active range clamped end", idActRange, { { idMin, -10 }, { idMax, 99999 } },
          [] (auto& s) { return asSample (s).activeEnd; }, 1000.0, 0.0 },
        { "active range end below start", idActRange, { { idMin, 800 }, { idMax, 500 } },
          [] (auto& s) { return asSample (s).activeEnd; }, 800.0, 0.0 },
        { "fade-in follows the active range", idActRange, { { idMin, 100 } },
          [] (auto& s) { return asSample (s).fadeInEnd; }, 100.0, 0.0 },
        { "filter type", idFilter, { { idType, 5 } }, [] (auto& s) { return s.filterType; }, 5.0, 0.0 },
        { "filter type unknown", idFilter, { { idType, 99 } }, [] (auto& s) { return s.filterType; }, 0.0, 0.0 },
        { "filter frequency", idFilter, { { idFreq, 2500.0 } }, [] (auto& s) { return s.filterFrequency; }, 2500.0, 0.0 },
        { "filter gain", idFilter, { { idGain, -3.0 } }, [] (auto& s) { return s.filterGain; }, -3.0, 0.0 },
        { "filter bandwidth", idFilter, { { idBw, 2.0 } }, [] (auto& s) { return s.filterBandwidth; }, 2.0, 0.0 },
        { "filter poles", idFilter, { { idPoles, 8.0 } }, [] (auto& s) { return s.filterPoles; }, 8.0, 0.0 },
        { "level modulation 50 %", idModList, { { idLevelMod, 50.0 } },
          [] (auto& s) { return ruleMin (s, S::levelRule); }, -30.0, 1.0e-4 },
        { "level modulation 0 %", idModList, { { idLevelMod, 0.0 } },
          [] (auto& s) { return ruleMin (s, S::levelRule); }, 0.0, 0.0 },
        { "pitch modulation source", idModList, { { idPitchModSource, 20 } },
          [] (auto& s) { return s.fixedRules[S::pitchModRule].source; }, 20.0, 0.0 },
        { "pitch modulation max", idModList, { { idPitchModMax, 7.0 } },
          [] (auto& s) { return ruleMax (s, S::pitchModRule); }, 7.0, 0.0 },
        { "pitch random", idModList, { { idPitchModRand, 2.0 } },
          [] (auto& s) { return ruleMax (s, S::pitchRandomRule); }, 2.0, 0.0 },
        { "filter bound 2000 Hz from 1000 Hz", idModList, { { idFilterModMode, 0 }, { idFiltModMax, 2000.0 } },
          [] (auto& s) { return ruleMax (s, S::filterModRule); }, 1.0, 1.0e-3 },
        { "filter bound 500 Hz from 1000 Hz", idModList, { { idFilterModMode, 0 }, { idFiltModMin, 500.0 } },
          [] (auto& s) { return ruleMin (s, S::filterModRule); }, -1.0, 1.0e-3 },
        { "filter bound in octaves", idModList, { { idFiltModMin, -2.0 } },
          [] (auto& s) { return ruleMin (s, S::filterModRule); }, -2.0, 0.0 },
        { "filter random", idModList, { { idFilterModRand, 0.5 } },
          [] (auto& s) { return ruleMax (s, S::filterRandomRule); }, 0.5, 0.0 },
        { "mod envelope negative", idEnvMod, { { idModFactN, 12.0 }, { idPol, 1 } },
          [] (auto& s) { return ruleMax (s, S::modEnvRule); }, -12.0, 0.0 },
        { "mod envelope negative min", idEnvMod, { { idModFactN, 12.0 }, { idPol, 1 } },
          [] (auto& s) { return ruleMin (s, S::modEnvRule); }, 0.0, 0.0 },
        { "mod envelope both ways", idEnvMod, { { idModFactN, 12.0 }, { idPol, 2 } },
          [] (auto& s) { return ruleMin (s, S::modEnvRule); }, -12.0, 0.0 },
        { "filter envelope target", idEnvFilter, { { idTarget, 2 } },
          [] (auto& s) { return s.fixedRules[S::filterEnvRule].target; }, 2.0, 0.0 },
        { "loop of one point is no loop", idEnvVol, { { idLoopStart, 3 }, { idLoopEnd, 3 } },
          [] (auto& s) { return s.volumeEnvelope.loopStart; }, -1.0, 0.0 },
        { "pitch tracking", idEnvMod, { { idPitchTrack, true } },
          [] (auto& s) { return s.modEnvelope.pitchTrack ? 1.0 : 0.0; }, 1.0, 0.0 },
    };

    // More worked values: at 50 % level modulation the rule min is -30, half the -60 of a full 100
    // %. In filter mode 0, 2000 Hz and 500 Hz from 1000 Hz become +1 and -1 octave, while in the
    // default mode -2 is used as is. Polarity 1 turns an amount of 12 into max -12 and min 0, and
    // polarity 2 gives min -12. A loop starting and ending at point 3 gives loop start -1.
    checkCases (cases, sample);
}

TEST_F (LayerUpdateTest, SynthLayerPropertiesReachTheSoundInItsUnits)
{
    // One equal-tempered half step, 2^(1/12); 100 cents raise 440 Hz by this factor.
    const double semitone = std::exp2 (1.0 / 12.0);
    // Note 57 is 12 below 69, one octave, so it plays 220 Hz. The sample-only pitch and fade keys
    // must not change a synth's settings, and an unknown oscillator type 9 falls back to 0.
    const ConversionCase cases[] = {
        { "note 69 at 440 Hz", idSynth1, { { idOscPitch, 69.0 }, { idPitchFine, 0.0 } },
          [] (auto& s) { return asSynth (s).frequency; }, 440.0, 1.0e-3 },
        { "note 57", idSynth1, { { idOscPitch, 57.0 } }, [] (auto& s) { return asSynth (s).frequency; }, 220.0, 1.0e-3 },
        { "100 cents is a half step", idSynth1, { { idPitchFine, 100.0 } },
          [] (auto& s) { return asSynth (s).frequency; }, 440.0 * semitone, 1.0e-3 },
        { "pitch does not apply to synths", idSynth1, { { idPitch, 12.0 } },
          [] (auto& s) { return s.pitchRatio; }, 1.0, 0.0 },
        { "oscillator type", idSynth1, { { idOscType, 3 } }, [] (auto& s) { return asSynth (s).oscType; }, 3.0, 0.0 },
        { "unknown oscillator type", idSynth1, { { idOscType, 9 } },
          [] (auto& s) { return asSynth (s).oscType; }, 0.0, 0.0 },
        { "gain -6 dB", idSynth1, { { idGain, -6.0 } }, [] (auto& s) { return s.gain; }, 0.50119, 1.0e-4 },
        { "fades do not apply to synths", idSynth1, { { idFadeInTime, 5.0 } },
          [] (auto& s) { return s.gain; }, 1.0, 0.0 },
    };

    checkCases (cases, synth);
}

TEST_F (LayerUpdateTest, ABareSynthNodeIsCompletedAndPlays440HzAtTuning440)
{
    juce::ValueTree bare (idSynth1);
    bare.setProperty (idLabel, "Synth", nullptr);
    // A storage of -1 names no existing slot; the sync below is expected to complete the node and
    // give it a playing sound.
    bare.setProperty (idStorage, -1, nullptr);
    list.appendChild (bare, nullptr);
    // Syncing completes the bare node before its sound is read, so the sound sees the defaults
    // listed below.
    pool->syncSounds (false);

    struct Expected
    {
        juce::Identifier node, key;
        juce::var value;
    };
    const Expected expected[] = {
        { idSynth1, idGain, 0.0 },          { idSynth1, idPan, 0.0 },          { idSynth1, idOscPitch, 69.0 },
        { idSynth1, idPitchFine, 0.0 },     { idSynth1, idOscType, 0 },        { idEnvMod, idTarget, 2 },
        { idEnvMod, idModFactN, 12.0 },     { idEnvMod, idPol, 0 },            { idEnvFilter, idTarget, 3 },
        { idEnvFilter, idModFactN, 1.0 },   { idEnvFilter, idPol, 0 },         { idFilter, idType, 0 },
        { idFilter, idFreq, 1000.0 },       { idFilter, idGain, 0.0 },         { idFilter, idBw, 1.0 },
        { idFilter, idPoles, 4.0 },         { idModList, idLevelMod, 100.0 },  { idModList, idFilterModMode, 1 },
        { idModList, idPitchModSource, 4 }, { idModList, idFilterModSource, 4 },
    };
    for (const auto& e : expected)
    {
        const auto node = bare.hasType (e.node) ? bare : bare.getChildWithName (e.node);
        EXPECT_EQ (node[e.key], e.value) << e.node.toString() << " " << e.key.toString();
    }
    // Synth envelopes get no pitch-tracking key, and the modulation list starts with no rule.
    EXPECT_FALSE (bare.getChildWithName (idEnvMod).hasProperty (idPitchTrack));
    EXPECT_EQ (bare.getChildWithName (idModList).getNumChildren(), 0);

    // Volume envelope 0 -> 1 in 20 ms -> 0 after 400 ms more, shown over 0..1000 ms.
    const auto stages = bare.getChildWithName (idEnvVol).getChildWithName (idStages);
    ASSERT_EQ (stages.getNumChildren(), 3);
    EXPECT_EQ ((double) stages.getChild (1)[idDuration], 20.0);
    EXPECT_EQ ((double) stages.getChild (2)[idDuration], 400.0);
    EXPECT_EQ ((double) bare.getChildWithName (idEnvVol).getChildWithName (idVisRange)[idMax], 1000.0);

    const auto& settings = asSynth (settingsOf (bare));
    EXPECT_NEAR (settings.frequency, 440.0, 1.0e-6);
    EXPECT_EQ (settings.oscType, 0);
    // 0 dB of gain gives 1 linear.
    EXPECT_EQ (settings.gain, 1.0f);
    EXPECT_EQ (settings.volumeEnvelope.getNumSegments(), 3);
    EXPECT_NEAR (settings.fixedRules[TriggerSound::levelRule].min, -60.0f, 1.0e-5f); // 100 x -0.59999996
}

//==============================================================================
TEST_F (LayerUpdateTest, TheActiveRangeRewritesThePeakGain)
{
    auto range = sample.getChildWithName (idActRange);
    range.setProperty (idMax, 500, &undo); // the ramp reaches 0.25 at sample 499
    // The peak 0.25 is 20·log10(0.25) ≈ -12.0412 dB.
    EXPECT_NEAR ((double) sample[idMaxPeakGain], -12.0412, 1.0e-3);
    range.setProperty (idMax, 0, &undo);
    // An empty active range has no peak, and the stored value drops to -1000.
    EXPECT_EQ ((double) sample[idMaxPeakGain], -1000.0);
}

TEST_F (LayerUpdateTest, EnvelopePointsRebuildOneSegmentOrTheWholeEnvelope)
{
    auto envelope = synth.getChildWithName (idEnvVol);
    // EnvelopeData edits the layer's own volume envelope node, so each change reaches the sound
    // through the tree.
    EnvelopeData data (envelope);
    ASSERT_EQ (settingsOf (synth).volumeEnvelope.getNumSegments(), 3);

    // Changing one stage's target updates that segment, with the segment count unchanged.
    data.setStageTarget (1, 0.5, &undo);
    EXPECT_NEAR (settingsOf (synth).volumeEnvelope.segments[1].targetLevel, 0.5, 1.0e-9);

    // Removing a stage changes the number of segments, so the envelope is rebuilt with 2; undo
    // brings back 3.
    data.stages.removeChild (2, &undo);
    EXPECT_EQ (settingsOf (synth).volumeEnvelope.getNumSegments(), 2);
    undo.undoCurrentTransactionOnly();
    EXPECT_EQ (settingsOf (synth).volumeEnvelope.getNumSegments(), 3);
}

TEST_F (LayerUpdateTest, StoredRulesFollowTheModulationList)
{
    auto modlist = sample.getChildWithName (idModList);
    // One rule child added through the controller shows up as one user rule on the sound.
    ModulationDataController (modlist).addRule (&undo);
    ASSERT_EQ (settingsOf (sample).userRules->size(), 1);

    // Later edits of the rule's source and target follow into the sound's copy.
    modlist.getChild (0).setProperty (idSource, 1, &undo);
    modlist.getChild (0).setProperty (idTarget, 1, &undo);
    EXPECT_EQ ((*settingsOf (sample).userRules)[0].source, 1);
    EXPECT_EQ ((*settingsOf (sample).userRules)[0].target, 1);

    // Removing the rule child empties the sound's user rules.
    modlist.removeChild (0, &undo);
    EXPECT_EQ (settingsOf (sample).userRules->size(), 0);
}

TEST_F (LayerUpdateTest, EditsOfLayersWithoutASoundChangeNothing)
{
    // A sample layer with no storage key, so its gain edit has no sound to reach.
    juce::ValueTree orphan (idSample); // no "storage"
    list.appendChild (orphan, nullptr);
    orphan.setProperty (idGain, -6.0, nullptr);

    // This synth node stores the sample's slot, so its edits would reach the sample's sound if
    // type were not checked; the sample's gain must stay 1.
    juce::ValueTree impostor (idSynth1); // names the sample's slot, but is a synth node
    impostor.setProperty (idStorage, soundIdOf (sample), nullptr);
    list.appendChild (impostor, nullptr);
    impostor.setProperty (idGain, -12.0, nullptr);
    impostor.setProperty (idOscPitch, 80.0, nullptr);

    EXPECT_EQ (settingsOf (sample).gain, 1.0f);
}
