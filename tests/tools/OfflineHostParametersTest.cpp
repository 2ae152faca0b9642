// What the offline host is told: host parameters by name, refused states, layers without their
// sample, the state it starts from, and the parameter list.

#include "tools/OfflineHostFixture.h"

#include "frame/PluginProcessor.h"
#include "processor/Thudra3AudioProcessor.h"
#include "thudra3-host/HostParameterText.h"

#include <map>

namespace
{
/** A state in XML with the given content inside its root, the rest at the plug-in's defaults. */
juce::String xmlState(const juce::String& content, const juce::String& rootAttributes = {})
{
    // Puts the given root attributes straight after the version attribute inside the opening tag,
    // so a caller must start them with a space. The refusal test builds its bad states by
    // replacing the magic, root name or version in this text.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plugindata magic=\"Thudra3\" version=\"3.5.1\""
           + rootAttributes + ">" + content + "</plugindata>\n";
}

// Wraps layer entries in the sampler's slist element, the layout the synth and missing-sample
// tests put inside xmlState.
juce::String layerList(const juce::String& layers)
{
    return "<sampler><slist>" + layers + "</slist></sampler>";
}

// Skips unbound slots and compares the name cut to 128 characters, returning the first match; it
// gives nullptr for an unknown name, which each caller asserts against before using the result.
plvq::HostParam* findParameter(plvq::PluginProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.hostParameters)
        if (parameter->isBound() && parameter->getName(128) == name)
            return parameter;
    return nullptr;
}
} // namespace

class OfflineHostParametersTest : public OfflineHostFixture
{
};

// Each case parses one text for one named parameter. An accepted text must produce exactly the
// listed value; a refused one must give an error that quotes the parameter's range description.
TEST_F(OfflineHostParametersTest, ReadsPlainNumbersAndTheParametersWordsOnly)
{
    Thudra3AudioProcessor processor;
    struct Case
    {
        const char* name;
        const char* text;
        bool accepted;
        float value;
    };
    // Dry Level maps "off" to the bottom of its range, -80, but Retrig Level maps it to 40,
    // because that range runs from 40 down to 1. Bypass takes only 0, 1, on and off. Threshold
    // refuses -101 because its range is -100 .. 20.
    const Case cases[] = {
        { "Threshold", "-30", true, -30.0f },   { "Threshold", " -30 ", true, -30.0f }, { "Threshold", "1e1", true, 10.0f },
        { "Threshold", "-2.5", true, -2.5f },   { "Threshold", ".5", true, 0.5f },       { "Threshold", "abc", false, 0 },
        { "Threshold", "NaN", false, 0 },       { "Threshold", "inf", false, 0 },        { "Threshold", "12dB", false, 0 },
        { "Threshold", "", false, 0 },          { "Threshold", "1,5", false, 0 },        { "Threshold", "--3", false, 0 },
        { "Threshold", "1e", false, 0 },        { "Threshold", "-101", false, 0 },       { "Threshold", "1e40", false, 0 },
        { "Dry Level", "off", true, -80.0f },   { "Dry Level", "OFF", true, -80.0f },    { "Dry Level", "20", true, 20.0f },
        { "Retrig Level", "off", true, 40.0f }, { "Retrig Level", "1", true, 1.0f },     { "Retrig Level", "41", false, 0 },
        { "Bypass", "on", true, 1.0f },         { "Bypass", "0", true, 0.0f },           { "Bypass", "0.5", false, 0 },
        { "Bypass", "yes", false, 0 },          { "Holdtime", "0.5", false, 0 },         { "Tuning", "-12", true, -12.0f },
        { "Dynamics", "off", true, 0.0f },      { "Output Mix", "100.5", false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " = '" << c.text << "'");
        const auto* parameter = findParameter(processor, c.name);
        ASSERT_NE(parameter, nullptr);
        // The sentinel makes a parse that reports success without writing the value fail the exact
        // comparison below.
        float value = -1234.0f;
        const auto result = HostParameterText::parse(*parameter, c.text, value);
        EXPECT_EQ(result.wasOk(), c.accepted) << result.getErrorMessage();
        if (c.accepted)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_TRUE(result.getErrorMessage().contains(HostParameterText::describeRange(*parameter)));
    }
}

