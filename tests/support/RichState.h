#pragma once

#include "frame/FilterTree.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerDefaults.h"
#include "processor/Thudra3AudioProcessor.h"
#include "sound/sample/SampleWavEncoding.h"

#include <functional>

namespace testing_support
{
/** 64 frames of noise from the caller's seeded random, as the bytes of a WAV file. */
inline juce::MemoryBlock smallWav(juce::Random& random, int numChannels, int bits)
{
    juce::AudioBuffer<float> buffer(numChannels, 64);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(channel, i, random.nextFloat() * 2.0f - 1.0f);
    juce::MemoryBlock bytes;
    encodeWavToMemory(44100.0, buffer, bits, bytes);
    return bytes;
}

/** The processor's state with a group, sample layers kept inside the state, a synth layer with a
    modulation rule, complete layer schemas and four input bands: a node of every kind a page of
    the editor shows. */
inline juce::ValueTree richState(Thudra3AudioProcessor& processor, juce::Random& random)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation(chunk);
    auto tree = juce::ValueTree::readFromData(chunk.getData(), chunk.getSize());
    auto list = tree.getChildWithName(idSampler).getChildWithName(idSList);

    const auto sample = [&random](int numChannels, int bits)
    {
        juce::ValueTree layer(idSample);
        layer.setProperty(idData, smallWav(random, numChannels, bits), nullptr);
        layer.setProperty(idStorLoc, 0, nullptr);
        layer.setProperty(idLen, 64, nullptr);
        layer.setProperty(plvq::idSampleRate, 44100.0, nullptr);
        layer.setProperty(idNumChannels, numChannels, nullptr);
        plvq::ensureLayerProperties(layer, nullptr, nullptr);
        return layer;
    };

    list.appendChild(sample(2, 16), nullptr);
    juce::ValueTree group(idSGroup);
    group.setProperty(idSGroupMode, 1, nullptr);
    group.setProperty(idTriggerWeight, 1.5, nullptr);
    group.appendChild(sample(1, 24), nullptr);
    group.appendChild(sample(1, 32), nullptr);
    list.appendChild(group, nullptr);
    juce::ValueTree synth(idSynth1);
    plvq::ensureLayerProperties(synth, nullptr, nullptr);
    juce::ValueTree rule(idModRule);
    rule.setProperty(idSource, 4, nullptr);
    rule.setProperty(plvq::idTarget, 1, nullptr);
    rule.setProperty(plvq::idMin, -12.0, nullptr);
    rule.setProperty(plvq::idMax, 3.0, nullptr);
    synth.getOrCreateChildWithName(idModList, nullptr).appendChild(rule, nullptr);
    list.appendChild(synth, nullptr);

    auto bands = tree.getChildWithName(plvq::idEq).getChildWithName(plvq::idFilters);
    bands.removeAllChildren(nullptr);
    for (int type = 1; type <= 4; ++type)
        bands.appendChild(plvq::createFilterTree(type, nullptr, 200.0f * static_cast<float>(type), 3.0f, 1.0f, 0.71f,
                                                 4.0f, 1.0f),
                          nullptr);
    return tree;
}

/** The state as XML text with every number in it (but the format's stamps, where a layer keeps
    its audio, and the audio itself) replaced by the text number, as a damaged or hostile file
    could hold it. */
inline juce::String withEveryNumberAs(const juce::ValueTree& state, const juce::String& number)
{
    const auto xml = state.createXml();
    std::function<void(juce::XmlElement&)> replace = [&](juce::XmlElement& element)
    {
        for (int i = 0; i < element.getNumAttributes(); ++i)
        {
            const auto name = element.getAttributeName(i);
            const auto value = element.getAttributeValue(i);
            const bool kept = name == "magic" || name == "version" || name == "pluginversion" || name == "storloc"
                              || name.startsWith("base64:");
            if (! kept && value.isNotEmpty() && value.containsOnly("0123456789.eE+-"))
                element.setAttribute(name, number);
        }
        for (auto* child : element.getChildIterator())
            replace(*child);
    };
    replace(*xml);
    return xml->toString();
}
} // namespace testing_support
