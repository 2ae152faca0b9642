// The demo that the build command runs: the demo kit replaces every hit of the demo drum file.

#include "tools/EndToEndRig.h"

TEST(DemoKit, ReplacesEveryHitOfTheDemoDrumsWithTheSnareAndNothingElse)
{
    const juce::File drums(THUDRA3_DEMO_AUDIO), snareFile(THUDRA3_DEMO_SNARE), kit(THUDRA3_DEMO_KIT);
    const auto snare = endtoend::readWav(snareFile);
    ASSERT_EQ(snare.getNumSamples(), 9600);
    const auto folder = juce::File::createTempFile("demo-kit");
    ASSERT_TRUE(folder.createDirectory());

    OfflineHost::Options options;
    options.input = drums;
    options.stateIn = kit;
    options.output = folder.getChildFile("out.wav");
    juce::StringArray warnings;
    const auto result = OfflineHost::run(options, {}, [&](OfflineHost::MessageKind kind, const juce::String& text)
                                         {
                                             if (kind == OfflineHost::MessageKind::warning)
                                                 warnings.add(text);
                                         });
    ASSERT_TRUE(result.wasOk()) << result.getErrorMessage();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.joinIntoString("\n");

    const auto output = endtoend::readWav(options.output);
    folder.deleteRecursively();
    ASSERT_EQ(output.getNumSamples(), 96000);
    const auto* out = output.getReadPointer(0);

    // The demo file has a hit every 12000 samples, starting 480 samples in, at four strengths. The
    // hit's level settles over the first milliseconds of its voice (its peak comes after its
    // onset), so the copy of the snare is compared from 10 ms into the voice.
    const int settled = 480;
    int silentUntil = 0;
    for (int position = 480; position < 96000; position += 12000)
    {
        SCOPED_TRACE(testing::Message() << "hit at " << position);
        int start = position;
        while (start < position + 128 && out[start] == 0.0f)
            ++start;
        ASSERT_LT(start, position + 128);
        for (int i = silentUntil; i < start; ++i)
            ASSERT_EQ(out[i], 0.0f) << "sample " << i;
        silentUntil = start + snare.getNumSamples();

        double product = 0.0, energy = 0.0;
        for (int i = settled; i < snare.getNumSamples(); ++i)
        {
            product += (double) out[start + i] * snare.getSample(0, i);
            energy += (double) snare.getSample(0, i) * snare.getSample(0, i);
        }
        const double gain = product / energy;
        EXPECT_GT(gain, 0.1);
        double rest = 0.0;
        for (int i = settled; i < snare.getNumSamples(); ++i)
            rest += juce::square(out[start + i] - gain * snare.getSample(0, i));
        EXPECT_LT(std::sqrt(rest / (gain * gain * energy)), 1.0e-5);
    }
    for (int i = silentUntil; i < output.getNumSamples(); ++i)
        ASSERT_EQ(out[i], 0.0f) << "sample " << i;
}
