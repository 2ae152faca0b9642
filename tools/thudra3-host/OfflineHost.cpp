/*
 * Renders an input audio file through the plug-in's processor offline, writes the result as a WAV
 * file and can also save the processor's state. run checks its options and paths, opens the input
 * through CheckedInputReader, builds the processor and sets its layout, then restores a state and
 * applies the typed parameters. It opens both outputs through AtomicOutputFile, processes block by
 * block with OfflinePlayHead reporting each block's position, and commits the output before the
 * state. Every failure before a commit returns without committing. Messenger forwards notes and
 * warnings, and describeParameters builds the parameter listing from a fresh processor.
 */
#include "OfflineHost.h"

#include "AtomicOutputFile.h"
#include "CheckedInputReader.h"
#include "HostFileChecks.h"
#include "HostParameterText.h"

#include "frame/GlobalSettings.h"
#include "frame/HostParam.h"
#include "frame/LibraryKeys.h"
#include "frame/PluginProcessor.h"
#include "frame/ProductKeys.h"
#include "processor/PluginFactory.h"
#include "sound/sample/SampleAudioFormats.h"
#include "sound/sample/SampleDecoder.h"

#include <limits>

namespace
{
using plvq::HostParam;
using plvq::PluginProcessor;

/** Transport of a host that plays from the start of the song at a fixed tempo. */
class OfflinePlayHead : public juce::AudioPlayHead
{
public:
    // run only builds this after checking that sampleRate lies between 8000 and 384000, so
    // getPosition never divides by zero.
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
        // Quarter notes elapsed: at 120 bpm and 48000 Hz, position 96000 is 2 s, which is 4.0
        // quarter notes.
        info.setPpqPosition(seconds * bpm / 60.0);
        // A 4/4 bar spans 240/bpm seconds, so the floor counts whole bars and the factor of 4
        // turns them into quarters: 2.5 s at 120 bpm is 5 beats, bar 1, so 4.0.
        info.setPpqPositionOfLastBarStart(std::floor(seconds * bpm / 240.0) * 4.0);
        return info;
    }

private:
    double sampleRate;
    double bpm;
    juce::int64 positionSamples = 0;
};

/** The job's messages, dropped when nobody listens. */
struct Messenger
{
    // This is a reference to run's callback, so a Messenger must not outlive that call. An empty
    // callback drops every message.
    const OfflineHost::MessageCallback& callback;

    void note(const juce::String& text) const
    {
        if (callback)
            callback(OfflineHost::MessageKind::note, text);
    }
    void warn(const juce::String& text) const
    {
        if (callback)
            callback(OfflineHost::MessageKind::warning, text);
    }
};

std::unique_ptr<PluginProcessor> createProcessor()
{
    // Only a PluginProcessor has the state tree, host parameters and restore call this host
    // drives. Any other type is deleted along with created, and nullptr is returned.
    std::unique_ptr<juce::AudioProcessor> created(createThudra3Processor());
    if (dynamic_cast<PluginProcessor*>(created.get()) == nullptr)
        return nullptr;
    // Ownership is released only after the cast check, so exactly one owner deletes the processor.
    return std::unique_ptr<PluginProcessor>(static_cast<PluginProcessor*>(created.release()));
}

juce::Result readAndRestore(PluginProcessor& processor, const juce::File& file, const juce::String& what)
{
    if (auto checked = HostFileChecks::checkReadable(file, what, OfflineHost::maxStateFileBytes); checked.failed())
        return checked;

    juce::MemoryBlock bytes;
    // The same byte limit applies to the size check and to the read. Any status other than read is
    // reported as one failure.
    if (plvq::SampleDecoder::readFile(file, bytes, OfflineHost::maxStateFileBytes) != plvq::SampleDecoder::FileStatus::read)
        return juce::Result::fail("Cannot read the " + what + " file " + file.getFullPathName());

    if (auto restored = processor.restoreStateInformation(bytes.getData(), bytes.getSize()); restored.failed())
        return juce::Result::fail("The plug-in refuses the " + what + " file " + file.getFullPathName() + ": "
                                  + restored.getErrorMessage());
    return juce::Result::ok();
}

