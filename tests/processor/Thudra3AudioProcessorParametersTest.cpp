/*
 * Checks the processor's nineteen host parameter slots against a table of expected names, units,
 * normalised defaults, step counts and bindings, and requires that an edit made directly in a
 * slot's bound tree node reaches the parameter. Further tests check both directions between host
 * and tree. Host automation reaches the tree only when timerCallback runs, while a tree edit of
 * bypass reaches an attached listener at once. Under the LV2 wrapper the bypass parameter is
 * withheld, and prepareToPlay announces each bound value once.
 */
#include "ProcessorTestSupport.h"

#include "frame/HostParam.h"

using namespace plvq;

namespace
{
using HostParameters = FreshDataFolder;

// One expected host slot. The index must equal its position in getParameters(), and a null key
// marks a reserved slot that must stay unbound.
struct Slot
{
    int index;
    const char* node; ///< "params", "trig" or "sampler"; empty for a reserved slot
    const juce::Identifier* key;
    const char* name;
    const char* shortName;
    const char* unit;
    // The default in the 0..1 range. It is compared, within 1e-4, with both getDefaultValue and
    // the current value of a freshly built processor.
    float normalisedDefault;
    int numSteps; ///< 0: continuous, reported as JUCE's default count
};

// Listed in index order, with 11 and 14 to 17 reserved. Bypass at 6 is the only slot with two
// steps.
const Slot slots[] = {
    { 0, "params", &idLevelDry, "Dry Level", "DryLev", "dB", 0.0f, 0 },
    { 1, "params", &idLevelWet, "Volume", "Volume", "dB", 0.64f, 0 },
    { 2, "trig", &idThresholdMin, "Threshold", "Thrshd", "dB", 0.5f, 0 },
    { 3, "trig", &idThresholdMax, "Trig Max Level", "TrgMax", "dB", 0.8333f, 0 },
    { 4, "trig", &idHysteresis, "Hysteresis", "Hyst", "dB", 0.125f, 0 },
    { 5, "trig", &idRetrigLev, "Retrig Level", "RTgLev", "dB", 0.0f, 0 },
    { 6, "params", &idBypass, "Bypass", "Bypass", "", 0.0f, 2 },
    { 7, "trig", &idHoldTime, "Holdtime", "HldTme", "ms", 0.3364f, 0 },
    { 8, "sampler", &idXFade, "Crossfade", "XFade", "%", 0.25f, 0 },
    { 9, "sampler", &idDynamics, "Dynamics", "Dyna", "%", 0.5f, 0 },
    { 10, "sampler", &idPitch, "Tuning", "Tuning", "st", 0.5f, 0 },
    { 11, "", nullptr, "reserved", "", "", 0.0f, 0 },
    { 12, "sampler", &idMod1, "Mod a", "Moda", "", 0.0f, 0 },
    { 13, "sampler", &idMod2, "Mod b", "Modb", "", 0.0f, 0 },
    { 14, "", nullptr, "reserved", "", "", 0.0f, 0 },
    { 15, "", nullptr, "reserved", "", "", 0.0f, 0 },
    { 16, "", nullptr, "reserved", "", "", 0.0f, 0 },
    { 17, "", nullptr, "reserved", "", "", 0.0f, 0 },
    { 18, "params", &idDryWet, "Output Mix", "OutMix", "%", 1.0f, 0 },
};

/** What a host hears of parameter changes. */
struct HostRecorder : juce::AudioProcessorListener
{
    // Keeps every change in the order it arrives, so a test can compare the whole sequence with a
    // vector of (index, value) pairs.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        changes.emplace_back(index, value);
    }
    // Notices that are not parameter changes are ignored, so only parameter changes are counted.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    std::vector<std::pair<int, float>> changes;
};

// "params" is paramsTree itself and "trig" is trigTree's params child. Any other name, the empty
// node of a reserved slot included, falls through to the sampler's params child.
juce::ValueTree boundNode(Thudra3AudioProcessor& processor, const juce::String& node)
{
    if (node == "params")
        return processor.paramsTree;
    if (node == "trig")
        return processor.trigTree.getChildWithName(idParams);
    return processor.stateTree.getChildWithName(idSampler).getChildWithName(idParams);
}

