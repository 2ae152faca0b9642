#pragma once

#include "frame/ProductKeys.h"
#include "processor/Thudra3AudioProcessor.h"
#include "sound/sample/SampleWavEncoding.h"

namespace testing_support
{
/** Adds an internal sample layer holding audio (as a 32-bit WAV at rateHz) at the end of the
    processor's layer list, the way the editor adds one: appended bare, then a pool pass that
    loads it and completes its keys. Returns the layer. */
inline juce::ValueTree appendInternalSample(Thudra3AudioProcessor& processor, const juce::AudioBuffer<float>& audio,
                                            double rateHz)
{
    juce::MemoryBlock wav;
    encodeWavToMemory(rateHz, audio, 32, wav);
    juce::ValueTree layer(idSample);
    layer.setProperty(idData, wav, nullptr);
    layer.setProperty(idStorLoc, 0, nullptr);
    processor.stateTree.getChildWithName(idSampler).getChildWithName(idSList).appendChild(layer, nullptr);
    processor.getSamplePool().syncSounds(false);
    return layer;
}
} // namespace testing_support