/** Restores the state file, or without one says which state the processor started from. */
juce::Result restoreStartingState(PluginProcessor& processor, const juce::File& stateIn, const Messenger& messages)
{
    if (stateIn != juce::File())
    {
        if (auto restored = readAndRestore(processor, stateIn, "state"); restored.failed())
            return restored;
        messages.note("Restored the state " + stateIn.getFullPathName());
        return juce::Result::ok();
    }

    // The processor loaded the "Init" preset while it was made; loading it again here is what
    // tells whether it was accepted.
    const auto init = PluginProcessor::getInitPresetFile();
    // A missing Init preset is not an error: the job goes on from the processor's built-in state.
    if (init == juce::File() || !init.exists())
    {
        messages.note("No state file given: started from the built-in default state (no Init preset at "
                      + init.getFullPathName() + ")");
        return juce::Result::ok();
    }

    // A refused Init preset only warns, and the job goes on.
    if (auto restored = readAndRestore(processor, init, "Init preset"); restored.failed())
        messages.warn(restored.getErrorMessage() + "; started from the built-in default state");
    else
        messages.note("No state file given: started from the Init preset " + init.getFullPathName());
    return juce::Result::ok();
}

juce::String layerName(const juce::ValueTree& layer, int number)
{
    const auto label = layer.getProperty(idLabel).toString();
    // Layers are numbered from 1, and the label is quoted only when present, as in: layer 2 "Pad".
    return "layer " + juce::String(number) + (label.isNotEmpty() ? " \"" + label + "\"" : juce::String());
}

/** Warns for every sample layer that plays silence for want of its audio, and names the layers. */
void reportLayers(const PluginProcessor& processor, const Messenger& messages)
{
    juce::AudioFormatManager formats;
    addSampleAudioFormats(formats);
    juce::StringArray names;

    // visit descends into group nodes without naming them, so the numbers count only leaf layers,
    // in tree order across all the groups.
    std::function<void(const juce::ValueTree&)> visit = [&](const juce::ValueTree& node)
    {
        for (const auto& child : node)
        {
            if (child.hasType(idSGroup))
            {
                visit(child);
                continue;
            }

            const auto name = layerName(child, names.size() + 1);
            names.add(name);
            // Only a sample layer without embedded data needs a file; every other layer is just
            // named.
            if (!child.hasType(idSample) || child.hasProperty(idData))
                continue;

            const auto path = child.getProperty(plvq::idFilePath).toString();
            // The tests run from the path text to the file system to a real decoder, and only the
            // first that fails is reported. The decoder test only checks whether a reader can be
            // created.
            if (path.isEmpty())
                messages.warn(name + " has no sample file: it plays silence");
            else if (!juce::File::isAbsolutePath(path))
                messages.warn(name + ": the sample path \"" + path + "\" is not absolute, so it cannot be found: "
                              "the layer plays silence");
            else if (child.hasProperty(idSampleNotFound) || !HostFileChecks::isRegularFile(juce::File(path)))
                messages.warn(name + ": the sample file " + path + " is missing or cannot be read: the layer "
                              "plays silence");
            else if (!createReaderForSampleFile(formats, juce::File(path)))
                messages.warn(name + ": the sample file " + path + " cannot be decoded: the layer plays silence");
        }
    };

    const auto list = processor.stateTree.getChildWithName(idSampler).getChildWithName(idSList);
    visit(list);

    if (names.isEmpty())
    {
        // When the property is absent, the fallback of -80 counts as off, and so does any level at
        // or below -80.
        const bool dryOff = (double) processor.paramsTree.getProperty(plvq::idLevelDry, -80.0) <= -80.0;
        messages.warn(juce::String("The state has no layers") + (dryOff ? " and the dry signal is off: the output "
                                                                          "will be silent" : ""));
    }
    else
    {
        messages.note("Layers: " + names.joinIntoString(", "));
    }
}

