/*
 * Tests the standalone content, meaning its notice bar and editor, over a JUCE device manager that
 * only has a fake device type with two cards. Opening a card there needs no hardware. The fixture
 * builds the content with no device open, a mute value and a callback that counts requests to open
 * the settings. The tests open cards through the manager and then wait on the message loop until
 * the bar shows the expected notice.
 */
#include "support/MessageLoop.h"
#include "ui/editor/EditorFactory.h"
#include "ui/standalone/StandaloneAudioStatus.h"
#include "ui/standalone/StandaloneContent.h"
#include "ui/support/UiTestFixture.h"

namespace
{
/** A sound card that opens at once, has inputs and outputs and never runs a thread. */
class FakeCard : public juce::AudioIODevice
{
public:
    // The card takes its name, the one the status compares, from the name it was created under.
    explicit FakeCard(const juce::String& cardName) : juce::AudioIODevice(cardName, "Fake") {}

    juce::StringArray getOutputChannelNames() override { return { "1", "2" }; }
    juce::StringArray getInputChannelNames() override { return { "1", "2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 512 }; }
    int getDefaultBufferSize() override { return 512; }
    // The requested channel masks are kept so that the active channel queries report them back;
    // the empty string tells JUCE the open succeeded.
    juce::String open(const juce::BigInteger& ins, const juce::BigInteger& outs, double, int) override
    {
        inputs = ins;
        outputs = outs;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    // Start only raises a flag: the callback is never called, so no audio runs.
    void start(juce::AudioIODeviceCallback*) override { playing = true; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 512; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputs; }
    juce::BigInteger getActiveInputChannels() const override { return inputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger inputs, outputs;
    bool opened = false, playing = false;
};

class FakeCards : public juce::AudioIODeviceType
{
public:
    FakeCards() : juce::AudioIODeviceType("Fake") {}
    void scanForDevices() override {}
    // Inputs and outputs offer the same two names, with "Card A" as the default.
    juce::StringArray getDeviceNames(bool) const override { return { "Card A", "Card B" }; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    // A device is found by its name, and a null device gives -1.
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override
    {
        return device != nullptr ? getDeviceNames(false).indexOf(device->getName()) : -1;
    }
    // Separate inputs and outputs let the input card be chosen apart from the output card, as in
    // "Card B" in, "Card A" out.
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String& output, const juce::String&) override
    {
        // The device is created under the output's name only.
        return new FakeCard(output);
    }
};

/** The Standalone's content over a device manager that knows only the fake cards (nothing is
    opened until a test asks: no real device is touched). */
class StandaloneContentTest : public testing_support::ProcessorTest
{
protected:
    StandaloneContentTest()
    {
        devices.addAudioDeviceType(std::make_unique<FakeCards>());
        // Choosing the type opens its default card: the content starts with none open.
        devices.setCurrentAudioDeviceType("Fake", true);
        devices.closeAudioDevice();
        // The editor factory is set only while the content is built and is cleared right after.
        Thudra3AudioProcessor::setEditorFactory(&createThudra3Editor);
        content = std::make_unique<plvq::StandaloneContent>(*processor, devices, inputMuted,
                                                            [this] { ++settingsOpened; });
        Thudra3AudioProcessor::setEditorFactory(nullptr);
    }

    ~StandaloneContentTest() override { content.reset(); }

    // This asks the manager for named cards with input channels 0 and 1 chosen explicitly and not
    // by default. It returns the manager's error text, which is empty on success.
    juce::String open(const char* input, const char* output)
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = input;
        setup.outputDeviceName = output;
        setup.useDefaultInputChannels = false;
        setup.inputChannels.setRange(0, 2, true);
        return devices.setAudioDeviceSetup(setup, true);
    }

    juce::String notice() const
    {
        const auto& bar = content->getNoticeBar();
        // A hidden bar counts as no notice, so an empty result means the bar is not shown.
        return bar.isVisible() ? bar.getText() : juce::String();
    }

    /** The line shows the text, the editor sits below it and the content fits both. */
    void expectLayout(const juce::String& text) const
    {
        // With no text the bar takes no height, and the editor starts at the top.
        const int line = text.isEmpty() ? 0 : plvq::StandaloneNoticeBar::heightPx;
        const auto* editor = content->getEditor();
        EXPECT_EQ(editor->getBoundsInParent().getY(), line) << text;
        EXPECT_EQ(content->getHeight(), editor->getBoundsInParent().getHeight() + line) << text;
        EXPECT_EQ(content->getWidth(), editor->getBoundsInParent().getWidth()) << text;
    }

    juce::AudioDeviceManager devices;
    juce::Value inputMuted { false };
    std::unique_ptr<plvq::StandaloneContent> content;
    int settingsOpened = 0;
};

TEST_F(StandaloneContentTest, TheLineAboveTheEditorFollowsTheDeviceAndTheInputSwitch)
{
    const juce::String noDevice = juce::String(plvq::StandaloneAudioStatus::noDeviceNotice) + ": ";
    EXPECT_EQ(notice(), noDevice + "none was found");
    // A reported open error replaces the "none was found" reason.
    content->setOpenError("Couldn't open the card");
    EXPECT_EQ(notice(), noDevice + "Couldn't open the card");
    expectLayout(notice());

    ASSERT_EQ(open("Card A", "Card A"), "");
    // The notice is waited for on the message loop because the device change reaches the bar only
    // after the loop has run.
    ASSERT_TRUE(testing_support::runMessageLoopUntil(
        [&] { return notice() == plvq::StandaloneAudioStatus::sharedDeviceNotice; }, 5000))
        << notice();
    expectLayout(notice());

    // Setting the shared mute value is enough to switch the line to the muted notice.
    inputMuted = true;
    ASSERT_TRUE(testing_support::runMessageLoopUntil(
        [&] { return notice() == plvq::StandaloneAudioStatus::mutedNotice; }, 5000))
        << notice();

    // Different input and output cards remove the warning and hide the bar, so the editor moves
    // back to the top.
    ASSERT_EQ(open("Card B", "Card A"), "");
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return notice().isEmpty(); }, 5000)) << notice();
    expectLayout({});
}

TEST_F(StandaloneContentTest, SettingsOnTheLineOpenTheAudioSettings)
{
    // The button is the bar's second child; the test reaches it by position.
    auto* button = dynamic_cast<juce::Button*>(content->getNoticeBar().getChildComponent(1));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getButtonText(), "Settings...");
    button->triggerClick();
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return settingsOpened == 1; }, 5000));
}
} // namespace
