#include "dsp/filters/BiquadCascade.h"

#include "dsp/filters/BiquadCascadeLanes.h"
#include "dsp/filters/BiquadCascadeWavefront.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plvq
{
namespace
{
using Lanes = BiquadCascadeLanes;

/** The monic polynomial z² + c1·z + c2 of a z-plane root pair; an absent root counts as 0. */
void pairToPolynomial(const FilterSection::RootPair& pair, double& c1, double& c2) noexcept
{
    if (pair.complex)
    {
        c1 = -2.0 * pair.u;
        c2 = pair.u * pair.u + pair.v * pair.v;
        return;
    }

    const double r1 = std::isinf(pair.u) ? 0.0 : pair.u;
    const double r2 = std::isinf(pair.v) ? 0.0 : pair.v;
    c1 = -(r1 + r2);
    c2 = r1 * r2;
}

bool isFinite(const BiquadCascade::Coefficients& c) noexcept
{
    return std::isfinite(c.a1) && std::isfinite(c.a2) && std::isfinite(c.b0) && std::isfinite(c.b1)
           && std::isfinite(c.b2);
}

void addStep(BiquadCascade::Coefficients& c, const BiquadCascade::Coefficients& step) noexcept
{
    c.a1 += step.a1;
    c.a2 += step.a2;
    c.b0 += step.b0;
    c.b1 += step.b1;
    c.b2 += step.b2;
}

/** The value the next section reads: a float buffer holds every section's output as float. */
template <typename Sample>
double asStored(double y) noexcept
{
    return static_cast<double>(static_cast<Sample>(y));
}

bool isPassThrough(const BiquadCascade::Coefficients& c) noexcept
{
    return c.b0 == 1.0 && c.b1 == 0.0 && c.b2 == 0.0 && c.a1 == 0.0 && c.a2 == 0.0;
}

/** One section over the first rampSamples samples of the block, adding the per-sample steps
    after every sample. All channels follow the same trajectory. */
template <int numChannels, typename Sample>
void runRamp(BiquadCascade::Section& section, BiquadCascade::State* const* states, Sample* const* channels,
             int rampSamples, bool rampEnds) noexcept
{
    BiquadCascade::Coefficients c = section.current;
    std::array<BiquadCascade::State, static_cast<size_t>(numChannels)> s;

    for (int ch = 0; ch < numChannels; ++ch)
        s[(size_t) ch] = *states[(size_t) ch];

    for (int i = 0; i < rampSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            channels[(size_t) ch][i] =
                static_cast<Sample>(BiquadCascade::tick(c, s[(size_t) ch], static_cast<double>(channels[(size_t) ch][i])));

        addStep(c, section.step);
    }

    // Repeated additions leave rounding error; the last ramp step lands exactly on the target.
    section.current = rampEnds ? section.target : c;

    for (int ch = 0; ch < numChannels; ++ch)
        *states[(size_t) ch] = s[(size_t) ch];
}

/** One section gliding on two channels, the channels in the two lanes of each vector. The
    coefficients sit in both lanes and take their steps lane by lane, so each lane holds exactly
    the values the scalar loop (runRamp) adds up; the difference equation is BiquadCascade::tick
    in the same order. */
struct GlideUnit
{
    Lanes a1, a2, b0, b1, b2;
    Lanes da1, da2, db0, db1, db2;
    Lanes x1, x2, y1, y2;

    GlideUnit(const BiquadCascade::Section& section, BiquadCascade::State* const* states) noexcept
        : a1(section.current.a1, section.current.a1),
          a2(section.current.a2, section.current.a2),
          b0(section.current.b0, section.current.b0),
          b1(section.current.b1, section.current.b1),
          b2(section.current.b2, section.current.b2),
          da1(section.step.a1, section.step.a1),
          da2(section.step.a2, section.step.a2),
          db0(section.step.b0, section.step.b0),
          db1(section.step.b1, section.step.b1),
          db2(section.step.b2, section.step.b2),
          x1(states[0]->x1, states[1]->x1),
          x2(states[0]->x2, states[1]->x2),
          y1(states[0]->y1, states[1]->y1),
          y2(states[0]->y2, states[1]->y2)
    {
    }

    /** BiquadCascade::tick on both lanes, then one ramp step (addStep). */
    Lanes tick(Lanes x) noexcept
    {
        const Lanes y = b0 * x + b1 * x1 + b2 * x2 - a2 * y2 - a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        a1 = a1 + da1;
        a2 = a2 + da2;
        b0 = b0 + db0;
        b1 = b1 + db1;
        b2 = b2 + db2;
        return y;
    }

    void finish(BiquadCascade::Section& section, BiquadCascade::State* const* states, bool rampEnds) const noexcept
    {
        section.current =
            rampEnds ? section.target : BiquadCascade::Coefficients { a1.lane0(), a2.lane0(), b0.lane0(), b1.lane0(), b2.lane0() };
        *states[0] = { x1.lane0(), x2.lane0(), y1.lane0(), y2.lane0() };
        *states[1] = { x1.lane1(), x2.lane1(), y1.lane1(), y2.lane1() };
    }
};

/** What the next section reads of an output the buffer holds as Sample. */
inline Lanes asStoredLanes(Lanes y, float*) noexcept { return y.roundedToFloat(); }
inline Lanes asStoredLanes(Lanes y, double*) noexcept { return y; }

/** runRamp<2> for one section, vectorised across the channels. */
template <typename Sample>
void runRampTwoChannels(BiquadCascade::Section& section, BiquadCascade::State* const* states,
                        Sample* const* channels, int rampSamples, bool rampEnds) noexcept
{
    GlideUnit unit(section, states);
    Sample* const left = channels[0];
    Sample* const right = channels[1];

    for (int i = 0; i < rampSamples; ++i)
        unit.tick(Lanes::load(left + i, right + i)).store(left + i, right + i);

    unit.finish(section, states, rampEnds);
}

/** runRamp<2> for sections p and then q, vectorised across the channels, q one sample behind
    p: the two recursions overlap, where one alone waits for its own feedback every sample. q
    takes p's output as the buffer would hand it on (rounded to Sample) straight from the
    register; only q's output is stored. In the loop the coefficients of p and q share vectors
    (p in lane 0, q in lane 1), so one addition steps both, and each is copied into both lanes
    where it multiplies: states, coefficients and products then fit the 16 vector registers
    (a vector per coefficient and section spilled to the stack). Bit for bit two passes of
    runRamp<2>. */
template <typename Sample>
void runRampPairTwoChannels(BiquadCascade::Section& sectionP, BiquadCascade::State* const* statesP,
                            BiquadCascade::Section& sectionQ, BiquadCascade::State* const* statesQ,
                            Sample* const* channels, int rampSamples, bool rampEnds) noexcept
{
    Sample* const left = channels[0];
    Sample* const right = channels[1];
    const auto& p = sectionP.current;
    const auto& q = sectionQ.current;
    const auto& dp = sectionP.step;
    const auto& dq = sectionQ.step;

    Lanes a1(p.a1, q.a1), a2(p.a2, q.a2), b0(p.b0, q.b0), b1(p.b1, q.b1), b2(p.b2, q.b2);
    Lanes px1(statesP[0]->x1, statesP[1]->x1), px2(statesP[0]->x2, statesP[1]->x2),
        py1(statesP[0]->y1, statesP[1]->y1), py2(statesP[0]->y2, statesP[1]->y2);
    Lanes qx1(statesQ[0]->x1, statesQ[1]->x1), qx2(statesQ[0]->x2, statesQ[1]->x2),
        qy1(statesQ[0]->y1, statesQ[1]->y1), qy2(statesQ[0]->y2, statesQ[1]->y2);

    const auto tickP = [&](Lanes x) noexcept
    {
        const Lanes y = b0.broadcastLane0() * x + b1.broadcastLane0() * px1 + b2.broadcastLane0() * px2
                        - a2.broadcastLane0() * py2 - a1.broadcastLane0() * py1;
        px2 = px1;
        px1 = x;
        py2 = py1;
        py1 = y;
        return y;
    };

    const auto tickQ = [&](Lanes x) noexcept
    {
        const Lanes y = b0.broadcastLane1() * x + b1.broadcastLane1() * qx1 + b2.broadcastLane1() * qx2
                        - a2.broadcastLane1() * qy2 - a1.broadcastLane1() * qy1;
        qx2 = qx1;
        qx1 = x;
        qy2 = qy1;
        qy1 = y;
        return y;
    };

    // Adding -0 leaves every value as it is (also a zero's sign), so a lane that takes no step
    // gets -0 as its step.
    const auto step = [&](const Lanes& d1, const Lanes& d2, const Lanes& d3, const Lanes& d4, const Lanes& d5) noexcept
    {
        a1 = a1 + d1;
        a2 = a2 + d2;
        b0 = b0 + d3;
        b1 = b1 + d4;
        b2 = b2 + d5;
    };

    // p alone on the first sample.
    Lanes fromP = asStoredLanes(tickP(Lanes::load(left, right)), left);
    step({ dp.a1, -0.0 }, { dp.a2, -0.0 }, { dp.b0, -0.0 }, { dp.b1, -0.0 }, { dp.b2, -0.0 });

    // p on sample i, q on sample i - 1.
    const Lanes da1(dp.a1, dq.a1), da2(dp.a2, dq.a2), db0(dp.b0, dq.b0), db1(dp.b1, dq.b1), db2(dp.b2, dq.b2);

    for (int i = 1; i < rampSamples; ++i)
    {
        const Lanes yp = tickP(Lanes::load(left + i, right + i));
        tickQ(fromP).store(left + i - 1, right + i - 1);
        fromP = asStoredLanes(yp, left);
        step(da1, da2, db0, db1, db2);
    }

    // q alone on the last sample.
    tickQ(fromP).store(left + rampSamples - 1, right + rampSamples - 1);
    step({ -0.0, dq.a1 }, { -0.0, dq.a2 }, { -0.0, dq.b0 }, { -0.0, dq.b1 }, { -0.0, dq.b2 });

    // Repeated additions leave rounding error; the last ramp step lands exactly on the target.
    sectionP.current = rampEnds ? sectionP.target
                                : BiquadCascade::Coefficients { a1.lane0(), a2.lane0(), b0.lane0(), b1.lane0(), b2.lane0() };
    sectionQ.current = rampEnds ? sectionQ.target
                                : BiquadCascade::Coefficients { a1.lane1(), a2.lane1(), b0.lane1(), b1.lane1(), b2.lane1() };
    *statesP[0] = { px1.lane0(), px2.lane0(), py1.lane0(), py2.lane0() };
    *statesP[1] = { px1.lane1(), px2.lane1(), py1.lane1(), py2.lane1() };
    *statesQ[0] = { qx1.lane0(), qx2.lane0(), qy1.lane0(), qy2.lane0() };
    *statesQ[1] = { qx1.lane1(), qx2.lane1(), qy1.lane1(), qy2.lane1() };
}

/** A block without channels still moves the ramp along. */
void skipSection(BiquadCascade::Section& section, int rampSamples, bool rampEnds) noexcept
{
    for (int i = 0; i < rampSamples; ++i)
        addStep(section.current, section.step);

    if (rampEnds)
        section.current = section.target;
}
} // namespace

BiquadCascade::BiquadCascade()
    : sectionBlock(std::make_unique<SectionBlock>()), stateBlock(std::make_unique<StateBlock>())
{
}

BiquadCascade::~BiquadCascade() = default;

void BiquadCascade::setSections(const FilterSection* sections, int n, int offset) noexcept
{
    n = std::max(0, n);
    offset = std::clamp(offset, 0, maxSections);

    for (int i = 0; i < n; ++i)
    {
        const int k = offset + n - 1 - i;

        if (k >= maxSections)
            continue;

        auto& slot = sectionBlock->sections[(size_t) k];
        const auto& digital = sections[i];
        Coefficients target;
        double c1 = 0.0, c2 = 0.0;
        pairToPolynomial(digital.poles, target.a1, target.a2);
        pairToPolynomial(digital.zeros, c1, c2);
        target.b0 = digital.gain;
        target.b1 = digital.gain * c1;
        target.b2 = digital.gain * c2;

        // A degenerate design must never reach the audio as NaN: such a section passes through.
        if (!isFinite(target))
            target = Coefficients{};

        slot.target = target;
        slot.step.a1 = (target.a1 - slot.current.a1) * rampStep;
        slot.step.a2 = (target.a2 - slot.current.a2) * rampStep;
        slot.step.b0 = (target.b0 - slot.current.b0) * rampStep;
        slot.step.b1 = (target.b1 - slot.current.b1) * rampStep;
        slot.step.b2 = (target.b2 - slot.current.b2) * rampStep;
    }

    // The slots below offset ramp again too: from where they stand to their own targets, never
    // with the steps of an earlier ramp, which would carry them past the targets at each call.
    for (int k = 0; k < std::min(offset, maxSections); ++k)
    {
        auto& slot = sectionBlock->sections[(size_t) k];
        slot.step.a1 = (slot.target.a1 - slot.current.a1) * rampStep;
        slot.step.a2 = (slot.target.a2 - slot.current.a2) * rampStep;
        slot.step.b0 = (slot.target.b0 - slot.current.b0) * rampStep;
        slot.step.b1 = (slot.target.b1 - slot.current.b1) * rampStep;
        slot.step.b2 = (slot.target.b2 - slot.current.b2) * rampStep;
    }

    numSections = std::min(n + offset, maxSections);
    rampStepsLeft = rampLength;
}

template <typename Sample>
void BiquadCascade::processBlock(Sample* const* channels, int numSamples, int numChannelsIn) noexcept
{
    if (numSamples <= 0 || channels == nullptr)
        return;

    const int numChannels = std::clamp(numChannelsIn, 0, maxChannels);
    const int rampSamples = rampStepsLeft >= 1 ? std::min(numSamples, rampStepsLeft) : 0;
    const bool rampEnds = rampSamples > 0 && rampSamples == rampStepsLeft;
    rampStepsLeft -= rampSamples;

    // Every section ramps over the head of the block, then all run the rest with fixed
    // coefficients: section k still sees exactly the samples it would see in a pass of its own.
    for (int k = 0; k < numSections && rampSamples > 0; ++k)
    {
        auto& section = sectionBlock->sections[(size_t) k];
        State* states[maxChannels] = { &stateBlock->states[0][(size_t) k], &stateBlock->states[1][(size_t) k] };

        if (numChannels == 1)
        {
            runRamp<1>(section, states, channels, rampSamples, rampEnds);
        }
        else if (numChannels == 2 && k + 1 < numSections)
        {
            // Two sections at a time: four sections gliding on two float channels took 10.0 against
            // 13.0 ns per sample one section at a time in scalar code.
            State* nextStates[maxChannels] = { &stateBlock->states[0][(size_t) k + 1],
                                               &stateBlock->states[1][(size_t) k + 1] };
            runRampPairTwoChannels(section, states, sectionBlock->sections[(size_t) k + 1], nextStates, channels,
                                   rampSamples, rampEnds);
            ++k;
        }
        else if (numChannels == 2)
        {
            runRampTwoChannels(section, states, channels, rampSamples, rampEnds);
        }
        else
        {
            skipSection(section, rampSamples, rampEnds);
        }
    }

    if (numChannels == 0 || rampSamples == numSamples)
        return;

    Sample* tail[maxChannels] = { channels[0] + rampSamples, numChannels > 1 ? channels[1] + rampSamples : nullptr };

    if (numChannels == 1)
        processSteady<1>(tail, numSamples - rampSamples);
    else
        processSteady<2>(tail, numSamples - rampSamples);
}

template <int numChannels, typename Sample>
void BiquadCascade::processSteady(Sample* const* channels, int n) noexcept
{
    // A pass-through section (b0 = 1, the rest 0) hands its input on unchanged (x + 0 = x), so it
    // is skipped and only its memory is kept up to date. Designs turn each analog section into a
    // matched section and a correction section, and the correction is pass-through where the
    // match is close enough: two of the four sections of a 4-pole high pass at 60 Hz. Skipping
    // differs from the arithmetic only for a zero input, which keeps its sign (x + 0 would make
    // -0 into +0), and for an infinite or NaN input, which the skipped section does not keep in
    // its memory (0 × inf would).
    int active[maxSections];
    int numActive = 0;

    for (int k = 0; k < numSections; ++k)
        if (!isPassThrough(sectionBlock->sections[(size_t) k].current))
            active[numActive++] = k;

    // The block's last two input samples: the history of skipped sections at the head.
    double inputHistory[maxChannels][2] = {};

    for (int ch = 0; ch < numChannels; ++ch)
    {
        inputHistory[ch][0] = static_cast<double>(channels[ch][n - 1]);
        inputHistory[ch][1] = n > 1 ? static_cast<double>(channels[ch][n - 2]) : 0.0;
    }

    // Groups of nearly equal size, so that no section is left in a group of its own (one
    // recursion alone waits for its feedback every sample).
    const int maxGroup = BiquadCascadeWavefront::getMaxGroupSize(numChannels);
    const int numGroups = (numActive + maxGroup - 1) / maxGroup;

    for (int group = 0, first = 0; group < numGroups; ++group)
    {
        const int size = (numActive - first) / (numGroups - group);
        BiquadCascadeWavefront::Member members[std::max(BiquadCascadeWavefront::maxGroupSizeOneChannel,
                                                        BiquadCascadeWavefront::maxGroupSizeTwoChannels)];

        for (int g = 0; g < size; ++g)
        {
            const auto k = (size_t) active[first + g];
            members[g].coefficients = &sectionBlock->sections[k].current;
            for (int ch = 0; ch < maxChannels; ++ch)
                members[g].states[ch] = &stateBlock->states[(size_t) ch][k];
        }

        BiquadCascadeWavefront::run(members, size, channels, numChannels, n);
        first += size;
    }

    if (numActive == numSections)
        return;

    // A skipped section's last inputs and outputs are the signal entering it: the output of the
    // section before it as the buffer held it, or the block's input at the head.
    for (int ch = 0; ch < numChannels; ++ch)
    {
        double entering[2] = { inputHistory[ch][0], inputHistory[ch][1] };
        auto& states = stateBlock->states[(size_t) ch];

        for (int k = 0; k < numSections; ++k)
        {
            auto& s = states[(size_t) k];

            if (!isPassThrough(sectionBlock->sections[(size_t) k].current))
            {
                entering[0] = asStored<Sample>(s.y1);
                entering[1] = asStored<Sample>(s.y2);
                continue;
            }

            if (n > 1)
            {
                s.x2 = entering[1];
                s.y2 = entering[1];
            }
            else
            {
                s.x2 = s.x1;
                s.y2 = s.y1;
            }

            s.x1 = entering[0];
            s.y1 = entering[0];
        }
    }
}

void BiquadCascade::process(float* const* channels, int numSamples, int numChannels) noexcept
{
    processBlock(channels, numSamples, numChannels);
}

void BiquadCascade::process(double* const* channels, int numSamples, int numChannels) noexcept
{
    processBlock(channels, numSamples, numChannels);
}

double BiquadCascade::processSample(int channel, double x) noexcept
{
    if (channel < 0 || channel >= maxChannels)
        return x;

    auto& states = stateBlock->states[(size_t) channel];

    for (int k = numSections - 1; k >= 0; --k)
        x = tick(sectionBlock->sections[(size_t) k].current, states[(size_t) k], x);

    return x;
}

void BiquadCascade::advanceRamp() noexcept
{
    if (rampStepsLeft < 1)
        return;

    --rampStepsLeft;

    for (int k = 0; k < numSections; ++k)
    {
        auto& section = sectionBlock->sections[(size_t) k];

        if (rampStepsLeft == 0)
            section.current = section.target;
        else
            addStep(section.current, section.step);
    }
}

void BiquadCascade::setRampLength(int samples) noexcept
{
    // A length of 0 or less would make the step 1/0; one sample is the shortest ramp.
    rampLength = std::max(1, samples);
    rampStep = 1.0 / rampLength;
}

void BiquadCascade::reset(int numChannels) noexcept
{
    const int channels = std::clamp(numChannels, 0, maxChannels);

    for (int ch = 0; ch < channels; ++ch)
        for (int k = 0; k < numSections; ++k)
            stateBlock->states[(size_t) ch][(size_t) k] = State{};

    for (int k = 0; k < numSections; ++k)
        sectionBlock->sections[(size_t) k].current = sectionBlock->sections[(size_t) k].target;

    rampStepsLeft = 0;
}
} // namespace plvq
