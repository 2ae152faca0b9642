#pragma once

#include <juce_core/juce_core.h>

#include <array>

/*  The editor's colour keys and the names of the colour-scheme file format: the root and entry
    element names, the five attribute names, then the 54 colour keys in the order of the built-in
    table (ui/toolkit/ColourScheme.cpp). Inline constants, one of each in the program, built before
    the globals of any file that includes this header; never changed after start-up, read from any
    thread. Named "id" followed by the words of the text; "bandwithfilldisabled" keeps the spelling
    stored in existing scheme files.
*/
namespace plvq
{
// Scheme file format. The reader ignores element names; the attributes carry the entries.
inline const juce::Identifier idColorScheme { "colorscheme" };
inline const juce::Identifier idColor { "color" };
inline const juce::Identifier idId { "id" };
inline const juce::Identifier idR { "r" };
inline const juce::Identifier idG { "g" };
inline const juce::Identifier idB { "b" };
inline const juce::Identifier idA { "a" };

// Displays and their handles.
inline const juce::Identifier idDispBackground { "dispbackground" };
inline const juce::Identifier idDispRuler { "dispruler" };
inline const juce::Identifier idDispSignal { "dispsignal" };
inline const juce::Identifier idDispZebraStripe { "dispzebrastripe" };
inline const juce::Identifier idDispHintText { "disphinttext" };
inline const juce::Identifier idHandle { "handle" };
inline const juce::Identifier idBandwidthFill { "bandwidthfill" };
inline const juce::Identifier idBandwithFillDisabled { "bandwithfilldisabled" };
inline const juce::Identifier idMouseGuideBackground { "mouseguidebackground" };
inline const juce::Identifier idMouseGuideForeground { "mouseguideforeground" };
inline const juce::Identifier idScrollbarRail { "scrollbarrail" };
inline const juce::Identifier idScrollbarHandle { "scrollbarhandle" };
inline const juce::Identifier idScrollbarHandleSelected { "scrollbarhandleselected" };
inline const juce::Identifier idScrollbarInternal { "scrollbarinternal" };

// Backgrounds, texts and selection.
inline const juce::Identifier idBackgroundBottommost { "backgroundbottommost" };
inline const juce::Identifier idBackgroundBottom { "backgroundbottom" };
inline const juce::Identifier idBackgroundMiddle { "backgroundmiddle" };
inline const juce::Identifier idBackgroundTop { "backgroundtop" };
inline const juce::Identifier idBackgroundTopmost { "backgroundtopmost" };
inline const juce::Identifier idTextMain { "textmain" };
inline const juce::Identifier idButtonContent { "buttoncontent" };
inline const juce::Identifier idTextTitle { "texttitle" };
inline const juce::Identifier idSelectionMain { "selectionmain" };
inline const juce::Identifier idSelectionDisabled { "selectiondisabled" };
inline const juce::Identifier idSelectionList { "selectionlist" };
inline const juce::Identifier idCalloutOutline { "calloutoutline" };
inline const juce::Identifier idSliderHandleArea { "sliderhandlearea" };
inline const juce::Identifier idDisplayDragRect { "displaydragrect" };
inline const juce::Identifier idDisplayDragRectFrame { "displaydragrectframe" };
inline const juce::Identifier idPresetText { "presettext" };
inline const juce::Identifier idPresetBackground { "presetbackground" };
inline const juce::Identifier idTooltipText { "tooltiptext" };
inline const juce::Identifier idTooltipBackground { "tooltipbackground" };

// Trigger display, waveform and analyser.
inline const juce::Identifier idThresholdFlag { "thresholdflag" };
inline const juce::Identifier idThresholdText { "thresholdtext" };
inline const juce::Identifier idXFadeArea { "xfadearea" };
inline const juce::Identifier idDynamicLevelLines { "dynamiclevellines" };
inline const juce::Identifier idOutsideThresholdArea { "outsidethresholdarea" };
inline const juce::Identifier idHysteresisArea { "hysteresisarea" };
inline const juce::Identifier idHysteresisText { "hysteresistext" };
inline const juce::Identifier idTriggerMarker { "triggermarker" };
inline const juce::Identifier idTriggerMarkerRetrigger { "triggermarkerretrigger" };
inline const juce::Identifier idTriggerFill { "triggerfill" };
inline const juce::Identifier idWaveformFill { "waveformfill" };
inline const juce::Identifier idWaveformFillInactive { "waveformfillinactive" };
inline const juce::Identifier idWaveformBackgroundInactive { "waveformbackgroundinactive" };
inline const juce::Identifier idWaveformFadeFill { "waveformfadefill" };
inline const juce::Identifier idTriggerListHighlight { "triggerlisthighlight" };
inline const juce::Identifier idFftPre { "fftpre" };
inline const juce::Identifier idFftPost { "fftpost" };
inline const juce::Identifier idTriggerSignal { "triggersignal" };
inline const juce::Identifier idFilterSum { "filtersum" };

// Popups.
inline const juce::Identifier idPopupBackground { "popupbackground" };
inline const juce::Identifier idPopupText { "popuptext" };

/** The 54 colour keys in table order. */
inline const std::array<const juce::Identifier*, 54> colourKeys {
    &idDispBackground,       &idDispRuler,
    &idDispSignal,           &idDispZebraStripe,
    &idDispHintText,         &idHandle,
    &idBandwidthFill,        &idBandwithFillDisabled,
    &idMouseGuideBackground, &idMouseGuideForeground,
    &idScrollbarRail,        &idScrollbarHandle,
    &idScrollbarHandleSelected, &idScrollbarInternal,
    &idBackgroundBottommost, &idBackgroundBottom,
    &idBackgroundMiddle,     &idBackgroundTop,
    &idBackgroundTopmost,    &idTextMain,
    &idButtonContent,        &idTextTitle,
    &idSelectionMain,        &idSelectionDisabled,
    &idSelectionList,        &idCalloutOutline,
    &idSliderHandleArea,     &idDisplayDragRect,
    &idDisplayDragRectFrame, &idPresetText,
    &idPresetBackground,     &idTooltipText,
    &idTooltipBackground,    &idThresholdFlag,
    &idThresholdText,        &idXFadeArea,
    &idDynamicLevelLines,    &idOutsideThresholdArea,
    &idHysteresisArea,       &idHysteresisText,
    &idTriggerMarker,        &idTriggerMarkerRetrigger,
    &idTriggerFill,          &idWaveformFill,
    &idWaveformFillInactive, &idWaveformBackgroundInactive,
    &idWaveformFadeFill,     &idTriggerListHighlight,
    &idFftPre,               &idFftPost,
    &idTriggerSignal,        &idFilterSum,
    &idPopupBackground,      &idPopupText,
};
} // namespace plvq
