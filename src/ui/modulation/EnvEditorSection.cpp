/*
 * Builds the envelope editing section: the envelope graph, a two-handle slider for the visible
 * time range, a menu button, and a right-hand panel with target choice, amount knob, polarity and
 * time-reference buttons. bindToEnvelopes ties it to a MultiValueTree of envelopes, which may hold
 * several at once, and to the sampler's parameter tree, whose view toggles and view-range child it
 * listens to. Tree callbacks set controls without notification, and control callbacks write back
 * through the undo manager. resized decides from whether any target items exist whether the panel
 * shows, and paint draws the background to match.
 */
#include "ui/modulation/EnvEditorSection.h"

#include "frame/ColourKeys.h"
#include "frame/EnvelopeViewSettings.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/SharedTimeView.h"
#include "ui/modulation/EnvelopeAmountConversion.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/VectorIcons.h"
#include "ui/toolkit/widgets/PaneControls.h"

#include <algorithm>
#include <cmath>

using namespace plvq;

namespace
{
const char* const timeTooltip = "The time reference of the envelope.\n**abs**: Absolute time.\n**smp**: Move time "
                                "with sample playback (higher pitch = faster env).";
const char* const targetTooltip = "The modulation target of the envelope.";

/** The polarity icons: line segments 4 units thick with rounded corners, in black. */
std::unique_ptr<juce::DrawablePath> polarityIcon(bool plus, bool bar)
{
    // A 20-unit bar at y 10; plus adds an upright bar through its middle, and bar adds a second
    // flat bar at y 25, so the bipolar icon is a plus over a bar.
    juce::Path path;
    path.addLineSegment({ 0.0f, 10.0f, 20.0f, 10.0f }, 4.0f);
    if (plus)
        path.addLineSegment({ 10.0f, 20.0f, 10.0f, 0.0f }, 4.0f);
    if (bar)
        path.addLineSegment({ 0.0f, 25.0f, 20.0f, 25.0f }, 4.0f);
    auto icon = std::make_unique<juce::DrawablePath>();
    icon->setPath(path.createPathWithRoundedCorners(1.5f));
    icon->setFill(juce::Colours::black);
    return icon;
}

juce::Font regularFont(float height)
{
    juce::Font font(height, juce::Font::plain);
    font.setTypefaceStyle("Regular");
    return font;
}

std::unique_ptr<juce::Label> makeLabel(const juce::String& text, float height, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label>("new label", text);
    label->setFont(regularFont(height));
    label->setJustificationType(justification);
    label->setEditable(false, false, false);
    return label;
}
} // namespace

