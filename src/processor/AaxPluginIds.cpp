/*
 * Maps a main-bus input and output layout to an AAX plug-in identifier, adding a fixed offset to
 * one base value for each supported arrangement.
 */
#include "processor/AaxPluginIds.h"

juce::int32 aaxPluginIdForMainBusConfig(const juce::AudioChannelSet& mainInput,
                                        const juce::AudioChannelSet& mainOutput,
                                        bool audioSuite)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    // The first character is the most significant byte.
    const juce::int32 base = audioSuite ? 0x6A796161 /* jyaa */ : 0x6A636161 /* jcaa */;

    // Exact matches are tried in turn: mono to stereo gives base + 1, while stereo to mono and
    // every other pair fall through to 0.
    if (mainInput == mono && mainOutput == mono)
        return base;
    if (mainInput == mono && mainOutput == stereo)
        return base + 1;
    if (mainInput == stereo && mainOutput == stereo)
        return base + 2;
    return 0;
}
