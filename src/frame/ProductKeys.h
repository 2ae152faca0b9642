#pragma once

#include <juce_core/juce_core.h>

/*  The product's keys: the 78 node types, property names and editor commands of the data tree
    that belong to the product rather than to the library layer (those are in LibraryKeys.h).

    Named "id" followed by the words of the text. Inline constants, one of each in the program,
    built before the globals of any file that includes this header; never changed after start-up
    and read from any thread. Identifiers with the same text compare equal.

    Keys marked legacy are read only when a stored state of an older version is brought up to date.
*/

// Detector ("trig") and the output and recording settings of "params".
inline const juce::Identifier idTrig { "trig" };
inline const juce::Identifier idEvents { "events" };
inline const juce::Identifier idPreTrigSignal { "pretrigsignal" };
inline const juce::Identifier idTriggerAlgorithm { "triggeralgorithm" };
inline const juce::Identifier idPlaybackEvents { "playbackevents" };
inline const juce::Identifier idDispValueRange { "dispvaluerange" };
inline const juce::Identifier idDispTimeRange { "disptimerange" };
inline const juce::Identifier idPlaybackMode { "playbackmode" }; ///< legacy; also dropped from saved detector presets
inline const juce::Identifier idPoly { "poly" };
inline const juce::Identifier idThresholdMin { "thresholdmin" };
inline const juce::Identifier idThresholdMax { "thresholdmax" };
inline const juce::Identifier idHoldTime { "holdtime" };
inline const juce::Identifier idMod1 { "mod1" };
inline const juce::Identifier idMod2 { "mod2" };
inline const juce::Identifier idMod1Name { "mod1name" };
inline const juce::Identifier idMod2Name { "mod2name" };
inline const juce::Identifier idRecInput { "recinput" };
inline const juce::Identifier idRecPreroll { "recpreroll" };
inline const juce::Identifier idRecPostroll { "recpostroll" };
inline const juce::Identifier idRecCountLim { "reccountlim" };
inline const juce::Identifier idRecLabel { "reclabel" };
inline const juce::Identifier idMidiNoteLow { "midinotelow" };
inline const juce::Identifier idMidiNoteHigh { "midinotehigh" };
inline const juce::Identifier idRetrigLev { "retriglev" };
inline const juce::Identifier idHysteresis { "hysteresis" };

// Layer list and generator ("sampler"). The key "sampler" is declared twice: the second
// constant is read only when a stored state of an older version is brought up to date.
inline const juce::Identifier idSampler { "sampler" };
inline const juce::Identifier idSamplerLegacy { "sampler" };
inline const juce::Identifier idSList { "slist" };
inline const juce::Identifier idSample { "sample" };
inline const juce::Identifier idSGroup { "sgroup" };
inline const juce::Identifier idWvZoom { "wvzoom" };
inline const juce::Identifier idSGroupMode { "sgroupmode" };
inline const juce::Identifier idSampleNotFound { "samplenotfound" };
inline const juce::Identifier idSynth1 { "synth1" };
inline const juce::Identifier idLevelMod { "levelmod" };
inline const juce::Identifier idDynamics { "dynamics" };
inline const juce::Identifier idPitchModMin { "pitchmodmin" };
inline const juce::Identifier idPitchModMax { "pitchmodmax" };
inline const juce::Identifier idPitchModRand { "pitchmodrand" };
inline const juce::Identifier idPitchModSource { "pitchmodsource" };
inline const juce::Identifier idFiltModMin { "filtmodmin" };
inline const juce::Identifier idFiltModMax { "filtmodmax" };
inline const juce::Identifier idFilterModRand { "filtermodrand" };
inline const juce::Identifier idFilterModMode { "filtermodmode" };
inline const juce::Identifier idFilterModSource { "filtermodsource" };
inline const juce::Identifier idOutFiltType { "outfilttype" }; ///< legacy
inline const juce::Identifier idOutFilBw { "outfilbw" }; ///< legacy
inline const juce::Identifier idOutFilReso { "outfilreso" }; ///< legacy
inline const juce::Identifier idXFade { "xfade" };
inline const juce::Identifier idTriggerWeight { "triggerWeight" };
inline const juce::Identifier idFadeInTime { "fadeintime" };
inline const juce::Identifier idFadeOutTime { "fadeouttime" };
inline const juce::Identifier idActRange { "actrange" };

