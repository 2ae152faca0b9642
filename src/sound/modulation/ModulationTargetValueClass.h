#pragma once

/*  The value class of a modulation target code: which envelope amount range and which rule value
    range (the tables in frame/ModulationRanges.h) hold the values aimed at that target.

        class 0  no unit (every code not listed below, target 0 "none" included)
        class 1  dB          gain (1), filter gain (5)
        class 2  octaves     filter frequency (3), filter bandwidth (4)
        class 3  speed factor of an envelope section (100..399)
        class 4  percent     level offset of an envelope point (400..699)
        class 5  no unit, -100..100: panorama (9)
        class 6  half steps  pitch (2)
        class 7  no range    code 13, which no menu offers

    Any thread.
*/
namespace plvq
{
int modulationTargetValueClass (int targetCode) noexcept;
} // namespace plvq
