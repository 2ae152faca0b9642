/*
 * Builds the detector page and keeps its two choice boxes in step with "trig"/"params". The
 * constructor creates the subpanes, knobs, captions and boxes, binds the knobs, then calls
 * valueTreePropertyChanged once per box so each shows its stored code. Later, a tree change goes
 * through showStoredCode into the box, and a box change goes through comboBoxChanged, which writes
 * the selected item index back. The order matters: the boxes and trigParams must exist before
 * those first calls, and the destructor removes the tree listener before it resets any control.
 */
#include "ui/detector/DetectorPane.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/ProductRanges.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/widgets/PaneControls.h"

namespace
{
// The position in this list is the stored grid code: "off" is 0, "beats" is 1, "1/32" is 8, so
// reordering it changes what stored values mean.
const juce::StringArray gridSteps { "off", "beats", "1/8", "1/8t", "1/16", "5s", "1/16t", "7s", "1/32" };
} // namespace

DetectorPane::DetectorPane(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    eqPane = std::make_unique<EQPane>(editor);
    addAndMakeVisible(*eqPane);
    triggerPane = std::make_unique<TriggerPane>(editor);
    addAndMakeVisible(*triggerPane);

    // Every knob is made the same way on this pane; only its name and tooltip differ.
    const auto makeKnob = [this](const char* name, const char* tooltip) {
        return plvq::PaneControls::makeKnob<plvq::vqKnobVT>(*this, name, tooltip);
    };
    holdTimeKnob = makeKnob("holdtime",
                            "The duration of dilation to be applied to the incoming signal = minimum time between two "
                            "trigger events. This should be as short as possible, but long enough to avoid triggering "
                            "single waveform oscillations.");
    hysteresisKnob = makeKnob("hyst",
                              "Trigger Hysteresis: The number of dB the signal has to fall below the threshold to end "
                              "a trigger event.\nAdjust this setting to avoid rapid mistriggers if the signal is near "
                              "the threshold.");
    retriggerKnob = makeKnob("retrig",
                             "Retrigger gain delta: The positive gain change needed to trigger again even if the "
                             "signal has not fallen below threshold - hysteresis.\nUse this settings to get accurate "
                             "triggers on snare rolls and in general source material with longer decays.");

    gridCaption = makeCaption("grid");
    gridCaption->setBorderSize(juce::BorderSize<int>(1));
    // "off" is the text shown when no item is selected, which is also item 0's text.
    gridBox = makeBox("Choose a stepping to  display beat gridlines in the trigger signal display. This only works if "
                      "the host application sends the proper timing information.",
                      "off", gridSteps);
    gridBox->preferUpwards = true;
    modeCaption = makeCaption("mode");
    juce::StringArray algorithms;
    // The algorithm items come in the range's own choice order, so a stored index means the same
    // choice as in the range; "peak" is only the text shown with no selection.
    for (const auto& name : rangeFastPrecise.choices)
        algorithms.add(name);
    algorithmBox = makeBox("Choose the algorithm to use for trigger event detection.\n**fast**: process incoming "
                           "samples as quickly as possible, but some events might adjust after the initial sample. \n"
                           "**precise**: calculate the oscillation energy of the signal and use this as a trigger "
                           "base. This works more reliably but is minimally slower than fast mode.",
                           "peak", algorithms);

    triggerPane->setDisplayMode(0);
    setSize(pageWidth, pageHeight);

    // The subtree is fetched and listened to before the knobs are attached and the boxes filled,
    // so later changes from elsewhere reach the boxes.
    trigParams = getPluginSubTree(idTrig, plvq::idParams);
    trigParams.addListener(this);
    auto* undoManager = getUndoManager();
    holdTimeKnob->attach(trigParams, idHoldTime, &rangeHoldTime, undoManager);
    hysteresisKnob->attach(trigParams, idHysteresis, &rangeHysteresis, undoManager);
    retriggerKnob->attach(trigParams, idRetrigLev, &rangeRetrigLevel, undoManager);

    for (auto* caption : { gridCaption.get(), modeCaption.get() })
        caption->setColour(juce::Label::textColourId, getSchemeColour(plvq::idTextMain));
    for (auto* box : { gridBox.get(), algorithmBox.get() })
    {
        box->setColour(juce::ComboBox::backgroundColourId, getSchemeColour(plvq::idBackgroundTopmost));
        box->setColour(juce::ComboBox::textColourId, getSchemeColour(plvq::idButtonContent));
    }
    // Direct calls, not tree events: they fill the boxes from the current stored codes.
    valueTreePropertyChanged(trigParams, idTimeGrid);
    valueTreePropertyChanged(trigParams, idTriggerAlgorithm);
}

