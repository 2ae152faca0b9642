// make-test-audio: writes a short, deterministic drum-like WAV file to run the plug-in on.
//
// usage: make-test-audio OUT.wav [seconds] [sample rate] [channels]
// Four hits per second at falling strengths: a 180 Hz body that drops to 60 Hz within
// 40 ms plus a noise click, each decaying with a 60 ms time constant.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

int main(int argc, char* argv[])
{
    if (argc < 2)
    {
        std::cerr << "usage: make-test-audio OUT.wav [seconds] [sample rate] [channels]\n";
        return 1;
    }

    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const double seconds = argc > 2 ? juce::jlimit(0.1, 600.0, std::atof(argv[2])) : 2.0;
    const double sampleRate = argc > 3 ? juce::jlimit(8000.0, 384000.0, std::atof(argv[3])) : 48000.0;
    const int channels = argc > 4 ? juce::jlimit(1, 2, std::atoi(argv[4])) : 2;

    const auto length = (int) std::lround(seconds * sampleRate);
    const auto hitSpacing = (int) std::lround(sampleRate / 4.0);
    const float strengths[] = { 1.0f, 0.5f, 0.25f, 0.7f };

    juce::AudioBuffer<float> buffer(channels, length);
    buffer.clear();
    juce::Random random(1234);

    for (int hit = 0; hit * hitSpacing < length; ++hit)
    {
        const auto start = hit * hitSpacing + (int) (0.01 * sampleRate);
        const auto strength = strengths[hit % 4];
        double phase = 0.0;
        for (int i = start; i < juce::jmin(length, start + hitSpacing); ++i)
        {
            const double t = (i - start) / sampleRate;
            const double freq = 60.0 + 120.0 * std::exp(-t / 0.04);
            phase += juce::MathConstants<double>::twoPi * freq / sampleRate;
            const double envelope = std::exp(-t / 0.06);
            const double click = t < 0.005 ? (random.nextDouble() * 2.0 - 1.0) * (1.0 - t / 0.005) : 0.0;
            const auto value = (float) (strength * 0.8 * envelope * (std::sin(phase) * 0.8 + click * 0.4));
            for (int ch = 0; ch < channels; ++ch)
                buffer.setSample(ch, i, value);
        }
    }

    out.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(out);
    if (!stream->openedOk())
    {
        std::cerr << "make-test-audio: cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, (unsigned int) channels, 24, {}, 0));
    if (writer == nullptr)
        return 1;
    stream.release();
    return writer->writeFromAudioSampleBuffer(buffer, 0, length) ? 0 : 1;
}
