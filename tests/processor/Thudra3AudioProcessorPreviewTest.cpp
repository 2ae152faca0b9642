/*
 * Tests the sample chooser's preview. A file named in a previewSample command appended to
 * guiEventsTree must sound on both output channels and fall silent after its length. A file that
 * no audio format reads must produce silence. Blocks of 512 samples are run through
 * ProcessorBlockRig's run on inputs built by clicks with no click positions.
 */
#include "ProcessorBlockRig.h"

namespace
{
/** The sample chooser's file preview, heard through the processor's output. */
class ProcessorPreview : public ProcessorBlockRig
{
protected:
    /** A 0.2 s mono tone at 0.5 written as a WAV file in the test's data folder. */
    juce::File writeTone(const juce::String& name)
    {
        // 9600 frames at the written rate of 48 kHz make 0.2 s.
        const int length = 9600;
        juce::AudioBuffer<float> tone(1, length);
        for (int i = 0; i < length; ++i)
            tone.setSample(0, i, 0.5f * static_cast<float>(std::sin(0.1 * i)));

        auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile(name, ".wav");
        auto stream = std::make_unique<juce::FileOutputStream>(file);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), 48000.0, 1, 32, {}, 0));
        // The writer now owns the stream and deletes it with itself, which closes the file when
        // this function returns.
        stream.release();
        writer->writeFromAudioSampleBuffer(tone, 0, length);
        return file;
    }

    void sendPreview(const juce::File& file)
    {
        juce::ValueTree command(idPreviewSample);
        command.setProperty(plvq::idFilePath, file.getFullPathName(), nullptr);
        processor->guiEventsTree.appendChild(command, nullptr);
    }

    static float peakOf(const juce::AudioBuffer<float>& buffer)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            peak = std::max(peak, buffer.getMagnitude(ch, 0, buffer.getNumSamples()));
        return peak;
    }
};

TEST_F(ProcessorPreview, APreviewedFileSoundsOnBothOutputsAndEnds)
{
    makeProcessor();
    const auto file = writeTone("preview");
    sendPreview(file);

    // 4800 frames cover half the tone. Both channels must exceed 0.1, against the tone's peak of
    // 0.5.
    const auto during = run(clicks(4800, {}), 512);
    EXPECT_GT(during.getMagnitude(0, 0, during.getNumSamples()), 0.1f);
    EXPECT_GT(during.getMagnitude(1, 0, during.getNumSamples()), 0.1f);

    // Another 9600 frames run past the tone's end, so the next 4800 frames must be exactly silent.
    run(clicks(9600, {}), 512); // the rest of the file
    const auto after = run(clicks(4800, {}), 512);
    EXPECT_EQ(peakOf(after), 0.0f);
    file.deleteFile();
}

TEST_F(ProcessorPreview, AFileNoFormatReadsIsRefusedAndPlaysNothing)
{
    makeProcessor();
    const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("junk", ".wav");
    // Plain text under a .wav extension.
    file.replaceWithText("this is not audio");
    sendPreview(file);

    const auto output = run(clicks(4800, {}), 512);
    EXPECT_EQ(peakOf(output), 0.0f);
    file.deleteFile();
}
} // namespace
