/*
 * Builds the layer editor's recording page: a trigger pane in recording mode, a listen switch, a
 * base-label field with its caption, and a right panel of knobs and the record button. Once
 * "params" has been fetched, the constructor binds the knobs and buttons to it, to "trig" "params"
 * and to the eq "params", so their edits go to the data tree. Afterwards the tab keeps following
 * "params" through valueTreePropertyChanged: the record button reads "stop" or "record" from
 * "recinput", and the field shows "reclabel". Text typed in the field goes through
 * recordinglabel::edit and is stored with the undo manager. The destructor removes both listeners
 * before it resets any child, so no callback can reach a widget that has already been destroyed.
 */
#include "ui/detector/RecordingTab.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/ProductRanges.h"
#include "frame/RecordingRanges.h"
#include "ui/detector/RecordingLabel.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/RoundedBox.h"
#include "ui/toolkit/VectorIcons.h"
#include "ui/toolkit/widgets/PaneControls.h"
#include "ui/toolkit/TextFit.h"

RecordingTab::RecordingTab(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    // Every knob is made by PaneControls::makeKnob with this component as its owner, and is
    // returned to fill the matching unique_ptr member.
    const auto makeKnob = [this](const char* name, const char* tooltip) {
        return plvq::PaneControls::makeKnob<plvq::vqKnobVT>(*this, name, tooltip);
    };
    countKnob = makeKnob("max count", "Record no more than this number of samples.\nThis prevents recording (very) "
                                      "large numbers of samples by accident.");
    prerollKnob = makeKnob("preroll", "How long to start recording before the signal surpasses the trigger "
                                      "threshold. The sample start point can later be edited in the sample editor.");
    postrollKnob = makeKnob("postroll", "How long to continue recording after signal gain falls below threshold - "
                                        "hyteresis. \nThe sample end point can later be edited in the waveform "
                                        "editor. ");

    recordButton = std::make_unique<plvq::TextButtonVT>("record");
    recordButton->setButtonText("record");
    recordButton->setTooltip("Record samples from the plugin input. Every time the threshold is surpassed, a new "
                             "sample layer is recorded. \nCheck trigger settings before recording.\nRecorded samples "
                             "all default to internal storage.");
    // The toggle state is what carries the recording switch; it is bound to "recinput" further
    // down.
    recordButton->setClickingTogglesState(true);
    addAndMakeVisible(*recordButton);

    labelCaption = std::make_unique<juce::Label>("base label", "base label");
    labelCaption->setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), "Regular", 13.0f));
    labelCaption->setJustificationType(juce::Justification::centredRight);
    labelCaption->setEditable(false, false, false);
    // A narrow border, so that the caption fits its 60 pixels.
    labelCaption->setBorderSize(juce::BorderSize<int>(1));
    addAndMakeVisible(*labelCaption);

    labelField = std::make_unique<juce::Label>("base label field");
    labelField->setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f));
    labelField->setJustificationType(juce::Justification::centredLeft);
    // A typed text is kept when the field loses the focus.
    labelField->setEditable(true, true, false);
    plvq::TextFit::markAsUserText(*labelField); // the base name the user types for new layers
    addAndMakeVisible(*labelField);

    triggerPane = std::make_unique<TriggerPane>(editor);
    addAndMakeVisible(*triggerPane);

    holdTimeKnob = makeKnob("holdtime", "The duration of dilation to be applied to the incoming signal = minimum "
                                        "time between two trigger events. This should be as short as possible, but "
                                        "long enough to avoid triggering single waveform oscillations.");
    hysteresisKnob = makeKnob("hyst", "Trigger Hysteresis: The number of dB the signal has to fall below the "
                                      "threshold to end a trigger event.");

    // The listen switch is bound to "listen" in the eq "params" below, not to this tab's "params".
    listenButton = std::make_unique<plvq::IconButtonVT>("Listen Button", juce::DrawableButton::ImageOnButtonBackground);
    listenButton->setTooltip("Input preview toogle. When enabled, the input of the plugin is played through the "
                             "output.");
    listenButton->setImages(plvq::createSpeakerIcon(juce::Colours::black, false).get());
    listenButton->setClickingTogglesState(true);
    addAndMakeVisible(*listenButton);

    // Uses TriggerDisplay's recording mode, under which the display builds no level handles and
    // hides the upper threshold's line and flag.
    triggerPane->setDisplayMode(TriggerDisplay::recordingMode);
    // Placed once here and never moved in resized, so it stays over the top left corner of the
    // trigger pane, which starts at 0,0.
    listenButton->setBounds(16, 2, 18, 18);
    // Every child exists by this point, so the resized call that setSize can cause is able to
    // dereference all of them.
    setSize(tabWidth, tabHeight);

    // params has to be valid before the attachments and showStoredLabel, because both read it.
    params = getPluginTree(plvq::idParams);
    params.addListener(this);

    auto* undoManager = getUndoManager();
    prerollKnob->attach(params, idRecPreroll, &rangeRecPreroll, undoManager);
    postrollKnob->attach(params, idRecPostroll, &rangeRecPostroll, undoManager);
    countKnob->attach(params, idRecCountLim, &rangeRecCountLimit, undoManager);
    // Hold time and hysteresis are stored in the "trig" "params" subtree, not in this tab's
    // "params".
    const auto trigParams = getPluginSubTree(idTrig, plvq::idParams);
    holdTimeKnob->attach(trigParams, idHoldTime, &rangeHoldTime, undoManager);
    hysteresisKnob->attach(trigParams, idHysteresis, &rangeHysteresis, undoManager);

    // The field is filled without a change message, so labelTextChanged does not run and nothing
    // is written back while the tab is being built.
    showStoredLabel();
    labelField->addListener(this);

    // The recorder's switch has no undo step: undoing must never arm the recorder again.
    recordButton->bind(params, idRecInput, nullptr);
    listenButton->bind(getPluginSubTree(plvq::idEq, plvq::idParams), plvq::idListen, undoManager);
    // Calling the handler directly gives the button its text from the state that is already
    // stored, since a value that is already set sends no change message.
    valueTreePropertyChanged(params, idRecInput);

    // The four colours below are set after applySchemeColours, so they hold whatever it assigns to
    // these components.
    applySchemeColours(this);
    listenButton->setColour(juce::TextButton::buttonColourId, getSchemeColour(plvq::idBackgroundTop));
    labelField->setColour(juce::Label::backgroundColourId, getSchemeColour(plvq::idDispBackground));
    labelField->setColour(juce::Label::textWhenEditingColourId, getSchemeColour(plvq::idDispRuler));
    labelField->setColour(juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
}

