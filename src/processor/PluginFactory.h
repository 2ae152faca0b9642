#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// JUCE declares createPluginFilter, the entry every plug-in format wrapper calls; the plug-in
// defines it (src/plugin) with its editor installed.

/** A new instance of the product's processor without an editor, for the tools that run it
    headless (the offline host, the LV2 description step) and for the plug-in's own entry. The
    caller owns the result. */
juce::AudioProcessor* createThudra3Processor();
