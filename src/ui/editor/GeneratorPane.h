#pragma once

#include "ui/toolkit/PluginComponent.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
class PluginEditor;
}

/** The generator page, as the main editor and the sample chooser see it: built with the editor,
    placed and shown or hidden by it, offered every key the editor does not handle itself while it
    shows, the holder of the sample formats that decide which files become layers, and the one
    place that brings the sample pool in step with the layer list after the editor changed it.
    This stand-in has no layer list or layer editor yet; its formats and its pool pass are the
    real ones. Message thread only. */
class GeneratorPane : public juce::Component, public plvq::PluginComponent
{
public:
    explicit GeneratorPane(plvq::PluginEditor* editor);
    ~GeneratorPane() override;

    /** The generator page's keys; true when it handled the key. */
    bool keyPressed(const juce::KeyPress& key) override;

    /** WAV and AIFF by content, then FLAC and Ogg Vorbis: tried in this order for dropped and
        chosen files. */
    juce::AudioFormatManager& getSampleFormats() noexcept { return sampleFormats; }

    /** Loads new and changed layers into the sample pool and drops sounds no layer names
        (without ring-out); writes each loaded layer's "len" and "samplerate". */
    virtual void syncSounds();

    void paint(juce::Graphics& g) override;

private:
    juce::AudioFormatManager sampleFormats;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GeneratorPane)
};
