#pragma once

#include "frame/ProductRanges.h"
#include "frame/StandardRanges.h"
#include "frame/ranges/ParameterRange.h"
#include "frame/ranges/ParameterRangeLog.h"
#include "frame/ranges/ParameterRangePower.h"
#include "frame/ranges/ParameterRangePowerSym.h"

#include <array>

/*  The two range tables of the modulation value classes. Every modulation target code has a value
    class (modulationTargetValueClass, in the generator); the envelope amount range of the class
    holds an envelope's "modfactn", the rule value range a rule's "min" and "max". Class 7 has no
    range (a null entry).

    Inline constants, one of each in the program, built by the functions in ModulationRanges.cpp
    (which read no other global) before the globals of any file that includes this header. Never
    changed after start-up; read from any thread, the audio thread included, without a lock.
*/
namespace modulationranges
{
plvq::ParameterRangePower makeAmountDecibels();
plvq::ParameterRangePower makeAmountOctaves();
plvq::ParameterRangeLog makeSpeedFactor();
plvq::ParameterRange makeAmountPlain();
plvq::ParameterRangePower makeAmountHalfSteps();
plvq::ParameterRangePowerSym makeRuleDecibels();
plvq::ParameterRangeLog makeRuleSpeedFactor();
plvq::ParameterRange makeRulePlain();
} // namespace modulationranges

/** Number of value classes, 0..7. */
constexpr int numModulationValueClasses = 8;

inline const plvq::ParameterRangePower rangeModAmountDecibels = modulationranges::makeAmountDecibels();
inline const plvq::ParameterRangePower rangeModAmountOctaves = modulationranges::makeAmountOctaves();
inline const plvq::ParameterRangeLog rangeModAmountSpeed = modulationranges::makeSpeedFactor();
inline const plvq::ParameterRange rangeModAmountPlain = modulationranges::makeAmountPlain();
inline const plvq::ParameterRangePower rangeModAmountHalfSteps = modulationranges::makeAmountHalfSteps();
inline const plvq::ParameterRangePowerSym rangeModRuleDecibels = modulationranges::makeRuleDecibels();
inline const plvq::ParameterRangeLog rangeModRuleSpeed = modulationranges::makeRuleSpeedFactor();
inline const plvq::ParameterRange rangeModRulePlain = modulationranges::makeRulePlain();

/** The envelope amount range ("modfactn") of each value class. */
inline const std::array<const plvq::ParameterRange*, numModulationValueClasses> envelopeAmountRanges {
    &plvq::rangeZeroToOne,    // 0: no unit, 0..1
    &rangeModAmountDecibels,  // 1: dB 1..60
    &rangeModAmountOctaves,   // 2: oct 0.1..4
    &rangeModAmountSpeed,     // 3: speed factor x 0.125..8
    &plvq::rangePercent,      // 4: % 0..100
    &rangeModAmountPlain,     // 5: no unit, 10..100
    &rangeModAmountHalfSteps, // 6: st 0.1..48
    nullptr,                  // 7: none
};

/** The rule value range ("min", "max") of each value class. At position 0.5 each gives 0, except
    the speed factor of class 3, which gives 1. */
inline const std::array<const plvq::ParameterRange*, numModulationValueClasses> ruleValueRanges {
    &plvq::rangeMinusOneToOne,  // 0: no unit, -1..1
    &rangeModRuleDecibels,      // 1: dB -60..60
    &rangeModOctaves,           // 2: oct -4..4
    &rangeModRuleSpeed,         // 3: speed factor x 0.125..8
    &plvq::rangePercentBipolar, // 4: % -100..100
    &rangeModRulePlain,         // 5: no unit, -100..100
    &rangeModPitch,             // 6: st -48..48
    nullptr,                    // 7: none
};
