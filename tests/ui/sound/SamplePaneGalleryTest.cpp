#include "ui/sound/SamplePane.h"

#include "SampleLayerFixture.h"
#include "ui/support/ComponentImages.h"

#include <cmath>

using namespace plvq;

namespace
{
/** Renders the sample page for a look at it: with THUDRA3_PICTURES set to a folder the pictures
    are written there at scale 2; without it they are still painted (and must not fail). */
class SamplePaneGallery : public SampleLayerFixture
{
protected:
    /** A decaying tone: a drum-like shape that shows the fades and the inactive areas. */
    static juce::AudioBuffer<float> tone (int channels, int frames, double rate, float hz)
    {
        juce::AudioBuffer<float> audio (channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
            {
                const double t = i / rate;
                audio.setSample (c, i, (float) (0.9 * std::exp (-t * 12.0 * (c + 1)) * std::sin (2.0 * juce::MathConstants<double>::pi * hz * t)));
            }
        return audio;
    }

    void render (const juce::String& name)
    {
        auto pane = std::make_unique<SamplePane> (editor.get());
        editor->addAndMakeVisible (*pane);
        pane->bindToLayers (layerList());
        pane->updateVisibleRangeSlider();
        const auto image = testing_support::paintToImage (*pane, 2.0f);
        EXPECT_EQ (image.getWidth(), 2 * SamplePane::defaultWidth);
        testing_support::savePictureIfAsked (image, "sound-sample-" + name);
    }
};

TEST_F (SamplePaneGallery, MonoStereoMissingAndTwoLengths)
{
    auto mono = addLayer (tone (1, 22050, 44100.0, 180.0f), 44100.0);
    setActive (mono, 2205, 17640);
    mono.setProperty (idFadeInTime, 20.0, nullptr);
    mono.setProperty (idFadeOutTime, 60.0, nullptr);
    setView (-100.0, 400.0);
    mono.setProperty (idSelected, true, nullptr);
    render ("mono");

    auto stereo = addLayer (tone (2, 24000, 48000.0, 90.0f), 48000.0);
    mono.setProperty (idSelected, false, nullptr);
    stereo.setProperty (idSelected, true, nullptr);
    setView (-50.0, 550.0);
    render ("stereo");

    auto missing = addMissingLayer ("/samples/snares/missing-snare.wav");
    stereo.setProperty (idSelected, false, nullptr);
    missing.setProperty (idSelected, true, nullptr);
    render ("missing");

    missing.setProperty (idSelected, false, nullptr);
    mono.setProperty (idSelected, true, nullptr);
    stereo.setProperty (idSelected, true, nullptr);
    render ("two-lengths");
}
} // namespace