EnvEditorSection::EnvEditorSection(PluginEditor* editor) : PluginComponent(editor)
{
    envelopeEditor = std::make_unique<EnvelopeEditor>(editor);
    envelopeEditor->setName("new component");
    addAndMakeVisible(*envelopeEditor);

    viewRangeSlider = std::make_unique<GrabRangeSlider>(juce::String());
    addAndMakeVisible(*viewRangeSlider);
    // The slider holds fractions of the graph's maxViewTime; sliderValueChanged and
    // valueTreePropertyChanged convert between fractions and stored times.
    viewRangeSlider->setRange(0.0, 1.0, 0.0);
    viewRangeSlider->setSliderStyle(juce::Slider::TwoValueHorizontal);
    viewRangeSlider->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    viewRangeSlider->addListener(this);

    actionsButton = std::make_unique<IconButtonVT>("new button", juce::DrawableButton::ImageOnButtonBackground);
    addAndMakeVisible(*actionsButton);
    actionsButton->setButtonText("M");
    actionsButton->setTooltip("Click to show a menu with some actions to perform on the envelope points and "
                              "sections. \nIt also contains some standard envelope presets.");

    amountKnob = PaneControls::makeKnob<Knob>(*this, "range",
                                              "The maximum amount of modulation the envelope can generate.\nThe "
                                              "direction depends on the polarity setting below.");

    targetCombo = std::make_unique<ComboBoxLargeItems>("new combo box");
    PaneControls::setUpChoiceBox(*this, *targetCombo, targetTooltip, "Filt Freq");
    // The combo box takes no focus, which leaves keys to this section and through keyPressed to
    // the graph.
    targetCombo->setWantsKeyboardFocus(false);
    targetCombo->addListener(this);

    targetLabel = makeLabel("target\n", 13.0f, juce::Justification::centred);
    targetLabel->setTooltip(targetTooltip);
    addAndMakeVisible(*targetLabel);

    // The three polarity buttons share connected edges so they read as one segmented control: plus
    // joined on its right, minus on both sides, bipolar on its left.
    const auto makePolarityButton = [this](const char* text, int edges, const char* tooltip) {
        auto button = std::make_unique<IconButtonVT>("new button", juce::DrawableButton::ImageOnButtonBackground);
        addAndMakeVisible(*button);
        button->setButtonText(text);
        button->setConnectedEdges(edges);
        button->setTooltip(tooltip);
        return button;
    };
    polarityPlusButton = makePolarityButton("+", juce::Button::ConnectedOnRight,
                                            "Add a positive offset to the envelope modulation target.");
    polarityBipolarButton = makePolarityButton(juce::CharPointer_UTF8("\xc2\xb1"), juce::Button::ConnectedOnLeft,
                                               "Add a bipolar offset to the envelope modulation target.");
    polarityMinusButton = makePolarityButton("-", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                                             "Add a negative offset to the envelope modulation target.");

    const auto makeTextButton = [this](const char* text, int edges, const char* tooltip) {
        auto button = std::make_unique<juce::TextButton>("new button");
        addAndMakeVisible(*button);
        button->setButtonText(text);
        button->setConnectedEdges(edges);
        button->setTooltip(tooltip);
        return button;
    };
    numbersButton = makeTextButton("1,2,3", 0, "Show point and section numbers relevant to envelope modulation "
                                               "ranges on the modulation tab.");
    referenceButton = makeTextButton("ref", 0, "Display the sample/volume envelope as a reference behind the envelope.");
    absButton = makeTextButton("abs", juce::Button::ConnectedOnRight, timeTooltip);
    smpButton = makeTextButton("smp", juce::Button::ConnectedOnLeft, timeTooltip);

    polarityLabel = makeLabel("polarity", 13.0f, juce::Justification::centred);
    addAndMakeVisible(*polarityLabel);
    timeLabel = makeLabel("time\n", 13.0f, juce::Justification::centred);
    timeLabel->setTooltip(timeTooltip);
    addAndMakeVisible(*timeLabel);
    timeLabelCompact = makeLabel("time\n", 12.0f, juce::Justification::centredRight);
    // Without the label's usual side margins the word fits its 32 px beside the time buttons.
    timeLabelCompact->setBorderSize({ 1, 0, 1, 2 });
    addAndMakeVisible(*timeLabelCompact);

    // Every child must exist by now: setSize calls resized, which touches all of them.
    setSize(400, 200);

    numbersButton->setClickingTogglesState(true);
    referenceButton->setClickingTogglesState(true);

    // The handler holds a SafePointer, so a click reaching a destroyed section does nothing.
    actionsButton->onClick = [safe = juce::Component::SafePointer<EnvEditorSection>(this)] {
        if (safe != nullptr)
            safe->showActionsMenu();
    };
    actionsButton->setImages(createMenuIcon(juce::Colours::black, false).get());
    // The menu opens on press rather than on release.
    actionsButton->setTriggeredOnMouseDown(true);

    // The drawables are temporaries; DrawableButton::setImages keeps its own copies of them.
    const std::pair<IconButtonVT*, std::unique_ptr<juce::DrawablePath>> icons[] = {
        { polarityPlusButton.get(), polarityIcon(true, false) },
        { polarityBipolarButton.get(), polarityIcon(true, true) },
        { polarityMinusButton.get(), polarityIcon(false, false) },
    };
    for (const auto& [button, icon] : icons)
    {
        button->setImages(icon.get());
        // The bipolar icon gets an inset of 1 instead of 2.
        button->imageInset = button == polarityBipolarButton.get() ? 1.0f : 2.0f;
        button->resized();
        button->repaint();
    }

    // Thin spaces between the digits.
    numbersButton->setButtonText(juce::CharPointer_UTF8("1\xe2\x80\x89"
                                                        "2\xe2\x80\x89"
                                                        "3"));

    // Scheme colours are applied once all children exist.
    applySchemeColours(this);

    // The ids match getPolarityButton: plus 0, minus 1, bipolar 2.
    polarityButtons.addButton(polarityPlusButton.get(), 0);
    polarityButtons.addButton(polarityMinusButton.get(), 1);
    polarityButtons.addButton(polarityBipolarButton.get(), 2);
    timeReferenceButtons.addButton(absButton.get(), 0);
    timeReferenceButtons.addButton(smpButton.get(), 1);

    // The section takes focus so that keyPressed receives keys.
    setWantsKeyboardFocus(true);
}

