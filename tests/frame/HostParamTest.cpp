/*
 * Tests HostParam, which links host parameter slots to properties of the processor's paramsTree. A
 * tree edit is converted to a 0..1 position through the slot's ParameterRange and sent to the host
 * inside begin and end gestures. A value from the host is only cached by setValue; it is written
 * into the tree on the processor's next timer tick, without echoing back. The fixture drives ticks
 * by hand and records host traffic, so each test can check the order of value messages and
 * gestures.
 */
#include "BaseTestProcessor.h"

#include "frame/HostParam.h"
#include "frame/LibraryKeys.h"
#include "frame/StandardRanges.h"
#include "frame/ranges/ParameterRangePower.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>

namespace
{
/** Records what the host wrapper would hear: value messages and gesture begins and ends. */
struct HostRecorder : juce::AudioProcessorListener
{
    struct Event
    {
        char kind; ///< 'v' value, 'b' gesture begin, 'e' gesture end
        int index;
        float value;
    };

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        events.push_back({ 'v', index, value });
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Only program changes are counted; every other change kind is ignored.
        if (details.programChanged)
            ++programChanges;
    }
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        events.push_back({ 'b', index, 0.0f });
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.push_back({ 'e', index, 0.0f });
    }

    int count(char kind) const
    {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [kind](const Event& e) { return e.kind == kind; }));
    }

    std::vector<Event> events;
    int programChanges = 0;
};

/** A processor with three host parameters, two of them bound to "params" keys. Timer ticks are
    driven by hand: the test never runs the message loop, so the real timer never fires. */
class HostParamTest : public ::testing::Test
{
protected:
    HostParamTest()
    {
        // The properties are set before binding because binding reads the current value as the
        // default: 50 % on 0..200 % gives 0.25.
        processor.paramsTree.setProperty(plvq::idLevelDry, 50.0, nullptr);
        processor.paramsTree.setProperty(plvq::idBypass, false, nullptr);
        processor.bindHostParameter(processor.paramsTree, plvq::idLevelDry, &plvq::rangePercent200, "Dry Level", "DryLev", 0);
        // The short name is empty here, so getName shortens the long name instead.
        processor.bindHostParameter(processor.paramsTree, plvq::idBypass, &plvq::rangeOnOff, "Bypass", {}, 1);
        processor.addListener(&host);
    }