// Passes every parameter as text, saves the state after the run, restores it into a fresh
// processor and expects each value back unchanged, so parsing, setting and saving have to
// round-trip without loss.
TEST_F(OfflineHostParametersTest, EveryParameterIsSetBeforeProcessingAndSavedExactly)
{
    // One value away from its default for every parameter the plug-in gives the host.
    const std::map<juce::String, float> values {
        { "Dry Level", -12.0f }, { "Volume", -6.0f },      { "Threshold", -30.0f },   { "Trig Max Level", -3.0f },
        { "Hysteresis", 6.0f },  { "Retrig Level", 20.0f }, { "Bypass", 1.0f },        { "Holdtime", 50.0f },
        { "Crossfade", 60.0f },  { "Dynamics", 150.0f },    { "Tuning", -2.5f },       { "Mod a", 0.25f },
        { "Mod b", 0.75f },      { "Output Mix", 40.0f },
    };

    Thudra3AudioProcessor reference;
    // This loop fails the test as soon as a new bound parameter is missing from the table, so the
    // round-trip below covers every parameter the host can set.
    for (const auto* parameter : reference.hostParameters)
    {
        if (parameter->isBound())
        {
            EXPECT_EQ(values.count(parameter->getName(128)), 1u) << parameter->getName(128) << " is not in the table";
        }
    }

    auto options = optionsFor(writeTone(1, 2000));
    options.stateOut = folder.getChildFile("saved.state");
    for (const auto& [name, value] : values)
        options.parameters.emplace_back(name, juce::String(value));
    const auto run = runHost(options);
    ASSERT_TRUE(run.result.wasOk()) << run.result.getErrorMessage();

    const auto saved = bytesOf(options.stateOut);
    Thudra3AudioProcessor restored;
    ASSERT_TRUE(restored.restoreStateInformation(saved.getData(), saved.getSize()).wasOk());
    for (const auto& [name, value] : values)
    {
        SCOPED_TRACE(name);
        // The host reports each value it sets with a note containing "Set <name> to ".
        EXPECT_TRUE(run.notes.joinIntoString("\n").contains("Set " + name + " to "));
        const auto* parameter = findParameter(restored, name);
        ASSERT_NE(parameter, nullptr);
        // The comparison is exact float equality, so a value that drifts through normalisation
        // fails here.
        EXPECT_EQ(parameter->getValueInOwnUnits(), value);
    }
}

TEST_F(OfflineHostParametersTest, DrySettingsHoldFromTheStart)
{
    // No layers, so the output is the input times the dry gain the settings give. The host has no
    // timer running, so a value that reached the processor only through its timer would never
    // be heard. The output gains ramp to their targets over the first block after prepare; the
    // comparison starts after it.
    struct Case
    {
        const char* what;
        juce::String state;
        std::vector<std::pair<juce::String, juce::String>> parameters;
        float dryGain;
    };
    // Expected dry gains: 0 dB gives 1.0; -6.0206 dB gives 10^(-6.0206/20), about 0.5; a 25 %
    // output mix in mix mode (dryWetMode 1) leaves 0.75 of the dry signal; bypass passes the input
    // through at unity.
    const Case cases[] = {
        { "dry level 0 dB", {}, { { "Dry Level", "0" } }, 1.0f },
        { "dry level -6.0206 dB", {}, { { "Dry Level", "-6.0206" } }, 0.5f },
        { "output mix 25 % in the mix mode", xmlState("<params dryWetMode=\"1\"/>"), { { "Output Mix", "25" } }, 0.75f },
        { "bypass", {}, { { "Bypass", "on" } }, 1.0f },
    };

    const auto input = writeTone(2, 3000);
    const auto in = readWav(input);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto options = optionsFor(input);
        // With 128-sample blocks the gain ramp ends within the first 128 samples, and the
        // comparison loop starts at options.blockSize to skip it.
        options.blockSize = 128;
        options.parameters = c.parameters;
        // The state file is written only for the mix-mode case; the other cases run without a
        // state file.
        if (c.state.isNotEmpty())
            options.stateIn = writeText("mix.state", c.state);
        const auto run = runHost(options);
        ASSERT_TRUE(run.result.wasOk()) << run.result.getErrorMessage();

        const auto out = readWav(options.output);
        ASSERT_EQ(out.getNumSamples(), in.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = options.blockSize; i < out.getNumSamples(); ++i)
                ASSERT_NEAR(out.getSample(ch, i), c.dryGain * in.getSample(ch, i), 1.0e-4f) << "channel " << ch << ", sample " << i;
    }
}

