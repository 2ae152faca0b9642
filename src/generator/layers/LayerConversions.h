#pragma once

#include <juce_core/juce_core.h>

#include <utility>

namespace plvq
{
/*  The conversions from a layer's stored properties (dB, half steps, percent, ms, Hz, cents) into
    the units its sound uses (linear factors, frequency ratios, -1..+1, samples, octaves). The
    sample pool's tree listener reads each changed property, passes it through one of these and
    writes the result into the layer's sound.

    Stored values are outside input (presets, hand-made states), so every function gives a finite
    result: a value that is not a finite number reads as the property's missing value, and finite
    values keep the exact single-precision formula up to the limit stated with each function,
    where they are clamped. Pure functions; any thread; no allocation.
*/
namespace layerconversion
{
    //==============================================================================
    // Reading property values: numbers whatever their stored type, a missing property as 0.

    /** A property value as a number: ints, bools, doubles and numeric texts; 0 for anything else.
        May be NaN or infinite (a stored double or a text such as "1e999"). */
    double readNumber (const juce::var& value) noexcept;

    /** A property value as an int, truncated toward zero. juce::var's own conversion casts a double
        straight to int, which is undefined for NaN and beyond the int range: NaN reads as
        fallback, other values as the nearest int. */
    int readInt (const juce::var& value, int fallback = 0) noexcept;

    /** A property value as a bool: a number other than 0 (texts "true" and "false" as written). */
    bool readBool (const juce::var& value) noexcept;

    //==============================================================================
    // Level, pitch and pan of both layer types.

    /** "gain" (dB) as the sound's linear gain: fastExp2 ((float) dB * 0.1660964f), the dB held to
        the range the editor's gain knob sets (rangeLayerGain, -60 .. +36 dB) whatever wrote the
        tree: a state's "gain" of 600 would make a factor of 1e30. -6.0 gives 0.50119, 0 gives
        exactly 1. NaN counts as 0 dB. */
    float gainFromDecibels (double decibels) noexcept;

    /** The largest transposition in half steps either way, for a sample layer's "pitch" and a synth
        layer's note offset. Ten octaves, far beyond the editor's -12..12 plus modulation: std::exp2
        would reach 0 below -1788 half steps (a voice with increment 0 never ends) and infinity
        above 1536. */
    constexpr double maxTransposeHalfSteps = 120.0;

    /** A sample layer's "pitch" (half steps) as the sound's frequency ratio:
        exp2f ((float) halfSteps * 0.083333336f). 12 gives exactly 2. NaN counts as 0. */
    float pitchRatioFromHalfSteps (double halfSteps) noexcept;

    /** "pan" (percent, -100 full left .. +100 full right) as the sound's pan, (float) pan * 0.01f,
        limited to the table's -1..+1. NaN counts as the centre. */
    float panFromPercent (double percent) noexcept;

    /** Reference pitch bounds (Hz) as the processor base keeps "tuning". */
    constexpr float minReferencePitchHz = 400.0f;
    constexpr float maxReferencePitchHz = 500.0f;

    /** A synth layer's "oscpitch" (MIDI note) and "pitchfine" (cents) as its oscillator frequency:
        (double) (ref * exp2f (((float) cents * 0.01f + (float) note - 69) * 0.083333336f)), all in
        single precision. Note 69 with 0 cents gives ref; 57 gives ref / 2. A reference outside
        400..500 Hz is limited to it (NaN gives 400, as the processor base does); NaN note or cents
        count as 0; the note offset from 69 is limited to +-maxTransposeHalfSteps. */
    double synthFrequencyHz (float referencePitchHz, double oscPitch, double pitchFineCents) noexcept;

    /** "osctype" 0..6 (sine, triangle, saw, square, pink, white, brown noise); another code has no
        oscillator to play and reads as 0, a sine. */
    int oscTypeFromValue (int code) noexcept;

    //==============================================================================
    // Sample fades and the active range (positions in samples of the sample's own audio).

    /** Longest fade in ms: one hour, far beyond any sample, and small enough that the lengths in
        samples stay exact whole numbers in a double at any sample rate a file can state. */
    constexpr double maxFadeMs = 3600000.0;

    /** The rate that a sample without a usable "samplerate" is read at. */
    constexpr double defaultSampleRate = 44100.0;

    /** rate when it is a finite number above 0, else 44100. */
    double usableSampleRate (double rate) noexcept;