    ~HostParamTest() override
    {
        processor.removeListener(&host);
        // currentModifiers is global, so a test that presses the mouse button would otherwise
        // leave it held for every later test.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    }

    plvq::HostParam& param(int index) { return *processor.hostParameters[static_cast<size_t>(index)]; }

    /** One tick of the processor's timer: 33 ms at the default display rate of 30 Hz. */
    void tick() { processor.timerCallback(); }

    // Three host slots; slot 2 stays unbound unless a test binds it.
    BaseTestProcessor processor { 3 };
    HostRecorder host;
};

TEST_F(HostParamTest, UnboundSlotIsReservedWithARangeOfZeroToOne)
{
    auto& unbound = param(2);
    EXPECT_EQ(unbound.getName(0), "reserved");
    EXPECT_EQ(unbound.getLabel(), "");
    EXPECT_EQ(unbound.getValue(), 0.0f);
    EXPECT_EQ(unbound.getDefaultValue(), 0.0f);
    EXPECT_TRUE(unbound.isMetaParameter());
    EXPECT_EQ(unbound.getParameterIndex(), 2);

    // A value the host sets is cached and written nowhere.
    unbound.setValue(0.75f);
    // Even a tick writes nothing, since no tree property stands behind the slot.
    tick();
    EXPECT_FLOAT_EQ(unbound.getValue(), 0.75f);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(HostParamTest, NamesAreShortenedToTheHostsLimit)
{
    struct Case
    {
        int maximum;
        const char* expected;
    };
    // If the name fits the limit, it is used whole. "Dry Level" has 9 characters, so limits 9 and
    // 31 give it, and 0 means no limit. Limit 6 gives the short name "DryLev", and limit 4 cuts
    // that to "DryL".
    for (const auto& c : { Case { 6, "DryLev" }, Case { 4, "DryL" }, Case { 0, "Dry Level" }, Case { 31, "Dry Level" },
                           Case { 9, "Dry Level" } })
        EXPECT_EQ(param(0).getName(c.maximum), c.expected) << "maximum " << c.maximum;

    // An empty short name falls back to the name.
    EXPECT_EQ(param(1).getName(3), "Byp");
}

TEST_F(HostParamTest, TextUnitAndStepsComeFromTheRange)
{
    EXPECT_FLOAT_EQ(param(0).getDefaultValue(), 0.25f); // 50 % on 0..200 % at binding
    EXPECT_EQ(param(0).getLabel(), "%");
    // Position 0 reads "off". The second argument is a maximum length, so "100" cut to 2 gives
    // "10".
    EXPECT_EQ(param(0).getText(0.0f, 0), "off");
    EXPECT_EQ(param(0).getText(0.5f, 0), "100");
    EXPECT_EQ(param(0).getText(0.5f, 2), "10");
    // 150 % on 0..200 % is position 0.75.
    EXPECT_FLOAT_EQ(param(0).getValueForText("150"), 0.75f);
    EXPECT_EQ(param(0).getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
    // The on/off range has two steps; the percent range uses the host's default step count.
    EXPECT_EQ(param(1).getNumSteps(), 2);
}

TEST_F(HostParamTest, BindingAnUnsetPropertyGivesTheClampedPositionOfZero)
{
    // Zero lies below 10..20 dB, so an unset property clamps to position 0; in the -20..-10 range
    // below, it clamps to 1.
    const plvq::ParameterRange above("dB", 10.0f, 20.0f);
    processor.bindHostParameter(processor.paramsTree, plvq::idLevelWet, &above, "Wet", {}, 2);
    EXPECT_EQ(param(2).getDefaultValue(), 0.0f);
    EXPECT_EQ(param(2).getValue(), 0.0f);

    const plvq::ParameterRange below("dB", -20.0f, -10.0f);
    processor.bindHostParameter(processor.paramsTree, plvq::idLevelWet, &below, "Wet", {}, 2);
    EXPECT_EQ(param(2).getDefaultValue(), 1.0f);
}

TEST_F(HostParamTest, ValuesHandedToTheHostAreFiniteAndWithinZeroToOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Extreme, non-finite and non-numeric values, both as numbers and as text, plus values just
    // outside 0..200.
    const juce::var treeValues[] = { 1.0e30, -1.0e30, nan, inf, -inf, "not a number", "nan", "inf", "-inf", 250.0, -5.0 };

    for (const auto& v : treeValues)
    {
        processor.paramsTree.setProperty(plvq::idLevelDry, v, nullptr);
        const float normalised = param(0).getValue();
        EXPECT_TRUE(std::isfinite(normalised) && normalised >= 0.0f && normalised <= 1.0f)
            << "tree value " << v.toString() << " gave " << normalised;
        // What the audio thread reads: held to the range, and a value that is not finite keeps
        // the last good one.
        const float own = param(0).getValueInOwnUnits();
        EXPECT_TRUE(own >= 0.0f && own <= 200.0f) << "tree value " << v.toString() << " gave " << own;
    }
    processor.paramsTree.setProperty(plvq::idLevelDry, 150.0, nullptr);
    processor.paramsTree.setProperty(plvq::idLevelDry, "nan", nullptr);
    // The text "nan" is not finite, so the audio-thread value stays at the last good 150.
    EXPECT_EQ(param(0).getValueInOwnUnits(), 150.0f);
    processor.paramsTree.setProperty(plvq::idLevelDry, 250.0, nullptr);
    // Finite values out of range are clamped: 250 becomes 200 and -5 becomes 0.
    EXPECT_EQ(param(0).getValueInOwnUnits(), 200.0f);
    processor.paramsTree.setProperty(plvq::idLevelDry, -5.0, nullptr);
    EXPECT_EQ(param(0).getValueInOwnUnits(), 0.0f);

    // Every value message caused by the edits above must also lie in 0..1.
    for (const auto& e : host.events)
        if (e.kind == 'v')
        {
            EXPECT_TRUE(std::isfinite(e.value) && e.value >= 0.0f && e.value <= 1.0f) << e.value;
        }

    // Parsing text keeps the same bound, including empty text and "off".
    for (const char* text : { "1e30", "-1e30", "nan", "inf", "", "off" })
    {
        const float normalised = param(0).getValueForText(text);
        EXPECT_TRUE(std::isfinite(normalised) && normalised >= 0.0f && normalised <= 1.0f) << text;
    }

    // A default that is not a number reports 0.
    processor.paramsTree.setProperty(plvq::idLevelDry, nan, nullptr);
    // Rebinding reads the NaN now in the tree as the default.
    processor.bindHostParameter(processor.paramsTree, plvq::idLevelDry, &plvq::rangePercent200, "Dry Level", "DryLev", 0);
    EXPECT_EQ(param(0).getDefaultValue(), 0.0f);
}

TEST_F(HostParamTest, HostValuesOutsideZeroToOneNeverReachTheTree)
{
    // A NaN from the host is dropped, and the tree keeps 50.
    param(0).setValue(std::numeric_limits<float>::quiet_NaN());
    tick();
    EXPECT_EQ(static_cast<double>(processor.paramsTree.getProperty(plvq::idLevelDry)), 50.0);

    // Positions 3 and -1 clamp to 1 and 0, which are 200 % and 0 %.
    param(0).setValue(3.0f);
    tick();
    EXPECT_EQ(static_cast<double>(processor.paramsTree.getProperty(plvq::idLevelDry)), 200.0);

    param(0).setValue(-1.0f);
    tick();
    EXPECT_EQ(static_cast<double>(processor.paramsTree.getProperty(plvq::idLevelDry)), 0.0);
}

TEST_F(HostParamTest, HostAutomationReachesTheTreeOnTheNextTickWithoutEcho)
{
    param(0).setValue(0.75f);
    // setValue only caches the value; the tree changes on the next tick.
    EXPECT_EQ(static_cast<double>(processor.paramsTree.getProperty(plvq::idLevelDry)), 50.0);

    tick();
    const auto stored = processor.paramsTree.getProperty(plvq::idLevelDry);
    EXPECT_TRUE(stored.isDouble());
    EXPECT_EQ(static_cast<double>(stored), 150.0);
    // The timer's own tree write must not come back to the host as a value message.
    EXPECT_TRUE(host.events.empty()) << "the write went back to the host";

    // The bool "bypass" becomes the floating-point 1.0.
    param(1).setValue(1.0f);
    tick();
    const auto bypass = processor.paramsTree.getProperty(plvq::idBypass);
    EXPECT_TRUE(bypass.isDouble());
    EXPECT_EQ(static_cast<double>(bypass), 1.0);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(HostParamTest, TreeEditReachesTheHostInsideOneGestureEndingAfterTheEditsPause)
{
    // A knob dragged with the mouse held: three changes, one gesture.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
    // Ten ticks between edits is 330 ms, longer than the 0.1 s pause, yet the gesture stays open
    // because the left button is held.
    for (const double percent : { 60.0, 80.0, 100.0 })
    {
        processor.paramsTree.setProperty(plvq::idLevelDry, percent, nullptr);
        for (int i = 0; i < 10; ++i)
            tick();
    }

    ASSERT_EQ(host.count('b'), 1);
    EXPECT_EQ(host.events.front().kind, 'b');
    EXPECT_EQ(host.count('e'), 0) << "the gesture ended while the button was held";
    ASSERT_EQ(host.count('v'), 3);
    // 100 % on 0..200 % is position 0.5.
    EXPECT_FLOAT_EQ(host.events.back().value, 0.5f);
    EXPECT_FLOAT_EQ(param(0).getValue(), 0.5f);

    // Released after a long pause: the next tick ends it.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    tick();
    EXPECT_EQ(host.count('e'), 1);

    // A change made without a mouse (undo, a merge): the gesture ends on the first tick at
    // least 0.1 s of timer time (33 ms per tick) after the change, the fifth.
    host.events.clear();
    // This edit opens a new gesture, counted once as 'b' below.
    processor.paramsTree.setProperty(plvq::idLevelDry, 20.0, nullptr);
    for (int i = 0; i < 4; ++i)
        tick();
    EXPECT_EQ(host.count('e'), 0);
    tick();
    EXPECT_EQ(host.count('e'), 1);
    EXPECT_EQ(host.count('b'), 1);
}

TEST_F(HostParamTest, PresetLoadPausesTheTraffic)
{
    // While the flag is set, ticks neither send host traffic nor apply cached host values.
    processor.loadingPresetFile = true;

    processor.paramsTree.setProperty(plvq::idLevelDry, 100.0, nullptr);
    EXPECT_FLOAT_EQ(param(0).getValue(), 0.5f) << "the cached value follows the tree";
    param(0).setValue(1.0f);
    tick();
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(static_cast<double>(processor.paramsTree.getProperty(plvq::idLevelDry)), 100.0);

    // The host's value set meanwhile lands at the first tick after the load.
    processor.loadingPresetFile = false;
    tick();
    // The cached host value 1.0 is applied now, giving 200 %.
    EXPECT_EQ(static_cast<double>(processor.paramsTree.getProperty(plvq::idLevelDry)), 200.0);
}

TEST_F(HostParamTest, IndicesOutsideTheListAreIgnored)
{
    // Slots 3 and -1 are outside the three slots, as are 7 and -1 below.
    processor.bindHostParameter(processor.paramsTree, plvq::idPitch, &plvq::rangeZeroToOne, "Pitch", {}, 3);
    processor.bindHostParameter(processor.paramsTree, plvq::idPitch, &plvq::rangeZeroToOne, "Pitch", {}, -1);
    processor.sendParameterChangeToHost(7, 0.5f);
    processor.sendParameterChangeToHost(-1, 0.5f);
    EXPECT_TRUE(host.events.empty());
    // Slot 2 is unchanged, so the out-of-range binds wrote nothing.
    EXPECT_EQ(param(2).getName(0), "reserved");
}

TEST_F(HostParamTest, ProgramNameChangeRefreshesTheHostDisplayOnTheNextTick)
{
    // The name change is reported as one programChanged notification on the next tick, not at the
    // edit itself.
    processor.paramsTree.setProperty(plvq::idProgName, "Drums/Kick", nullptr);
    EXPECT_EQ(host.programChanges, 0);
    tick();
    EXPECT_EQ(host.programChanges, 1);
    tick();
    // A second tick with no new change reports nothing.
    EXPECT_EQ(host.programChanges, 1);
}

TEST(HostParamLifetime, DestructionEndsAnOpenGesture)
{
    HostRecorder host;
    auto processor = std::make_unique<BaseTestProcessor>(1);
    processor->bindHostParameter(processor->paramsTree, plvq::idLevelDry, &plvq::rangePercent, "Dry", {}, 0);
    processor->addListener(&host);

    // With no button held, the edit opens a gesture at once, and it is still open when the
    // processor is destroyed.
    processor->paramsTree.setProperty(plvq::idLevelDry, 30.0, nullptr);
    ASSERT_EQ(host.count('b'), 1);

    processor.reset();
    // Destruction sends the matching gesture end.
    EXPECT_EQ(host.count('e'), 1);
}
} // namespace
