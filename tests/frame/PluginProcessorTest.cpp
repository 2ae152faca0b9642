/*
 * Tests how the plugin processor base builds its state tree, default settings, host parameters and
 * buses, and how it reacts to edits of that tree. Changes to the tuning and GUI rate keys on the
 * processor's own global node drive a static reference pitch and a message-thread timer. Children
 * appended under any "guievents" node are handled and removed as commands. Other tests cover
 * programs, undo, timer ticks, and construction, preparation and destruction on a host thread.
 * Every processor registers as a settings user, so each test has to destroy its processors before
 * the next one's SetUp checks the count.
 */
#include "BaseTestProcessor.h"
#include "support/MessageLoop.h"

#include "frame/GlobalSettings.h"
#include "frame/HostParam.h"
#include "frame/LibraryKeys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using plvq::PluginProcessor;

/** Each test starts without a settings file, so that the defaults of the base are written. */
class ProcessorBase : public ::testing::Test
{
protected:
    // Fails at once if a processor from an earlier test still counts as a settings user. The
    // settings file is deleted so that the base writes its defaults again.
    void SetUp() override
    {
        ASSERT_EQ(plvq::GlobalSettings::getNumUsers(), 0) << "a processor of an earlier test is still alive";
        plvq::GlobalSettings::getSettingsFile().deleteFile();
    }

    // Deletes the settings file again so that values written here cannot reach later tests.
    void TearDown() override { plvq::GlobalSettings::getSettingsFile().deleteFile(); }
};

TEST_F(ProcessorBase, ConstructionBuildsTheBaseNodesAndDefaults)
{
    // The argument is the number of host parameters to create; see the next test.
    BaseTestProcessor processor(19);

    const auto& root = processor.stateTree;
    EXPECT_EQ(root.getType(), plvq::idPluginData);
    // The root has exactly three children, in a fixed order: GUI events, params, then global
    // params.
    ASSERT_EQ(root.getNumChildren(), 3);
    EXPECT_EQ(root.getChild(0), processor.guiEventsTree);
    EXPECT_EQ(root.getChild(1), processor.paramsTree);
    EXPECT_EQ(root.getChild(2), processor.globalParamsTree);
    EXPECT_EQ(processor.guiEventsTree.getType(), plvq::idGuiEvents);
    EXPECT_EQ(processor.paramsTree.getType(), plvq::idParams);
    EXPECT_EQ(processor.globalParamsTree.getType(), plvq::idGlobalParams);

    // A new params node holds only two properties: the wrapper type as an int and an empty preset
    // description.
    EXPECT_EQ(processor.paramsTree.getNumProperties(), 2);
    EXPECT_TRUE(processor.paramsTree.getProperty(plvq::idWrapperType).isInt());
    EXPECT_TRUE(processor.paramsTree.getProperty(plvq::idPresetDesc).isString());
    EXPECT_EQ(processor.paramsTree.getProperty(plvq::idPresetDesc).toString(), "");

    // Typed defaults right after construction (the file's broadcast has not come yet).
    const auto& global = processor.globalParamsTree;
    // These are read before the settings file's broadcast arrives, so they are the typed defaults
    // of the base.
    EXPECT_TRUE(global.getProperty(plvq::idTooltips).isBool());
    EXPECT_TRUE(static_cast<bool>(global.getProperty(plvq::idTooltips)));
    EXPECT_TRUE(global.getProperty(plvq::idGuiScale).isDouble());
    EXPECT_EQ(static_cast<double>(global.getProperty(plvq::idGuiScale)), 100.0);
    EXPECT_EQ(static_cast<double>(global.getProperty(plvq::idTuning)), 440.0);
    EXPECT_EQ(global.getProperty(plvq::idGuiColorScheme).toString(), "Bright");
    EXPECT_EQ(static_cast<double>(global.getProperty(plvq::idGuiRate)), 30.0);

    // referencePitch is static and shared by every processor, which is why the tuning test puts it
    // back to 440 at the end.
    EXPECT_EQ(PluginProcessor::referencePitch.load(), 440.0);
    EXPECT_TRUE(processor.isTimerRunning());
    // The default GUI rate of 30 gives an interval of 33 ms, which is 1000 / 30 truncated.
    EXPECT_EQ(processor.getTimerInterval(), 33);

    EXPECT_EQ(processor.getName(), "Thudra3");
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ(processor.getMainBusNumOutputChannels(), 2);

    EXPECT_EQ(processor.dryBufferFloat.getNumChannels(), 2);
    EXPECT_EQ(processor.dryBufferDouble.getNumSamples(), 1024);
    // 2048 is the fade length before prepareToPlay; the host-thread test sees it become 1920 at 48
    // kHz.
    EXPECT_EQ(processor.bypassFade.length, 2048.0);
    EXPECT_EQ(processor.frequencyRange.getUnit(), "Hz");
    EXPECT_EQ(processor.frequencyRange.defaultValue, 1000.0f);
    EXPECT_NEAR(processor.frequencyRange.convertFrom0to1(1.0f), 30000.0f, 0.5f);
    EXPECT_EQ(processor.timeRange.getUnit(), "ms");
    EXPECT_EQ(processor.timeRange.end, 1000.0f);
}