TEST_F(OfflineHostParametersTest, VolumeScalesTheReplacement)
{
    // A hit in the second block plays the synth layer; -12 dB of "Volume" scales all of it.
    juce::AudioBuffer<float> drums(1, 9600);
    drums.clear();
    // The hit starts at sample 600 and decays over 960 samples, peaking at 0.9. It is written by
    // hand because writeTone only writes continuous sines.
    for (int i = 0; i < 960; ++i)
        drums.setSample(0, 600 + i, 0.9f * (float) std::exp(-i / 100.0) * (float) std::cos(0.02 * i));
    const auto input = folder.getChildFile("hit.wav");
    {
        auto stream = std::make_unique<juce::FileOutputStream>(input);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), 48000.0, 1, 32, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer(drums, 0, drums.getNumSamples());
    }
    const auto state = writeText("synth.state", xmlState(layerList("<synth1 label=\"Synth\"/>")));

    std::vector<juce::AudioBuffer<float>> outputs;
    // The two runs share the input and the state and differ only in Volume, so sample by sample
    // the second output should be the first scaled by the gain.
    for (const char* volume : { "0", "-12" })
    {
        auto options = optionsFor(input);
        options.output = folder.getChildFile(juce::String("out") + volume + ".wav");
        options.stateIn = state;
        options.parameters = { { "Volume", volume } };
        const auto run = runHost(options);
        ASSERT_TRUE(run.result.wasOk()) << run.result.getErrorMessage();
        outputs.push_back(readWav(options.output));
    }

    // The first output must carry signal after the hit, so the scaled comparison cannot pass on
    // silence alone.
    ASSERT_GT(outputs[0].getMagnitude(0, 600, 9000), 0.01f);
    // -12 dB is a linear gain of about 0.251.
    const float gain = juce::Decibels::decibelsToGain(-12.0f);
    for (int i = 512; i < 9600; ++i)
        ASSERT_NEAR(outputs[1].getSample(0, i), gain * outputs[0].getSample(0, i), 1.0e-4f) << "sample " << i;
}

TEST_F(OfflineHostParametersTest, RefusesStatesThePlugInRefusesWithItsReason)
{
    juce::MemoryBlock noise(512);
    // The fixed seed makes the noise the same on every run, so the "neither XML" result can be
    // repeated.
    juce::Random random(15);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt(256);

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* reason;
    };
    // Takes exactly the UTF-8 bytes of the string with no terminating zero, so the state file
    // holds only the text.
    const auto text = [](const juce::String& s) { return juce::MemoryBlock(s.toRawUTF8(), s.getNumBytesAsUTF8()); };
    // Each case breaks one thing in an otherwise valid state. The expected reason is a fragment of
    // the plug-in's own message, for example the refused version number itself.
    const Case cases[] = {
        { "no XML declaration", text("<plugindata magic=\"Thudra3\" version=\"3.5.1\"/>"), "neither XML" },
        { "another product", text(xmlState({}).replace("Thudra3", "Other")), "not a Thudra3 state" },
        { "another root", text(xmlState({}).replace("plugindata", "pluginstate")), "root node" },
        { "a newer version", text(xmlState({}).replace("3.5.1", "9.0.0")), "9.0.0" },
        { "random bytes", noise, "neither XML" },
        { "an empty file", {}, "no data" },
    };

    const auto input = writeTone(1, 1000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto options = optionsFor(input);
        // For the empty case, writeBytes creates a zero-length file instead of letting the write
        // remove it, so the host sees a state file with no data rather than a missing one.
        options.stateIn = writeBytes("refused.state", c.bytes);
        const auto run = runHost(options);
        ASSERT_TRUE(run.result.failed());
        EXPECT_TRUE(run.result.getErrorMessage().contains("refuses the state file")) << run.result.getErrorMessage();
        EXPECT_TRUE(run.result.getErrorMessage().contains(c.reason)) << run.result.getErrorMessage();
        // A refused state must stop the run before any output file is created.
        EXPECT_FALSE(options.output.exists());
    }
}

