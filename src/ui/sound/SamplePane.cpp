/*
 * Builds the "Waveform" page's widgets, wires them to the page as listeners, lays them out and
 * paints the page's background shapes. The constructor creates each child through makeChild, so
 * the pane owns it through a member pointer, and then sets its texts, ranges and colours. It moves
 * the waveform-related children into waveformArea and starts listening to the layer list, the
 * global parameters and the sampler parameters. resized places every child at fixed offsets from
 * the right and bottom edges, rebuilds controlPanelShape, lets layOutRulers adapt the rulers to
 * the selection's channel count, and then makes waveformArea's children relative to it. paint
 * fills the areas that the widgets leave uncovered.
 */
#include "ui/sound/SamplePane.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "sound/sample/SampleAudioFormats.h"
#include "ui/sound/SamplePaneTexts.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/VectorIcons.h"

using namespace plvq;

namespace
{
/** A fixed colour of the page: the strip behind the peak-value rulers. */
const juce::Colour rulerStripColour { 0xff3f3f3f };
/** The file buttons' face. */
const juce::Colour fileButtonColour { 0xffe7e7e7 };

// A font of the given height with the "Regular" typeface style; every label set up by setUpLabel
// uses it at 13 px.
juce::Font regularFont (float height)
{
    juce::Font font (height);
    font.setTypefaceStyle ("Regular");
    return font;
}

// Constructs the widget from args, adds it to parent as a visible child and returns ownership;
// parent only refers to it, so the returned pointer must outlive the child's place in parent.
template <typename Widget, typename... Args>
std::unique_ptr<Widget> makeChild (juce::Component& parent, Args&&... args)
{
    auto widget = std::make_unique<Widget> (std::forward<Args> (args)...);
    parent.addAndMakeVisible (*widget);
    return widget;
}

void setUpLabel (juce::Label& label, const juce::String& text, juce::Justification justification)
{
    // No notification is sent, so no label listener fires while the page is still being built.
    label.setText (text, juce::dontSendNotification);
    label.setFont (regularFont (13.0f));
    label.setJustificationType (justification);
    // The label cannot be edited by a single click or a double click, and it keeps no edit on
    // focus loss; it only shows text.
    label.setEditable (false, false, false);
}
} // namespace

