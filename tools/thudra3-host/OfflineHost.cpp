#include "OfflineHost.h"

#include "processor/PluginFactory.h"

namespace
{
/** Transport of a host that plays from the start of the song at a fixed tempo. */
class OfflinePlayHead : public juce::AudioPlayHead
{
public:
    OfflinePlayHead(double sampleRateIn, double bpmIn) : sampleRate(sampleRateIn), bpm(bpmIn) {}

    void setPosition(juce::int64 samples) { positionSamples = samples; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        const auto seconds = (double) positionSamples / sampleRate;
        info.setIsPlaying(true);
        info.setBpm(bpm);
        info.setTimeSignature(TimeSignature { 4, 4 });
        info.setTimeInSamples(positionSamples);
        info.setTimeInSeconds(seconds);
        info.setPpqPosition(seconds * bpm / 60.0);
        info.setPpqPositionOfLastBarStart(std::floor(seconds * bpm / 240.0) * 4.0);
        return info;
    }

private:
    double sampleRate;
    double bpm;
    juce::int64 positionSamples = 0;
};

std::unique_ptr<juce::AudioProcessor> createProcessor()
{
    return std::unique_ptr<juce::AudioProcessor>(createPluginFilter());
}

juce::Result restoreState(juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    if (!file.loadFileAsData(data) || data.isEmpty())
        return juce::Result::fail("Cannot read the state file " + file.getFullPathName());

    processor.setStateInformation(data.getData(), (int) data.getSize());
    return juce::Result::ok();
}

juce::Result setParameter(juce::AudioProcessor& processor, const juce::String& name, const juce::String& text)
{
    for (auto* parameter : processor.getParameters())
    {
        if (parameter->getName(128).equalsIgnoreCase(name))
        {
            const auto value = parameter->getValueForText(text);
            if (!std::isfinite(value))
                return juce::Result::fail("Value '" + text + "' is not valid for parameter " + name);

            parameter->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, value));
            return juce::Result::ok();
        }
    }
    return juce::Result::fail("The plug-in has no parameter named '" + name + "'");
}

juce::Result chooseLayout(juce::AudioProcessor& processor, int inputChannels, int outputChannels)
{
    auto setFor = [](int n) { return n == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(setFor(inputChannels));
    layout.outputBuses.add(setFor(outputChannels));
    if (!processor.setBusesLayout(layout))
        return juce::Result::fail("The plug-in does not accept " + juce::String(inputChannels) + " input and "
                                  + juce::String(outputChannels) + " output channels");
    return juce::Result::ok();
}
} // namespace

juce::Result OfflineHost::run(const Options& options, const ProgressCallback& progress)
{
    if (options.blockSize < 1 || options.blockSize > 65536)
        return juce::Result::fail("The block size must lie between 1 and 65536");
    if (options.bitsPerSample != 16 && options.bitsPerSample != 24 && options.bitsPerSample != 32)
        return juce::Result::fail("The output bit depth must be 16, 24 or 32");
    if (!(options.tailSeconds >= 0.0 && options.tailSeconds <= 600.0))
        return juce::Result::fail("The tail must lie between 0 and 600 seconds");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(options.input));
    if (reader == nullptr)
        return juce::Result::fail("Cannot read the audio file " + options.input.getFullPathName());

    const auto inputChannels = (int) reader->numChannels;
    if (inputChannels < 1 || inputChannels > 2)
        return juce::Result::fail("The audio file must have one or two channels");
    const auto outputChannels = options.outputChannels > 0 ? options.outputChannels : inputChannels;
    if (outputChannels < inputChannels || outputChannels > 2)
        return juce::Result::fail("The output must have one or two channels, and no fewer than the input");

    const auto sampleRate = reader->sampleRate;
    if (!(sampleRate >= 8000.0 && sampleRate <= 384000.0))
        return juce::Result::fail("Unsupported sample rate");

    auto processor = createProcessor();
    if (auto result = chooseLayout(*processor, inputChannels, outputChannels); result.failed())
        return result;

    if (options.stateIn != juce::File())
        if (auto result = restoreState(*processor, options.stateIn); result.failed())
            return result;

    for (const auto& [name, value] : options.parameters)
        if (auto result = setParameter(*processor, name, value); result.failed())
            return result;

    OfflinePlayHead playHead(sampleRate, options.bpm);
    processor->setPlayHead(&playHead);
    processor->setRateAndBufferSizeDetails(sampleRate, options.blockSize);
    processor->prepareToPlay(sampleRate, options.blockSize);

    options.output.deleteFile();
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(options.output);
    if (!static_cast<juce::FileOutputStream&>(*stream).openedOk())
        return juce::Result::fail("Cannot write the output file " + options.output.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(
        stream.get(), sampleRate, (unsigned int) outputChannels, options.bitsPerSample, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail("Cannot write the output file " + options.output.getFullPathName());
    stream.release(); // the writer owns the stream now

    const auto fileLength = reader->lengthInSamples;
    const auto totalLength = fileLength + (juce::int64) std::llround(options.tailSeconds * sampleRate);
    juce::AudioBuffer<float> buffer(juce::jmax(inputChannels, outputChannels), options.blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < totalLength; position += options.blockSize)
    {
        const auto numSamples = (int) juce::jmin((juce::int64) options.blockSize, totalLength - position);
        buffer.setSize(buffer.getNumChannels(), numSamples, false, false, true);
        buffer.clear();
        if (position < fileLength)
            reader->read(&buffer, 0, (int) juce::jmin((juce::int64) numSamples, fileLength - position), position,
                         true, inputChannels > 1);
        // Output-only channels reach the plug-in silent, as in a real host.
        for (auto ch = inputChannels; ch < buffer.getNumChannels(); ++ch)
            buffer.clear(ch, 0, numSamples);

        playHead.setPosition(position);
        midi.clear();
        processor->processBlock(buffer, midi);

        if (!writer->writeFromAudioSampleBuffer(buffer, 0, numSamples))
            return juce::Result::fail("Writing the output file failed");
        if (progress)
            progress((double) (position + numSamples) / (double) juce::jmax((juce::int64) 1, totalLength));
    }
    writer.reset();
    processor->releaseResources();

    if (options.stateOut != juce::File())
    {
        juce::MemoryBlock state;
        processor->getStateInformation(state);
        if (!options.stateOut.replaceWithData(state.getData(), state.getSize()))
            return juce::Result::fail("Cannot write the state file " + options.stateOut.getFullPathName());
    }
    return juce::Result::ok();
}

juce::StringArray OfflineHost::describeParameters()
{
    auto processor = createProcessor();
    juce::StringArray lines;
    for (auto* parameter : processor->getParameters())
        lines.add(juce::String(parameter->getParameterIndex()) + "  " + parameter->getName(128) + "  "
                  + parameter->getCurrentValueAsText());
    return lines;
}