DetectorPane::~DetectorPane()
{
    // Removing the listener first means no tree callback can reach a control that has already been
    // reset.
    trigParams.removeListener(this);
    eqPane.reset();
    triggerPane.reset();
    holdTimeKnob.reset();
    hysteresisKnob.reset();
    retriggerKnob.reset();
    gridCaption.reset();
    gridBox.reset();
    modeCaption.reset();
    algorithmBox.reset();
}

std::unique_ptr<juce::Label> DetectorPane::makeCaption(const juce::String& text)
{
    // The same text serves as the label's component name and as its shown text.
    auto caption = std::make_unique<juce::Label>(text, text);
    plvq::PaneControls::setUpCaption(*this, *caption);
    return caption;
}

std::unique_ptr<plvq::ComboBoxLargeItems> DetectorPane::makeBox(const juce::String& tooltip,
                                                                const juce::String& nothingSelected,
                                                                const juce::StringArray& items)
{
    auto box = std::make_unique<plvq::ComboBoxLargeItems>();
    plvq::PaneControls::setUpChoiceBox(*this, *box, tooltip, nothingSelected);
    // Item IDs start at 1 because a ComboBox uses 0 for no selection; the code works with item
    // indices, which start at 0.
    box->addItemList(items, 1);
    box->addListener(this);
    return box;
}

// At the page's 610 px width the trigger pane spans 222 to 554 and the control strip begins at
// 556, leaving 2 px between them.
void DetectorPane::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    eqPane->setBounds(0, 0, 220, h);
    triggerPane->setBounds(w - 388, 0, 332, h);
    modeCaption->setBounds(w - 54, 0, 54, 16);
    algorithmBox->setBounds(w - 51, 16, 48, 14);
    holdTimeKnob->setBounds(w - 52, 36, 50, 50);
    hysteresisKnob->setBounds(w - 52, 93, 50, 50);
    retriggerKnob->setBounds(w - 52, 150, 50, 50);
    gridCaption->setBounds(w - 54, h - 35, 54, 16);
    gridBox->setBounds(w - 51, h - 19, 48, 14);
}

void DetectorPane::paint(juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The strip's left edge; at 610 px width it is 556.
    const auto x = w - (float) stripWidth;
    g.setColour(getSchemeColour(plvq::idBackgroundTop));
    // The two 10 px squares cover the strip's left corners at the top and bottom, so only its
    // right corners stay rounded.
    g.fillRect(x, 0.0f, 10.0f, 10.0f);
    g.fillRoundedRectangle(x, 0.0f, (float) stripWidth, h, 6.0f);
    g.fillRect(x, h - 10.0f, 10.0f, 10.0f);
}

void DetectorPane::showStoredCode(juce::ComboBox& box, const juce::Identifier& property)
{
    const auto code = trigParams.getProperty(property);
    // A missing property reads as void and maps to -1, so the box shows no item.
    const auto index = code.isVoid() ? -1 : (int) code;
    // A code outside the items, for example 9 in the nine-item grid list, gives the empty text,
    // which leaves the box with no selection.
    const auto text = index >= 0 && index < box.getNumItems() ? box.getItemText(index) : juce::String();
    // The asynchronous notice makes comboBoxChanged run later and write back the same index.
    box.setText(text, juce::sendNotificationAsync);
}

void DetectorPane::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only trig/params drives the boxes; any other tree that reports here is ignored.
    if (tree != trigParams)
        return;
    if (property == idTimeGrid)
        showStoredCode(*gridBox, property);
    else if (property == idTriggerAlgorithm)
        showStoredCode(*algorithmBox, property);
}

void DetectorPane::comboBoxChanged(juce::ComboBox* box)
{
    // Maps the box that changed to its property; an unknown box gives null and writes nothing.
    const auto* property = box == gridBox.get() ? &idTimeGrid
                           : box == algorithmBox.get() ? &idTriggerAlgorithm
                                                       : nullptr;
    // A stored code with no item leaves the box without a selection: nothing is written then (the
    // change that setText("") sends would otherwise store -1, with an undo step).
    const auto index = box != nullptr ? box->getSelectedItemIndex() : -1;
    // An invalid trigParams means the subtree was not found, so nothing is written.
    if (property == nullptr || index < 0 || !trigParams.isValid())
        return;
    // The index itself is stored as the code, with an undo step through the editor's undo manager.
    trigParams.setProperty(*property, index, getUndoManager());
}

void DetectorPane::updateMouseGuides()
{
    // Only forwards to the equaliser display; the editor's timer decides when this runs.
    eqPane->eqDisplay->updateMouseGuides();
}
