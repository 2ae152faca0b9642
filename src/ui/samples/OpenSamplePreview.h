#pragma once

#include "ui/toolkit/PluginComponent.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
class PluginEditor;
}

/** The pane beside a sample file chooser's list: the selected file's name, channel count,
    length in samples and bits per sample, a "play" button that auditions the file through the
    plug-in's output, and an "autoplay" toggle (bound to "globalparams" "samplechooserautoplay")
    that plays every newly selected readable file at once.

    Auditioning is the command "previewsample" with the file's path ("filepath"; an empty path
    stops), appended to the data root's "guievents". The pane keeps that node itself rather than
    the editor, so that it can stop the preview when it goes, which may be after the editor has
    closed (the chooser it sits in is closed with the editor's services and lets it go last).

    Message thread only. 200 x 128 pixels. */
class OpenSamplePreview : public juce::FilePreviewComponent,
                          public plvq::PluginComponent,
                          public juce::Button::Listener
{
public:
    static constexpr int paneWidth = 200;
    static constexpr int paneHeight = 128;
    static constexpr int valueX = 76;
    static constexpr int rowHeight = 16;
    static constexpr int firstRowY = 56;
    static constexpr int captionWidth = 80;

    explicit OpenSamplePreview(plvq::PluginEditor* editor);
    ~OpenSamplePreview() override;

    void selectedFileChanged(const juce::File& newSelectedFile) override;
    void buttonClicked(juce::Button* button) override;
    /** Asks the processor to play path, or to stop for an empty path. */
    void postPreview(const juce::String& path);

    void paint(juce::Graphics& g) override;
    void resized() override;

    const juce::String& getCurrentFile() const noexcept { return currentFile; }
    juce::Button& getPlayButton() noexcept { return playButton; }
    juce::ToggleButton& getAutoplayToggle() noexcept { return autoplayToggle; }
    /** The value labels: 0 file name, 1 channels, 2 length, 3 bits per sample. */
    const juce::Label& getValueLabel(int index) const;

private:
    /** Clears the values and stops any preview. */
    void showNoFile();

    juce::String currentFile;
    juce::ValueTree globalParamsTree;
    juce::ValueTree guiEvents;
    juce::AudioFormatManager formats;

    juce::Label fileNameValue;
    juce::TextButton playButton { "play" };
    juce::ToggleButton autoplayToggle { "autoplay" };
    juce::Label fileNameCaption { {}, "filename" };
    juce::Label channelsValue;
    juce::Label lengthValue;
    juce::Label bitsValue;
    juce::Label bitsCaption { {}, "bits/sample" };
    juce::Label lengthCaption { {}, "length" };
    juce::Label channelsCaption { {}, "channels" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OpenSamplePreview)
};