RecordingTab::~RecordingTab()
{
    // Both listeners are removed first, so no callback arrives while the members are being reset.
    labelField->removeListener(this);
    params.removeListener(this);
    countKnob.reset();
    prerollKnob.reset();
    postrollKnob.reset();
    recordButton.reset();
    labelCaption.reset();
    labelField.reset();
    triggerPane.reset();
    holdTimeKnob.reset();
    hysteresisKnob.reset();
    listenButton.reset();
}

void RecordingTab::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The pane takes everything except the right 102 px and the bottom 20 px; at the default 428 x
    // 216 it is 326 x 196.
    triggerPane->setBounds(0, 0, w - 102, h - 20);
    holdTimeKnob->setBounds(w - 100, 4, 50, 50);
    hysteresisKnob->setBounds(w - 50, 4, 50, 50);
    prerollKnob->setBounds(w - 100, 62, 50, 50);
    // Placed relative to the bottom edge: at a height of 216 the top is 216 - 154 = 62, the same
    // row as preroll.
    postrollKnob->setBounds(w - 50, h - 154, 50, 50);
    countKnob->setBounds(w - 80, 120, 60, 50);
    recordButton->setBounds(w - 92, h - 40, 84, 32);
    labelCaption->setBounds(0, h - fieldHeight, captionWidth, fieldHeight);
    // The field starts after the 60 px caption and is w - 162 wide; at a width of 428 that is 266
    // px, ending at 326, level with the pane's right edge.
    labelField->setBounds(captionWidth, h - fieldHeight, w - 162, fieldHeight);

    // The right panel, its lower right corner rounded.
    panelOutline.clear();
    // The panel starts at w - panelWidth (328 at the default width) and runs the full height; the
    // path is rebuilt on every resize and filled in paint.
    plvq::addRoundedBox(panelOutline, false, false, false, true, static_cast<float>(w - panelWidth), 0.0f,
                        static_cast<float>(panelWidth), static_cast<float>(h), 6.0f, 6.0f, plvq::panelCornerFactor);
}

void RecordingTab::paint(juce::Graphics& g)
{
    g.setColour(getSchemeColour(plvq::idBackgroundTop));
    g.fillPath(panelOutline);
    // The caption is given a backdrop in the panel colour, while the field's own background comes
    // from the colours set in the constructor.
    g.fillRect(0, getHeight() - fieldHeight, captionWidth, fieldHeight);
}

void RecordingTab::showStoredLabel()
{
    // The text shown depends on both the stored label and the program name; because no
    // notification is sent, labelTextChanged is never called from here.
    labelField->setText(recordinglabel::shownFor(params.getProperty(idRecLabel).toString(),
                                                 params.getProperty(plvq::idProgName).toString()),
                        juce::dontSendNotification);
}

void RecordingTab::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // A ValueTree listener also receives changes from child trees, so changes in subtrees of
    // "params" are filtered out here.
    if (tree != params)
        return;
    if (property == idRecInput)
    {
        // A missing "recinput" reads as false, so the button shows "record".
        const juce::String text = static_cast<bool>(params.getProperty(idRecInput, false)) ? "stop" : "record";
        // The text is only changed, and the button only repainted, when the text actually differs.
        if (recordButton->getButtonText() != text)
        {
            recordButton->setButtonText(text);
            recordButton->repaint();
        }
    }
    else if (property == idRecLabel)
    {
        // This runs when "reclabel" is changed from outside the field, for example by an undo.
        showStoredLabel();
    }
}

void RecordingTab::labelTextChanged(juce::Label* label)
{
    // Changes to other labels, and those that arrive while params is invalid, are ignored.
    if (label != labelField.get() || ! params.isValid())
        return;
    const auto edit = recordinglabel::edit(labelField->getText(), params.getProperty(plvq::idProgName).toString());
    // Setting the text without a notification keeps this handler from calling itself again.
    labelField->setText(edit.shown, juce::dontSendNotification);
    params.setProperty(idRecLabel, edit.stored, getUndoManager());
    // A write of the stored text changes nothing and tells no listener; the field still shows
    // the name the layers will take (the preset's, for a cleared field).
    showStoredLabel();
}
