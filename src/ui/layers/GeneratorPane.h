#pragma once

#include "ui/layers/SampleListDisplay.h"
#include "ui/sound/SoundEditor.h"
#include "ui/toolkit/PluginComponent.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
class PluginEditor;
}

/** The generator page: the layer list on its left and the layer editor on its right. It routes the
    keys to them (the list first) and keeps the layer editor bound to the selection: a change of a
    layer's "selected" and the arrival or removal of a layer or group under "sampler" / "slist"
    rebind it. Rebinds asked for within one turn of the message loop are made once, at its end,
    from the list as it then is (a "select all" over 500 layers asks 500 times and rebinds once).

    It also holds the sample formats that decide which files become layers and brings the sample
    pool in step with the layer list after the editor changed it. Message thread only; pixels. */
class GeneratorPane : public juce::Component, public plvq::PluginComponent, private juce::AsyncUpdater
{
public:
    explicit GeneratorPane(plvq::PluginEditor* editor);
    ~GeneratorPane() override;

    void resized() override;
    /** Offers the key to the layer list, then to the layer editor while it shows. */
    bool keyPressed(const juce::KeyPress& key) override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int index) override;

    /** WAV and AIFF by content, then FLAC and Ogg Vorbis: tried in this order for dropped and
        chosen files. */
    juce::AudioFormatManager& getSampleFormats() noexcept { return sampleFormats; }

    /** Loads new and changed layers into the sample pool and drops sounds no layer names
        (without ring-out). */
    virtual void syncSounds();

    /** Makes a pending rebind now (the message loop would make it at the end of this turn). */
    void rebindNow() { handleUpdateNowIfNeeded(); }

    plvq::SampleListDisplay& getLayerList() noexcept { return *layerList; }
    SoundEditor& getSoundEditor() noexcept { return *soundEditor; }
    /** Rebinds asked for and rebinds made since construction (the first, at construction, counts). */
    int getRebindRequests() const noexcept { return rebindRequests; }
    int getRebinds() const noexcept { return rebinds; }

    static constexpr int layerListWidth = 180;
    static constexpr int gap = 2;

private:
    void requestRebind();
    void handleAsyncUpdate() override;

    juce::AudioFormatManager sampleFormats;
    std::unique_ptr<plvq::SampleListDisplay> layerList;
    std::unique_ptr<SoundEditor> soundEditor;
    juce::ValueTree layerListTree;
    int rebindRequests = 0;
    int rebinds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GeneratorPane)
};