SamplePane::SamplePane (PluginEditor* editor) : PluginComponent (editor)
{
    waveformDisplay = makeChild<SampleWaveformDisplay> (*this, editor);
    waveformDisplay->setName ("Sample File Display");
    // The display is the pane's own child and goes before it.
    waveformDisplay->onReplaceMissingFile = [this] (const juce::String& path) { replaceSampleFile (path); };
    upperValueAxis = makeChild<SampleValueAxis> (*this);

    sampleTimeSlider = makeChild<GrabRangeSlider> (*this, "sampleTimeSlider");
    sampleTimeSlider->setTooltip ("Drag this slider to adjust the visible range of the sample.");
    // The thumbs are fractions of the layers' time extent; sliderValueChanged maps them, so for an
    // extent of 0 .. 2000 ms the start-up thumbs 0.25 .. 0.75 give a view of 500 .. 1500 ms.
    sampleTimeSlider->setRange (0.0, 1.0, 0.0);
    sampleTimeSlider->setSliderStyle (juce::Slider::TwoValueHorizontal);
    sampleTimeSlider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    sampleTimeSlider->addListener (this);

    lowerValueAxis = makeChild<SampleValueAxis> (*this);

    // Builds one rotary knob on the unit range 0 .. 1 without a text box, added to the pane and
    // returned for the caller to keep.
    const auto makeKnob = [this] (const char* name, const char* tooltip) {
        auto knob = makeChild<plvq::MultiValueTreeWidgetAdapter<vqKnobVT>> (*this, name);
        knob->setTooltip (tooltip);
        knob->setRange (0.0, 1.0, 0.0);
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        return knob;
    };
    gainKnob = makeKnob ("gain", "How much to preamplify the sample.");
    transKnob = makeKnob ("trans", "The relative pitch (transposition) the sample is played back in half-steps.");
    panKnob = makeKnob ("pan", "Where to play back this layer in the stereo panorama. (Only available for stereo "
                               "instances.)");

    fileNameLabel = makeChild<LabelLeftEllipses> (*this, juce::String(), juce::String());
    // "- internal -" stays until the file name is updated for a bound layer.
    setUpLabel (*fileNameLabel, "- internal -", juce::Justification::centredLeft);

    const auto makeButton = [this] (const char* text, const char* tooltip) {
        auto button = makeChild<juce::TextButton> (*this, text);
        button->setTooltip (tooltip);
        button->addListener (this);
        return button;
    };
    normButton = makeButton ("norm", "Adjusts the gain knob to make the highest peak of the selection match 1.0 (-0dB).");
    actionsButton = makeButton ("actions..", "Displays a menu with operations to perform on this sample. These are "
                                             "mostly related to how the sample is stored.");

    // The three file buttons use connected edges to join into one strip: previous is joined on its
    // right, next on both sides, and replace on its left. This matches resized, which places them
    // side by side at w - 59, w - 42 and w - 25.
    const auto makeFileButton = [this] (const char* text, const char* tooltip, int edges) {
        auto button = makeChild<IconButtonVT> (*this, text, juce::DrawableButton::ImageOnButtonBackground);
        button->setButtonText (text);
        button->setTooltip (tooltip);
        button->setConnectedEdges (edges);
        button->addListener (this);
        return button;
    };
    previousFileButton = makeFileButton ("P", "Replace the sample file with the previous one inside the same folder "
                                              "(alphabetically). This function is only available for samples with an "
                                              "existing source file.",
                                         juce::Button::ConnectedOnRight);
    nextFileButton = makeFileButton ("N", "Replace the sample file with the next one inside the same folder "
                                          "(alphabetically). This function is only available for samples with an "
                                          "existing source file.",
                                     juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    replaceFileButton = makeFileButton ("R", "Replace the current waveform with a new one from a file retaining "
                                             "current playback and storage settings.",
                                        juce::Button::ConnectedOnLeft);

    showStartButton = makeButton ("S", "Show the start marker in the waveform display without changing the zoom level.");
    showStartButton->setConnectedEdges (juce::Button::ConnectedOnRight);
    showEndButton = makeButton ("E", "Show the end marker in the waveform display without changing the zoom level.");
    showEndButton->setConnectedEdges (juce::Button::ConnectedOnLeft);
    showRangeButton = makeButton ("R", "Show the entire active range of the sample in the waveform display.");
    showRangeButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    phaseInvertButton = makeButton ("inv. phase", "Invert the playback phase of the sample. This means mirroring the "
                                                  "sample waveform.");
    msUnitButton = makeButton ("ms", "Display positions and durations in milliseconds.");
    msUnitButton->setConnectedEdges (juce::Button::ConnectedOnRight);

    // The fields move on 0 .. 1; positionFieldRange maps that to frames. A thin space separates
    // the number from its unit.
    const auto setUpField = [this] (DragLabelVT& field, const char* tooltip) {
        field.setTooltip (tooltip);
        field.setUnitSeparator (SamplePaneTexts::thinSpace);
        field.setRange (0.0, 1.0, 0.0);
        field.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        field.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        field.addListener (this);
    };
    startField = makeChild<DragLabelVT> (*this, juce::String());
    setUpField (*startField, "The sample playback start position.");
    endField = makeChild<DragLabelVT> (*this, juce::String());
    setUpField (*endField, "The sample playback end position.");
    fadeInField = makeChild<plvq::MultiValueTreeWidgetAdapter<DragLabelVT>> (*this, juce::String());
    setUpField (*fadeInField, "Playback fade duration at the start marker.");
    fadeOutField = makeChild<plvq::MultiValueTreeWidgetAdapter<DragLabelVT>> (*this, juce::String());
    setUpField (*fadeOutField, "Playback fade duration at the end marker.");
    lengthField = makeChild<DragLabelVT> (*this, juce::String());
    setUpField (*lengthField, "The sample playback length. Changing this value will move the end marker.");
    // Only start, end and length go through the gesture logic: a typed value goes to
    // positionFieldTyped, and the page hears their mouse presses and exits so that mouseDown and
    // mouseExit can end a gesture. The fade fields are excluded.
    for (auto* field : { startField.get(), endField.get(), lengthField.get() })
    {
        field->onValueTyped = [this, field] (double frames) { positionFieldTyped (field, frames); };
        field->addMouseListener (this, false);
    }

    peakCaption = makeChild<juce::Label> (*this);
    setUpLabel (*peakCaption, "peak", juce::Justification::centredRight);
    rateCaption = makeChild<juce::Label> (*this);
    setUpLabel (*rateCaption, "rate\n", juce::Justification::centredRight);
    peakValueLabel = makeChild<juce::Label> (*this);
    setUpLabel (*peakValueLabel, "-6 dB", juce::Justification::centredLeft);
    rateValueLabel = makeChild<juce::Label> (*this);
    setUpLabel (*rateValueLabel, "44.1k", juce::Justification::centredLeft);
    smpUnitButton = makeButton ("smp", "Display positions and durations in samples.");
    smpUnitButton->setConnectedEdges (juce::Button::ConnectedOnLeft);
    unitCaption = makeChild<juce::Label> (*this);
    setUpLabel (*unitCaption, "unit", juce::Justification::centredRight);

    // Colours, icons and the waveform area.
    sampleTimeSlider->railColour = getSchemeColour (idScrollbarRail);
    sampleTimeSlider->handleColour = getSchemeColour (idScrollbarHandle);
    sampleTimeSlider->selectedColour = getSchemeColour (idScrollbarHandleSelected);
    sampleTimeSlider->repaint();

    // Without a default folder image from the look and feel, the replace button keeps no image.
    if (const auto* folder = getLookAndFeel().getDefaultFolderImage())
        replaceFileButton->setImages (folder);
    replaceFileButton->imageInset = 0.5f;
    replaceFileButton->resized();
    // paint begins with fillAll over the whole bounds, so the page covers everything behind it.
    setOpaque (true);

    // Adding these children to waveformArea takes them out of the pane, because JUCE removes a
    // child from its former parent first; resized still sets their bounds in pane coordinates and
    // then converts the ones it lists.
    waveformArea = makeChild<juce::Component> (*this);
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             upperValueAxis.get(), lowerValueAxis.get(), waveformDisplay.get(), sampleTimeSlider.get(),
             showStartButton.get(), showEndButton.get(), showRangeButton.get() })
        waveformArea->addAndMakeVisible (child);
    waveformDisplay->horizontalWheelTarget = sampleTimeSlider.get();
    waveformDisplay->verticalWheelTarget = nullptr;
    // The start marker's handle is a child of the area rather than of the display; resized gives
    // it the display's position as its pixelOffset.
    waveformArea->addAndMakeVisible (*waveformDisplay->startMarkerHandle);

    addSampleAudioFormats (audioFormats);
    // Every listener added here is removed in the destructor.
    layerList = getPluginSubTree (idSampler, idSList);
    layerList.addListener (this);
    globalParams = getPluginTree (idGlobalParams);
    globalParams.addListener (this);
    samplerParams = getPluginSubTree (idSampler, idParams);
    samplerParams.addListener (this);

    // Both rulers refer to the same sampler zoom property, so a click on either ruler changes the
    // zoom for all samples and both redraw.
    for (auto* ruler : { upperValueAxis.get(), lowerValueAxis.get() })
    {
        ruler->referenceComponent = waveformDisplay.get();
        ruler->zoomValue.referTo (samplerParams.getPropertyAsValue (idWvZoom, nullptr));
        ruler->setTooltip ("Sample peak value ruler. Click to adjust the visual zoom level for all samples.");
    }
    // These axes only hold until layOutRulers picks them by channel count.
    upperValueAxis->axis = &waveformDisplay->monoLaneAxis;
    lowerValueAxis->axis = &waveformDisplay->lowerLaneAxis;

    nextFileButton->setImages (createTriangleDownIcon (juce::Colours::black).get());
    previousFileButton->setImages (createTriangleUpIcon (juce::Colours::black).get());
    for (auto* button : { nextFileButton.get(), previousFileButton.get() })
    {
        button->imageInset = 2.0f;
        button->resized();
        button->repaint();
    }

    applySchemeColours (this);
    // A click flips the button's state; the page's handler then writes the inverted phase to the
    // selected layers.
    phaseInvertButton->setClickingTogglesState (true);
    rateValueLabel->setBorderSize (juce::BorderSize<int> (0));
    peakValueLabel->setBorderSize (juce::BorderSize<int> (0));
    for (auto* button : { showStartButton.get(), showRangeButton.get(), showEndButton.get(), normButton.get(),
                          phaseInvertButton.get(), msUnitButton.get(), smpUnitButton.get(), actionsButton.get() })
    {
        button->setColour (juce::TextButton::buttonColourId, getSchemeColour (idBackgroundTopmost));
        button->setColour (juce::TextButton::textColourOffId, getSchemeColour (idButtonContent));
        button->setColour (juce::TextButton::textColourOnId, getSchemeColour (idButtonContent));
    }
    for (auto* button : { previousFileButton.get(), nextFileButton.get(), replaceFileButton.get() })
        button->setColour (juce::TextButton::buttonColourId, fileButtonColour);
    // The actions menu opens at the press rather than at release.
    actionsButton->setTriggeredOnMouseDown (true);

    // setSize runs resized, so the children get their bounds here.
    setSize (defaultWidth, defaultHeight);
}