EnvEditorSection::~EnvEditorSection()
{
    envelopes.removeListener(this);
    settingsTree.removeListener(this);
    viewRangeSlider->removeListener(this);
    targetCombo->removeListener(this);
    // The graph goes first; the button drivers, declared last, go before the buttons they drive.
    envelopeEditor.reset();
}

IconButtonVT& EnvEditorSection::getPolarityButton(int pol) noexcept
{
    // Any value other than 1 or 2 gives the plus button.
    return pol == 1 ? *polarityMinusButton : pol == 2 ? *polarityBipolarButton : *polarityPlusButton;
}

juce::Identifier EnvEditorSection::parentType(bool& differ) const
{
    // differ is cleared first and then set by getType for the envelopes' parents.
    const MultiValueTree parents(envelopes.getTrees(), MultiValueTree::Parents {});
    differ = false;
    return parents.getType(differ);
}

bool EnvEditorSection::belongsToSampleLayers() const
{
    // Parents of mixed types count as sample layers, so the time controls show, disabled, when the
    // envelopes come from several kinds of parent.
    bool differ = false;
    const auto type = parentType(differ);
    return differ || type == idSample;
}

//==============================================================================
void EnvEditorSection::addTargetItem(const juce::String& name, int code)
{
    // ComboBox keeps id 0 for no selection, so codes are shifted by targetIdOffset and a code
    // landing on 0, or an empty name, is skipped.
    const auto id = code + targetIdOffset;
    if (name.isEmpty() || id == 0)
        return;
    targetCombo->addItem(name, id);
    // The first item makes the panel appear, so the layout is redone; later items leave hasTargets
    // unchanged.
    if (targetCombo->getNumItems() == 1)
        resized();
}

juce::String EnvEditorSection::getTargetName() const
{
    const auto text = targetCombo->getText();
    // The "none" item is reported as an empty name.
    return text == "none" ? juce::String() : text;
}

void EnvEditorSection::showActionsMenu()
{
    envelopeEditor->contextMenu(actionsButton.get(), {});
}

bool EnvEditorSection::keyPressed(const juce::KeyPress& key)
{
    return envelopeEditor->keyPressed(key);
}

//==============================================================================
void EnvEditorSection::bindSettingToggle(juce::TextButton& button, const juce::Identifier& property)
{
    // Not through a juce::Value on the property: that reads a missing setting as off, while the
    // graph draws by the setting's default.
    button.onClick = [this, &button, property]
    {
        // Nothing is written before a binding or once the settings tree is invalid; the toggle
        // state is already the new one, as these buttons toggle on click.
        if (settingsTree.isValid())
            settingsTree.setProperty(property, button.getToggleState(), getUndoManager());
    };
    // Running the callback once sets the button and the graph flag from the current setting.
    valueTreePropertyChanged(settingsTree, property);
}

