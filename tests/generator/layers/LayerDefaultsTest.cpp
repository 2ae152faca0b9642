/*
 * Tests for ensureLayerProperties, which completes a sample or synth layer node with default keys
 * and child nodes: three envelopes, a filter and a modulation list, plus an active and a visible
 * range for samples. Small builders make bare layers, and pointsOf and number read the results
 * back. Recorder listens on the tree to check which keys are announced and in what order. It is
 * also passed as the third argument, so its child-added hook receives what the call hands to the
 * sound. The cases cover per-type defaults, clamping of ranges and fades, values that are not
 * numbers, kept existing values, undo as one transaction, and nodes that are not layers.
 */
#include "generator/layers/LayerDefaults.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerConversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace plvq;

namespace
{
/** Records announcements and changes as (node type, key), and the pool's child-added hook. */
struct Recorder : juce::ValueTree::Listener
{
    // Each property callback is stored in arrival order as (type of the node that changed, key);
    // indexOf searches this list.
    std::vector<std::pair<juce::Identifier, juce::Identifier>> properties;
    // Each (parent, child) pair given to valueTreeChildAdded. The tests expect one call for the
    // modulation list, with an invalid child when the list holds no rules.
    std::vector<std::pair<juce::ValueTree, juce::ValueTree>> childAddedCalls;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& key) override
    {
        properties.emplace_back(tree.getType(), key);
    }
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override
    {
        childAddedCalls.emplace_back(parent, child);
    }

    /** Position of the first announcement of key on a node of type, or -1. */
    int indexOf(const juce::Identifier& type, const juce::Identifier& key) const
    {
        // Only the first match counts, so a later re-announcement of the same pair does not move
        // its position.
        const auto it = std::find(properties.begin(), properties.end(), std::make_pair(type, key));
        return it == properties.end() ? -1 : static_cast<int>(it - properties.begin());
    }
};

// Reads a key through juce::var's conversion to double, so ints and numeric strings compare as
// doubles.
double number(const juce::ValueTree& node, const juce::Identifier& key)
{
    return static_cast<double>(node.getProperty(key));
}

/** (time ms from the start, level) of every point of an envelope child. */
std::vector<std::pair<double, double>> pointsOf(const juce::ValueTree& layer, const juce::Identifier& type)
{
    std::vector<std::pair<double, double>> points;
    // Stage durations are relative, so they are summed into absolute times: durations 0, 20 and
    // 400 give points at 0, 20 and 420 ms.
    double time = 0.0;
    // A missing envelope or stages child yields an invalid tree, the loop runs zero times and the
    // result is empty.
    for (const auto& stage : layer.getChildWithName(type).getChildWithName(idStages))
    {
        time += number(stage, idDuration);
        points.emplace_back(time, number(stage, idTarget));
    }
    return points;
}

// Only label, storage slot 0, length and rate are set. The defaults give 44100 samples at 44100
// Hz, one second of audio, so a view of the whole audio spans 0..1000 ms.
juce::ValueTree bareSample(int length = 44100, double sampleRate = 44100.0)
{
    juce::ValueTree layer(idSample);
    layer.setProperty(idLabel, "kick", nullptr);
    layer.setProperty(idStorage, 0, nullptr);
    layer.setProperty(idLen, length, nullptr);
    layer.setProperty(idSampleRate, sampleRate, nullptr);
    return layer;
}

// Only label and storage slot 1 are set; every other key must come from ensureLayerProperties.
juce::ValueTree bareSynth()
{
    juce::ValueTree layer(idSynth1);
    layer.setProperty(idLabel, "Synth", nullptr);
    layer.setProperty(idStorage, 1, nullptr);
    return layer;
}

// Appends a new range child on every call without looking for an existing one.
void setRange(juce::ValueTree& layer, const juce::Identifier& type, const juce::var& min, const juce::var& max)
{
    juce::ValueTree range(type);
    range.setProperty(idMin, min, nullptr);
    range.setProperty(idMax, max, nullptr);
    layer.appendChild(range, nullptr);
}
} // namespace