TEST_F(ProcessorBase, HostParametersAreCreatedUnboundInIndexOrder)
{
    BaseTestProcessor processor(19);
    // getParameters and hostParameters must list the same objects in the same order, each named
    // "reserved" and indexed by its position.
    ASSERT_EQ(processor.getParameters().size(), 19);
    ASSERT_EQ(processor.hostParameters.size(), 19u);
    for (int i = 0; i < 19; ++i)
    {
        auto* parameter = processor.getParameters()[i];
        EXPECT_EQ(parameter->getParameterIndex(), i);
        EXPECT_EQ(parameter->getName(64), "reserved");
        EXPECT_EQ(processor.hostParameters[static_cast<size_t>(i)], dynamic_cast<plvq::HostParam*>(parameter));
    }

    // A count of zero or a negative count creates no parameters.
    for (const int count : { 0, -3 })
    {
        BaseTestProcessor none(count);
        EXPECT_TRUE(none.getParameters().isEmpty());
        EXPECT_TRUE(none.hostParameters.empty());
    }
}

//==============================================================================
// Tree listener

struct ValueCase
{
    juce::var value;
    double expected;
};

// The tuning is clamped to 400..500 and stored in single precision. For example, 441.3 comes back
// as 441.29998779296875, while 380 and 1e300 clamp to 400 and 500. Non-numeric strings and NaN end
// at 400, and "432.0" parses to 432.
TEST_F(ProcessorBase, TuningSetsTheClampedReferencePitchInSinglePrecision)
{
    BaseTestProcessor processor;
    const ValueCase cases[] = {
        { 380.0, 400.0 },          { 520.0, 500.0 },     { 441.3, 441.29998779296875 },
        { "not a number", 400.0 }, { "432.0", 432.0 },   { 400.0, 400.0 },
        { 500.0, 500.0 },          { 399.99, 400.0 },    { std::numeric_limits<double>::quiet_NaN(), 400.0 },
        { 1.0e300, 500.0 },        { 450, 450.0 },
    };
    for (const auto& c : cases)
    {
        processor.globalParamsTree.setProperty(plvq::idTuning, c.value, nullptr);
        EXPECT_EQ(PluginProcessor::referencePitch.load(), c.expected) << c.value.toString();
    }
    // Puts the static pitch back to 440 so that later tests see the default.
    processor.globalParamsTree.setProperty(plvq::idTuning, 440.0, nullptr);
}

// The tests expect an interval of 1000 / rate truncated, with 4 ms as the shortest. For example,
// 60 gives 16, 7 gives 142, and both 250 and 1000 give 4. Rates of 1 or below, NaN and non-numeric
// text give 1000 ms, and the timer keeps running in every case.
TEST_F(ProcessorBase, GuiRateSetsTheTimerInterval)
{
    BaseTestProcessor processor;
    const std::pair<juce::var, int> cases[] = {
        { 30.0, 33 },  { 60.0, 16 },  { 250.0, 4 },    { 1000.0, 4 },           { 7.0, 142 },
        { 1.0, 1000 }, { 0.5, 1000 }, { 0.0, 1000 },   { -5.0, 1000 },          { "60", 16 },
        { "abc", 1000 }, { std::numeric_limits<double>::quiet_NaN(), 1000 },
    };
    for (const auto& [rate, interval] : cases)
    {
        processor.globalParamsTree.setProperty(plvq::idGuiRate, rate, nullptr);
        EXPECT_EQ(processor.getTimerInterval(), interval) << rate.toString();
        EXPECT_TRUE(processor.isTimerRunning());
    }
}

