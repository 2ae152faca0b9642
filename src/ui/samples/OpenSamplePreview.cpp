/*
 * Fills a file chooser's preview pane from the file the chooser reports. Each selection is opened
 * through the registered sample formats, and its header numbers go into the value labels. Autoplay
 * and the play button turn into preview commands appended to the "guievents" node. The constructor
 * registers the formats and takes that node and the global params once, and the later methods work
 * from those. An empty or unreadable selection, like the destructor, posts an empty path so that
 * playback stops.
 */
#include "ui/samples/OpenSamplePreview.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "sound/sample/SampleAudioFormats.h"
#include "sound/sample/SampleDecoder.h"
#include "ui/toolkit/PluginEditor.h"

OpenSamplePreview::OpenSamplePreview(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    addSampleAudioFormats(formats);

    const juce::Font font(juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f);
    for (auto* label : { &fileNameValue, &fileNameCaption, &channelsValue, &lengthValue, &bitsValue, &bitsCaption,
                         &lengthCaption, &channelsCaption })
    {
        label->setFont(font);
        label->setEditable(false);
        label->setColour(juce::Label::textColourId, juce::Colours::black);
        label->setColour(juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        label->setJustificationType(juce::Justification::topLeft);
    }
    // The captions end where the values begin: a narrow border lets "bits/sample" fit whole.
    for (auto* caption : { &fileNameCaption, &bitsCaption, &lengthCaption, &channelsCaption })
    {
        caption->setJustificationType(juce::Justification::topRight);
        caption->setBorderSize({ 1, 0, 1, 4 });
    }
    // A scale of 1 keeps the file name from being squeezed sideways to fit its label.
    fileNameValue.setMinimumHorizontalScale(1.0f);

    playButton.setTooltip("Play back the selected sample through the plugin. Make sure the track is not muted and "
                          "audio is fed through by the host.");
    autoplayToggle.setTooltip("When sample file selection changes, play back the newly selected file immediately.");
    playButton.addListener(this);
    autoplayToggle.addListener(this);

    for (auto* child : std::initializer_list<juce::Component*> { &fileNameValue, &playButton, &autoplayToggle,
                                                                  &fileNameCaption, &channelsValue, &lengthValue,
                                                                  &bitsValue, &bitsCaption, &lengthCaption,
                                                                  &channelsCaption })
        addAndMakeVisible(child);

    // The buttons and captions sit at fixed places in the 200 x 128 pane. The value labels, whose
    // width follows the pane, are placed in resized instead.
    playButton.setBounds(56, 5, 80, 20);
    autoplayToggle.setBounds(59, 31, 88, 18);
    fileNameCaption.setBounds(0, firstRowY, captionWidth, rowHeight);
    channelsCaption.setBounds(0, firstRowY + rowHeight, captionWidth, rowHeight);
    lengthCaption.setBounds(0, firstRowY + 2 * rowHeight, captionWidth, rowHeight);
    bitsCaption.setBounds(0, firstRowY + 3 * rowHeight, captionWidth, rowHeight);

    // Without an editor, guiEvents stays invalid, so postPreview does nothing and the toggle stays
    // unbound.
    if (editor != nullptr)
    {
        guiEvents = editor->getDataRoot().getChildWithName(plvq::idGuiEvents);
        globalParamsTree = editor->getGlobalParams();
        if (globalParamsTree.isValid())
            autoplayToggle.getToggleStateValue().referTo(
                globalParamsTree.getPropertyAsValue(idSampleChooserAutoplay, editor->getUndoManager()));
    }

    setOpaque(true);
    setWantsKeyboardFocus(false);
    setSize(paneWidth, paneHeight);
    // Starts with empty labels and posts a stop.
    selectedFileChanged({});
}

OpenSamplePreview::~OpenSamplePreview()
{
    postPreview({});
}

const juce::Label& OpenSamplePreview::getValueLabel(int index) const
{
    const juce::Label* labels[] = { &fileNameValue, &channelsValue, &lengthValue, &bitsValue };
    // Out-of-range indices are clamped: -1 gives the file name label and 7 gives the bits label.
    return *labels[juce::jlimit(0, 3, index)];
}

void OpenSamplePreview::selectedFileChanged(const juce::File& file)
{
    currentFile = file.getFullPathName();
    if (currentFile.isEmpty())
    {
        showNoFile();
        return;
    }

    // Only a regular file whose header the sample decoder accepts is read; anything else shows
    // as no file.
    const auto reader = openCheckedSampleReader(formats, file, &plvq::SampleDecoder::isReaderAcceptable);
    if (reader == nullptr)
    {
        showNoFile();
        return;
    }

    fileNameValue.setText(file.getFileName(), juce::dontSendNotification);
    channelsValue.setText(juce::String(static_cast<int>(reader->numChannels)), juce::dontSendNotification);
    lengthValue.setText(juce::String(reader->lengthInSamples), juce::dontSendNotification);
    bitsValue.setText(juce::String(static_cast<int>(reader->bitsPerSample)), juce::dontSendNotification);

    // With autoplay off, the empty path stops whatever the previous selection was still playing.
    postPreview(autoplayToggle.getToggleState() ? currentFile : juce::String());
}

void OpenSamplePreview::showNoFile()
{
    for (auto* label : { &fileNameValue, &channelsValue, &lengthValue, &bitsValue })
        label->setText({}, juce::dontSendNotification);
    postPreview({});
}

void OpenSamplePreview::buttonClicked(juce::Button* button)
{
    // The play button plays the current file whatever the autoplay toggle says.
    if (button == &playButton)
        postPreview(currentFile);
}

void OpenSamplePreview::postPreview(const juce::String& path)
{
    if (! guiEvents.isValid())
        return;
    // Each request is a new child appended without undo, so two requests for the same path still
    // reach the node's listeners as two separate additions.
    juce::ValueTree command(idPreviewSample);
    command.setProperty(plvq::idFilePath, path, nullptr);
    guiEvents.appendChild(command, nullptr);
}

void OpenSamplePreview::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::white);
}

void OpenSamplePreview::resized()
{
    // The values start at x 76 and take the rest of the width; a 200-pixel pane gives 124. jmax
    // keeps a pane narrower than 76 from getting a negative width.
    const int width = juce::jmax(0, getWidth() - valueX);
    int y = firstRowY;
    for (auto* value : { &fileNameValue, &channelsValue, &lengthValue, &bitsValue })
    {
        value->setBounds(valueX, y, width, rowHeight);
        y += rowHeight;
    }
}
