/*
 * Turns one MIDI message into a return code that counts hits and note-offs, an optional event
 * appended to the list, and updates to the held-note count and MIDI level. TriggerDecision passes
 * every message at a sample in buffer order. It then subtracts the summed note-offs from the held
 * notes itself, so this code only ever raises that count. Controllers 120 and 123 are tested
 * before the channel filter, which is why they act on any channel.
 */
#include "processor/detector/MidiInput.h"

#include "sound/modulation/FastExp2.h"

int MidiInput::handle (const Settings& settings, const juce::MidiMessageMetadata& message, int sample,
                       TriggerEventList& events, State& state, std::atomic<int>& pendingProgram) noexcept
{
    if (message.numBytes < 1 || message.data == nullptr)
        return 0;

    const int status = message.data[0];
    const int kind = status & 0xf0;
    // Data bytes are masked to 7 bits and read as 0 when the message is shorter, so each case
    // below still checks numBytes before using them.
    const int data1 = message.numBytes > 1 ? (message.data[1] & 0x7f) : 0;
    const int data2 = message.numBytes > 2 ? (message.data[2] & 0x7f) : 0;
    const auto event = [sample] (TriggerEventType type, int key, float value) noexcept
    { return TriggerEvent { type, static_cast<std::int32_t> (sample), static_cast<std::int32_t> (key), value }; };

    // All sound off (120) and all notes off (123) end the held notes, whatever the channel.
    if (status < 0xf0 && kind == 0xb0 && message.numBytes > 2 && (data1 == 123 || data1 == 120))
        return -state.heldNotes;

    if (status >= 0xf0 || (settings.channel != 0 && (status & 0x0f) + 1 != settings.channel))
        return 0;

    const bool inRange = data1 >= settings.noteLow && data1 <= settings.noteHigh;

    switch (kind)
    {
        case 0x90:
            if (message.numBytes < 3)
                return 0;
            // Velocity 0 is a note-off: it counts only inside the note range and adds no event.
            if (data2 == 0)
                return inRange ? -1 : 0;

            // The note-on event is pushed even for notes outside the range; only in-range notes
            // count as held hits.
            events.push (event (TriggerEventType::midiNoteOn, 0, static_cast<float> (data1)));
            if (! inRange)
                return 0;
            // With the defaults (-40 dB, span 40 dB), velocity 127 gives 0 dB and fastExp2 (0) =
            // 1; 0.1660964 turns dB into a power of two.
            ++state.heldNotes;
            // Velocity 127 gives the upper threshold, velocity 1 the lower plus 1/127 of the span.
            state.level = plvq::fastExp2 ((static_cast<float> (data2) / 127.0f * settings.spanDb + settings.thresholdMinDb)
                                          * 0.1660964f);
            return 1;

        case 0x80:
            return (message.numBytes >= 3 && inRange) ? -1 : 0;

        case 0xb0:
            if (message.numBytes >= 3)
                events.push (event (TriggerEventType::midiController, data1, static_cast<float> (data2) / 127.0f));
            return 0;

        case 0xe0:
            if (message.numBytes >= 3)
            {
                // Centre 8192; each side scaled to reach exactly -1 at 0 and +1 at 16383.
                const int value = data2 * 128 + data1;
                // Example: value 0 gives -8192 / 8192 = -1, 8192 gives 0, 16383 gives 8191 / 8191
                // = +1.
                const float bend = value < 8192 ? static_cast<float> (value - 8192) / 8192.0f
                                                : static_cast<float> (value - 8192) / 8191.0f;
                events.push (event (TriggerEventType::pitchBend, 0, bend));
            }
            return 0;

        case 0xc0:
            if (message.numBytes >= 2)
                pendingProgram.store (data1);
            return 0;

        default:
            return 0;
    }
}