HostParam* findParameter(PluginProcessor& processor, const juce::String& name)
{
    // Unbound parameters are skipped. Names match ignoring case, and the given name is trimmed
    // first.
    for (auto* parameter : processor.hostParameters)
        if (parameter->isBound() && parameter->getName(128).equalsIgnoreCase(name.trim()))
            return parameter;
    return nullptr;
}

/** Reads every value first, then sets them all on the host parameters and, as the processor's
    timer would, in its data tree; so the first block and a saved state both hold them. */
juce::Result applyParameters(PluginProcessor& processor,
                             const std::vector<std::pair<juce::String, juce::String>>& parameters,
                             const Messenger& messages)
{
    // Every value is parsed before any is set, so one bad name or value leaves the processor
    // unchanged.
    std::vector<std::pair<HostParam*, float>> values;
    for (const auto& [name, text] : parameters)
    {
        auto* parameter = findParameter(processor, name);
        if (parameter == nullptr)
            return juce::Result::fail("The plug-in has no parameter named '" + name + "' (--list-params lists them)");

        float value = 0.0f;
        if (auto parsed = HostParameterText::parse(*parameter, text, value); parsed.failed())
            return parsed;
        values.emplace_back(parameter, value);
    }

    for (const auto& [parameter, value] : values)
    {
        parameter->setValueInOwnUnits(value);
        parameter->writeHostValueToTree();
        const auto& range = parameter->getRange();
        // The note shows the value through the range's text, so a word value appears as its word.
        messages.note("Set " + parameter->getName(128) + " to " + range.getTextForValue(value)
                      + (range.getUnit().isNotEmpty() ? " " + range.getUnit() : juce::String()));
    }
    return juce::Result::ok();
}

juce::Result chooseLayout(juce::AudioProcessor& processor, int inputChannels, int outputChannels)
{
    // Any count other than 1 maps to stereo. run has already limited both counts to 1 or 2.
    auto setFor = [](int n) { return n == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(setFor(inputChannels));
    layout.outputBuses.add(setFor(outputChannels));
    if (!processor.setBusesLayout(layout))
        return juce::Result::fail("The plug-in does not accept " + juce::String(inputChannels) + " input and "
                                  + juce::String(outputChannels) + " output channels");
    return juce::Result::ok();
}

juce::Result checkFiles(const OfflineHost::Options& options, juce::File& outputTarget, juce::File& stateTarget)
{
    // The input has no size limit because it is read block by block.
    if (auto checked = HostFileChecks::checkReadable(options.input, "input", std::numeric_limits<juce::int64>::max());
        checked.failed())
        return checked;

    // taken grows as the checks go: the output is checked against the input and state, and the
    // saved state against those and the output, so no two of the job's paths coincide.
    HostFileChecks::NamedFiles taken { { options.input, "input" } };
    if (options.stateIn != juce::File())
        taken.emplace_back(options.stateIn, "state");

    if (auto checked = HostFileChecks::checkWritable(options.output, "output", taken, outputTarget); checked.failed())
        return checked;

    if (options.stateOut != juce::File())
    {
        taken.emplace_back(options.output, "output");
        if (auto checked = HostFileChecks::checkWritable(options.stateOut, "saved state", taken, stateTarget);
            checked.failed())
            return checked;
    }
    return juce::Result::ok();
}

juce::String describeOutput(const juce::File& file, juce::int64 length, double sampleRate, int channels, int bits,
                            float peak)
{
    juce::String text;
    text << "Wrote " << file.getFullPathName() << ": " << juce::String((double) length / sampleRate, 2) << " s, "
         << channels << (channels == 1 ? " channel" : " channels") << " at " << juce::String(sampleRate, 0) << " Hz, "
         << (bits == 32 ? juce::String("32-bit float") : juce::String(bits) + "-bit") << ", ";
    if (peak > 0.0f)
        text << "peak " << juce::String(juce::Decibels::gainToDecibels(peak, -200.0f), 1) << " dBFS";
    else
        text << "silent";
    return text;
}
} // namespace

