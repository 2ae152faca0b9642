// make-test-audio: writes short, deterministic WAV files to run the plug-in on.
//
// usage: make-test-audio OUT.wav [seconds] [sample rate] [channels]
//        make-test-audio --snare OUT.wav [sample rate]
//
// The first form writes a drum-like track: four hits per second at falling strengths, a 180 Hz
// body that drops to 60 Hz within 40 ms plus a noise click, each decaying with a 60 ms time
// constant. The second writes the demo kit's replacement sample: 200 ms of a snare-like sound
// (a 190 Hz and a 330 Hz body under high-passed noise), mono, 24 bits, peak 0.9.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
// Deletes the target first, because a FileOutputStream writes after any existing content. The
// writer takes over the stream only once it exists, so the stream is released after the null
// check; if creation fails, the unique_ptr still deletes it. Samples are written at 24 bits with
// no metadata.
bool writeWav(const juce::File& out, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    out.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(out);
    if (!stream->openedOk())
    {
        std::cerr << "make-test-audio: cannot write " << out.getFullPathName() << "\n";
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
}

// Two decaying sines, 190 Hz with a 30 ms time constant and 330 Hz with 20 ms, are added to
// high-passed noise decaying over 45 ms. A linear fade covers the last 10 ms, and a gain sets the
// peak. The fixed seed gives the same samples each run; at 48 kHz that is 9600 samples with a
// 480-sample fade.
juce::AudioBuffer<float> makeSnare(double sampleRate)
{
    const auto length = (int) std::lround(0.2 * sampleRate);
    const auto fadeSamples = 0.01 * sampleRate;
    juce::AudioBuffer<float> snare(1, length);
    juce::Random random(190);
    const double highPass = std::exp(-juce::MathConstants<double>::twoPi * 1000.0 / sampleRate);
    double previousNoise = 0.0, filtered = 0.0;
    float peak = 0.0f;

    for (int i = 0; i < length; ++i)
    {
        const double t = i / sampleRate;
        const double body = 0.5 * std::exp(-t / 0.03) * std::sin(juce::MathConstants<double>::twoPi * 190.0 * t)
                          + 0.25 * std::exp(-t / 0.02) * std::sin(juce::MathConstants<double>::twoPi * 330.0 * t);
        const double noise = random.nextDouble() * 2.0 - 1.0;
        // One-pole high-pass: the difference of successive noise samples removes the low end, and
        // the feedback coefficient exp(-2π·1000/fs), about 0.877 at 48 kHz, puts the corner near 1
        // kHz.
        filtered = highPass * (filtered + noise - previousNoise);
        previousNoise = noise;
        // Reaches 0 at the last sample, i = length - 1, so the sound ends silent.
        const double fadeOut = juce::jmin(1.0, (length - 1 - i) / fadeSamples);
        const auto value = (float) ((body + 0.6 * std::exp(-t / 0.045) * filtered) * fadeOut);
        snare.setSample(0, i, value);
        peak = juce::jmax(peak, std::abs(value));
    }
    snare.applyGain(0.9f / peak);
    return snare;
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc >= 3 && juce::String(argv[1]) == "--snare")
    {
        const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);
        // Rates outside 8 to 384 kHz are clamped, and a non-numeric argument reads as 0 and
        // becomes 8000.
        const double sampleRate = argc > 3 ? juce::jlimit(8000.0, 384000.0, std::atof(argv[3])) : 48000.0;
        return writeWav(out, makeSnare(sampleRate), sampleRate) ? 0 : 1;
    }

    if (argc < 2)
    {
        std::cerr << "usage: make-test-audio OUT.wav [seconds] [sample rate] [channels]\n"
                     "       make-test-audio --snare OUT.wav [sample rate]\n";
        return 1;
    }

    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    // Seconds are clamped to 0.1 to 600; channels clamp to 1 or 2, and a non-numeric channel count
    // reads as 0 and gives 1.
    const double seconds = argc > 2 ? juce::jlimit(0.1, 600.0, std::atof(argv[2])) : 2.0;
    const double sampleRate = argc > 3 ? juce::jlimit(8000.0, 384000.0, std::atof(argv[3])) : 48000.0;
    const int channels = argc > 4 ? juce::jlimit(1, 2, std::atoi(argv[4])) : 2;

    const auto length = (int) std::lround(seconds * sampleRate);
    // Four slots per second: at 48 kHz, a hit every 12000 samples.
    const auto hitSpacing = (int) std::lround(sampleRate / 4.0);
    const float strengths[] = { 1.0f, 0.5f, 0.25f, 0.7f };

    juce::AudioBuffer<float> buffer(channels, length);
    buffer.clear();
    juce::Random random(1234);

    for (int hit = 0; hit * hitSpacing < length; ++hit)
    {
        // Each hit starts 10 ms into its slot (480 samples at 48 kHz) and runs one slot length,
        // ending where the next hit begins or at the buffer's end.
        const auto start = hit * hitSpacing + (int) (0.01 * sampleRate);
        const auto strength = strengths[hit % 4];
        // The phase is accumulated per sample because the frequency sweeps; sin(2π·f(t)·t) would
        // not follow the falling pitch.
        double phase = 0.0;
        for (int i = start; i < juce::jmin(length, start + hitSpacing); ++i)
        {
            const double t = (i - start) / sampleRate;
            const double freq = 60.0 + 120.0 * std::exp(-t / 0.04);
            phase += juce::MathConstants<double>::twoPi * freq / sampleRate;
            const double envelope = std::exp(-t / 0.06);
            // Noise for the first 5 ms of the hit, fading linearly to zero.
            const double click = t < 0.005 ? (random.nextDouble() * 2.0 - 1.0) * (1.0 - t / 0.005) : 0.0;
            const auto value = (float) (strength * 0.8 * envelope * (std::sin(phase) * 0.8 + click * 0.4));
            // Every channel gets the same value.
            for (int ch = 0; ch < channels; ++ch)
                buffer.setSample(ch, i, value);
        }
    }

    return writeWav(out, buffer, sampleRate) ? 0 : 1;
}
