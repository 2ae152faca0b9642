#pragma once

namespace plvq
{
/** The volume envelope's level (0..1) as an amplitude: the quintic
    0.13886917 x - 0.54234707 x^2 + 2.373033 x^3 - 3.2364821 x^4 + 2.266927 x^5, which maps 0 to 0
    and 1 to 1 and gives 0.0990 (about -20 dB) at 0.5. Evaluated in float in one fixed grouping so
    that every render variant gets the same bits. Any thread.
*/
struct AmplitudeCurve
{
    static float apply (float x) noexcept
    {
        const float xx = x * x;
        return ((2.266927f * x - 3.2364821f) * xx + (2.373033f * x - 0.54234707f)) * xx + 0.13886917f * x;
    }

    /** In place over 4 * ceil(numSamples / 4) entries, four at a time: the row needs that much room
        (the work rows keep 8 floats of padding). */
    static void applyToRow (float* row, int numSamples) noexcept
    {
        const int rounded = (numSamples + 3) & ~3;
        for (int i = 0; i < rounded; i += 4)
        {
            row[i] = apply (row[i]);
            row[i + 1] = apply (row[i + 1]);
            row[i + 2] = apply (row[i + 2]);
            row[i + 3] = apply (row[i + 3]);
        }
    }
};
} // namespace plvq