juce::Result OfflineHost::run(const Options& options, const ProgressCallback& progress, const MessageCallback& message)
{
    const Messenger messages { message };

    // The options are all checked before any file is touched.
    if (options.blockSize < 1 || options.blockSize > 65536)
        return juce::Result::fail("The block size must lie between 1 and 65536");
    if (options.bitsPerSample != 16 && options.bitsPerSample != 24 && options.bitsPerSample != 32)
        return juce::Result::fail("The output bit depth must be 16, 24 or 32");
    // The negated tests also refuse NaN.
    if (!(options.tailSeconds >= 0.0 && options.tailSeconds <= 600.0))
        return juce::Result::fail("The tail must lie between 0 and 600 seconds");
    if (!(options.bpm >= 1.0 && options.bpm <= 999.0))
        return juce::Result::fail("The tempo must lie between 1 and 999 beats per minute");

    juce::File outputTarget, stateTarget;
    if (auto checked = checkFiles(options, outputTarget, stateTarget); checked.failed())
        return checked;

    CheckedInputReader input;
    if (auto opened = input.open(options.input); opened.failed())
        return opened;

    const auto inputChannels = input.getNumChannels();
    if (inputChannels < 1 || inputChannels > 2)
        return juce::Result::fail("The audio file must have one or two channels");
    // Zero or less means the output follows the input. Fewer output channels than input channels,
    // as stereo into mono, is refused.
    const auto outputChannels = options.outputChannels > 0 ? options.outputChannels : inputChannels;
    if (outputChannels < inputChannels || outputChannels > 2)
        return juce::Result::fail("The output must have one or two channels, and no fewer than the input");

    const auto sampleRate = input.getSampleRate();
    if (!(sampleRate >= 8000.0 && sampleRate <= 384000.0))
        return juce::Result::fail("Unsupported sample rate");

    auto processor = createProcessor();
    if (processor == nullptr)
        return juce::Result::fail("The plug-in factory made no processor this host can drive");
    if (const auto notice = plvq::GlobalSettings::takeNotice(); notice.isNotEmpty())
        messages.warn(notice);
    if (auto result = chooseLayout(*processor, inputChannels, outputChannels); result.failed())
        return result;

    if (auto result = restoreStartingState(*processor, options.stateIn, messages); result.failed())
        return result;
    if (auto result = applyParameters(*processor, options.parameters, messages); result.failed())
        return result;
    reportLayers(*processor, messages);

    // The outputs are opened before rendering, so an unusable destination fails before the long
    // loop.
    AtomicOutputFile outputFile(outputTarget);
    if (!outputFile.openedOk())
        return juce::Result::fail(outputFile.getError());
    std::unique_ptr<AtomicOutputFile> stateFile;
    if (stateTarget != juce::File())
    {
        stateFile = std::make_unique<AtomicOutputFile>(stateTarget);
        if (!stateFile->openedOk())
            return juce::Result::fail(stateFile->getError());
    }

    juce::WavAudioFormat wav;
    auto stream = outputFile.createForwardingStream();
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, (unsigned int) outputChannels, options.bitsPerSample, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail("Cannot write the output file " + options.output.getFullPathName());
    // The stream is released only once the writer exists, so if createWriterFor fails, the
    // unique_ptr here still deletes it.
    stream.release(); // the writer owns the stream now

    OfflinePlayHead playHead(sampleRate, options.bpm);
    processor->setPlayHead(&playHead);
    // The play head, rate and block size are all set before prepareToPlay, which follows them.
    processor->setRateAndBufferSizeDetails(sampleRate, options.blockSize);
    processor->prepareToPlay(sampleRate, options.blockSize);

    const auto fileLength = input.getLengthSamples();
    // The tail extends the render with silent input: 2.5 s at 48000 Hz adds 120000 frames.
    const auto totalLength = fileLength + (juce::int64) std::llround(options.tailSeconds * sampleRate);
    // The buffer has as many channels as the larger count. With mono in and stereo out, the input
    // fills channel 0 and channel 1 starts as zeros.
    juce::AudioBuffer<float> buffer(juce::jmax(inputChannels, outputChannels), options.blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;

    for (juce::int64 position = 0; position < totalLength; position += options.blockSize)
    {
        if (options.interrupted && options.interrupted())
            return juce::Result::fail("Interrupted: nothing was written");

        // The last block is shorter: with 1000 frames and blocks of 512, the blocks hold 512 and
        // then 488.
        const auto numSamples = (int) juce::jmin((juce::int64) options.blockSize, totalLength - position);
        // avoidReallocating keeps the memory, and the clear that follows makes tail blocks and
        // unused channels start at zero on each pass.
        buffer.setSize(buffer.getNumChannels(), numSamples, false, false, true);
        buffer.clear();
        // The read is cut to the frames left in the file. With a file of 700 frames, position 512
        // and a block of 488, it reads 188 frames, and the rest stays zero as tail.
        if (position < fileLength
            && !input.read(buffer, (int) juce::jmin((juce::int64) numSamples, fileLength - position), position))
            return juce::Result::fail("The input file " + options.input.getFullPathName()
                                      + " ended before its stated length: nothing was written");

        // The position is set before processBlock, so the play head reports the block's first
        // frame.
        playHead.setPosition(position);
        midi.clear();
        processor->processBlock(buffer, midi);

        if (!writer->writeFromAudioSampleBuffer(buffer, 0, numSamples))
            return juce::Result::fail("Writing the output file failed: nothing was written");
        // The peak is taken over the written channels only, after processing.
        for (int ch = 0; ch < outputChannels; ++ch)
            peak = juce::jmax(peak, buffer.getMagnitude(ch, 0, numSamples));
        if (progress)
            progress((double) (position + numSamples) / (double) juce::jmax((juce::int64) 1, totalLength));
    }
    // Destroying the writer finishes the WAV data in the stream before the file is committed
    // below.
    writer.reset();
    processor->releaseResources();

    if (stateFile != nullptr)
    {
        juce::MemoryBlock state;
        // The state is taken after rendering, so it holds the restored state and the applied
        // parameters.
        processor->getStateInformation(state);
        // An empty state counts as a failed write.
        if (state.isEmpty() || !stateFile->getStream().write(state.getData(), state.getSize()))
            return juce::Result::fail("Cannot write the state file " + options.stateOut.getFullPathName()
                                      + ": nothing was written");
    }

    // The output is committed before the state. If the state commit then fails, the output stays
    // written, and the message says so.
    if (!outputFile.commit())
        return juce::Result::fail(outputFile.getError() + ": nothing was written");
    messages.note(describeOutput(options.output, totalLength, sampleRate, outputChannels, options.bitsPerSample, peak));

    if (stateFile != nullptr)
    {
        if (!stateFile->commit())
            return juce::Result::fail("The output was written, but the state was not: " + stateFile->getError());
        messages.note("Saved the state to " + options.stateOut.getFullPathName());
    }
    return juce::Result::ok();
}

juce::StringArray OfflineHost::describeParameters()
{
    // A fresh processor is made just for the listing. If the factory fails, the list comes back
    // empty.
    auto processor = createProcessor();
    juce::StringArray lines;
    if (processor == nullptr)
        return lines;

    for (const auto* parameter : processor->hostParameters)
    {
        if (!parameter->isBound())
            continue;
        // The index, name and range are padded to 3, 16 and 30 columns so the listing lines up.
        lines.add(juce::String(parameter->getParameterIndex()).paddedLeft(' ', 3) + "  "
                  + parameter->getName(128).paddedRight(' ', 16) + "  "
                  + HostParameterText::describeRange(*parameter).paddedRight(' ', 30) + "  default "
                  + HostParameterText::describeDefault(*parameter));
    }
    return lines;
}