TEST_F(OfflineHostParametersTest, RefusesUnknownNamesAndUnreadableValues)
{
    const auto input = writeTone(1, 1000);
    // The cases cover a misspelt name, an empty name, a reserved slot's name, unparsable values,
    // and -100 for Volume, which is below its -80 floor.
    const std::pair<const char*, const char*> cases[] = {
        { "Treshold", "-30" }, { "", "1" }, { "reserved", "0" }, { "Threshold", "abc" }, { "Threshold", "NaN" },
        { "Threshold", "12dB" }, { "Threshold", "" }, { "Volume", "-100" },
    };
    for (const auto& [name, value] : cases)
    {
        SCOPED_TRACE(testing::Message() << name << " = " << value);
        auto options = optionsFor(input);
        // The valid Dry Level entry comes first, so each failure has to come from the second entry
        // even though an earlier parameter was accepted.
        options.parameters = { { "Dry Level", "0" }, { name, value } };
        const auto run = runHost(options);
        ASSERT_TRUE(run.result.failed());
        EXPECT_FALSE(run.result.getErrorMessage().isEmpty());
        EXPECT_FALSE(options.output.exists());
    }
}

TEST_F(OfflineHostParametersTest, WarnsForEveryLayerWithoutItsSample)
{
    const auto good = writeTone(1, 480, 48000.0, "good.wav");
    const auto undecodable = writeText("undecodable.wav", "no audio in here");
    const auto missing = folder.getChildFile("missing.wav");

    struct Case
    {
        const char* what;
        juce::String layers;
        juce::StringArray warnings; ///< a part of each warning, in order
    };
    // Layers are numbered from 1 in document order, counting the sample inside the group as layer
    // 5 while the group itself takes no number. The good sample and the synth layer raise no
    // warning. The relative path is reported for not being absolute, without checking whether the
    // file exists.
    const Case cases[] = {
        { "a layer of each kind",
          "<sample label=\"Good\" storloc=\"1\" filepath=\"" + good.getFullPathName() + "\"/>"
              + "<sample label=\"Gone\" storloc=\"1\" filepath=\"" + missing.getFullPathName() + "\"/>"
              + "<sample label=\"Relative\" storloc=\"1\" filepath=\"drums/snare.wav\"/>"
              + "<sample label=\"Noise\" storloc=\"1\" filepath=\"" + undecodable.getFullPathName() + "\"/>"
              + "<sgroup label=\"Group\"><sample label=\"Inner\" storloc=\"1\" filepath=\"" + missing.getFullPathName()
              + "\"/></sgroup><synth1 label=\"Synth\"/>",
          { "layer 2 \"Gone\": the sample file", "layer 3 \"Relative\": the sample path \"drums/snare.wav\" is not absolute",
            "layer 4 \"Noise\": the sample file " + undecodable.getFullPathName() + " cannot be decoded",
            "layer 5 \"Inner\": the sample file " + missing.getFullPathName() + " is missing" } },
        { "no layers and the dry signal off", {}, { "no layers and the dry signal is off" } },
    };

    const auto input = writeTone(1, 1000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto options = optionsFor(input);
        options.stateIn = writeText("layers.state", xmlState(layerList(c.layers)));
        const auto run = runHost(options);
        ASSERT_TRUE(run.result.wasOk()) << run.result.getErrorMessage();
        // The warning count must match exactly, and each warning must contain its fragment in the
        // same order.
        ASSERT_EQ(run.warnings.size(), c.warnings.size()) << run.warnings.joinIntoString("\n");
        for (int i = 0; i < c.warnings.size(); ++i)
            EXPECT_TRUE(run.warnings[i].contains(c.warnings[i])) << run.warnings[i];
    }
}

