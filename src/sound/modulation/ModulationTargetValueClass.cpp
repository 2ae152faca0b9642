#include "sound/modulation/ModulationTargetValueClass.h"

namespace plvq
{
int modulationTargetValueClass (int targetCode) noexcept
{
    // Entry code - 1 for the codes 1..13; only 1, 2, 3, 4, 5, 9 and 13 read it, the other codes
    // between fall through to class 0.
    static constexpr int classOfCode[] = { 1, 6, 2, 2, 1, 1, 1, 1, 5, 1, 1, 1, 7 };

    switch (targetCode)
    {
        case 1: case 2: case 3: case 4: case 5: case 9: case 13:
            return classOfCode[targetCode - 1];
        default:
            break;
    }

    if (targetCode >= 100 && targetCode <= 399)
        return 3;

    if (targetCode >= 400 && targetCode <= 699)
        return 4;

    return 0;
}
} // namespace plvq
