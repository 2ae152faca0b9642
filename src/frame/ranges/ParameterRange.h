#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace plvq
{
/** The value domain of one setting: unit text, bounds, default, value labels and scale marks.

    Maps a value to a normalised position 0..1 and back (linear here; subclasses change the
    shape), turns a value into display text and reads a value from typed text.

    A range is built once (constructor, subclass fields, setScaleMarks, setValueLabel, then
    defaultValue) and is afterwards shared by plain pointer. The const operations change nothing,
    take no lock and may be called from any thread; convertTo0to1 and convertFrom0to1 allocate
    nothing and are safe on the audio thread. setRange is called on the message thread only.

    The start may lie above the end: such a range runs downwards (a retrigger level from 40 dB
    down to 1 dB). juce::Range cannot hold that order, hence the constructor and setRange that
    take the two bounds separately.

    Values from outside (typed text, stored states, host positions) may be anything: a NaN value
    or position counts as the start (position 0), and a range whose bounds coincide maps every
    value to position 0, so that no operation here hands on a NaN.
*/
class ParameterRange
{
public:
    /** One tick mark drawn by knobs and sliders. */
    struct ScaleMark
    {
        float value = 0.0f;   ///< in the range's value units
        std::int32_t level = 0; ///< 0 major, 1 medium, 2 minor
    };

    /** A text shown instead of a number, for example "off" at the start of a level range. */
    struct ValueLabel
    {
        float value = 0.0f;
        float normalisedValue = 0.0f; ///< position of value, fixed when the label was set
        juce::String text;
    };

    ParameterRange(const juce::String& unitText, juce::Range<float> range);
    ParameterRange(const juce::String& unitText, float startValue, float endValue);
    virtual ~ParameterRange() = default;

    ParameterRange(const ParameterRange&) = default;
    ParameterRange& operator=(const ParameterRange&) = default;
    ParameterRange(ParameterRange&&) = default;
    ParameterRange& operator=(ParameterRange&&) = default;

    /** Position of a value; no clamping, values outside the bounds give positions outside 0..1. */
    virtual float convertTo0to1(float value) const;
    /** Value at a position; no clamping. */
    virtual float convertFrom0to1(float position) const;
    /** Display text without the unit. */
    virtual juce::String getTextForValue(float value) const;
    /** Value read from typed text; unreadable text gives the class's fallback; no clamping. */
    virtual float getValueForText(const juce::String& text) const;
    /** Number of distinct values a host should offer; 0 for continuous. */
    virtual int getNumSteps() const;
    virtual juce::String getUnit() const;
    /** New bounds, start first; the start may lie above the end. Labels keep their positions. */
    virtual void setRange(float newStart, float newEnd);
    virtual bool isDiscrete() const;

    /** value held between the bounds, whichever way the range runs; NaN gives the start. Taking a
        double, a value far beyond the float range cannot overflow on the way. Any thread. */
    float clampValue(double value) const noexcept;

    /** New bounds from an upward juce::Range. */
    void setRange(juce::Range<float> range) { setRange(range.getStart(), range.getEnd()); }

    /** Replaces the marks: major (level 0), medium (1), minor (2) in the order given; when
        mirrored, each non-zero mark is repeated negated at the same level. */
    void setScaleMarks(bool mirrored, const std::vector<float>& major, const std::vector<float>& medium,
                       const std::vector<float>& minor);

    /** Adds the label of a value, or replaces the text (and position) of a label with exactly that value. */
    void setValueLabel(const juce::String& text, float value);

    std::vector<ScaleMark> scaleMarks;
    juce::String unit;
    std::int32_t significantDigits = 3;
    float start = 0.0f;
    float end = 1.0f;
    float defaultValue = 0.0f;
    std::vector<ValueLabel> valueLabels;

protected:
    /** The text of the first label whose position lies within 0.001 of the value's, or nullptr. */
    const juce::String* findLabelTextForValue(float value) const;
    /** The value of the first label whose text equals the text, ignoring case. */
    bool findLabelValueForText(const juce::String& text, float& valueOut) const;

    /** The number at the start of the text: leading blanks, a sign, digits with one decimal point
        and an optional exponent; 0 when there is none. Overflow gives the largest finite float. */
    static float readLeadingNumber(const juce::String& text);
    /** The integer at the start of the text: leading blanks, a sign, digits; 0 when there is none.
        Saturates at the limits of 32-bit integers. */
    static std::int64_t readLeadingInteger(const juce::String& text);
    /** A whole number (already rounded, finite) printed in decimal, without a negative zero. */
    static juce::String wholeNumberText(double wholeValue);
    /** The value itself, or the start when the value is NaN. */
    float nanToStart(float value) const noexcept { return std::isnan(value) ? start : value; }
    /** The position itself, or 0 when it is NaN. */
    static float nanToZero(float position) noexcept { return std::isnan(position) ? 0.0f : position; }
};
} // namespace plvq
