// The block frame of plvq::PluginProcessor: stream settings into the tree, chunks of at most
// 1024 samples with re-timed MIDI, and the 40 ms soft-bypass crossfade against the dry path,
// driven by the bypass parameter or, without one, by the host's choice of processBlockBypassed.
// prepareToPlay runs on the message thread (or a host thread holding the message-manager lock);
// everything else here runs on the audio thread and never allocates, locks or touches the tree.

#include "frame/LibraryKeys.h"
#include "frame/MessageThreadLock.h"
#include "frame/PluginProcessor.h"

#include <algorithm>

namespace plvq
{
namespace
{
/** Length of the bypass crossfade: 40 ms, 1764 samples at 44.1 kHz. */
constexpr double bypassFadeSeconds = 0.04;

bool isBypassOn(const juce::AudioProcessorParameter& bypass)
{
    return bypass.getValue() != 0.0f;
}
} // namespace

//==============================================================================
void PluginProcessor::prepareToPlay(double sampleRate, int)
{
    const MessageThreadLock lock;

    // setProperty notifies listeners only when a value differs.
    paramsTree.setProperty(idSampleRate, sampleRate, nullptr);
    paramsTree.setProperty(idWrapperType, static_cast<int>(wrapperType), nullptr);
    paramsTree.setProperty(idNumInCh, getTotalNumInputChannels(), nullptr);
    paramsTree.setProperty(idNumOutCh, getTotalNumOutputChannels(), nullptr);

    prepare(sampleRate, maxChunkSamples);

    // Start settled in the state the bypass parameter asks for, with no fade running; without a
    // parameter, in the state the host asks for with the first block.
    auto* bypass = getBypassParameter();
    const double target = bypass != nullptr && isBypassOn(*bypass) ? 1.0 : 0.0;
    bypassFade.length = std::max(1.0, std::trunc(sampleRate * bypassFadeSeconds));
    bypassFade.gain = target;
    bypassFade.target = target;
    bypassFade.samplesLeft = 0.0;
    bypassFade.settleOnNextChunk = bypass == nullptr;

    if (wrapperType == wrapperType_LV2)
        announceHostParameterValues();
}

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    hostBypassRequested = false;
    processInChunks(buffer, midi);
}

void PluginProcessor::processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    hostBypassRequested = false;
    processInChunks(buffer, midi);
}

void PluginProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The crossfade follows the bypass parameter, or without one the host's call.
    hostBypassRequested = true;
    processInChunks(buffer, midi);
}

void PluginProcessor::processBlockBypassed(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    hostBypassRequested = true;
    processInChunks(buffer, midi);
}

//==============================================================================
void PluginProcessor::processInChunks(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processInChunksImpl(buffer, midi);
}

void PluginProcessor::processInChunks(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processInChunksImpl(buffer, midi);
}

void PluginProcessor::processWithBypassFade(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processWithBypassFadeImpl(buffer, midi, dryBufferFloat);
}

void PluginProcessor::processWithBypassFade(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi)
{
    processWithBypassFadeImpl(buffer, midi, dryBufferDouble);
}

void PluginProcessor::processDryPath(juce::AudioBuffer<float>& buffer)
{
    processDryPathImpl(buffer);
}

void PluginProcessor::processDryPath(juce::AudioBuffer<double>& buffer)
{
    processDryPathImpl(buffer);
}

//==============================================================================
template <typename Sample>
void PluginProcessor::processInChunksImpl(juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi)
{
    // Restores the caller's floating-point mode on every way out, exceptions included.
    const juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    chunkOffset = 0;

    if (numSamples <= maxChunkSamples)
    {
        processWithBypassFade(buffer, midi);
        return;
    }

    while (chunkOffset < numSamples)
    {
        const int length = std::min(maxChunkSamples, numSamples - chunkOffset);

        // Refers to the host's memory (no copy, no allocation below 32 channels).
        juce::AudioBuffer<Sample> chunk(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), chunkOffset,
                                        length);

        // The reserved storage is kept: clear() and addEvent() do not allocate within it.
        chunkMidi.clear();
        for (const auto metadata : midi)
        {
            const int position = metadata.samplePosition;
            if (position >= chunkOffset && position < chunkOffset + length)
                chunkMidi.addEvent(metadata.data, metadata.numBytes, position - chunkOffset);
        }

        processWithBypassFade(chunk, chunkMidi);
        chunkOffset += length;
    }
}