    /** frames in ms at the rate (read as usableSampleRate), as frames x 1000 / rate: the one
        rounding for every writer of a layer's views, so that a view one of them cut to the
        sample's length is not cut by the last bit again by another, at the next load. */
    double framesToMs (double frames, double sampleRate) noexcept;

    /** A fade's length in samples (fractional for the fade-in, whole for the fade-out),
        its slope 1 / max (length, 1), and the position where it ends (fade-in) or starts
        (fade-out). */
    struct Fade
    {
        double lengthSamples = 0.0;
        float slope = 1.0f;
        double position = 0.0;
    };

    /** The single-precision length in seconds, (float) ms * 0.001f, widened and multiplied by the
        rate. ms is limited to 0..maxFadeMs (NaN counts as 0); the rate as usableSampleRate. */
    double fadeLengthSamples (double ms, double sampleRate) noexcept;

    /** "fadeintime" (ms): length kept fractional; position = activeStart + length. 1 ms at 44100 Hz
        gives 44.1 samples. */
    Fade fadeInFromMs (double ms, double sampleRate, int activeStart) noexcept;

    /** "fadeouttime" (ms): length truncated toward zero; position = activeEnd - length. 1 ms at
        44100 Hz gives 44 samples; 0.01 ms gives 0 and a slope of 1. */
    Fade fadeOutFromMs (double ms, double sampleRate, int activeEnd) noexcept;

    /** "actrange" "min" and "max" as the active range: start in 0..length, end in start..length.
        A negative length counts as 0. */
    std::pair<int, int> activeRangeFromValues (int min, int max, int length) noexcept;

    /** The layer's "maxpeakgain" in dB from the largest absolute sample value of the active range:
        -1000 for 0 or below (or NaN), else (double) (6.0206f * fastLog2 (peak)). */
    double maxPeakGainFromPeak (float peak) noexcept;

    //==============================================================================
    // Child nodes: "filter", envelopes and the fixed modulations of "modlist".

    /** Layer filter type codes 0 (none) .. 8 (comb); another code reads as 0, no filter. */
    int filterTypeFromValue (int code) noexcept;

    /** A "filter" number ("freq", "gain", "bw", "poles"), or fallback when it is not finite (the
        filters themselves limit finite values to what they can design). */
    double finiteOr (double value, double fallback) noexcept;

    /** An envelope's ("loopstart", "loopend"): (-1, -1), no loop, when the end is not after the
        start or the start is negative. */
    std::pair<int, int> envelopeLoopFromValues (int loopStart, int loopEnd) noexcept;

    /** "levelmod" (percent, 0..100: at 100 the hit level moves the gain over 60 dB) as the level
        rule's min in dB: (float) percent * -0.59999996f. 50 gives -30, 0 gives 0. Limited to
        0..100; NaN counts as 0. */
    float levelRuleMinFromPercent (double percent) noexcept;

    /** "pitchmodmin", "pitchmodmax" or "pitchmodrand" (half steps) as a pitch rule bound, limited
        to the pitch rule range -48..48 as the rules of "modlist" are; NaN counts as 0. */
    float pitchRuleBound (double halfSteps) noexcept;

    /** "filtermodrand", or "filtmodmin" / "filtmodmax" in octave mode, as a filter-frequency rule
        bound, limited to the octave rule range -4..4; NaN counts as 0. */
    float filterRuleBoundOctaves (double octaves) noexcept;

    /** "filtermodmode" 1: bounds are octaves; any other mode: hertz. */
    constexpr int filterModModeOctaves = 1;

    /** The hertz range of the modulation page's filter knobs in absolute mode. */
    constexpr double minModulationHz = 10.0;
    constexpr double maxModulationHz = 30000.0;

    /** "filtmodmin" or "filtmodmax" as a rule bound in octaves: in octave mode as
        filterRuleBoundOctaves; otherwise value is a frequency in Hz and the bound is
        fastLog2 ((float) value / (float) filterFrequencyHz), its distance from the filter's
        frequency. In hertz mode both frequencies are limited to 10..30000 Hz, so a missing filter
        (frequency 0) no longer gives an infinite ratio; a filter frequency that is not a number
        counts as 1000 Hz, a bound that is not a number as 0 octaves. At 1000 Hz, 2000 gives about
        1 octave and 500 about -1. */
    float filterModBound (double value, int mode, double filterFrequencyHz) noexcept;
} // namespace layerconversion
} // namespace plvq