// The children are destroyed before the page stops listening to the trees. visibleRangeTree and
// selectedLayers are bound outside the constructor, but their listeners are removed here too.
SamplePane::~SamplePane()
{
    waveformDisplay.reset();
    upperValueAxis.reset();
    sampleTimeSlider.reset();
    lowerValueAxis.reset();
    gainKnob.reset();
    transKnob.reset();
    panKnob.reset();
    fileNameLabel.reset();
    normButton.reset();
    actionsButton.reset();
    previousFileButton.reset();
    nextFileButton.reset();
    replaceFileButton.reset();
    showStartButton.reset();
    showEndButton.reset();
    showRangeButton.reset();
    phaseInvertButton.reset();
    msUnitButton.reset();
    startField.reset();
    endField.reset();
    fadeInField.reset();
    fadeOutField.reset();
    lengthField.reset();
    peakCaption.reset();
    rateCaption.reset();
    peakValueLabel.reset();
    rateValueLabel.reset();
    smpUnitButton.reset();
    unitCaption.reset();
    // waveformArea goes last; its children were destroyed above, so it is empty by now.
    waveformArea.reset();
    visibleRangeTree.removeListener (this);
    samplerParams.removeListener (this);
    globalParams.removeListener (this);
    selectedLayers.removeListener (this);
    layerList.removeListener (this);
}

