#pragma once

#include <juce_core/juce_core.h>

/*  The library-wide key table: node types, property names and editor commands of the data tree
    that the library layer and the product share. The product's own keys are in ProductKeys.h.

    Each constant is named "id" followed by the words of its text. The constants are inline, so
    there is one of each in the program and every file that includes this header sees it built
    before its own globals (no order-of-initialisation hazard across files). They are never
    changed after start-up and may be read from any thread. Two identifiers with the same text
    compare equal, wherever they were made.
*/
namespace plvq
{
// The root and the nodes the processor base builds.
inline const juce::Identifier idPluginData { "plugindata" };
inline const juce::Identifier idGuiEvents { "guievents" };
inline const juce::Identifier idParams { "params" };
inline const juce::Identifier idGlobalParams { "globalparams" };

// Keys of "params" written by the base, the block frame and the state code.
inline const juce::Identifier idWrapperType { "wrappertype" };
inline const juce::Identifier idPresetDesc { "presetdesc" };
inline const juce::Identifier idProgName { "progname" };
inline const juce::Identifier idSampleRate { "samplerate" };
inline const juce::Identifier idNumInCh { "numinch" };
inline const juce::Identifier idNumOutCh { "numoutch" };
inline const juce::Identifier idEditorsOpen { "editorsopen" };
inline const juce::Identifier idTimestamp { "timestamp" };
inline const juce::Identifier idPresetUndoTimestamp { "presetundotimestamp" };

// User-wide settings, keys of "globalparams".
inline const juce::Identifier idTooltips { "tooltips" };
inline const juce::Identifier idGuiScale { "guiscale" };
inline const juce::Identifier idTuning { "tuning" };
inline const juce::Identifier idGuiColorScheme { "guicolorscheme" };
inline const juce::Identifier idGuiRate { "guirate" };
inline const juce::Identifier idInitPresetCreated { "initpresetcreated" };
inline const juce::Identifier idLastExportFolder { "lastexportfolder" };

// Editor commands (children of "guievents") and their arguments.
inline const juce::Identifier idLoadProgram { "loadprogram" };
inline const juce::Identifier idExportProgram { "exportprogram" };
inline const juce::Identifier idFilePath { "filepath" };
inline const juce::Identifier idMidiPresetChange { "midipresetchange" };
inline const juce::Identifier idMakePresetPortable { "makepresetportable" };
inline const juce::Identifier idVal { "val" };

// State chunk: removed nodes and properties, and the stamps on the root.
inline const juce::Identifier idValRanges { "valranges" };
inline const juce::Identifier idStringTables { "stringtables" };
inline const juce::Identifier idVd { "vd" }; ///< run-time display data of a node
inline const juce::Identifier idMagic { "magic" };
inline const juce::Identifier idVersion { "version" };
inline const juce::Identifier idPluginVersion { "pluginversion" };

// Input equaliser and analysers ("eq").
inline const juce::Identifier idEq { "eq" };
inline const juce::Identifier idFreqRange { "freqrange" };
inline const juce::Identifier idGainRange { "gainrange" };
inline const juce::Identifier idFilters { "filters" };
inline const juce::Identifier idFilter { "filter" };
inline const juce::Identifier idAnlzDataPre { "anlzdatapre" };
inline const juce::Identifier idAnlzDataPost { "anlzdatapost" };
inline const juce::Identifier idListen { "listen" };
inline const juce::Identifier idVisible { "visible" };
inline const juce::Identifier idAnalyzerPreEnabled { "analyzerpreenabled" };
inline const juce::Identifier idAnalyzerPostEnabled { "analyzerpostenabled" };
inline const juce::Identifier idAnalyzerResolution { "analyzerresolution" };
inline const juce::Identifier idAnalyzerDecay { "analyzerdecay" };
inline const juce::Identifier idFilterGainRange { "filtergainrange" };

// View ranges ("freqrange", "gainrange", "visrange" and the trigger display's ranges).
inline const juce::Identifier idMin { "min" };
inline const juce::Identifier idMax { "max" };
inline const juce::Identifier idMinWidth { "minwidth" };

// The private node through which a multi-tree widget adapter binds its widget.
inline const juce::Identifier idProxy { "proxy" };

// Keys of a "filter" band.
inline const juce::Identifier idType { "type" };
inline const juce::Identifier idEnabled { "enabled" };
inline const juce::Identifier idFreq { "freq" };
inline const juce::Identifier idGain { "gain" };
inline const juce::Identifier idBw { "bw" };
inline const juce::Identifier idQ { "q" };
inline const juce::Identifier idPoles { "poles" };
inline const juce::Identifier idSlope { "slope" };
inline const juce::Identifier idSelected { "selected" };

// Keys bound to host parameters and other shared settings.
inline const juce::Identifier idLevelDry { "leveldry" };
inline const juce::Identifier idLevelWet { "levelwet" };
inline const juce::Identifier idDryWet { "drywet" };
inline const juce::Identifier idBypass { "bypass" };
inline const juce::Identifier idMidiCh { "midich" };
inline const juce::Identifier idPitch { "pitch" };

// Sample overview channels and the envelope editors' visible span.
inline const juce::Identifier idCh0 { "ch0" };
inline const juce::Identifier idCh1 { "ch1" };
inline const juce::Identifier idVisRange { "visrange" };
inline const juce::Identifier idEnvVisRange { "envvisrange" };

// Envelope trees of a layer ("envvol", "envmod", "envfilter"), their "stages" and each "stage".
// "target" is also the target id of a modulation rule.
inline const juce::Identifier idEnvVol { "envvol" };
inline const juce::Identifier idEnvMod { "envmod" };
inline const juce::Identifier idEnvFilter { "envfilter" };
inline const juce::Identifier idStages { "stages" };
inline const juce::Identifier idStage { "stage" };
inline const juce::Identifier idLoopStart { "loopstart" };
inline const juce::Identifier idLoopEnd { "loopend" };
inline const juce::Identifier idLoopIsSustain { "loopissustain" };
inline const juce::Identifier idPitchTrack { "pitchtrack" };
inline const juce::Identifier idTarget { "target" };
inline const juce::Identifier idModFactN { "modfactn" };
inline const juce::Identifier idPol { "pol" };
inline const juce::Identifier idDuration { "duration" };
inline const juce::Identifier idC1x { "c1x" };
inline const juce::Identifier idC1y { "c1y" };
inline const juce::Identifier idC2x { "c2x" };
inline const juce::Identifier idC2y { "c2y" };
} // namespace plvq
