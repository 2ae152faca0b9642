/*
 * Checks which main-bus layouts the processor accepts, the AAX plugin id chosen for each layout in
 * real-time and AudioSuite form, and that a mono input reaches both sides of a stereo output.
 * Accepted layouts have one or two channels on each side, with no fewer outputs than inputs. A
 * layout that is not accepted gets id 0 in both forms.
 */
#include "ProcessorTestSupport.h"

#include "processor/AaxPluginIds.h"

namespace
{
using Layouts = FreshDataFolder;

// One input bus and one output bus, the shape every case below tests.
juce::AudioProcessor::BusesLayout layoutOf(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}

TEST_F(Layouts, OneOrTwoChannelsEachWayNeverFewerOutputsThanInputs)
{
    Thudra3AudioProcessor processor;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto discrete2 = juce::AudioChannelSet::discreteChannels(2);
    const auto none = juce::AudioChannelSet::disabled();

    struct Case
    {
        const char* what;
        juce::AudioChannelSet in, out;
        bool supported;
    };
    // Two discrete channels count as stereo. Disabled sets, three or more channels, and fewer
    // outputs than inputs are all rejected.
    const Case cases[] = {
        { "1 to 1", mono, mono, true },
        { "1 to 2", mono, stereo, true },
        { "2 to 2", stereo, stereo, true },
        { "2 discrete to 2", discrete2, stereo, true },
        { "2 to 1", stereo, mono, false },
        { "disabled input", none, stereo, false },
        { "disabled output", mono, none, false },
        { "3 to 3", juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false },
        { "2 to 6", stereo, juce::AudioChannelSet::create5point1(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(processor.isBusesLayoutSupported(layoutOf(c.in, c.out)), c.supported) << c.what;

    // A layout with no input bus at all is rejected too.
    juce::AudioProcessor::BusesLayout noInputBus;
    noInputBus.outputBuses.add(stereo);
    EXPECT_FALSE(processor.isBusesLayoutSupported(noInputBus));
}

TEST(AaxPluginIds, OnePerLayoutAndForm)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    struct Case
    {
        juce::AudioChannelSet in, out;
        juce::int32 realTime, audioSuite;
    };
    // The three accepted layouts get ids that differ only in their last byte, and the two forms
    // differ in their second byte; every other layout gets 0.
    const Case cases[] = {
        { mono, mono, 0x6A636161 /* jcaa */, 0x6A796161 /* jyaa */ },
        { mono, stereo, 0x6A636162, 0x6A796162 },
        { stereo, stereo, 0x6A636163, 0x6A796163 },
        { stereo, mono, 0, 0 },
        { juce::AudioChannelSet::discreteChannels(2), stereo, 0, 0 },
        { juce::AudioChannelSet::disabled(), stereo, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.in.getDescription() + " to " + c.out.getDescription());
        // The third argument selects the form: false for real-time, true for AudioSuite.
        EXPECT_EQ(aaxPluginIdForMainBusConfig(c.in, c.out, false), c.realTime);
        EXPECT_EQ(aaxPluginIdForMainBusConfig(c.in, c.out, true), c.audioSuite);
    }
}

TEST_F(Layouts, MonoInputIsHeardOnBothSidesOfAStereoOutput)
{
    Thudra3AudioProcessor processor;
    ASSERT_TRUE(processor.setBusesLayout(layoutOf(juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    // Sum mode with the dry level at 0 dB: the dry gain stays at 1 from the first sample on, and
    // the generator (no layers) adds silence.
    processor.paramsTree.setProperty(plvq::idLevelDry, 0.0, nullptr);
    processor.prepareToPlay(44100.0, 256);

    juce::AudioBuffer<float> buffer(2, 256);
    for (int i = 0; i < 256; ++i)
    {
        buffer.setSample(0, i, 0.5f * std::sin(0.05f * static_cast<float>(i)));
        // Stale data in the second channel, which the processor must overwrite with the mono
        // input.
        buffer.setSample(1, i, 0.25f); // whatever the host left there
    }
    // Copy of the buffer before processing, kept as the reference.
    juce::AudioBuffer<float> input(buffer);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);

    for (int i = 0; i < 256; ++i)
    {
        // Exact equality holds because the dry gain is exactly 1 and no layer adds anything.
        ASSERT_EQ(buffer.getSample(0, i), input.getSample(0, i)) << i;
        ASSERT_EQ(buffer.getSample(1, i), input.getSample(0, i)) << i;
    }
}
} // namespace