// Only the processor's own global node counts. A copy of the same type appended elsewhere, and the
// same keys set on params, are ignored. By contrast, a program name set on the params node
// requests a host display update.
TEST_F(ProcessorBase, KeysOutsideTheProcessorsOwnNodesChangeNothing)
{
    BaseTestProcessor processor;
    processor.globalParamsTree.setProperty(plvq::idGuiRate, 60.0, nullptr);
    // Cleared so that any later true value must come from the steps below.
    processor.hostDisplayUpdatePending = false;

    // An equal copy is another node; "params" is not "globalparams".
    auto copy = processor.globalParamsTree.createCopy();
    processor.stateTree.appendChild(copy, nullptr);
    copy.setProperty(plvq::idTuning, 480.0, nullptr);
    copy.setProperty(plvq::idGuiRate, 250.0, nullptr);
    processor.paramsTree.setProperty(plvq::idTuning, 480.0, nullptr);
    processor.paramsTree.setProperty(plvq::idGuiRate, 250.0, nullptr);
    copy.setProperty(plvq::idProgName, "x", nullptr);
    processor.globalParamsTree.setProperty(plvq::idProgName, "x", nullptr);

    EXPECT_EQ(PluginProcessor::referencePitch.load(), 440.0);
    // 16 ms is still the interval from the 60 Hz set above, so none of the 250 Hz writes took
    // effect.
    EXPECT_EQ(processor.getTimerInterval(), 16);
    EXPECT_FALSE(processor.hostDisplayUpdatePending);

    processor.paramsTree.setProperty(plvq::idProgName, "Drums/Kick 1", nullptr);
    EXPECT_TRUE(processor.hostDisplayUpdatePending);
}

//==============================================================================
// Command nodes

class CommandNodes : public ::testing::Test
{
protected:
    // Appends an empty node of the given type without undo; the processor treats it as a command.
    void append(const juce::Identifier& type)
    {
        processor.guiEventsTree.appendChild(juce::ValueTree(type), nullptr);
    }

    BaseTestProcessor processor;
};

// The handler runs inside appendChild while the node is still the only child. Removal follows
// before appendChild returns, and it is not recorded in the undo history.
TEST_F(CommandNodes, AnAppendedCommandIsHandledAndRemovedBeforeTheAppendReturns)
{
    int childrenWhileHandled = -1;
    processor.onCommand = [&](juce::ValueTree& command)
    {
        childrenWhileHandled = processor.guiEventsTree.getNumChildren();
        EXPECT_EQ(command.getParent(), processor.guiEventsTree);
    };

    juce::ValueTree command(plvq::idMakePresetPortable);
    command.setProperty(plvq::idVal, 3, nullptr);
    processor.guiEventsTree.appendChild(command, nullptr);

    EXPECT_EQ(processor.handled, (std::vector<juce::String> { "makepresetportable" }));
    EXPECT_EQ(childrenWhileHandled, 1);
    EXPECT_EQ(processor.guiEventsTree.getNumChildren(), 0);
    EXPECT_FALSE(command.getParent().isValid());
    EXPECT_FALSE(processor.undoManager->canUndo()) << "command nodes never enter the undo history";
}

// A handler that appends another command runs it at once, nested. The outer handler sees 1 child,
// the inner sees 2 because the outer node is still present, and after the inner returns the outer
// sees 1 again. Both entries appear in handled, the outer one first, since each is recorded before
// its handler runs.
TEST_F(CommandNodes, ACommandAppendedByAHandlerRunsAndGoesFirst)
{
    const juce::Identifier outer("testouter"), inner("testinner");
    std::vector<int> childrenSeen;
    processor.onCommand = [&](juce::ValueTree& command)
    {
        childrenSeen.push_back(processor.guiEventsTree.getNumChildren());
        if (command.getType() == outer)
        {
            append(inner);
            // The inner command has run and is gone; the outer node is still there.
            childrenSeen.push_back(processor.guiEventsTree.getNumChildren());
        }
    };

    append(outer);
    EXPECT_EQ(processor.handled, (std::vector<juce::String> { "testouter", "testinner" }));
    EXPECT_EQ(childrenSeen, (std::vector<int> { 1, 2, 1 }));
    EXPECT_EQ(processor.guiEventsTree.getNumChildren(), 0);
}

