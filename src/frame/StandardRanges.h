#pragma once

#include "frame/ranges/ParameterRange.h"
#include "frame/ranges/ParameterRangeEvenInt.h"
#include "frame/ranges/ParameterRangeInt.h"
#include "frame/ranges/ParameterRangeMidiNote.h"
#include "frame/ranges/ParameterRangeOnOff.h"
#include "frame/ranges/ParameterRangePower.h"

/*  The 15 standard ranges for values that recur across the library and the product.

    Inline constants: one of each in the program, built (by the functions in StandardRanges.cpp,
    which read no other global) before the globals of any file that includes this header. They are
    never changed after start-up, so any thread, the audio thread included, may read them without a
    lock. Users take a range's address and pass it on as a plvq::ParameterRange pointer.
*/
namespace plvq
{
namespace standardranges
{
ParameterRangeOnOff makeOnOff();
ParameterRange makeZeroToOne();
ParameterRange makeMinusOneToOne();
ParameterRange makePercent();
ParameterRange makePercentBipolar();
ParameterRange makePercent200();
ParameterRange makeFilterGain();
ParameterRangePower makeFilterBandwidth();
ParameterRange makeFilterSlope();
ParameterRangeInt makeFilterPoles();
ParameterRangeEvenInt makeFilterPolesEven();
ParameterRange makeViewGain();
ParameterRangeInt makeMidiChannel();
ParameterRange makeCents();
ParameterRangeMidiNote makeMidiNote();
} // namespace standardranges

inline const ParameterRangeOnOff rangeOnOff = standardranges::makeOnOff();
inline const ParameterRange rangeZeroToOne = standardranges::makeZeroToOne();
inline const ParameterRange rangeMinusOneToOne = standardranges::makeMinusOneToOne();
inline const ParameterRange rangePercent = standardranges::makePercent();
inline const ParameterRange rangePercentBipolar = standardranges::makePercentBipolar();
inline const ParameterRange rangePercent200 = standardranges::makePercent200();
inline const ParameterRange rangeFilterGain = standardranges::makeFilterGain();
inline const ParameterRangePower rangeFilterBandwidth = standardranges::makeFilterBandwidth();
inline const ParameterRange rangeFilterSlope = standardranges::makeFilterSlope();
inline const ParameterRangeInt rangeFilterPoles = standardranges::makeFilterPoles();
inline const ParameterRangeEvenInt rangeFilterPolesEven = standardranges::makeFilterPolesEven();
inline const ParameterRange rangeViewGain = standardranges::makeViewGain();
inline const ParameterRangeInt rangeMidiChannel = standardranges::makeMidiChannel();
inline const ParameterRange rangeCents = standardranges::makeCents();
inline const ParameterRangeMidiNote rangeMidiNote = standardranges::makeMidiNote();
} // namespace plvq