void EnvEditorSection::bindToEnvelopes(const MultiValueTree& envelopeTrees, const MultiValueTree& referenceTrees)
{
    auto* undo = getUndoManager();
    // Rebinding with the section's own envelopes skips the copy.
    if (&envelopeTrees != &envelopes)
        envelopes = envelopeTrees;
    // Removing before adding keeps the section from being registered twice.
    envelopes.removeListener(this);
    envelopes.addListener(this);

    // The old settings tree loses the listener before the field is replaced.
    settingsTree.removeListener(this);
    settingsTree = getPluginSubTree(idSampler, idParams);
    settingsTree.addListener(this);
    viewRangeTree = settingsTree.getChildWithName(idVisRange);

    envelopeEditor->setEnvelopeTrees(envelopes, referenceTrees, viewRangeTree);

    juce::ValueTree firstPresent;
    // The first valid envelope stands in as the changed tree, so the target callback fills the
    // combo and the knob as if the target had just changed.
    for (int i = 0; i < envelopes.getNumTrees() && !firstPresent.isValid(); ++i)
        firstPresent = envelopes.getTree(i);
    multiValueTreePropertyChanged(envelopes, firstPresent, idTarget);

    // A change message on the minimum reaches the settings listener as a descendant change and
    // loads the stored range into the slider.
    if (viewRangeTree.isValid())
        viewRangeTree.sendPropertyChangeMessage(idMin);

    bindSettingToggle(*numbersButton, idShowEnvNumbers);
    bindSettingToggle(*referenceButton, idShowRefEnv);

    polarityButtons.attach(envelopes, idPol, undo);

    bool differ = false;
    const auto type = parentType(differ);
    timeReferenceButtons.attach(envelopes, idPitchTrack, undo);

    // The full time label belongs to the panel; without targets the compact one beside the time
    // buttons is used.
    auto& label = hasTargets ? *timeLabel : *timeLabelCompact;
    const auto enabled = !differ;
    const auto visible = differ || type == idSample;
    // updateButtons runs only when enablement or visibility actually changes.
    const auto changed = timeReferenceButtons.buttonsEnabled != enabled || timeReferenceButtons.buttonsVisible != visible;
    timeReferenceButtons.buttonsEnabled = enabled;
    timeReferenceButtons.buttonsVisible = visible;
    if (changed)
        timeReferenceButtons.updateButtons();
    label.setEnabled(enabled);
    label.setVisible(visible);

    // resized recomputes both labels' visibility from hasTargets and belongsToSampleLayers and
    // places every control.
    resized();
}

//==============================================================================
void EnvEditorSection::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType(idVisRange) && tree.getParent() == settingsTree && settingsTree.isValid())
    {
        const auto e = envelopeEditor->maxViewTime;
        // With maxViewTime zero, negative or NaN nothing can be scaled, and the slider is left as
        // it was.
        if (!(e > 0.0))
            return;
        // Stored times become fractions: with maxViewTime 20, a view of 5..10 shows as 0.25..0.5;
        // a non-finite result falls back to 0 or 1.
        const double low = static_cast<double>(tree.getProperty(idMin, 0.0)) / e;
        const double high = static_cast<double>(tree.getProperty(idMax, 0.0)) / e;
        viewRangeSlider->setMinAndMaxValues(std::isfinite(low) ? low : 0.0, std::isfinite(high) ? high : 1.0,
                                            juce::dontSendNotification);
        // The minimum handle gap is 4 time units as a fraction: 0.2 at maxViewTime 20.
        viewRangeSlider->minimumWidth = static_cast<float>(4.0 / e);
        viewRangeSlider->repaint();
        return;
    }
    if (tree != settingsTree || !settingsTree.isValid())
        return;
    // Only the two view toggles are handled here, each paired with its graph flag.
    bool* flag = property == idShowEnvNumbers ? &envelopeEditor->showNumbers
                 : property == idShowRefEnv   ? &envelopeEditor->showReference
                                              : nullptr;
    if (flag == nullptr)
        return;
    // The button takes the setting without notification, so its onClick does not write it back;
    // the graph repaints only when its flag changes.
    const auto value = envelopeviewsettings::read(settingsTree, property);
    (property == idShowRefEnv ? referenceButton : numbersButton)->setToggleState(value, juce::dontSendNotification);
    if (value != *flag)
    {
        *flag = value;
        envelopeEditor->repaint();
    }
}

