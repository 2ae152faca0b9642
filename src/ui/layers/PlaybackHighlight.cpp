/*
 * Turns the processor's packed playback records into fading levels per sound id and maps them onto
 * list rows: a layer by its storage id, a group by its brightest layer.
 */
#include "ui/layers/PlaybackHighlight.h"

#include "frame/ProductKeys.h"

#include <algorithm>
#include <cstring>

namespace plvq
{
std::vector<SoundPlaybackEvent> decodePlaybackEvents(const juce::var& blob)
{
    std::vector<SoundPlaybackEvent> events;
    if (const auto* block = blob.getBinaryData())
    {
        // Integer division drops trailing bytes that do not fill a whole record.
        events.resize(block->getSize() / sizeof(SoundPlaybackEvent));
        if (! events.empty())
            std::memcpy(events.data(), block->getData(), events.size() * sizeof(SoundPlaybackEvent));
    }
    return events;
}

std::map<int, float> playbackLevels(const std::vector<SoundPlaybackEvent>& events, double now)
{
    std::map<int, float> levels;
    for (const auto& event : events)
    {
        // An age of 0.2 s gives x 0.4 and a level of gain x 0.6; 0.5 s or older gives 0; a
        // negative age keeps the full gain.
        const auto x = static_cast<float>(2.0 * (now - event.time));
        // Records are visited in order, so a sound's later record overwrites its earlier one.
        levels[event.soundId] = event.gain * (x < 0.0f ? 1.0f : 1.0f - std::min(x, 1.0f));
    }
    return levels;
}

float playbackLevelOf(const juce::ValueTree& node, const std::map<int, float>& levels, float keep)
{
    if (node.hasProperty(idStorage))
    {
        const auto found = levels.find(static_cast<int>(node.getProperty(idStorage)));
        return found != levels.end() ? found->second : 0.0f;
    }

    if (! node.hasType(idSGroup))
        return keep;

    float brightest = 0.0f;
    for (const auto& layer : node)
    {
        // Children without a storage id are skipped, so an empty group reads 0.
        const auto id = static_cast<int>(layer.getProperty(idStorage, -1));
        if (id == -1)
            continue;
        const auto found = levels.find(id);
        if (found != levels.end())
            brightest = std::max(brightest, found->second);
    }
    return brightest;
}
} // namespace plvq
