#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The AAX plug-in identifier of a main-bus arrangement: the four-character code "jcaa" ("jyaa"
    for the AudioSuite form) plus 0 for mono to mono, 1 for mono to stereo and 2 for stereo to
    stereo; 0 for every other arrangement. Sets are compared exactly, so two discrete channels
    are not stereo. Pure; any thread. */
juce::int32 aaxPluginIdForMainBusConfig(const juce::AudioChannelSet& mainInput,
                                        const juce::AudioChannelSet& mainOutput,
                                        bool audioSuite);
