#pragma once

#include "frame/ranges/ParameterRangeInt.h"
#include "frame/ranges/ParameterRangePower.h"

/*  The three ranges that only the recording tab uses, bound to "reccountlim", "recpreroll" and
    "recpostroll" of "params". Built and shared like the ranges of ProductRanges.h.
*/
namespace recordingranges
{
plvq::ParameterRangeInt makeRecCountLimit();
plvq::ParameterRangePower makeRecPreroll();
plvq::ParameterRangePower makeRecPostroll();
} // namespace recordingranges

inline const plvq::ParameterRangeInt rangeRecCountLimit = recordingranges::makeRecCountLimit();
inline const plvq::ParameterRangePower rangeRecPreroll = recordingranges::makeRecPreroll();
inline const plvq::ParameterRangePower rangeRecPostroll = recordingranges::makeRecPostroll();