TEST_F(OfflineHostParametersTest, WithoutAStateSaysWhichInitPresetItStartedFrom)
{
    // A processor is built and destroyed in its own scope so that the Init preset file exists
    // before its bytes are saved.
    const auto init = plvq::PluginProcessor::getInitPresetFile();
    { Thudra3AudioProcessor writesInitOnce; }
    ASSERT_TRUE(init.existsAsFile());
    const auto original = bytesOf(init);

    struct Case
    {
        const char* what;
        const char* initContent; ///< nullptr: no Init preset
        const char* note;
        const char* warning;
    };
    const Case cases[] = {
        { "the Init preset", "", "started from the Init preset", nullptr },
        { "a damaged Init preset", "damaged", nullptr, "refuses the Init preset" },
        { "no Init preset", nullptr, "started from the built-in default state", nullptr },
    };

    const auto input = writeTone(1, 1000);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An empty initContent leaves the file as it is, and nullptr deletes it.
        if (c.initContent == nullptr)
            init.deleteFile();
        else if (*c.initContent != 0)
            init.replaceWithText(c.initContent);
        const auto run = runHost(optionsFor(input));
        // The Init preset is restored straight after the run and before any assertion, so a
        // failing check cannot leave it damaged for later tests.
        init.replaceWithData(original.getData(), original.getSize());

        ASSERT_TRUE(run.result.wasOk()) << run.result.getErrorMessage();
        if (c.note != nullptr)
        {
            // The first note names where the run started, and it includes the Init preset's path
            // even when that file was missing.
            EXPECT_TRUE(run.notes[0].contains(c.note)) << run.notes[0];
            EXPECT_TRUE(run.notes[0].contains(init.getFullPathName())) << run.notes[0];
        }
        if (c.warning != nullptr)
        {
            EXPECT_TRUE(run.warnings.joinIntoString("\n").contains(c.warning)) << run.warnings.joinIntoString("\n");
        }
    }
}

TEST_F(OfflineHostParametersTest, TheParameterListShowsEachParametersValuesAndDefault)
{
    struct Line
    {
        const char* name;
        const char* values;
        const char* defaultText;
    };
    const Line expected[] = {
        { "Dry Level", "-80 .. 20 dB, \"off\" = -80", "default off" },
        { "Volume", "-80 .. 20 dB, \"off\" = -80", "default 0 dB" },
        { "Threshold", "-100 .. 20 dB", "default -40.0 dB" },
        { "Retrig Level", "40 .. 1 dB, \"off\" = 40", "default off" },
        { "Bypass", "off or on (0 or 1)", "default off" },
        { "Holdtime", "1 .. 500 ms", "default 20.0 ms" },
        { "Tuning", "-12 .. 12 st", "default 0 st" },
        { "Output Mix", "0 .. 100 %", "default 100 %" },
    };

    const auto lines = OfflineHost::describeParameters();
    // Exactly 14 lines are expected, one for each parameter the plug-in uses and none for the
    // reserved slots.
    EXPECT_EQ(lines.size(), 14) << "one line per parameter the plug-in uses, none for the reserved slots";
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.name);
        juce::String found;
        // A name is matched only with two spaces on each side, so it cannot match inside another
        // line; if several lines match, the last one is kept.
        for (const auto& line : lines)
            if (line.contains(juce::String("  ") + e.name + "  "))
                found = line;
        EXPECT_TRUE(found.contains(e.values)) << found;
        // Retrig Level's range is written from 40 down to 1, following the parameter's own
        // direction.
        EXPECT_TRUE(found.endsWith(e.defaultText)) << found;
    }
}
