/*
 * Pins each product key's text, one by one and in a fixed order, including mixed-case texts such
 * as triggerWeight and dryWetMode. It also checks that the legacy sampler key equals the current
 * one, and that a listed set of library keys uses none of a listed set of product texts.
 */
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"

#include <gtest/gtest.h>

#include <set>

TEST(KeyTables, ProductKeysInOrder)
{
    // Pointers to the global Identifier objects; each one pairs with the text at the same index
    // below.
    const juce::Identifier* keys[] = {
        &idTrig, &idEvents, &idPreTrigSignal, &idTriggerAlgorithm, &idPlaybackEvents, &idDispValueRange,
        &idDispTimeRange, &idPlaybackMode, &idPoly, &idThresholdMin, &idThresholdMax, &idHoldTime, &idMod1,
        &idMod2, &idMod1Name, &idMod2Name, &idRecInput, &idRecPreroll, &idRecPostroll, &idRecCountLim, &idRecLabel,
        &idMidiNoteLow, &idMidiNoteHigh, &idRetrigLev, &idHysteresis, &idSampler, &idSamplerLegacy, &idSList,
        &idSample, &idSGroup, &idWvZoom, &idSGroupMode, &idSampleNotFound, &idSynth1, &idLevelMod, &idDynamics,
        &idPitchModMin, &idPitchModMax, &idPitchModRand, &idPitchModSource, &idFiltModMin, &idFiltModMax,
        &idFilterModRand, &idFilterModMode, &idFilterModSource, &idOutFiltType, &idOutFilBw, &idOutFilReso,
        &idXFade, &idTriggerWeight, &idFadeInTime, &idFadeOutTime, &idActRange, &idSOverview, &idStorage,
        &idStorLoc, &idData, &idDryWetMode, &idDetectionLock, &idTimeGrid, &idDetectorPreset, &idShowEnvNumbers,
        &idShowRefEnv, &idSoundEditTab, &idSelectSamplesOnLoad, &idPresetSwitchTails, &idDefaultStorage,
        &idSampleChooserPath, &idSampleChooserAutoplay, &idTdMouseDown, &idTdMouseUp, &idSListPreview,
        &idExportSample, &idPreviewSample, &idCropIntSample, &idMixdownToMonoSample, &idLoadDetectorPreset,
        &idSaveDetectorPreset, &idSucceeded,
    };
    // Texts are case-sensitive, so "triggerWeight" and "dryWetMode" keep their capitals, and
    // "sampler" appears twice because two keys share it.
    const char* texts[] = {
        "trig", "events", "pretrigsignal", "triggeralgorithm", "playbackevents", "dispvaluerange", "disptimerange",
        "playbackmode", "poly", "thresholdmin", "thresholdmax", "holdtime", "mod1", "mod2", "mod1name", "mod2name",
        "recinput", "recpreroll", "recpostroll", "reccountlim", "reclabel", "midinotelow", "midinotehigh",
        "retriglev", "hysteresis", "sampler", "sampler", "slist", "sample", "sgroup", "wvzoom", "sgroupmode",
        "samplenotfound", "synth1", "levelmod", "dynamics", "pitchmodmin", "pitchmodmax", "pitchmodrand",
        "pitchmodsource", "filtmodmin", "filtmodmax", "filtermodrand", "filtermodmode", "filtermodsource",
        "outfilttype", "outfilbw", "outfilreso", "xfade", "triggerWeight", "fadeintime", "fadeouttime", "actrange",
        "soverview", "storage", "storloc", "data", "dryWetMode", "detectionlock", "timegrid", "detectorpreset",
        "showenvnumbers", "showrefenv", "soundedittab", "selectsamplesonload", "presetswitchtails", "defaultstorage",
        "samplechooserpath", "samplechooserautoplay", "tdmousedown", "tdmouseup", "slistpreview", "exportsample",
        "previewsample", "cropintsample", "mixdowntomonosample", "loaddetectorpreset", "savedetectorpreset",
        "succeeded",
    };
    // Both arrays must stay at 79 entries, so adding a key means adding its text at the same
    // index, or the build stops here.
    static_assert(std::size(keys) == 79 && std::size(texts) == 79);

    // Comparing the whole list by index also catches a key moved to another position.
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(keys[i]->toString(), juce::String(texts[i])) << "key " << i;
}

TEST(KeyTables, TheTwoSamplerKeysAreOneKey)
{
    // Two distinct Identifier objects compare equal because they hold the same text.
    EXPECT_EQ(idSampler, idSamplerLegacy);
    EXPECT_EQ(idSamplerLegacy, juce::Identifier("sampler"));
    // They are separate variables, not one name aliasing the other.
    EXPECT_NE(&idSampler, &idSamplerLegacy);
}

TEST(KeyTables, LibraryKeysDoNotRepeatProductKeys)
{
    // The two tables are meant to be used side by side; a text in both would make two names for one key.
    const std::set<juce::String> product { "trig",     "sampler",     "slist",       "detectionlock",
                                           "poly",     "xfade",       "dynamics",    "defaultstorage",
                                           "storage",  "samplenotfound", "dryWetMode", "soverview" };
    // Only the listed keys are checked, so a new library key is covered only once it is added
    // here.
    const juce::Identifier* library[] = { &plvq::idPluginData, &plvq::idParams,  &plvq::idEq,    &plvq::idFilter,
                                          &plvq::idFreq,       &plvq::idBypass,  &plvq::idPitch, &plvq::idSelected,
                                          &plvq::idTimestamp,  &plvq::idVersion, &plvq::idVd };
    // count on a std::set is 0 or 1, so any shared text fails once.
    for (const auto* key : library)
        EXPECT_EQ(product.count(key->toString()), 0u) << key->toString();
}
