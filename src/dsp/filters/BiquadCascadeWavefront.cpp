#include "dsp/filters/BiquadCascadeWavefront.h"

#include "dsp/filters/BiquadCascadeLanes.h"

#include <algorithm>
#include <cstddef>

namespace plvq
{
namespace
{
using Coefficients = BiquadCascade::Coefficients;
using State = BiquadCascade::State;
using Lanes = BiquadCascadeLanes;

/** One recursion of the group, a section on one channel: at step i it filters data[i − delay]. */
template <typename Sample>
struct Lane
{
    Coefficients c;
    State s;
    Sample* data = nullptr;
    int delay = 0;
};

/** The section's coefficients and state with lane p in lane 0 and lane q in lane 1. */
struct Unit
{
    Lanes a1, a2, b0, b1, b2, x1, x2, y1, y2;

    template <typename Sample>
    void pack(const Lane<Sample>& p, const Lane<Sample>& q) noexcept
    {
        a1 = { p.c.a1, q.c.a1 };
        a2 = { p.c.a2, q.c.a2 };
        b0 = { p.c.b0, q.c.b0 };
        b1 = { p.c.b1, q.c.b1 };
        b2 = { p.c.b2, q.c.b2 };
        x1 = { p.s.x1, q.s.x1 };
        x2 = { p.s.x2, q.s.x2 };
        y1 = { p.s.y1, q.s.y1 };
        y2 = { p.s.y2, q.s.y2 };
    }

    template <typename Sample>
    void unpack(Lane<Sample>& p, Lane<Sample>& q) const noexcept
    {
        p.s = { x1.lane0(), x2.lane0(), y1.lane0(), y2.lane0() };
        q.s = { x1.lane1(), x2.lane1(), y1.lane1(), y2.lane1() };
    }

    /** BiquadCascade::tick, lane by lane, in the same order. */
    Lanes tick(Lanes x) noexcept
    {
        const Lanes y = b0 * x + b1 * x1 + b2 * x2 - a2 * y2 - a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

/** Step i of the schedule in scalar code: every lane whose sample lies in the block takes it.
    Fills and drains the wavefront. */
template <int numLanes, typename Sample>
void scalarStep(Lane<Sample>* lane, int i, int n) noexcept
{
    for (int l = 0; l < numLanes; ++l)
    {
        const int k = i - lane[l].delay;
        if (k >= 0 && k < n)
            lane[l].data[k] =
                static_cast<Sample>(BiquadCascade::tick(lane[l].c, lane[l].s, static_cast<double>(lane[l].data[k])));
    }
}

/** One channel: lanes 2u and 2u + 1 (sections 2u and 2u + 1, skewSamples apart) share unit u;
    a last odd lane runs in scalar code in the same loop. Section g + 1 reads what section g
    wrote to the buffer skewSamples steps before. */
template <int numUnits, int numSingles, typename Sample>
void runOneChannel(Lane<Sample>* lanes, int n) noexcept
{
    constexpr int numLanes = 2 * numUnits + numSingles;
    constexpr int span = (numLanes - 1) * BiquadCascadeWavefront::skewSamples;

    // A local copy that nothing else can reach, so that the states stay in registers.
    Lane<Sample> lane[static_cast<size_t>(numLanes)];
    std::copy(lanes, lanes + numLanes, lane);

    if (span >= n)
    {
        for (int i = 0; i < n + span; ++i)
            scalarStep<numLanes>(lane, i, n);
    }
    else
    {
        for (int i = 0; i < span; ++i)
            scalarStep<numLanes>(lane, i, n);

        Unit unit[static_cast<size_t>(numUnits > 0 ? numUnits : 1)];
        for (int u = 0; u < numUnits; ++u)
            unit[u].pack(lane[2 * u], lane[2 * u + 1]);

        for (int i = span; i < n; ++i)
        {
            for (int u = 0; u < numUnits; ++u)
            {
                Sample* p = lane[2 * u].data + (i - lane[2 * u].delay);
                Sample* q = lane[2 * u + 1].data + (i - lane[2 * u + 1].delay);
                unit[u].tick(Lanes::load(p, q)).store(p, q);
            }

            for (int l = 2 * numUnits; l < numLanes; ++l)
            {
                Sample& v = lane[l].data[i - lane[l].delay];
                v = static_cast<Sample>(BiquadCascade::tick(lane[l].c, lane[l].s, static_cast<double>(v)));
            }
        }

        for (int u = 0; u < numUnits; ++u)
            unit[u].unpack(lane[2 * u], lane[2 * u + 1]);

        for (int i = n; i < n + span; ++i)
            scalarStep<numLanes>(lane, i, n);
    }

    std::copy(lane, lane + numLanes, lanes);
}

/** Two channels: one section with the channels in the lanes of one unit. On two channels a
    vector operation already carries two recursions; running two sections together measured no
    faster (22.7 against 22.1 ns per frame for eight sections), so sections go one at a time. */
template <typename Sample>
void runTwoChannels(Lane<Sample>* lanes, int n) noexcept
{
    Unit unit;
    unit.pack(lanes[0], lanes[1]);
    Sample* const left = lanes[0].data;
    Sample* const right = lanes[1].data;

    for (int i = 0; i < n; ++i)
        unit.tick(Lanes::load(left + i, right + i)).store(left + i, right + i);

    unit.unpack(lanes[0], lanes[1]);
}

template <typename Sample>
void runGroup(const BiquadCascadeWavefront::Member* members, int count, Sample* const* channels, int numChannels,
              int n) noexcept
{
    constexpr int maxLanes = BiquadCascadeWavefront::maxGroupSizeOneChannel;
    static_assert(maxLanes >= 2 * BiquadCascadeWavefront::maxGroupSizeTwoChannels, "room for every lane");
    Lane<Sample> lane[maxLanes];
    int numLanes = 0;

    // One channel: section g is lane g. Two channels: section g is lanes 2g and 2g + 1.
    for (int g = 0; g < count; ++g)
        for (int ch = 0; ch < numChannels; ++ch)
            lane[numLanes++] = { *members[g].coefficients, *members[g].states[ch], channels[ch],
                                 g * BiquadCascadeWavefront::skewSamples };

    if (numChannels == 1)
    {
        switch (count)
        {
            case 1: runOneChannel<0, 1>(lane, n); break;
            case 2: runOneChannel<1, 0>(lane, n); break;
            case 3: runOneChannel<1, 1>(lane, n); break;
            default: runOneChannel<2, 0>(lane, n); break;
        }
    }
    else
    {
        runTwoChannels(lane, n);
    }

    for (int g = 0, l = 0; g < count; ++g)
        for (int ch = 0; ch < numChannels; ++ch)
            *members[g].states[ch] = lane[l++].s;
}
} // namespace

void BiquadCascadeWavefront::run(const Member* members, int count, float* const* channels, int numChannels,
                                 int n) noexcept
{
    runGroup(members, count, channels, numChannels, n);
}

void BiquadCascadeWavefront::run(const Member* members, int count, double* const* channels, int numChannels,
                                 int n) noexcept
{
    runGroup(members, count, channels, numChannels, n);
}
} // namespace plvq
