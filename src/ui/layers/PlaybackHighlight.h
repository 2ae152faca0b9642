#pragma once

#include "frame/SoundPlaybackEvent.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <vector>

/*  The layer list's playback highlight: which layers and groups light, and how brightly, from the
    playback records that the processor publishes in "trig" / "playbackevents" "vd". A record lights
    its layer at its gain and fades to 0 over 0.5 s.
    Message thread; levels 0..1 (a gain above 1 may light above 1, the painter clamps).
*/
namespace plvq
{
/** The whole 16-byte records of a "vd" value; none when it holds no binary data. */
std::vector<SoundPlaybackEvent> decodePlaybackEvents(const juce::var& blob);

/** Sound id to level at time now (seconds): gain x (1 - min(2 x age, 1)), 1 for records from the
    future; a later record of a sound replaces an earlier one. */
std::map<int, float> playbackLevels(const std::vector<SoundPlaybackEvent>& events, double now);

/** The level of a list row's node: a layer's by its "storage" (0 when not playing), a group's the
    brightest of its layers; keep for any other node. */
float playbackLevelOf(const juce::ValueTree& node, const std::map<int, float>& levels, float keep);
} // namespace plvq
