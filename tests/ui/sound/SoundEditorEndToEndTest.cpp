#include "sound/sample/SampleWavEncoding.h"
#include "ui/layers/GeneratorPane.h"
#include "ui/layers/LayerListFixture.h"
#include "ui/sound/LayerFilterPane.h"
#include "ui/sound/OscillatorTab.h"
#include "ui/support/MouseInput.h"

#include <cmath>

using testing_support::LayerListTest;

namespace
{
/** The generator page of a prepared processor over a kit of a synth layer and a silent sample
    layer (so the output is the synth's alone), with hits rendered through processBlock as a host
    would run it: the layer list selects, the sound editor edits, the next hit sounds. */
class SoundEditorEndToEndTest : public LayerListTest
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    SoundEditorEndToEndTest()
    {
        juce::ValueTree synth(idSynth1);
        synth.setProperty(idLabel, "Y1", nullptr);
        list().appendChild(synth, nullptr);

        juce::AudioBuffer<float> silence(1, 4800);
        silence.clear();
        juce::MemoryBlock wav;
        encodeWavToMemory(sampleRate, silence, 16, wav);
        juce::ValueTree sample(idSample);
        sample.setProperty(idLabel, "L2", nullptr);
        sample.setProperty(idData, wav, nullptr);
        sample.setProperty(idStorLoc, 0, nullptr);
        list().appendChild(sample, nullptr);

        processor->getSamplePool().syncSounds(false);
        processor->prepareToPlay(sampleRate, blockSize);

        page = std::make_unique<GeneratorPane>(editor.get());
        editor->addAndMakeVisible(*page);
        page->setBounds(28, 28, 610, 240);
        settle();
    }

    ~SoundEditorEndToEndTest() override
    {
        page.reset();
        processor->releaseResources();
    }

    /** A plain click on the row of the layer with that label in the page's layer list. */
    void clickRow(const juce::String& label)
    {
        auto& view = page->getLayerList().getTreeView();
        for (int row = 0; row < view.getNumRowsInTree(); ++row)
            if (auto* item = dynamic_cast<plvq::SelectableTreeItem*>(view.getItemOnRow(row)))
                if (item->getNode().getProperty(idLabel).toString() == label)
                {
                    const auto y = item->getItemPosition(false).getY() + item->getItemHeight() / 2;
                    testing_support::MouseInput(*view.getViewport()->getViewedComponent()).click({ 60.0f, (float) y });
                    settle();
                    return;
                }
        ADD_FAILURE() << "no row " << label;
    }

    /** One hit (a click on both input channels) after a second of silence that lets every voice
        from before end; the RMS of the first output channel over the 100 ms after the click. */
    double hitRms()
    {
        settle(); // the generator publishes a changed layout from the message loop
        const int silent = static_cast<int>(sampleRate) / blockSize * blockSize;
        const int length = silent + 10 * blockSize;
        juce::AudioBuffer<float> output(2, length);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += blockSize)
        {
            juce::AudioBuffer<float> block(2, blockSize);
            block.clear();
            if (start == silent)
                for (int channel = 0; channel < 2; ++channel)
                    block.setSample(channel, 0, 1.0f);
            processor->processBlock(block, midi);
            for (int channel = 0; channel < 2; ++channel)
                output.copyFrom(channel, start, block, channel, 0, blockSize);
        }
        const int tenth = static_cast<int>(sampleRate / 10);
        EXPECT_LT(output.getMagnitude(0, silent - tenth, tenth), 1.0e-6f) << "the hit before has ended";
        return output.getRMSLevel(0, silent, tenth);
    }

    SoundEditor& soundEditor() { return page->getSoundEditor(); }
    juce::ValueTree layer(const juce::String& label) const { return testing_support::findByLabel(list(), label); }

    std::unique_ptr<GeneratorPane> page;
};

TEST_F(SoundEditorEndToEndTest, AKnobEditReachesTheNextHitAndOneUndoBringsTheSoundBack)
{
    // Selecting in the list binds the sound editor: the synth shows its oscillator page.
    params().setProperty(idSoundEditTab, 0, nullptr);
    clickRow("L2");
    EXPECT_EQ(soundEditor().getCurrentPage(), 0);
    clickRow("Y1");
    EXPECT_FALSE(static_cast<bool>(layer("L2").getProperty(plvq::idSelected)));
    ASSERT_EQ(soundEditor().getCurrentPage(), 1);
    auto& filterPage = *static_cast<LayerFilterPane*>(soundEditor().getPage(2));
    ASSERT_EQ(filterPage.getPreview().getFilterTrees().getNumTrees(), 1);
    EXPECT_EQ(filterPage.getPreview().getFilterTrees().getTree(0), layer("Y1").getChildWithName(plvq::idFilter));

    const auto before = hitRms();
    ASSERT_GT(before, 1.0e-3) << "the synth sounds at the hit";
    const auto gainBefore = static_cast<double>(layer("Y1").getProperty(plvq::idGain));
    const auto otherGain = layer("L2").getProperty(plvq::idGain);

    // One knob gesture on the oscillator page lowers the selected layer's gain.
    auto& gainKnob = static_cast<OscillatorTab*>(soundEditor().getPage(1))->getGainKnob();
    closeTransaction();
    gainKnob.setValue(gainKnob.getValue() * 0.5, juce::sendNotificationSync);
    closeTransaction();
    const auto gainAfter = static_cast<double>(layer("Y1").getProperty(plvq::idGain));
    ASSERT_LT(gainAfter, gainBefore - 1.0);
    EXPECT_EQ(layer("L2").getProperty(plvq::idGain), otherGain) << "only the selected layer is edited";

    const auto edited = hitRms();
    EXPECT_NEAR(juce::Decibels::gainToDecibels(edited / before), gainAfter - gainBefore, 0.1);

    ASSERT_TRUE(undoManager().undo());
    EXPECT_EQ(static_cast<double>(layer("Y1").getProperty(plvq::idGain)), gainBefore);
    EXPECT_NEAR(hitRms() / before, 1.0, 1.0e-3);
}
} // namespace