void EnvEditorSection::sliderValueChanged(juce::Slider* slider)
{
    if (slider != viewRangeSlider.get() || !viewRangeTree.isValid())
        return;
    const auto e = envelopeEditor->maxViewTime;
    // Fractions scale back to times: 0.25 at maxViewTime 20 is 5.
    const double low = viewRangeSlider->getMinValue() * e;
    const double high = viewRangeSlider->getMaxValue() * e;
    const double storedLow = static_cast<double>(viewRangeTree.getProperty(idMin, 0.0));
    const double storedHigh = static_cast<double>(viewRangeTree.getProperty(idMax, 0.0));
    // An end written again with its stored value makes no undo action.
    const auto writeView = [this](double min, double max)
    { sharedtimeview::write(viewRangeTree, min, max, getUndoManager()); };
    // A pressed handle writes only its own end; the other end goes back as its stored value.
    switch (viewRangeSlider->getDragPart())
    {
        case GrabRangeSlider::minHandle:
            writeView(low, storedHigh);
            break;
        case GrabRangeSlider::maxHandle:
            writeView(storedLow, high);
            break;
        case GrabRangeSlider::none:
        {
            // The wheel moves the slider with no part pressed, and a page step or a short drag may
            // report only after the release: write the ends that moved away from the view range.
            // The view range's own updates reach the slider without notification, so this is
            // never an echo.
            const auto moved = [e](double shown, double stored)
            { return std::abs(shown - stored) > 1.0e-6 * std::max(1.0, e); };
            const bool lowMoved = moved(low, storedLow);
            const bool highMoved = moved(high, storedHigh);
            if (lowMoved || highMoved)
                writeView(lowMoved ? low : storedLow, highMoved ? high : storedHigh);
            break;
        }
        // Any other drag part writes both ends as shown.
        default:
            writeView(low, high);
            break;
    }
}

void EnvEditorSection::multiValueTreePropertyChanged(MultiValueTree& source, juce::ValueTree&,
                                                     const juce::Identifier& property)
{
    if (property != idTarget)
        return;
    bool mixed = false;
    // mixed comes back true when the envelopes disagree on the target; the combo then shows "..."
    // in place of an item.
    const int target = static_cast<int>(source.getProperty(idTarget, mixed));
    if (mixed)
        targetCombo->setText("...", juce::dontSendNotification);
    else
        targetCombo->setSelectedId(target + targetIdOffset, juce::dontSendNotification);

    amountRange = envelopeamounts::rangeOfTarget(target);
    amountKnob->setVisible(hasTargets);
    // The knob is enabled only for one shared, non-zero target that has an amount range.
    amountKnob->setEnabled(target != 0 && !mixed && amountRange != nullptr);

    if (amountRange == nullptr)
    {
        // A target without an amount range: the knob writes nowhere and stays disabled.
        amountKnob->attach(MultiValueTree(), idModFactN, nullptr, nullptr);
        return;
    }
    amountKnob->attach(envelopes, idModFactN, amountRange, getUndoManager());

    // The zero mark sits at 0 when the range spans zero, else at its start: a linear -1..1 range
    // puts it at 0.5, and 0..1 at 0.
    const auto spansZero = amountRange->start < 0.0f && amountRange->end > 0.0f
                           && amountRange->end - amountRange->start > 0.0001f;
    const auto zero = amountRange->convertTo0to1(spansZero ? 0.0f : amountRange->start);
    // A position outside 0..1 keeps the previous zero mark.
    if (zero >= 0.0f && zero <= 1.0f)
        amountKnob->zeroPosition = zero;
    amountKnob->repaint();
}

void EnvEditorSection::comboBoxChanged(juce::ComboBox* comboBox)
{
    if (comboBox != targetCombo.get())
        return;
    const auto id = targetCombo->getSelectedId();
    // Ids below the offset stand for no target code and write nothing.
    if (id < targetIdOffset)
        return;
    const auto newTarget = id - targetIdOffset;
    auto* undo = getUndoManager();
    // For every new target except 13, each envelope is converted through convertNode first, under
    // the same undo manager as the target write.
    if (newTarget != 13)
        for (int i = 0; i < envelopes.getNumTrees(); ++i)
        {
            auto tree = envelopes.getTree(i);
            envelopeamounts::convertNode(tree, newTarget, undo);
        }
    // Written last, so the target callback sees the converted envelopes.
    envelopes.setProperty(idTarget, newTarget, undo);
}