// If the handler removes its own node, the processor must not remove it a second time. The
// listener counts removal notifications to confirm there is exactly one.
TEST_F(CommandNodes, ANodeItsHandlerRemovedIsNotRemovedAgain)
{
    struct RemovalCounter : juce::ValueTree::Listener
    {
        void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override { ++removals; }
        int removals = 0;
    } counter;
    processor.guiEventsTree.addListener(&counter);

    processor.onCommand = [&](juce::ValueTree& command)
    { processor.guiEventsTree.removeChild(command, nullptr); };

    append("selfremoving");
    EXPECT_EQ(processor.handled.size(), 1u);
    EXPECT_EQ(processor.guiEventsTree.getNumChildren(), 0);
    EXPECT_EQ(counter.removals, 1);
    processor.guiEventsTree.removeListener(&counter);
}

// Commands of any type, even unknown ones, are recorded and removed.
TEST_F(CommandNodes, UnknownCommandsAreRemovedAndChildrenElsewhereAreNoCommands)
{
    append("nosuchcommand");
    EXPECT_EQ(processor.handled, (std::vector<juce::String> { "nosuchcommand" }));
    EXPECT_EQ(processor.guiEventsTree.getNumChildren(), 0);

    // Under another node the same child is just a child.
    processor.paramsTree.appendChild(juce::ValueTree(plvq::idLoadProgram), nullptr);
    EXPECT_EQ(processor.handled.size(), 1u);
    EXPECT_EQ(processor.paramsTree.getNumChildren(), 1);

    // The test is by type: a second "guievents" node anywhere in the tree carries commands too.
    juce::ValueTree otherEvents(plvq::idGuiEvents);
    // Node identity does not matter for commands: any node of type "guievents" delivers its
    // children as commands, even one nested under params.
    processor.paramsTree.appendChild(otherEvents, nullptr);
    otherEvents.appendChild(juce::ValueTree(juce::Identifier("viaothernode")), nullptr);
    EXPECT_EQ(processor.handled.back(), "viaothernode");
    EXPECT_EQ(otherEvents.getNumChildren(), 0);
}

//==============================================================================
// Programs, undo, timer

TEST_F(ProcessorBase, ProgramsDependOnTheWrapper)
{
    {
        BaseTestProcessor processor;
        // With the default wrapper there is a single program, and setCurrentProgram cannot move
        // away from 0.
        EXPECT_EQ(processor.getNumPrograms(), 1);
        EXPECT_EQ(processor.getCurrentProgram(), 0);
        processor.setCurrentProgram(5);
        EXPECT_EQ(processor.getCurrentProgram(), 0);
    }
    {
        // The wrapper type for the next plugin is set only for this construction and reset at
        // once, so later processors get the default. Under AudioUnit the processor reports no
        // programs and stores 3 as the wrapper type.
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_AudioUnit);
        BaseTestProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        EXPECT_EQ(processor.getNumPrograms(), 0);
        EXPECT_EQ(static_cast<int>(processor.paramsTree.getProperty(plvq::idWrapperType)), 3);
    }
}

// The undo history holds only the latest transaction. The first undo restores 1, a second undo
// fails, and redo brings back 2.
TEST_F(ProcessorBase, UndoKeepsOnlyTheMostRecentTransaction)
{
    BaseTestProcessor processor;
    auto& undo = *processor.undoManager;
    const juce::Identifier key("testvalue");

    undo.beginNewTransaction();
    processor.paramsTree.setProperty(key, 1, &undo);
    undo.beginNewTransaction();
    processor.paramsTree.setProperty(key, 2, &undo);

    EXPECT_TRUE(undo.undo());
    EXPECT_EQ(static_cast<int>(processor.paramsTree.getProperty(key)), 1);
    EXPECT_FALSE(undo.undo());
    EXPECT_EQ(static_cast<int>(processor.paramsTree.getProperty(key)), 1);
    EXPECT_TRUE(undo.redo());
    EXPECT_EQ(static_cast<int>(processor.paramsTree.getProperty(key)), 2);
    EXPECT_FALSE(processor.undoRedoRunning);
}

