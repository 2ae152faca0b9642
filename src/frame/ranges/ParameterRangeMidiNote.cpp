#include "frame/ranges/ParameterRangeMidiNote.h"

#include <algorithm>

namespace plvq
{
ParameterRangeMidiNote::ParameterRangeMidiNote(juce::Range<int> range, const juce::String& unitText)
    : ParameterRangeInt(range, unitText)
{
}

juce::String ParameterRangeMidiNote::getTextForValue(float value) const
{
    static constexpr const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // Compared as a float first, so that huge values never reach the integer conversion.
    const float rounded = std::trunc(nanToStart(value) + 0.5f);
    if (! (rounded >= 0.0f && rounded <= 127.0f))
        return {};

    const int note = static_cast<int>(rounded);
    return juce::String(names[note % 12]) + juce::String(note / 12 - 1);
}

float ParameterRangeMidiNote::getValueForText(const juce::String& text) const
{
    static constexpr int semitones[] = { 9, 11, 0, 2, 4, 5, 7 }; // a b c d e f g

    const auto lower = text.toLowerCase();
    const int length = lower.length();
    if (length < 2)
        return 0.0f;

    const auto first = lower[0];
    if (first < 'a' || first > 'g')
        return 0.0f;

    int note = semitones[first - 'a'];
    if (lower[1] == 'b')
        note -= 1;
    else if (lower[1] == '#')
        note += 1;

    // The octave is the run of digits at the end, read backwards; a '-' before it makes it negative.
    // The sums are capped: any octave beyond 10 already clamps to the same note.
    constexpr int cap = 100000;
    int octave = 0;
    int place = 1;
    int i = length - 1;
    for (; i >= 0 && lower[i] >= '0' && lower[i] <= '9'; --i)
    {
        octave = std::min(octave + static_cast<int>(lower[i] - '0') * place, cap);
        place = std::min(place * 10, cap);
    }
    if (i >= 0 && lower[i] == '-')
        octave = -octave;

    return static_cast<float>(std::clamp(note + 12 * octave + 12, 0, 127));
}
} // namespace plvq
