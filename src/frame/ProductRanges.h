#pragma once

#include "frame/ranges/ParameterRange.h"
#include "frame/ranges/ParameterRangePan.h"
#include "frame/ranges/ParameterRangePower.h"
#include "frame/ranges/ParameterRangePowerSym.h"
#include "frame/ranges/ParameterRangeStrings.h"

/*  The value ranges of the product's settings (detector, layers, output and editor choices).

    Inline constants, one of each in the program, built by the functions in ProductRanges.cpp
    (which read no other global) before the globals of any file that includes this header. Never
    changed after start-up; read from any thread, the audio thread included, without a lock.
    A range without a stored default has default 0, which widgets clamp into the range.
*/
namespace productranges
{
plvq::ParameterRangeStrings makeAnalyzerDecay();
plvq::ParameterRangeStrings makeAnalyzerResolution();
plvq::ParameterRange makeTriggerLevel();
plvq::ParameterRange makeDisplayTime();
plvq::ParameterRangePower makeHoldTime();
plvq::ParameterRange makeRetrigLevel();
plvq::ParameterRange makeHysteresis();
plvq::ParameterRange makeLayerGain();
plvq::ParameterRange makeTuning();
plvq::ParameterRangePan makePan();
plvq::ParameterRangePower makeFadeTime();
plvq::ParameterRangePower makeOutputLevel();
plvq::ParameterRangePowerSym makeModPitch();
plvq::ParameterRangePowerSym makeModOctaves();
plvq::ParameterRangeStrings makeDefaultStorage();
plvq::ParameterRangeStrings makeFastPrecise();
} // namespace productranges

inline const plvq::ParameterRangeStrings rangeAnalyzerDecay = productranges::makeAnalyzerDecay();
inline const plvq::ParameterRangeStrings rangeAnalyzerResolution = productranges::makeAnalyzerResolution();
inline const plvq::ParameterRange rangeTriggerLevel = productranges::makeTriggerLevel();
inline const plvq::ParameterRange rangeDisplayTime = productranges::makeDisplayTime();
inline const plvq::ParameterRangePower rangeHoldTime = productranges::makeHoldTime();
/** Runs downwards, from 40 dB ("off") at the start to 1 dB at the end. */
inline const plvq::ParameterRange rangeRetrigLevel = productranges::makeRetrigLevel();
inline const plvq::ParameterRange rangeHysteresis = productranges::makeHysteresis();
inline const plvq::ParameterRange rangeLayerGain = productranges::makeLayerGain();
inline const plvq::ParameterRange rangeTuning = productranges::makeTuning();
inline const plvq::ParameterRangePan rangePan = productranges::makePan();
inline const plvq::ParameterRangePower rangeFadeTime = productranges::makeFadeTime();
/** The output mix treats a level at or below this range's start (-80 dB, "off") as silence. */
inline const plvq::ParameterRangePower rangeOutputLevel = productranges::makeOutputLevel();
inline const plvq::ParameterRangePowerSym rangeModPitch = productranges::makeModPitch();
inline const plvq::ParameterRangePowerSym rangeModOctaves = productranges::makeModOctaves();
inline const plvq::ParameterRangeStrings rangeDefaultStorage = productranges::makeDefaultStorage();
inline const plvq::ParameterRangeStrings rangeFastPrecise = productranges::makeFastPrecise();
