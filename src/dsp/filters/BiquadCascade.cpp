#include "dsp/filters/BiquadCascade.h"

#include "dsp/filters/BiquadCascadeWavefront.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plvq
{
namespace
{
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
            runRamp<1>(section, states, channels, rampSamples, rampEnds);
        else if (numChannels == 2)
            runRamp<2>(section, states, channels, rampSamples, rampEnds);
        else
            skipSection(section, rampSamples, rampEnds);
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
