#pragma once

#include "frame/LibraryKeys.h"
#include "frame/MultiValueTree.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerDefaults.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/InternalSampleLayer.h"
#include "ui/support/UiTestFixture.h"

#include <memory>
#include <string>

/** A processor with a bare editor and sample layers added as the editor adds them (appended,
    then a pool pass), for the sample page's tests. */
class SampleLayerFixture : public testing_support::ProcessorTest
{
protected:
    void SetUp() override { editor = std::make_unique<testing_support::BareEditor> (*processor); }
    void TearDown() override { editor.reset(); }

    juce::ValueTree layerList() const { return root().getChildWithName (idSampler).getChildWithName (idSList); }
    juce::ValueTree samplerParams() const { return root().getChildWithName (idSampler).getChildWithName (plvq::idParams); }
    juce::ValueTree visibleRange() const { return samplerParams().getChildWithName (plvq::idVisRange); }

    /** Each channel c holds a constant (c + 1) / 4, frames long. */
    static juce::AudioBuffer<float> steady (int channels, int frames)
    {
        juce::AudioBuffer<float> audio (channels, frames);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (audio.getWritePointer (c), 0.25f * (float) (c + 1), frames);
        return audio;
    }

    /** An internal sample layer with its sound, its active range over the whole sample. */
    juce::ValueTree addLayer (const juce::AudioBuffer<float>& audio, double rate)
    {
        return testing_support::appendInternalSample (*processor, audio, rate);
    }

    /** A layer whose file cannot be read. */
    juce::ValueTree addMissingLayer (const juce::String& path)
    {
        juce::ValueTree layer (idSample);
        layer.setProperty (plvq::idFilePath, path, nullptr);
        layer.setProperty (idStorLoc, 1, nullptr);
        layerList().appendChild (layer, nullptr);
        processor->getSamplePool().syncSounds (false);
        return layer;
    }

    static MultiValueTree setOf (std::initializer_list<juce::ValueTree> layers)
    {
        MultiValueTree set;
        for (const auto& layer : layers)
            set.addTree (layer);
        return set;
    }

    static void setActive (juce::ValueTree layer, int start, int end)
    {
        auto range = layer.getChildWithName (idActRange);
        range.setProperty (plvq::idMin, start, nullptr);
        range.setProperty (plvq::idMax, end, nullptr);
    }

    /** The active range, with both fades at 0: where a drag that moves a bound gives them defaults. */
    static void setActiveWithoutFades (juce::ValueTree layer, juce::Range<int> active)
    {
        layer.setProperty (idFadeInTime, 0.0, nullptr);
        layer.setProperty (idFadeOutTime, 0.0, nullptr);
        setActive (layer, active.getStart(), active.getEnd());
    }

    /** "start..end": a failed comparison shows both ends of a range at once. */
    static std::string text (juce::Range<int> range)
    {
        return std::to_string (range.getStart()) + ".." + std::to_string (range.getEnd());
    }

    /** The layer's fade-in and fade-out times in ms, as "in out". */
    static std::string fades (const juce::ValueTree& layer)
    {
        return std::to_string ((double) layer.getProperty (idFadeInTime)) + " "
               + std::to_string ((double) layer.getProperty (idFadeOutTime));
    }

    void setView (double min, double max)
    {
        auto view = visibleRange();
        view.setProperty (plvq::idMin, min, nullptr);
        view.setProperty (plvq::idMax, max, nullptr);
    }

    std::unique_ptr<testing_support::BareEditor> editor;
};
