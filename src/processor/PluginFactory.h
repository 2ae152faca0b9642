#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The one factory that every plug-in format wrapper, and the offline host, calls to
    create an instance. The caller owns the result. Message thread (or the host's thread
    that stands in for it). */
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