// Stored sample data, detector lock and editor state.
inline const juce::Identifier idSOverview { "soverview" };
inline const juce::Identifier idStorage { "storage" };
inline const juce::Identifier idStorLoc { "storloc" };
inline const juce::Identifier idData { "data" };
inline const juce::Identifier idDryWetMode { "dryWetMode" };
inline const juce::Identifier idDetectionLock { "detectionlock" };
inline const juce::Identifier idTimeGrid { "timegrid" };
inline const juce::Identifier idDetectorPreset { "detectorpreset" };
inline const juce::Identifier idShowEnvNumbers { "showenvnumbers" };
inline const juce::Identifier idShowRefEnv { "showrefenv" };
inline const juce::Identifier idSoundEditTab { "soundedittab" };

// User-wide settings (keys of "globalparams").
inline const juce::Identifier idSelectSamplesOnLoad { "selectsamplesonload" };
inline const juce::Identifier idPresetSwitchTails { "presetswitchtails" };
inline const juce::Identifier idDefaultStorage { "defaultstorage" };
inline const juce::Identifier idSampleChooserPath { "samplechooserpath" };
inline const juce::Identifier idSampleChooserAutoplay { "samplechooserautoplay" };
inline const juce::Identifier idSampleRangeInSmp { "samplerangeinsmp" };

// Editor commands (children of "guievents") handled by the product's processor.
inline const juce::Identifier idTdMouseDown { "tdmousedown" };
inline const juce::Identifier idTdMouseUp { "tdmouseup" };
inline const juce::Identifier idSListPreview { "slistpreview" };
inline const juce::Identifier idExportSample { "exportsample" };
inline const juce::Identifier idPreviewSample { "previewsample" };
inline const juce::Identifier idCropIntSample { "cropintsample" };
inline const juce::Identifier idMixdownToMonoSample { "mixdowntomonosample" };
inline const juce::Identifier idLoadDetectorPreset { "loaddetectorpreset" };
inline const juce::Identifier idSaveDetectorPreset { "savedetectorpreset" };
/// Written by the processor onto a handled "exportsample", "loadprogram" or "loaddetectorpreset"
/// node: whether the file was written or loaded.
inline const juce::Identifier idSucceeded { "succeeded" };

// Layer modulation node and the older layout's shared visible-range lock (read by the upgrade
// of older states).
inline const juce::Identifier idModList { "modlist" };
inline const juce::Identifier idVRangeLock { "vrangelock" }; ///< legacy

// User modulation rules: "modrule" children of a layer's "modlist" ("target", "min" and "max" are
// library keys).
inline const juce::Identifier idModRule { "modrule" };
inline const juce::Identifier idSource { "source" };
inline const juce::Identifier idRange { "range" };

// Layer nodes ("sample", "synth1") and group nodes ("sgroup") of the layer list: keys not named above.
inline const juce::Identifier idLabel { "label" };
inline const juce::Identifier idCollapsed { "collapsed" };
inline const juce::Identifier idPan { "pan" };
inline const juce::Identifier idPhaseInv { "phaseinv" };
inline const juce::Identifier idLen { "len" };
inline const juce::Identifier idNumChannels { "numchannels" };
inline const juce::Identifier idMaxPeakGain { "maxpeakgain" };
inline const juce::Identifier idOscPitch { "oscpitch" };
inline const juce::Identifier idPitchFine { "pitchfine" };
inline const juce::Identifier idOscType { "osctype" };
