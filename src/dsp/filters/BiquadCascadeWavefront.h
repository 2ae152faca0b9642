#pragma once

#include "dsp/filters/BiquadCascade.h"

namespace plvq
{
/** Runs a few biquad sections with fixed coefficients in series over a block in one pass.

    Section by section, each sample waits for the feedback of the one before it (multiply,
    subtract), so one section alone leaves most of the pipeline idle. Here the sections
    of a group work on the block together, section g skewSamples × g steps behind section 0, so
    their recursions are independent and overlap; section g reads its input from the buffer,
    where section g − 1 wrote it. Pairs of recursions share one two-lane vector operation
    (BiquadCascadeLanes): sections 2u and 2u + 1 of a mono block. On a stereo block the two
    channels of a section fill the vector, and the sections run one at a time.

    Each section performs the arithmetic of a pass of its own on the same values, so the output
    and the states are bit for bit those of running the sections one after another.

    Threads: the caller's (the audio thread for a filter's cascade); nothing allocates.
*/
class BiquadCascadeWavefront
{
public:
    /** Steps between neighbouring sections of one channel: more than the hand-over through the
        buffer (round, store, load, widen, multiply, four additions: ~30 cycles) divided by the
        ~6 cycles of one feedback step, so that the hand-over never stalls. */
    static constexpr int skewSamples = 8;

    /** Largest groups: four sections in two vectors on one channel (six would spill the states
        out of the 16 vector registers); one section on two channels. */
    static constexpr int maxGroupSizeOneChannel = 4;
    static constexpr int maxGroupSizeTwoChannels = 1;

    /** A section of the group: its coefficients and its state on each channel. */
    struct Member
    {
        const BiquadCascade::Coefficients* coefficients = nullptr;
        BiquadCascade::State* states[BiquadCascade::maxChannels] = {};
    };

    static int getMaxGroupSize(int numChannels) noexcept
    {
        return numChannels == 1 ? maxGroupSizeOneChannel : maxGroupSizeTwoChannels;
    }

    /** Runs members[0] .. members[count − 1] in series over n samples of 1 or 2 channels, in
        place. count is 1 to getMaxGroupSize (numChannels). */
    static void run(const Member* members, int count, float* const* channels, int numChannels, int n) noexcept;
    static void run(const Member* members, int count, double* const* channels, int numChannels, int n) noexcept;
};
} // namespace plvq
