#pragma once

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "sound/sample/SampleWavEncoding.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace testing_support
{
/** A layer for the Standalone checks' kits: a sample kept in the state (200 ms of a tone at
    toneHz, decaying to about -55 dB, at 48 kHz) or, for toneHz 0, a synth layer. */
inline juce::ValueTree standaloneKitLayer(const juce::String& label, double toneHz)
{
    juce::ValueTree layer(toneHz > 0.0 ? idSample : idSynth1);
    layer.setProperty(idLabel, label, nullptr);
    if (toneHz > 0.0)
    {
        juce::AudioBuffer<float> tone(1, 9600);
        for (int i = 0; i < tone.getNumSamples(); ++i)
        {
            const auto phase = static_cast<float>(i * toneHz * 2.0 * juce::MathConstants<double>::pi / 48000.0);
            tone.setSample(0, i, 0.8f * std::exp(-i / 1500.0f) * std::sin(phase));
        }
        juce::MemoryBlock wav;
        encodeWavToMemory(48000.0, tone, 16, wav);
        layer.setProperty(idData, wav, nullptr);
        layer.setProperty(idStorLoc, 0, nullptr);
    }
    return layer;
}

/** Writes the processor's state into the Standalone's settings file (in HOME) as the state it
    had when it last closed, which it starts from; the file's other settings stay as they are. */
inline bool writeStandaloneStartState(juce::AudioProcessor& processor)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Thudra3";
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    juce::PropertiesFile settings(options);
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    settings.setValue("filterState", state.toBase64Encoding());
    return settings.save();
}
} // namespace testing_support