//==============================================================================
void EnvEditorSection::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The graph takes everything above the control row and left of the panel; the other controls
    // sit at fixed offsets from the right and bottom edges.
    envelopeEditor->setBounds(0, 0, w - sidePanelWidth, h - controlRowHeight);
    viewRangeSlider->setBounds(76, h - 15, w - 140, 10);
    actionsButton->setBounds(2, h - 18, 16, 16);
    amountKnob->setBounds(w - 54, 38, 50, 50);
    targetCombo->setBounds(w - 53, 16, 48, 16);
    targetLabel->setBounds(w - 56, 2, 54, 12);
    polarityPlusButton->setBounds(w - 54, 105, 16, 16);
    polarityMinusButton->setBounds(w - 38, 105, 16, 16);
    polarityBipolarButton->setBounds(w - 22, 105, 16, 16);
    numbersButton->setBounds(20, h - 18, 28, 16);
    referenceButton->setBounds(50, h - 18, 24, 16);
    absButton->setBounds(w - 53, h - 18, 24, 16);
    smpButton->setBounds(w - 29, h - 18, 24, 16);
    polarityLabel->setBounds(w - 56, 91, 54, 12);
    timeLabel->setBounds(w - 56, h - 31, 54, 12);
    // Ends where absButton starts: a box reaching into the button ran "time" into its face.
    timeLabelCompact->setBounds(w - 85, h - 16, 32, 12);

    const auto fw = static_cast<float>(w);
    const auto fh = static_cast<float>(h);
    sidePanelPath.clear();
    // The panel is a 58 px wide shape on the right whose bottom-right corner is rounded by a 6 px
    // curve.
    sidePanelPath.startNewSubPath(fw - 58.0f, 0.0f);
    sidePanelPath.lineTo(fw, 0.0f);
    sidePanelPath.lineTo(fw, fh - 6.0f);
    sidePanelPath.cubicTo(fw, fh - 3.0f, fw - 3.0f, fh, fw - 6.0f, fh);
    sidePanelPath.lineTo(fw - 58.0f, fh);
    sidePanelPath.closeSubPath();

    // hasTargets is refreshed on each layout; target, amount and polarity controls show only while
    // at least one target item exists.
    hasTargets = targetCombo->getNumItems() > 0;
    amountKnob->setVisible(hasTargets);
    targetLabel->setVisible(hasTargets);
    targetCombo->setVisible(hasTargets);
    if (polarityButtons.buttonsVisible != hasTargets)
    {
        polarityButtons.buttonsVisible = hasTargets;
        polarityButtons.updateButtons();
    }
    polarityLabel->setVisible(hasTargets);

    const auto samples = belongsToSampleLayers();
    timeLabel->setVisible(hasTargets && samples);
    timeLabelCompact->setVisible(!hasTargets && samples);

    if (!hasTargets)
    {
        // Without targets the graph spans the full width and the slider ends 2 px from the right
        // edge, or 78 px further left for the compact time controls: at width 400 that is 322 px,
        // or 244 px.
        envelopeEditor->setBounds(0, 0, w, h - controlRowHeight);
        auto sliderWidth = w - 78;
        if (samples)
            sliderWidth -= std::min(78, sliderWidth);
        viewRangeSlider->setBounds(76, h - 15, sliderWidth, 10);
    }
}

void EnvEditorSection::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const auto top = getSchemeColour(idBackgroundTop);
    if (hasTargets)
    {
        // A 16 px strip starting 68 px from the right edge is painted first; the panel path and
        // graph area are then filled over it in the top colour, so only its uncovered part shows.
        g.setColour(getSchemeColour(idBackgroundBottommost));
        g.fillRect(w - 68.0f, 0.0f, 16.0f, h);
        g.setColour(top);
        g.fillPath(sidePanelPath);
        g.fillRect(0.0f, 0.0f, w - static_cast<float>(sidePanelWidth), h);
        return;
    }
    // Without targets the whole section is one shape with a rounded bottom-right corner of up to 6
    // px, smaller when a side is under 12 px so the curve stays inside.
    const auto cx = std::min(6.0f, w / 2.0f);
    const auto cy = std::min(6.0f, h / 2.0f);
    juce::Path outline;
    outline.startNewSubPath(0.0f, 0.0f);
    outline.lineTo(w, 0.0f);
    outline.lineTo(w, h - cy);
    outline.cubicTo(w, h - 0.45f * cy, w - 0.45f * cx, h, w - cx, h);
    outline.lineTo(0.0f, h);
    outline.closeSubPath();
    g.setColour(top);
    g.fillPath(outline);
}