void SamplePane::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // This is the upper ruler's height, about half of the display's height. At the default 216 px
    // it is (216 - 38) × 0.4944 = 88.0, which rounds to 88; layOutRulers overrides it whenever
    // layers are bound.
    const int a = juce::roundToInt ((float) (h - 38) * 0.4944f);

    // The display starts right of the 16 px ruler strip, leaves 152 px on the right for the
    // control panel, and leaves 38 px at the bottom for the slider and the file bar. At the
    // default width of 444 it is 276 px wide.
    waveformDisplay->setBounds (16, 0, w - 168, h - 38);
    upperValueAxis->setBounds (0, 0, 16, a);
    sampleTimeSlider->setBounds (17, h - 35, w - 212, 10);
    lowerValueAxis->setBounds (0, a, 16, a + 16);
    gainKnob->setBounds (w - 138, 9, 40, 50);
    transKnob->setBounds (w - 94, 9, 40, 50);
    panKnob->setBounds (w - 50, 9, 40, 50);
    fileNameLabel->setBounds (0, h - 19, w - 58, 18);
    normButton->setBounds (w - 138, 59, 40, 16);
    actionsButton->setBounds (w - 110, h - 43, 64, 18);
    previousFileButton->setBounds (w - 59, h - 19, 16, 18);
    nextFileButton->setBounds (w - 42, h - 19, 16, 18);
    replaceFileButton->setBounds (w - 25, h - 19, 24, 18);
    showStartButton->setBounds (w - 195, h - 37, 14, 14);
    showEndButton->setBounds (w - 167, h - 37, 14, 14);
    showRangeButton->setBounds (w - 181, h - 37, 14, 14);
    phaseInvertButton->setBounds (w - 80, 59, 60, 16);
    msUnitButton->setBounds (w - 50, 150, 19, 16);
    startField->setBounds (w - 152, 113, 78, 18);
    endField->setBounds (w - 152, 131, 78, 18);
    fadeInField->setBounds (w - 74, 113, 78, 18);
    fadeOutField->setBounds (w - 74, 131, 78, 18);
    lengthField->setBounds (w - 152, 149, 78, 18);
    peakCaption->setBounds (w - 154, 89, 36, 18);
    rateCaption->setBounds (w - 78, 89, 36, 18);
    peakValueLabel->setBounds (w - 119, 89, 48, 18);
    rateValueLabel->setBounds (w - 43, 89, 46, 18);
    smpUnitButton->setBounds (w - 31, 150, 25, 16);
    unitCaption->setBounds (w - 83, 149, 36, 18);

    const auto wf = (float) w;
    const auto hf = (float) h;
    // The panel runs from w - 150 along the top and curves into a rounded top-right corner from (w
    // - 3, 0) to (w, 6), then goes down to h - 22 and back. The fixed 438 is where the corner
    // begins at the default width of 444.
    controlPanelShape.clear();
    controlPanelShape.startNewSubPath (wf - 150.0f, 0.0f);
    controlPanelShape.lineTo (438.0f, 0.0f);
    controlPanelShape.cubicTo (wf - 3.0f, 0.0f, wf, 3.0f, wf, 6.0f);
    controlPanelShape.lineTo (wf, hf - 22.0f);
    controlPanelShape.lineTo (wf - 150.0f, hf - 22.0f);
    controlPanelShape.closeSubPath();

    waveformDisplay->startMarkerHandle->pixelOffset = waveformDisplay->getPosition().toFloat();
    waveformDisplay->startMarkerHandle->repaint();

    // layOutRulers runs before the conversion below, so it reads the display's bounds in pane
    // coordinates; the area's x then comes from where it put the upper ruler.
    layOutRulers();

    const auto display = waveformDisplay->getBounds();
    // The area covers the ruler column and the display, plus 16 px below for the time slider.
    waveformArea->setBounds (upperValueAxis->getX(), display.getY(), upperValueAxis->getWidth() + display.getWidth(),
                             display.getHeight() + 16);
    // Each resized sets these bounds in pane coordinates first, so subtracting the area's origin
    // makes them relative to the area without drifting on repeated layouts.
    const auto origin = waveformArea->getPosition();
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             waveformDisplay.get(), upperValueAxis.get(), lowerValueAxis.get(), sampleTimeSlider.get() })
        child->setTopLeftPosition (child->getPosition() - origin);
}

