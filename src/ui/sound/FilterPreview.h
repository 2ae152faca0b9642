#pragma once

#include "frame/MultiValueTree.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/graph/FreqDisplay.h"

#include <utility>
#include <vector>

/** The small response graph of the filter page: the magnitude response of the filter of every
    selected layer over 20 Hz .. 20 kHz and -40 .. +40 dB, one curve per distinct setting.

    It keeps no curve data: each paint makes one filter per distinct setting through the layer
    filter factory (the same family the voices use) at 44100 Hz, asks it for one response value per
    pixel column and draws it. The more distinct settings, the fainter each curve, so that a
    selection of many layers stays readable. It repaints on every property change of its trees,
    also of properties that stay different across the selection.

    Message thread only; frequencies in Hz, gains in dB, bandwidths in octaves. */
class FilterPreview : public FreqDisplay, public plvq::PluginComponent, public MultiValueTree::Listener
{
public:
    /** One filter as the preview draws it, read from a "filter" tree. */
    struct Setting
    {
        int type = 0;
        float frequencyHz = 0.0f;
        float gainDb = 0.0f;
        float bandwidthOctaves = 0.0f;
        int poles = 0;

        /** Ordered by type, frequency, gain, poles, then bandwidth. */
        bool operator<(const Setting& other) const;
    };

    static constexpr double sampleRate = 44100.0;
    static constexpr double q = 0.71;
    static constexpr float curveThickness = 0.75f;
    static constexpr float fillOpacity = 0.2f; ///< of the curve's opacity

    explicit FilterPreview(plvq::PluginEditor* editor);
    ~FilterPreview() override;

    /** Shows the given "filter" trees (one entry per selected layer, missing ones allowed), listens
        to them and repaints. */
    void setFilterTrees(const MultiValueTree& trees);
    const MultiValueTree& getFilterTrees() const noexcept { return filterTrees; }

    /** The setting of one tree: a missing tree or property reads as 0, and so does a value that is
        not a finite number; "type" and "poles" are whole numbers. */
    static Setting readSetting(const juce::ValueTree& filter);
    /** The opacity of each curve when m distinct settings are drawn: ((m + 6)m - 3) / ((m + 3)m²),
        1 for one; 1 also for m below 1. */
    static float curveOpacity(int m);
    /** The frequency of every pixel column of a display of the given width, 20 * 1000^(x / width);
        a result that is not a normal number becomes 0. */
    static std::vector<float> columnFrequencies(int width);
    /** The response in dB of a filter made from the setting at the given frequencies (0 dB
        everywhere for a type that makes no filter). */
    static std::vector<float> responseDb(const Setting& setting, const std::vector<float>& frequenciesHz);

    void paint(juce::Graphics& g) override;
    void resized() override;
    /** The gain ruler at the right edge without labels, then the frequency lines. */
    void buildGrid(juce::Graphics& g) override;

    void multiValueTreePropertyChanged(MultiValueTree&, juce::ValueTree&, const juce::Identifier&) override;
    void multiValueTreeChildAdded(MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    void multiValueTreeChildRemoved(MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    bool wantsChangesWhileMixed() override { return true; }

private:
    /** The y of a gain, kept finite and well outside the display for gains beyond any scale. */
    float gainToY(float gainDb) const;

    MultiValueTree filterTrees;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilterPreview)
};