// 100 Hz gives 10 ms ticks. runningTime adds the nominal 10 ms per tick rather than measured time,
// so it must equal ticks * 0.010 almost exactly. The loop waits at most 5 s for 5 ticks.
TEST_F(ProcessorBase, TimerTicksCallUpdateGuiDataAndCountNominalTime)
{
    BaseTestProcessor processor;
    processor.globalParamsTree.setProperty(plvq::idGuiRate, 100.0, nullptr); // 10 ms

    testing_support::runMessageLoopUntil([&] { return processor.ticks >= 5; }, 5000);

    ASSERT_GE(processor.ticks, 5);
    EXPECT_NEAR(processor.runningTime, processor.ticks * 0.010, 1.0e-12);
}

// A 4 ms timer would fire several times during the 30 ms of message loop run after the reset, if
// destruction left it running.
TEST_F(ProcessorBase, DestructionStopsTheTimerBeforeAnyTick)
{
    auto processor = std::make_unique<BaseTestProcessor>();
    processor->globalParamsTree.setProperty(plvq::idGuiRate, 250.0, nullptr);
    processor.reset();
    // A tick due for the destroyed processor would crash here.
    testing_support::runMessageLoopFor(30);
    SUCCEED();
}

//==============================================================================
// Host threads

/** Runs the message loop until done is set, at most 10 s. */
void dispatchUntil(const std::atomic<bool>& done)
{
    // Pumps the message loop on this thread while the host thread works. The host thread needs the
    // message thread to grant the message-manager lock, so without pumping it would wait for it
    // indefinitely.
    testing_support::runMessageLoopUntil([&] { return done.load(); }, 10000);
}

TEST_F(ProcessorBase, ConstructionPrepareAndDestructionOnAHostThreadHoldTheMessageThreadOff)
{
    // A probe on the message thread looks every millisecond for a host thread inside
    // construction; the message-manager lock must keep it out for the whole time.
    std::atomic<bool> inProductConstructor { false };
    // Runs every millisecond on the message thread and records whether it ever observed the flag
    // set by the hook inside construction.
    struct Probe : juce::Timer
    {
        explicit Probe(std::atomic<bool>& flagToWatch) : flag(flagToWatch) { startTimer(1); }
        void timerCallback() override
        {
            ++ticks;
            sawConstruction = sawConstruction || flag.load();
        }
        std::atomic<bool>& flag;
        int ticks = 0;
        bool sawConstruction = false;
    } probe(inProductConstructor);

    std::unique_ptr<BaseTestProcessor> processor;
    std::atomic<bool> done { false };
    std::thread host(
        [&]
        {
            // The third argument is a hook run inside construction. Sleeping 60 ms there gives the
            // probe many chances to fire if the message thread were not held off.
            processor = std::make_unique<BaseTestProcessor>(19, true,
                                                            [&]
                                                            {
                                                                inProductConstructor = true;
                                                                juce::Thread::sleep(60);
                                                                inProductConstructor = false;
                                                            });
            processor->prepareToPlay(48000.0, 256);
            done = true;
        });
    dispatchUntil(done);
    host.join();

    ASSERT_TRUE(done);
    // Extra loop time lets the probe tick after the lock is released, so a zero tick count cannot
    // hide a probe that never ran.
    testing_support::runMessageLoopFor(20);
    EXPECT_GT(probe.ticks, 0);
    EXPECT_FALSE(probe.sawConstruction);
    EXPECT_EQ(static_cast<double>(processor->paramsTree.getProperty(plvq::idSampleRate)), 48000.0);
    // prepareToPlay stores the sample rate in the params node and sets the fade to 1920 samples,
    // which is 40 ms at 48 kHz.
    EXPECT_EQ(processor->bypassFade.length, 1920.0);

    done = false;
    std::thread closer(
        [&]
        {
            // Destruction on a host thread also needs the pumped message loop, and afterwards no
            // settings user may remain.
            processor.reset();
            done = true;
        });
    dispatchUntil(done);
    closer.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(plvq::GlobalSettings::getNumUsers(), 0);
}
} // namespace
