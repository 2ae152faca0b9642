#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class Thudra3AudioProcessor;

/** The editor the host receives: the main editor inside the scaling wrapper. The caller owns it.
    Message thread. */
juce::AudioProcessorEditor* createThudra3Editor(Thudra3AudioProcessor& processor);
