/*
 * Reads `juce::var` property values as numbers and converts a layer's stored units into the units
 * its sound uses. Every conversion first removes NaN through `notNaN` or `clampToRange` and then
 * clamps, so the results stay finite. `readInt` and `readBool` build on `readNumber`. The
 * functions keep no state.
 */
#include "generator/layers/LayerConversions.h"

#include "frame/ProductRanges.h"
#include "sound/modulation/FastExp2.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plvq
{
namespace layerconversion
{
    namespace
    {
        /** value, or fallback when it is NaN; infinities stay for the caller's clamp. */
        double notNaN (double value, double fallback) noexcept
        {
            return std::isnan (value) ? fallback : value;
        }

        /** Limits value to the span of range (whichever way it runs); NaN counts as 0. */
        float clampToRange (double value, const ParameterRange& range) noexcept
        {
            return range.clampValue (notNaN (value, 0.0));
        }
    } // namespace

    double readNumber (const juce::var& value) noexcept
    {
        // Ints and bools go through var's double conversion, so `true` reads as 1.0.
        if (value.isDouble() || value.isInt() || value.isBool())
            return static_cast<double> (value);
        // An int64 is cast to `juce::int64` first, so the whole 64-bit value reaches the double.
        if (value.isInt64())
            return static_cast<double> (static_cast<juce::int64> (value));
        if (value.isString())
            return value.toString().getDoubleValue();
        return 0.0;
    }

    int readInt (const juce::var& value, int fallback) noexcept
    {
        // Ints and bools need no range check, so they skip the double round trip.
        if (value.isInt() || value.isBool())
            return static_cast<int> (value);

        const double number = readNumber (value);
        if (std::isnan (number))
            return fallback;

        constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
        constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());
        // The value is clamped to the int range before the cast, so 1e12 and +infinity both give
        // `INT_MAX`, while 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int> (std::clamp (number, lowest, highest));
    }

    bool readBool (const juce::var& value) noexcept
    {
        // Texts use var's own bool conversion rather than the numeric parse.
        if (value.isString())
            return static_cast<bool> (value);

        const double number = readNumber (value);
        // NaN compares unequal to 0, hence the explicit check that makes it read as false.
        return number != 0.0 && ! std::isnan (number);
    }

    float gainFromDecibels (double decibels) noexcept
    {
        // 0.1660964 is log2(10) / 20, so exp2 of dB times it gives 10^(dB/20).
        return fastExp2 (clampToRange (decibels, rangeLayerGain) * 0.1660964f);
    }

    float pitchRatioFromHalfSteps (double halfSteps) noexcept
    {
        const auto limited = std::clamp (notNaN (halfSteps, 0.0), -maxTransposeHalfSteps, maxTransposeHalfSteps);
        // 0.083333336f is 1/12 in float, so one octave (12 half steps) is an exponent of 1.
        return std::exp2 (static_cast<float> (limited) * 0.083333336f);
    }

    float panFromPercent (double percent) noexcept
    {
        const auto limited = std::clamp (notNaN (percent, 0.0), -100.0, 100.0);
        // The second clamp keeps float rounding of the product inside -1..+1.
        return std::clamp (static_cast<float> (limited) * 0.01f, -1.0f, 1.0f);
    }

    double synthFrequencyHz (float referencePitchHz, double oscPitch, double pitchFineCents) noexcept
    {
        const float reference = std::isnan (referencePitchHz)
                                    ? minReferencePitchHz
                                    : std::clamp (referencePitchHz, minReferencePitchHz, maxReferencePitchHz);

        // Inputs are limited first so that the float sum below stays finite; the sum is then
        // limited, which leaves every offset within the limit exactly as the formula gives it.
        constexpr double noteLimit = 69.0 + 2.0 * maxTransposeHalfSteps;
        // The inputs are clamped at twice the offset limit (note ±309, cents ±24000), so one input
        // can still cancel the other. Note 200 with -10000 cents gives 200 - 100 - 69 = 31 half
        // steps.
        constexpr double centsLimit = 100.0 * 2.0 * maxTransposeHalfSteps;
        const auto note = static_cast<float> (std::clamp (notNaN (oscPitch, 0.0), -noteLimit, noteLimit));
        const auto cents = static_cast<float> (std::clamp (notNaN (pitchFineCents, 0.0), -centsLimit, centsLimit));

        const float offset = cents * 0.01f + note - 69.0f;
        constexpr auto offsetLimit = static_cast<float> (maxTransposeHalfSteps);
        // Note 309 with 0 cents gives an offset of 240, which is held to 120, so the result is ref
        // × 1024.
        const float limitedOffset = std::clamp (offset, -offsetLimit, offsetLimit);

        return static_cast<double> (reference * std::exp2 (limitedOffset * 0.083333336f));
    }

    int oscTypeFromValue (int code) noexcept
    {
        // Codes outside 0..6 become 0.
        return code >= 0 && code <= 6 ? code : 0;
    }

    double usableSampleRate (double rate) noexcept
    {
        // NaN, infinity, 0 and negative rates all become 44100.
        return std::isfinite (rate) && rate > 0.0 ? rate : defaultSampleRate;
    }

    double framesToMs (double frames, double sampleRate) noexcept
    {
        return frames * 1000.0 / usableSampleRate (sampleRate);
    }

    double fadeLengthSamples (double ms, double sampleRate) noexcept
    {
        const auto limited = std::clamp (notNaN (ms, 0.0), 0.0, maxFadeMs);
        // The length is first taken as float seconds and then widened: 1 ms gives 0.001f × 44100 ≈
        // 44.1.
        const float seconds = static_cast<float> (limited) * 0.001f;
        return static_cast<double> (seconds) * usableSampleRate (sampleRate);
    }

    Fade fadeInFromMs (double ms, double sampleRate, int activeStart) noexcept
    {
        Fade fade;
        fade.lengthSamples = fadeLengthSamples (ms, sampleRate);
        // `max` with 1 keeps a zero-length fade at slope 1 instead of dividing by zero; 44.1
        // samples give a slope of about 0.0227.
        fade.slope = static_cast<float> (1.0 / std::max (fade.lengthSamples, 1.0));
        fade.position = static_cast<double> (activeStart) + fade.lengthSamples;
        return fade;
    }

    Fade fadeOutFromMs (double ms, double sampleRate, int activeEnd) noexcept
    {
        Fade fade;
        // Truncation makes 1 ms at 44100 Hz 44 samples, not 44.1.
        fade.lengthSamples = std::trunc (fadeLengthSamples (ms, sampleRate));
        fade.slope = static_cast<float> (1.0 / std::max (fade.lengthSamples, 1.0));
        fade.position = static_cast<double> (activeEnd) - fade.lengthSamples;
        return fade;
    }

    std::pair<int, int> activeRangeFromValues (int min, int max, int length) noexcept
    {
        const int end = std::max (length, 0);
        // With min -5, max 900 and length 500 the result is (0, 500); with min 300 and max 100 it
        // is (300, 300).
        const int start = std::clamp (min, 0, end);
        return { start, std::clamp (max, start, end) };
    }

    double maxPeakGainFromPeak (float peak) noexcept
    {
        // Written as a negated comparison so that NaN also takes this branch.
        if (! (peak > 0.0f))
            return -1000.0;

        // 6.0206 is 20·log10(2), so this is 20·log10(peak): a peak of 0.5 gives about -6.02 dB.
        return static_cast<double> (6.0206f * fastLog2 (peak));
    }

    int filterTypeFromValue (int code) noexcept
    {
        return code >= 0 && code <= 8 ? code : 0;
    }

    double finiteOr (double value, double fallback) noexcept
    {
        // NaN and both infinities take the fallback.
        return std::isfinite (value) ? value : fallback;
    }

    std::pair<int, int> envelopeLoopFromValues (int loopStart, int loopEnd) noexcept
    {
        // (3, 3) and (-1, 5) both mean no loop; (0, 2) is kept.
        if (loopStart < 0 || loopEnd <= loopStart)
            return { -1, -1 };

        return { loopStart, loopEnd };
    }

    float levelRuleMinFromPercent (double percent) noexcept
    {
        const auto limited = std::clamp (notNaN (percent, 0.0), 0.0, 100.0);
        // The factor is -0.6 dB per percent, so 100 gives -60 dB.
        return static_cast<float> (limited) * -0.59999996f;
    }

    float pitchRuleBound (double halfSteps) noexcept
    {
        return clampToRange (halfSteps, rangeModPitch);
    }

    float filterRuleBoundOctaves (double octaves) noexcept
    {
        return clampToRange (octaves, rangeModOctaves);
    }

    float filterModBound (double value, int mode, double filterFrequencyHz) noexcept
    {
        // In octave mode the filter frequency is not used.
        if (mode == filterModModeOctaves)
            return filterRuleBoundOctaves (value);

        if (std::isnan (value))
            return 0.0f;

        const auto target = static_cast<float> (std::clamp (value, minModulationHz, maxModulationHz));
        // A reference of 0 is raised to 10 Hz, so the ratio stays finite.
        const auto reference =
            static_cast<float> (std::clamp (notNaN (filterFrequencyHz, 1000.0), minModulationHz, maxModulationHz));
        // At a 1000 Hz reference, a bound of 0 Hz (held to 10 Hz) gives log2(10/1000) ≈ -6.64
        // octaves.
        return fastLog2 (target / reference);
    }
} // namespace layerconversion
} // namespace plvq