TEST_F(HostParameters, NineteenSlotsWithTheirNamesDefaultsStepsAndBindings)
{
    Thudra3AudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // ASSERT rather than EXPECT, because the loop indexes both containers by slot.index up to 18.
    ASSERT_EQ(parameters.size(), 19);
    ASSERT_EQ(processor.hostParameters.size(), 19u);

    for (const auto& slot : slots)
    {
        SCOPED_TRACE(slot.name);
        auto& param = *processor.hostParameters[static_cast<size_t>(slot.index)];
        EXPECT_EQ(parameters[slot.index], &param);
        EXPECT_EQ(param.getParameterIndex(), slot.index);
        EXPECT_EQ(param.getName(0), slot.name);
        EXPECT_EQ(param.getLabel(), slot.unit);
        EXPECT_NEAR(param.getDefaultValue(), slot.normalisedDefault, 1.0e-4f);
        EXPECT_NEAR(param.getValue(), slot.normalisedDefault, 1.0e-4f);
        EXPECT_EQ(param.getNumSteps(), slot.numSteps > 0 ? slot.numSteps : juce::AudioProcessor::getDefaultNumParameterSteps());

        // Reserved slots have no short name or binding to check, so the rest of the loop is
        // skipped.
        if (slot.key == nullptr)
        {
            EXPECT_FALSE(param.isBound());
            continue;
        }

        const juce::String shortName(slot.shortName);
        // Asking for exactly the short name's length makes the parameter return its abbreviated
        // form, e.g. "Thrshd" for a limit of 6.
        EXPECT_EQ(param.getName(shortName.length()), shortName);
        ASSERT_TRUE(param.isBound());
        EXPECT_EQ(param.getBoundProperty(), *slot.key);

        // Bound to that node's key: an edit there reaches the parameter.
        auto node = boundNode(processor, slot.node);
        const auto& range = param.getRange();
        // Writes the plain value that the parameter's own range maps to 0.75, so the expected
        // reading is the same whatever the slot's unit and limits.
        node.setProperty(*slot.key, static_cast<double>(range.convertFrom0to1(0.75f)), nullptr);
        // The two-step bypass snaps 0.75 to its upper step and reads 1.0; every continuous slot
        // reads 0.75 back.
        EXPECT_NEAR(param.getValue(), slot.numSteps == 2 ? 1.0f : 0.75f, 1.0e-4f);
    }

    EXPECT_EQ(processor.getBypassParameter(), parameters[Thudra3AudioProcessor::bypassParameterIndex]);
}

TEST_F(HostParameters, AutomationReachesTheTreeOnTheTimerAndBypassReachesTheHost)
{
    Thudra3AudioProcessor processor;
    auto* threshold = processor.hostParameters[2];

    // Set through the host path. The tree keeps the start value of -40 dB until the timer runs,
    // and then 0.25 shows as -70 dB.
    threshold->setValueNotifyingHost(0.25f);
    EXPECT_DOUBLE_EQ(FreshDataFolder::threshold(processor), -40.0);
    processor.timerCallback();
    EXPECT_DOUBLE_EQ(FreshDataFolder::threshold(processor), -70.0);

    HostRecorder host;
    processor.addListener(&host);

    // The other direction is immediate: one tree edit reaches the listener synchronously as a
    // single change of slot 6 to 1.0.
    processor.paramsTree.setProperty(idBypass, true, nullptr);
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0].first, 6);
    EXPECT_EQ(host.changes[0].second, 1.0f);
    EXPECT_EQ(processor.getBypassParameter()->getValue(), 1.0f);

    processor.removeListener(&host);
}

TEST_F(HostParameters, TheLv2BuildLeavesBypassToTheHostAndAnnouncesEveryValueAtPrepare)
{
    // The wrapper type applies to the next processor constructed, so it is reset right after
    // construction to keep later processors unaffected.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_LV2);
    Thudra3AudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ(processor.wrapperType, juce::AudioProcessor::wrapperType_LV2);
    EXPECT_EQ(processor.getBypassParameter(), nullptr) << "the host's enabled port is the bypass";

    // The wrapper reports a value only when told of it and LV2 hosts cannot ask: prepare tells
    // it every bound value once, the bypass slot's and the reserved slots' aside.
    HostRecorder host;
    processor.addListener(&host);
    processor.prepareToPlay(48000.0, 512);
    std::vector<std::pair<int, float>> expected;
    // Only bound slots are expected, in ascending order. Bypass (6) and the reserved 11 and 14 to
    // 17 are left out.
    for (const int slot : { 0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 18 })
        expected.emplace_back(slot, processor.hostParameters[static_cast<size_t>(slot)]->getValue());
    EXPECT_EQ(host.changes, expected);

    // Afterwards only changes reach the host, and never one of the hidden bypass slot.
    host.changes.clear();
    // Of these two edits only the dry level may arrive; under LV2 the bypass edit stays silent.
    processor.paramsTree.setProperty(idBypass, true, nullptr);
    processor.paramsTree.setProperty(idLevelDry, -6.0, nullptr);
    ASSERT_EQ(host.changes.size(), 1u);
    EXPECT_EQ(host.changes[0].first, 0);
    processor.removeListener(&host);

    // Bypassed by the host from the first block: the input passes unchanged, the slot's value
    // notwithstanding; processing again fades the dry input out (Dry Level -6 dB becomes audible
    // as a change).
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    // Refills both channels with 0.25 before each call, because processing overwrites the buffer
    // in place.
    const auto fill = [&buffer]
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample(channel, i, 0.25f);
    };
    fill();
    processor.processBlockBypassed(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, 512), 0.25f);
    EXPECT_EQ(buffer.getSample(1, 0), 0.25f);
    EXPECT_EQ(buffer.getSample(1, 511), 0.25f);

    // Four 512-sample blocks give the -6 dB dry level time to take effect. The last sample should
    // then be 0.25 × 0.501, about 0.125, within 1e-3.
    for (int block = 0; block < 4; ++block)
    {
        fill();
        processor.processBlock(buffer, midi);
    }
    EXPECT_NEAR(buffer.getSample(0, 511), 0.25f * juce::Decibels::decibelsToGain(-6.0f), 1.0e-3f);
}
} // namespace
