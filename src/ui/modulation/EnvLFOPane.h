#pragma once

#include "frame/MultiValueTree.h"
#include "ui/modulation/EnvEditorSection.h"
#include "ui/toolkit/PluginComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The layer editor's custom envelope page: one envelope section filling the page, editing the
    selected layers' custom envelopes ("envmod") over their volume envelopes ("envvol"), with the
    targets gain, pitch, pan and the three filter values.

    Besides, it keeps the processor's envelope time range at 0 .. 1.5 x the longer of the first
    selected layer's volume and custom envelopes (ms). It listens to that first layer only, and
    recomputes the range when a stage's duration changes or a stage comes or goes below it, once
    at the end of the message loop's turn however many stages changed in it (summing an envelope
    of thousands of points after each point that a drag step moves made the step cost the square
    of that); binding alone does not recompute it.

    Message thread only; pixels, 428 x 216 at construction. */
class EnvLFOPane : public juce::Component, public plvq::PluginComponent, private juce::AsyncUpdater
{
public:
    explicit EnvLFOPane(plvq::PluginEditor* editor);
    ~EnvLFOPane() override;

    /** Takes the selected layers ("sample" / "synth1" nodes) and binds the section to them. */
    void bindToLayers(const MultiValueTree& selectedLayers);
    /** Sets the processor's envelope time range from the first layer's envelope lengths,
        changing nothing when it already holds that range. */
    void updateEnvelopeLengthRange();
    /** Makes a recomputation asked for in this turn of the message loop now. */
    void updateEnvelopeLengthRangeNow() { handleUpdateNowIfNeeded(); }

    void paint(juce::Graphics&) override {}
    void resized() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    EnvEditorSection& getSection() noexcept { return *section; }
    const EnvEditorSection& getSection() const noexcept { return *section; }
    const juce::ValueTree& getFirstLayer() const noexcept { return firstLayer; }

    /** The time range's end as a multiple of the longer envelope. */
    static constexpr double timeRangeFactor = 1.5;

private:
    void handleAsyncUpdate() override { updateEnvelopeLengthRange(); }

    MultiValueTree layers;
    juce::ValueTree firstLayer;
    juce::ValueTree customEnvelope;
    std::unique_ptr<EnvEditorSection> section;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EnvLFOPane)
};