TEST(LayerDefaults, BareSynthIsCompletedAsTheSchemaLists)
{
    auto layer = bareSynth();
    juce::UndoManager undoManager;
    ensureLayerProperties(layer, &undoManager, nullptr);

    EXPECT_EQ(number(layer, idGain), 0.0);
    EXPECT_EQ(number(layer, idPan), 0.0);
    // Note 69 is the pitch that plays the reference frequency, as the last check of this test
    // confirms with 440 Hz.
    EXPECT_EQ(number(layer, idOscPitch), 69.0);
    EXPECT_EQ(number(layer, idPitchFine), 0.0);
    EXPECT_TRUE(layer[idOscType].isInt());
    EXPECT_EQ(static_cast<int>(layer[idOscType]), 0);
    // Keys that belong only to sample layers must not be added to a synth.
    for (const auto& sampleOnly : { idPitch, idPhaseInv, idFadeInTime, idFadeOutTime, idTriggerWeight })
        EXPECT_FALSE(layer.hasProperty(sampleOnly)) << sampleOnly.toString();
    EXPECT_FALSE(layer.getChildWithName(idActRange).isValid());
    EXPECT_FALSE(layer.getChildWithName(idVisRange).isValid());

    // Volume: 0 at 0 ms, 1 at 20 ms, 0 at 420 ms, straight handles, visible 0..1000 ms.
    using Points = std::vector<std::pair<double, double>>;
    // The three stages have durations 0, 20 and 400 ms with targets 0, 1 and 0, summed here into
    // absolute times.
    EXPECT_EQ(pointsOf(layer, idEnvVol), (Points { { 0.0, 0.0 }, { 20.0, 1.0 }, { 420.0, 0.0 } }));
    const auto volume = layer.getChildWithName(idEnvVol);
    const auto attack = volume.getChildWithName(idStages).getChild(1);
    // Control points at one third and two thirds place the curve on the straight line between its
    // ends.
    EXPECT_EQ(number(attack, idC1x), 1.0 / 3.0);
    EXPECT_EQ(number(attack, idC2y), 2.0 / 3.0);
    // A loop bound of -1 marks that no loop is set.
    EXPECT_EQ(static_cast<int>(volume[idLoopStart]), -1);
    EXPECT_EQ(static_cast<int>(volume[idLoopEnd]), -1);
    EXPECT_FALSE(static_cast<bool>(volume[idPitchTrack]));
    EXPECT_EQ(number(volume.getChildWithName(idVisRange), idMin), 0.0);
    EXPECT_EQ(number(volume.getChildWithName(idVisRange), idMax), 1000.0);

    struct EnvelopeCase
    {
        juce::Identifier type;
        int target;
        double amount;
    };
    // Both envelopes start as one point at (0 ms, 0). The modulation envelope targets 2 with
    // amount 12, the filter envelope targets 3 with amount 1.
    for (const auto& c : { EnvelopeCase { idEnvMod, 2, 12.0 }, EnvelopeCase { idEnvFilter, 3, 1.0 } })
    {
        const auto envelope = layer.getChildWithName(c.type);
        EXPECT_EQ(pointsOf(layer, c.type), (Points { { 0.0, 0.0 } })) << c.type.toString();
        EXPECT_EQ(static_cast<int>(envelope[idTarget]), c.target);
        EXPECT_EQ(number(envelope, idModFactN), c.amount);
        EXPECT_EQ(static_cast<int>(envelope[idPol]), 0);
        EXPECT_EQ(static_cast<int>(envelope[idLoopStart]), -1);
        EXPECT_FALSE(envelope.hasProperty(idPitchTrack)) << "synth layers track no pitch in these";
        EXPECT_EQ(number(envelope.getChildWithName(idVisRange), idMax), 1000.0);
    }

    const auto filter = layer.getChildWithName(idFilter);
    EXPECT_EQ(static_cast<int>(filter[idType]), 0);
    EXPECT_EQ(number(filter, idFreq), 1000.0);
    EXPECT_EQ(number(filter, idGain), 0.0);
    EXPECT_EQ(number(filter, idBw), 1.0);
    EXPECT_EQ(number(filter, idPoles), 4.0);

    const auto modulation = layer.getChildWithName(idModList);
    EXPECT_EQ(modulation.getNumChildren(), 0);
    // Ten keys in all: level amount, two sources, the filter mode and six bounds or randoms, so no
    // other key is added.
    EXPECT_EQ(modulation.getNumProperties(), 10);
    EXPECT_EQ(number(modulation, idLevelMod), 100.0);
    EXPECT_EQ(static_cast<int>(modulation[idPitchModSource]), 4);
    EXPECT_EQ(static_cast<int>(modulation[idFilterModSource]), 4);
    EXPECT_EQ(static_cast<int>(modulation[idFilterModMode]), 1);
    for (const auto& key : { idPitchModMin, idPitchModMax, idPitchModRand, idFiltModMin, idFiltModMax, idFilterModRand })
        EXPECT_EQ(number(modulation, key), 0.0) << key.toString();

    // Children in the schema's order, after the layer's own keys.
    const juce::Identifier order[] = { idEnvVol, idEnvMod, idEnvFilter, idFilter, idModList };
    // A synth gets exactly five children, with no active or visible range node.
    ASSERT_EQ(layer.getNumChildren(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(layer.getChild(i).getType(), order[i]);

    // The completed layer plays the reference pitch.
    EXPECT_EQ(layerconversion::synthFrequencyHz(440.0f, number(layer, idOscPitch), number(layer, idPitchFine)), 440.0);
}

TEST(LayerDefaults, SampleRangesAndFades)
{
    struct Case
    {
        const char* name;
        juce::var activeMin, activeMax; // void: no "actrange"
        int expectedMin, expectedMax;
        double fadeIn, fadeOut;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fades of 0.1 and 3.0 ms are expected only when the range crops the audio. A missing range,
    // the whole audio, a range clamped back to the whole audio, or NaN bounds give fades of 0. A
    // max below min collapses onto min (500, 500), and a min beyond the end clamps both bounds to
    // the length, 44100.
    const Case cases[] = {
        { "no range", {}, {}, 0, 44100, 0.0, 0.0 },
        { "whole audio", 0, 44100, 0, 44100, 0.0, 0.0 },
        { "cropped start", 100, 44100, 100, 44100, 0.1, 3.0 },
        { "cropped end", 0, 40000, 0, 40000, 0.1, 3.0 },
        { "beyond both ends", -5, 50000, 0, 44100, 0.0, 0.0 },
        { "max below min", 500, 300, 500, 500, 0.1, 3.0 },
        { "min beyond the end", 60000, 70000, 44100, 44100, 0.1, 3.0 },
        { "not numbers", nan, nan, 0, 44100, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        auto layer = bareSample();
        // A void activeMin stands for a layer with no actrange node, which the call must create
        // with the whole audio.
        if (! c.activeMin.isVoid())
            setRange(layer, idActRange, c.activeMin, c.activeMax);

        juce::UndoManager undoManager;
        ensureLayerProperties(layer, &undoManager, nullptr);

        const auto active = layer.getChildWithName(idActRange);
        // The bounds must be ints after completion, even when the input was a double NaN.
        EXPECT_TRUE(active[idMin].isInt() && active[idMax].isInt()) << c.name;
        EXPECT_EQ(static_cast<int>(active[idMin]), c.expectedMin) << c.name;
        EXPECT_EQ(static_cast<int>(active[idMax]), c.expectedMax) << c.name;
        EXPECT_EQ(number(layer, idFadeInTime), c.fadeIn) << c.name;
        EXPECT_EQ(number(layer, idFadeOutTime), c.fadeOut) << c.name;

        const auto visible = layer.getChildWithName(idVisRange);
        EXPECT_EQ(number(visible, idMin), 0.0) << c.name;
        EXPECT_EQ(number(visible, idMax), 1000.0) << c.name;
        // With 44100 samples the expected minimum view width is 128/44100.
        EXPECT_EQ(number(visible, idMinWidth), 128.0 / 44100.0) << c.name;
    }
}

TEST(LayerDefaults, SampleKeysEnvelopesAndVisibleRange)
{
    // 22050 samples at 44100 Hz make 500 ms of audio.
    auto layer = bareSample(22050, 44100.0);
    setRange(layer, idVisRange, 400.0, 100.0); // max below min: collapsed onto min
    ensureLayerProperties(layer, nullptr, nullptr);

    // Sample layers get pitch 0 and phase inversion 0, and none of the synth-only keys.
    EXPECT_EQ(number(layer, idPitch), 0.0);
    EXPECT_EQ(static_cast<int>(layer[idPhaseInv]), 0);
    EXPECT_FALSE(layer.hasProperty(idOscPitch));
    EXPECT_FALSE(layer.hasProperty(idTriggerWeight));

    const auto visible = layer.getChildWithName(idVisRange);
    EXPECT_EQ(number(visible, idMin), 400.0);
    EXPECT_EQ(number(visible, idMax), 400.0);

    using Points = std::vector<std::pair<double, double>>;
    // Unlike the synth's three-point volume envelope, a sample's volume envelope starts as one
    // point at full level.
    EXPECT_EQ(pointsOf(layer, idEnvVol), (Points { { 0.0, 1.0 } }));
    EXPECT_EQ(pointsOf(layer, idEnvMod), (Points { { 0.0, 0.0 } }));
    for (const auto& type : { idEnvVol, idEnvMod, idEnvFilter })
    {
        const auto envelope = layer.getChildWithName(type);
        // Sample envelopes get a pitch-tracking key; synth envelopes do not, as the synth test
        // checks.
        EXPECT_TRUE(envelope.hasProperty(idPitchTrack)) << type.toString();
        // A new envelope brings its own 0..1000 ms view; the active length applies only to an old one.
        EXPECT_EQ(number(envelope.getChildWithName(idVisRange), idMax), 1000.0) << type.toString();
    }

    // An envelope kept without a view gets the active length in ms: 500 of 22050 samples.
    auto modEnvelope = layer.getChildWithName(idEnvMod);
    // After the view is removed and the active start is moved to 500, the active length is 22050 -
    // 500 = 21550 samples, and 21550 / 44.1 samples per ms ≈ 488.66 ms.
    modEnvelope.removeChild(modEnvelope.getChildWithName(idVisRange), nullptr);
    layer.getChildWithName(idActRange).setProperty(idMin, 500, nullptr);
    ensureLayerProperties(layer, nullptr, nullptr);
    EXPECT_NEAR(number(modEnvelope.getChildWithName(idVisRange), idMax), (22050 - 500) / 44.1, 1e-9);
}

TEST(LayerDefaults, ExistingValuesAreKept)
{
    auto layer = bareSample();
    layer.setProperty(idGain, -6.0, nullptr);
    layer.setProperty(idFadeInTime, 5.0, nullptr);
    juce::ValueTree filter(idFilter);
    filter.setProperty(idFreq, 250.0, nullptr);
    layer.appendChild(filter, nullptr);

    ensureLayerProperties(layer, nullptr, nullptr);

    EXPECT_EQ(number(layer, idGain), -6.0);
    // -6 dB converts to 10^(-6/20) ≈ 0.50119 linear.
    EXPECT_NEAR(layerconversion::gainFromDecibels(number(layer, idGain)), 0.50119, 2e-5);
    EXPECT_EQ(number(layer, idFadeInTime), 5.0);
    EXPECT_EQ(number(layer.getChildWithName(idFilter), idFreq), 250.0);
    // The existing filter node is completed with the missing defaults, and its own frequency of
    // 250 is kept.
    EXPECT_EQ(number(layer.getChildWithName(idFilter), idPoles), 4.0);
    // Seven children: three envelopes, filter, modulation list, active range and visible range.
    EXPECT_EQ(layer.getNumChildren(), 7) << "no second filter node";
}

TEST(LayerDefaults, ASecondCallOnlyReannouncesInTheOrderTheSoundNeeds)
{
    auto layer = bareSample();
    ensureLayerProperties(layer, nullptr, nullptr);
    // A snapshot of the completed layer, used to prove the second call changes no value.
    const auto completed = layer.createCopy();

    Recorder recorder;
    layer.addListener(&recorder);
    juce::UndoManager undoManager;
    // The same Recorder acts as the tree listener and as the sound listener, so announcements and
    // the child-added hook land in one object.
    ensureLayerProperties(layer, &undoManager, &recorder);
    layer.removeListener(&recorder);

    EXPECT_TRUE(layer.isEquivalentTo(completed));
    EXPECT_FALSE(undoManager.canUndo()) << "nothing written";

    // The expected relative order of first announcements: the layer's keys, then the visible and
    // active range starts, fades, a stage duration, the volume, modulation and filter envelopes,
    // the filter, and last the modulation list. Other announcements may fall between them.
    const std::pair<juce::Identifier, juce::Identifier> expected[] = {
        { idSample, idGain },           { idSample, idPan },           { idSample, idPitch },
        { idSample, idPhaseInv },       { idVisRange, idMin },         { idActRange, idMin },
        { idSample, idFadeInTime },     { idSample, idFadeOutTime },   { idStage, idDuration },
        { idEnvVol, idLoopStart },      { idEnvVol, idLoopEnd },       { idEnvVol, idPitchTrack },
        { idEnvMod, idTarget },         { idEnvMod, idModFactN },      { idEnvMod, idPol },
        { idEnvFilter, idTarget },      { idFilter, idType },          { idFilter, idFreq },
        { idFilter, idGain },           { idFilter, idBw },            { idFilter, idPoles },
        { idModList, idLevelMod },      { idModList, idFilterModMode }, { idModList, idFiltModMin },
        { idModList, idFiltModMax },    { idModList, idFilterModRand },
    };
    // previous carries the highest index seen so far. A missing pair returns -1 and fails the
    // check, and the later pairs are still compared against the highest index.
    int previous = -1;
    for (const auto& [type, key] : expected)
    {
        const int index = recorder.indexOf(type, key);
        EXPECT_GT(index, previous) << type.toString() << " " << key.toString();
        previous = std::max(previous, index);
    }

    // Exactly one call for the modulation list, even with no rules, so the sound is told about the
    // list itself.
    ASSERT_EQ(recorder.childAddedCalls.size(), 1u);
    EXPECT_TRUE(recorder.childAddedCalls[0].first.hasType(idModList));
    EXPECT_FALSE(recorder.childAddedCalls[0].second.isValid()) << "no rules";
}

TEST(LayerDefaults, StoredRulesAreHandedToTheSoundListener)
{
    auto layer = bareSynth();
    juce::ValueTree modulation(idModList);
    juce::ValueTree rule(idModRule);
    rule.setProperty(idSource, 1, nullptr);
    modulation.appendChild(rule, nullptr);
    layer.appendChild(modulation, nullptr);

    Recorder recorder;
    ensureLayerProperties(layer, nullptr, &recorder);

    ASSERT_EQ(recorder.childAddedCalls.size(), 1u);
    // ValueTree equality here means the same shared node, so the hook gets the node stored in the
    // layer and not a copy.
    EXPECT_EQ(recorder.childAddedCalls[0].first, modulation);
    EXPECT_EQ(recorder.childAddedCalls[0].second, rule);
    // The existing modulation node is reused and completed instead of replaced.
    EXPECT_EQ(number(modulation, idLevelMod), 100.0) << "the existing node is completed";
}

TEST(LayerDefaults, CompletionIsOneUndoableTransactionWithTheEdit)
{
    // Runs once for a synth and once for a sample, whose 1000 samples at 48 kHz avoid the default
    // length.
    for (auto bare : { bareSynth(), bareSample(1000, 48000.0) })
    {
        const auto original = bare.createCopy();
        juce::UndoManager undoManager;
        ensureLayerProperties(bare, &undoManager, nullptr);
        // Guards that completion added something, so the undo below has work to revert.
        ASSERT_GT(bare.getNumChildren(), 0);

        // A single undo must restore the bare node, which holds only if every completion write
        // shares one transaction.
        undoManager.undo();
        EXPECT_TRUE(bare.isEquivalentTo(original)) << bare.getType().toString();
    }
}

TEST(LayerDefaults, GroupsAndOtherNodesAreLeftAlone)
{
    for (const auto& type : { idSGroup, idSList, idFilter })
    {
        juce::ValueTree node(type);
        node.setProperty(idLabel, "x", nullptr);
        ensureLayerProperties(node, nullptr, nullptr);
        // Groups, the list and a filter node keep only their label and get no children.
        EXPECT_EQ(node.getNumProperties(), 1) << type.toString();
        EXPECT_EQ(node.getNumChildren(), 0) << type.toString();
    }
    // An invalid tree must be accepted without effect.
    ensureLayerProperties(juce::ValueTree(), nullptr, nullptr);
}

TEST(LayerDefaults, UnusableLengthsAndRatesStayFinite)
{
    struct Case
    {
        const char* name;
        juce::var length;
        juce::var sampleRate; // void: missing
        double expectedVisibleMax;
        double expectedMinWidth;
        int expectedActiveMax;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An unusable rate is expected to act like 44100 Hz here, so 44100 samples still give a 1000
    // ms view. An unusable or empty length gives a 0 ms view, a minimum width of 1 and an active
    // range ending at 0.
    const Case cases[] = {
        { "rate missing", 44100, {}, 1000.0, 128.0 / 44100.0, 44100 },
        { "rate 0", 44100, 0.0, 1000.0, 128.0 / 44100.0, 44100 },
        { "rate negative", 44100, -48000.0, 1000.0, 128.0 / 44100.0, 44100 },
        { "rate not a number", 44100, nan, 1000.0, 128.0 / 44100.0, 44100 },
        { "empty audio", 0, 44100.0, 0.0, 1.0, 0 },
        { "negative length", -20, 44100.0, 0.0, 1.0, 0 },
        { "length not a number", nan, 44100.0, 0.0, 1.0, 0 },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree layer(idSample);
        layer.setProperty(idLen, c.length, nullptr);
        if (! c.sampleRate.isVoid())
            layer.setProperty(idSampleRate, c.sampleRate, nullptr);

        ensureLayerProperties(layer, nullptr, nullptr);

        const auto visible = layer.getChildWithName(idVisRange);
        EXPECT_EQ(number(visible, idMax), c.expectedVisibleMax) << c.name;
        EXPECT_EQ(number(visible, idMinWidth), c.expectedMinWidth) << c.name;
        EXPECT_EQ(static_cast<int>(layer.getChildWithName(idActRange)[idMax]), c.expectedActiveMax) << c.name;
        // The fallback rate is only used for computing and is never stored on the layer.
        EXPECT_EQ(layer.hasProperty(idSampleRate), ! c.sampleRate.isVoid()) << c.name << ": the rate is not written";
        for (const auto& type : { idEnvVol, idEnvMod, idEnvFilter })
            EXPECT_TRUE(std::isfinite(number(layer.getChildWithName(type).getChildWithName(idVisRange), idMax)));
    }

    // A view whose bounds are not numbers becomes the whole audio.
    auto layer = bareSample();
    // NaN bounds on an existing view are replaced by the whole audio, 0..1000 ms for the default
    // sample.
    setRange(layer, idVisRange, nan, nan);
    ensureLayerProperties(layer, nullptr, nullptr);
    EXPECT_EQ(number(layer.getChildWithName(idVisRange), idMin), 0.0);
    EXPECT_EQ(number(layer.getChildWithName(idVisRange), idMax), 1000.0);
}

TEST(LayerDefaults, AnEnvelopeWithoutPointsIsRebuiltInPlace)
{
    auto layer = bareSynth();
    juce::ValueTree volume(idEnvVol);
    volume.setProperty(idLoopStart, 1, nullptr);
    layer.appendChild(volume, nullptr);

    ensureLayerProperties(layer, nullptr, nullptr);

    // The envelope that has no stages is filled in place, so references to it stay valid and no
    // duplicate child appears.
    EXPECT_EQ(layer.getChildWithName(idEnvVol), volume) << "the same node, not a second one";
    EXPECT_EQ(volume.getChildWithName(idStages).getNumChildren(), 3);
    EXPECT_EQ(static_cast<int>(volume[idLoopStart]), 1) << "its keys are kept";
}