template <typename Sample>
void PluginProcessor::processWithBypassFadeImpl(juce::AudioBuffer<Sample>& buffer,
                                                juce::MidiBuffer& midi,
                                                juce::AudioBuffer<Sample>& dryBuffer)
{
    auto* bypass = getBypassParameter();
    auto& fade = bypassFade;
    const double target = (bypass != nullptr ? isBypassOn(*bypass) : hostBypassRequested) ? 1.0 : 0.0;

    if (fade.settleOnNextChunk)
    {
        fade.settleOnNextChunk = false;
        fade.gain = target;
        fade.target = target;
        fade.samplesLeft = 0.0;
    }

    // A change while a fade runs starts a new fade from the current gain, again `length` long.
    if (target != fade.target)
    {
        fade.target = target;
        fade.step = (target - fade.gain) / fade.length;
        fade.samplesLeft = fade.length;
    }

    if (fade.samplesLeft <= 0.0)
    {
        if (fade.gain < 1.0)
            process(buffer, midi);
        else
            processDryPath(buffer);
        return;
    }

    const int numSamples = buffer.getNumSamples();
    // The dry buffers hold two channels, which the supported layouts never exceed.
    const int numChannels = std::min(buffer.getNumChannels(), dryBuffer.getNumChannels());

    dryBuffer.setSize(dryBuffer.getNumChannels(), numSamples, true, false, true);
    for (int channel = 0; channel < numChannels; ++channel)
        dryBuffer.copyFrom(channel, 0, buffer, channel, 0, numSamples);

    processDryPath(dryBuffer);
    process(buffer, midi);

    const int rampSamples = std::min(numSamples, static_cast<int>(fade.samplesLeft));
    const double gainBefore = fade.gain;
    fade.samplesLeft = std::max(fade.samplesLeft - rampSamples, 0.0);
    const double gainAfter = fade.target - fade.samplesLeft * fade.step;
    fade.gain = gainAfter;

    buffer.applyGainRamp(0, rampSamples, static_cast<Sample>(1.0 - gainBefore), static_cast<Sample>(1.0 - gainAfter));
    dryBuffer.applyGainRamp(0, rampSamples, static_cast<Sample>(gainBefore), static_cast<Sample>(gainAfter));

    // The fade ended inside the chunk: past its end only the surviving signal remains.
    if (rampSamples < numSamples)
    {
        const int restSamples = numSamples - rampSamples;
        if (gainAfter == 0.0)
            dryBuffer.clear(rampSamples, restSamples);
        else if (gainAfter == 1.0)
            buffer.clear(rampSamples, restSamples);
    }

    for (int channel = 0; channel < numChannels; ++channel)
        buffer.addFrom(channel, 0, dryBuffer, channel, 0, numSamples);

    if (fade.samplesLeft <= 0.0)
        bypassFadeFinished();
}

template <typename Sample>
void PluginProcessor::processDryPathImpl(juce::AudioBuffer<Sample>& buffer)
{
    const auto* inputBus = getBus(true, 0);
    const int numInputChannels = inputBus != nullptr ? inputBus->getNumberOfChannels() : 0;
    const int lastChannel = std::min(getTotalNumOutputChannels(), buffer.getNumChannels());

    // Latency is 0, so the input channels pass unchanged; outputs beyond them fall silent.
    for (int channel = numInputChannels; channel < lastChannel; ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());
}
} // namespace plvq