void SamplePane::layOutRulers()
{
    bool mixed = false;
    // mixed becomes true when the selected layers differ in channel count. With no layer, channels
    // is 0 and neither branch runs, so the rulers keep the bounds that resized gave them; the same
    // holds for any other single count above 2.
    const int channels = selectedLayers.getNumTrees() > 0 ? (int) selectedLayers.getProperty (idNumChannels, mixed) : 0;
    const auto display = waveformDisplay->getBounds();
    const int dx = display.getX(), dy = display.getY(), dh = display.getHeight();

    // For stereo or mixed selections the display height is split. With dh = 178, the upper ruler
    // is 88 px high and the lower one starts at dy + 89 and is 105 px high, reaching 16 px below
    // the display. Only the lower ruler shows the zoom text.
    if (channels == 2 || mixed)
    {
        lowerValueAxis->setVisible (true);
        upperValueAxis->setBounds (dx - rulerWidth, dy, rulerWidth, dh / 2 - 1);
        upperValueAxis->axis = &waveformDisplay->upperLaneAxis;
        upperValueAxis->zoomTextShown = false;
        lowerValueAxis->setBounds (dx - rulerWidth, dy + dh / 2, rulerWidth, dh / 2 + 16);
        lowerValueAxis->axis = &waveformDisplay->lowerLaneAxis;
        lowerValueAxis->zoomTextShown = true;
        // The rulers are refreshed with the current zoom after their axes change.
        upperValueAxis->valueChanged (upperValueAxis->zoomValue);
        lowerValueAxis->valueChanged (lowerValueAxis->zoomValue);
    }
    else if (channels == 1)
    {
        lowerValueAxis->setVisible (false);
        // In mono a single ruler covers the whole display and the 16 px below it, and it shows the
        // zoom text.
        upperValueAxis->setBounds (dx - rulerWidth, dy, rulerWidth, dh + 16);
        upperValueAxis->axis = &waveformDisplay->monoLaneAxis;
        upperValueAxis->zoomTextShown = true;
        upperValueAxis->valueChanged (upperValueAxis->zoomValue);
    }
}

void SamplePane::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The layers of the background: the bottom colour everywhere, then a rounded top-colour panel
    // behind the display.
    g.fillAll (getSchemeColour (idBackgroundBottommost));
    g.setColour (getSchemeColour (idBackgroundTop));
    g.fillRoundedRectangle (0.0f, 0.0f, w - 152.0f, h - 22.0f, 1.0f);
    g.setColour (rulerStripColour);
    // The dark strip behind the rulers stops 38 px above the bottom, at the display's lower edge.
    g.fillRect (0.0f, 0.0f, 16.0f, h - 38.0f);
    g.setColour (getSchemeColour (idBackgroundTopmost));
    // The bottom bar is rounded. The next two rectangles square off its left corners and its
    // top-right corner again, so only the bottom-right corner stays round.
    g.fillRoundedRectangle (0.0f, h - 20.0f, w, 20.0f, 6.0f);
    g.fillRect (0.0f, h - 20.0f, 6.0f, 20.0f);
    g.fillRect (w - 6.0f, h - 20.0f, 6.0f, 6.0f);
    g.setColour (getSchemeColour (idBackgroundTop));
    // The control panel is painted last, over the right end of the display panel.
    g.fillPath (controlPanelShape);
}
