#pragma once

#include "frame/HostParam.h"

/** Values of the plug-in's host parameters as the offline host's user types them, and the line
    that describes a parameter in the parameter list.

    A value is a plain decimal number in the parameter's unit ("-30", "2.5", "1e-1"), or one of
    the words the parameter shows for a value ("off", "on"), in any case. Nothing else is read:
    not "abc", "NaN", "12dB" or an empty text, which the ranges' lenient text reading (meant for
    typing into a knob) would take as 0 or 12. A number outside the parameter's range is refused,
    and so is a fraction for a parameter of whole steps (Bypass takes 0 or 1).

    Message thread; no state.
*/
class HostParameterText
{
public:
    /** The value, in the parameter's own units, of text; a failed result says what the parameter
        takes. */
    static juce::Result parse(const plvq::HostParam& parameter, const juce::String& text, float& value);

    /** What the parameter takes: "-100 .. 20 dB", with its words ("off" = -80). */
    static juce::String describeRange(const plvq::HostParam& parameter);

    /** The default as the parameter shows it, with the unit. */
    static juce::String describeDefault(const plvq::HostParam& parameter);
};
