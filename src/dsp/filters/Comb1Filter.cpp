#include "dsp/filters/Comb1Filter.h"

#include "dsp/filters/FastPowerOfTwo.h"

#include <cmath>

namespace plvq
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double log2Of10Over20 = 0.16609640474437; // log2(10) / 20: dB to a power of two
} // namespace

double Comb1Filter::shownGainDb() const noexcept
{
    return clampParameter(gainDb, -maxGainDb, maxGainDb, 0.0);
}

void Comb1Filter::calcCoefficients()
{
    const auto exponent = static_cast<float>(shownGainDb() * log2Of10Over20);
    const auto a = static_cast<double>(fastPowerOfTwo(exponent));

    const double feedback = (1.0 - a) / (1.0 + a);
    if (feedback != feedbackRamp.target)
        feedbackRamp.setTarget(feedback);

    double delay = getMaxDelaySamples();
    if (frequencyHz > 0.0) // false for NaN too
        delay = sampleRate / (2.0 * frequencyHz);

    // Below 1 sample (beyond the Nyquist frequency) or beyond the rings: the nearest delay that
    // the comb can make. Growing the rings is prepare's job, off the audio thread.
    delay = std::clamp(delay, 1.0, getMaxDelaySamples());

    if (delay != delayRamp.target)
        delayRamp.setTarget(delay);
}

double Comb1Filter::processSample(int channel, double x) noexcept
{
    if (channel < 0 || channel >= numChannels)
        return x;

    const double f = feedbackRamp.current;
    const double delayed = readDelayed(channel, delayRamp.current);
    const double y = x + f * delayed;

    // Negative feedback: recursive comb (peaks); otherwise feed-forward (notches).
    writeAndAdvance(channel, f < 0.0 ? y : x);
    delayRamp.advance();

    return f < 0.0 ? y * (1.0 - f) : y / (1.0 + f);
}

double Comb1Filter::exactResponseDb(double phi, double f) noexcept
{
    const double c = std::cos(phi);

    if (f <= 0.0)
    {
        const double arg = 1.0 + f * f - 2.0 * f * c;
        return arg > 0.0 ? -10.0 * std::log10(arg) + 20.0 * std::log10(1.0 + std::abs(f)) : -200.0;
    }

    const double arg = 1.0 + f * f + 2.0 * f * c;
    return arg > 0.0 ? 10.0 * std::log10(arg) - 20.0 * std::log10(1.0 + f) : -200.0;
}

template <typename Write>
void Comb1Filter::walkResponse(const std::vector<float>& frequencies, double neighbourLimit, Write&& write) const
{
    const size_t n = frequencies.size();
    if (n == 0)
        return;

    const double delay = delayRamp.target;
    const double feedback = feedbackRamp.target;
    const double gain = shownGainDb();

    const auto phaseAt = [&](size_t i)
    { return static_cast<double>(static_cast<float>(2.0 * pi * frequencies[i] * delay / sampleRate)); };

    // The extremes sit at the multiples of π: 0 dB at the even ones, the gain at the odd ones.
    double extremeMultiple = n > 1 ? std::ceil(phaseAt(1) / pi) : 0.0;
    bool sparse = false;

    double previous = 0.0;
    double phase = phaseAt(0);

    for (size_t i = 0; i < n; ++i)
    {
        // Read the next phase before write() may overwrite this entry (in-place use).
        const bool last = i + 1 == n;
        const double next = last ? phase : phaseAt(i + 1);

        if (i > 0 && phase - previous > neighbourLimit)
            sparse = true;

        if (sparse || last)
        {
            write(i, gain, true);
        }
        else
        {
            // An extreme that the points have passed by more than half a period was missed;
            // move on to the one they are approaching.
            while (phase - extremeMultiple * pi > 0.5 * pi)
                extremeMultiple += 1.0;

            const double extreme = extremeMultiple * pi;
            const double distance = std::abs(phase - extreme);

            // Nearest to the extreme of the three (on a tie with the point before, this one).
            if (i > 0 && distance <= std::abs(previous - extreme) && distance < std::abs(next - extreme))
            {
                const bool odd = std::fmod(extremeMultiple, 2.0) != 0.0;
                write(i, odd ? gain : 0.0, false);
                extremeMultiple += 1.0;
            }
            else
            {
                write(i, exactResponseDb(phase, feedback), false);
            }
        }

        previous = phase;
        phase = next;
    }
}

void Comb1Filter::getMagnitudeResponse(std::vector<float>& values) const
{
    walkResponse(values, 0.5 * pi,
                 [&values](size_t i, double db, bool) { values[i] = static_cast<float>(db); });
}

void Comb1Filter::getMagnitudeResponseRange(std::vector<float>& values,
                                            std::vector<std::pair<float, float>>& ranges) const
{
    const auto gain = static_cast<float>(shownGainDb());
    const std::pair<float, float> envelope { std::min(0.0f, gain), std::max(0.0f, gain) };

    walkResponse(values, 0.75 * pi,
                 [&](size_t i, double db, bool sparse)
                 {
                     if (i < ranges.size())
                         ranges[i] = sparse ? envelope : std::pair<float, float> { static_cast<float>(db),
                                                                                   static_cast<float>(db) };
                 });

    getMagnitudeResponse(values);
}
} // namespace plvq
