/*
 * Builds the editor's header widgets in a fixed order, then binds them to the processor's value
 * trees. The bypass, listen and detection-lock buttons follow properties of "params" and the eq
 * tree, the tabs follow the eq tree's visible property, and undo and redo follow the undo manager
 * through change messages. The generator page is made with the header, while the detector page and
 * the filter factory are made on first use. Tab clicks become property changes recorded by the
 * undo manager, and those changes come back through valueTreePropertyChanged to update the tabs
 * and pages.
 */
#include "ui/editor/Thudra3GUI.h"

#include "dsp/filters/ThudraFilterFactory.h"
#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerList.h"
#include "processor/Thudra3AudioProcessor.h"
#include "ui/detector/DetectorPane.h"
#include "ui/layers/GeneratorPane.h"
#include "ui/editor/MainEditorLayout.h"
#include "ui/editor/presets/EditorPresets.h"
#include "ui/editor/presets/PresetSection.h"
#include "ui/toolkit/VectorIcons.h"
#include "ui/toolkit/widgets/GUIBlocker.h"

#include <cmath>

namespace layout = mainEditorLayout;

Thudra3GUI::Thudra3GUI(Thudra3AudioProcessor& owner, EditorPages editorPages)
    : plvq::PluginEditor(owner), productProcessor(owner), pages(std::move(editorPages))
{
    setName("Thudra3GUI");
    // createHeader must run first: the calls below set images, listeners and bindings on the
    // widgets it creates.
    createHeader();

    // Kept as a member because valueTreePropertyChanged recognises the visible change by comparing
    // the changed tree with it.
    eqParams = getSubTree(plvq::idEq, plvq::idParams);
    // paramsWatcher wraps the "params" child; its property callbacks, such as the bypass one
    // below, update widgets when that tree changes.
    paramsWatcher.setTree(getDataRoot().getChildWithName(plvq::idParams), getUndoManager());

    presetManager = editorpresets::createPluginPresetManager(getDataRoot());

    settingsIcon->setImages(createGearDrawable(getSchemeColour(plvq::idButtonContent)).get());
    detectionLockButton->setImages(createPadlockDrawable(getSchemeColour(plvq::idButtonContent)).get());
    detectorPresetButton->setImages(plvq::createMenuIcon(getSchemeColour(plvq::idButtonContent), false).get());

    // The detector page and the settings page are made when they are first shown (or asked
    // for): they lie above every header widget.
    numHeaderChildren = getNumChildComponents();

    bypassButton->setClickingTogglesState(true);
    bypassButton->onClick = [this]
    {
        // The button shows the inverse of the bypass property, so lit means processing. Example:
        // with bypass false the button is on; a click toggles it off and sets bypass true, then
        // the callback sets the toggle to not true, off, without a notification, so no second
        // click runs.
        paramsWatcher.setProperty(plvq::idBypass, ! static_cast<bool>(paramsWatcher.getProperty(plvq::idBypass)));
    };
    paramsWatcher.setPropertyCallback(plvq::idBypass, [this](const juce::var& value)
    {
        bypassButton->setToggleState(! static_cast<bool>(value), juce::dontSendNotification);
    });

    setSize(layout::width, layout::height);
    setOpaque(true);
    setWantsKeyboardFocus(true);

    // The listen button needs no click listener: bind keeps its toggle state and the eq tree's
    // listen property in step through the undo manager.
    listenButton->bind(eqParams, plvq::idListen, getUndoManager());
    setIconImage(*listenButton, plvq::createSpeakerIcon(juce::Colours::black, false), listenButton->imageInset);

    detectionLockButton->setClickingTogglesState(true);
    auto params = getDataRoot().getChildWithName(plvq::idParams);
    // The lock toggle is tied straight to a "params" property; when "params" is missing it stays
    // an unbound toggle.
    if (params.isValid())
        detectionLockButton->getToggleStateValue().referTo(
            params.getPropertyAsValue(idDetectionLock, getUndoManager(), true));

    globalTree = getDataRoot().getChildWithName(plvq::idGlobalParams);
    // Listening to the global tree lets a colour-scheme change reach valueTreePropertyChanged; the
    // destructor removes the listener.
    globalTree.addListener(this);

    // Applies the stored visible value once at start so the tabs and pages match it; when it is
    // false no detector page is created.
    valueTreePropertyChanged(eqParams, plvq::idVisible);

    setIconImage(*undoButton, plvq::createUndoRedoIcon(false, getSchemeColour(plvq::idButtonContent)), 1.0f);
    setIconImage(*redoButton, plvq::createUndoRedoIcon(true, getSchemeColour(plvq::idButtonContent)), 1.0f);
    setIconImage(*bypassButton, plvq::createPowerIcon(getSchemeColour(plvq::idButtonContent), false), 1.5f);

    // The buttons show the history as it is: a reopened or rebuilt editor may have steps to undo
    // or redo before the next change message.
    if (auto* undo = getUndoManager())
    {
        undo->addChangeListener(this);
        changeListenerCallback(undo);
    }
}

Thudra3GUI::~Thudra3GUI()
{
    // The undo listener is removed first because changeListenerCallback dereferences undoButton
    // and redoButton, which are reset just below.
    if (auto* undo = getUndoManager())
        undo->removeChangeListener(this);

    // Owned children are released explicitly, header widgets first, rather than in reverse
    // declaration order.
    settingsButton.reset();
    generatorTab.reset();
    detectorTab.reset();
    listenButton.reset();
    titleLabel.reset();
    settingsIcon.reset();
    makerLabel.reset();
    presetSection.reset();
    detectionLockButton.reset();
    generatorPane.reset();
    detectorPresetButton.reset();
    undoButton.reset();
    redoButton.reset();
    bypassButton.reset();
    filterFactory.reset();

    globalTree.removeListener(this);
    globalTree = {};
    paramsWatcher.setTree({}, nullptr);
    eqParams = {};
    modalOverlay.reset();
    settingsPage.reset();
    presetManager.reset();
    detectorPresetManager.reset();
    detectorPane.reset();
}

void Thudra3GUI::createHeader()
{
    const auto topColour = getSchemeColour(plvq::idBackgroundTop);
    const auto topmostColour = getSchemeColour(plvq::idBackgroundTopmost);
    const auto titleColour = getSchemeColour(plvq::idTextTitle);
    const int h = layout::height;

    // Makes an icon button, places it and adds it as a visible child; ownership goes back to the
    // caller, which stores it in a member.
    auto iconButton = [this](const juce::String& name, const juce::String& text, const juce::String& tip,
                             juce::Rectangle<int> bounds, juce::Colour colour)
    {
        auto button = std::make_unique<plvq::IconButtonVT>(name, juce::DrawableButton::ImageOnButtonBackground);
        button->setButtonText(text);
        button->setTooltip(tip);
        button->setBounds(bounds);
        button->setColour(juce::TextButton::buttonColourId, colour);
        addAndMakeVisible(*button);
        return button;
    };
    // Makes a non-editable label that lets mouse clicks pass through to whatever lies below it.
    auto label = [this](const juce::String& text, juce::Rectangle<int> bounds, const juce::Font& font,
                        juce::Justification justification, juce::Colour colour)
    {
        auto made = std::make_unique<juce::Label>(juce::String(), text);
        made->setBounds(bounds);
        made->setFont(font);
        made->setJustificationType(justification);
        made->setEditable(false, false, false);
        made->setColour(juce::Label::textColourId, colour);
        made->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*made);
        return made;
    };
    const char* settingsTip = "Click to open the plugin settings and info page.";

    // The order of the additions below sets the children's z-order and is what numHeaderChildren
    // counts in the constructor.
    settingsButton = std::make_unique<juce::TextButton>();
    settingsButton->setTooltip(settingsTip);
    settingsButton->setBounds(layout::settingsButton());
    settingsButton->addListener(this);
    settingsButton->setColour(juce::TextButton::buttonColourId, juce::Colour(0x00ffffffu));
    settingsButton->setColour(juce::TextButton::buttonOnColourId, juce::Colour(0x004444ffu));
    addAndMakeVisible(*settingsButton);

    generatorTab = std::make_unique<ThudraTabButton>("GENERATOR");
    generatorTab->setTooltip("View the generator, where layers of sounds can be created and edited that are triggered "
                             "by the detected events.");
    generatorTab->setBounds(layout::generatorTab(h));
    // Both tabs share radio group 1, so turning one on turns the other off.
    generatorTab->setRadioGroupId(1);
    generatorTab->setConnectedEdges(juce::Button::ConnectedOnRight | juce::Button::ConnectedOnTop);
    generatorTab->setClickingTogglesState(true);
    generatorTab->addListener(this);
    generatorTab->setColour(juce::TextButton::buttonColourId, juce::Colours::white);
    addAndMakeVisible(*generatorTab);

    detectorTab = std::make_unique<ThudraTabButton>("DETECTOR");
    detectorTab->setTooltip("View the detector where the incoming signal is analyzed and trigger events are "
                            "generated.");
    detectorTab->setBounds(layout::detectorTab());
    detectorTab->setRadioGroupId(1);
    detectorTab->setConnectedEdges(juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    detectorTab->setClickingTogglesState(true);
    detectorTab->addListener(this);
    detectorTab->setColour(juce::TextButton::buttonColourId, juce::Colours::white);
    addAndMakeVisible(*detectorTab);

    // No click listener is added: the constructor binds this toggle to the eq tree's listen
    // property.
    listenButton = iconButton("Listen Button", "L",
                              "Input filter preview toogle. To check the input filter setup, the output of the input "
                              "filter is played back through the plugin output. ",
                              layout::listenButton(), juce::Colours::white);
    listenButton->setClickingTogglesState(true);

    titleLabel = label("Thudra3", layout::titleLabel(),
                       juce::Font(juce::Font::getDefaultSansSerifFontName(), "Bold", 23.0f),
                       juce::Justification::centredLeft, titleColour);

    // The gear icon and settingsButton both open the settings page in buttonClicked.
    settingsIcon = iconButton("G", "G", settingsTip, layout::settingsIcon(), topColour);
    settingsIcon->addListener(this);

    makerLabel = label("Vorquil", layout::makerLabel(),
                       juce::Font(juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f),
                       juce::Justification::centredTop, titleColour);

    presetSection = std::make_unique<PresetSection>(this);
    presetSection->setBounds(layout::presetSection());
    addAndMakeVisible(*presetSection);

    // Its toggle state is tied to "params" in the constructor, so it needs no click listener.
    detectionLockButton = iconButton("Detection Lock Button", "L",
                                     "Detector settings lock button.\nIf this is toggled on, plugin-wide preset "
                                     "changes will not affect the detector settings.",
                                     layout::detectionLockButton(), topmostColour);

    // Made here, the generator page is among the children counted by numHeaderChildren and so lies
    // below the detector page.
    generatorPane = pages.makeGenerator(this);
    generatorPane->setBounds(layout::pages(h));
    addAndMakeVisible(*generatorPane);

    detectorPresetButton = iconButton("M", "M",
                                      "Detector preset menu. Choose from different presets for all the detector "
                                      "settings or import/export detector settings.",
                                      layout::detectorPresetButton(), topmostColour);
    detectorPresetButton->addListener(this);
    // Fires on mouse down so the detector preset menu opens on the press.
    detectorPresetButton->setTriggeredOnMouseDown(true);

    undoButton = iconButton("U", "U", "Undo the last step (Ctrl/Cmd-Z).", layout::undoButton(layout::width), topColour);
    undoButton->setConnectedEdges(juce::Button::ConnectedOnRight);
    undoButton->addListener(this);
    // Disabled until the constructor's first changeListenerCallback reads the undo history.
    undoButton->setEnabled(false);

    redoButton = iconButton("R", "R", "Redo the last undo step (Shift-Ctrl/Cmd-Z, Ctrl/Cmd-Y)",
                            layout::redoButton(layout::width), topColour);
    redoButton->setConnectedEdges(juce::Button::ConnectedOnLeft);
    redoButton->addListener(this);
    redoButton->setEnabled(false);

    // Handled through the onClick set in the constructor, not through buttonClicked.
    bypassButton = iconButton("E", "E",
                              "Enable plugin audio processing. When disabled, the audio goes through the plugin "
                              "unaltered. Supported hosts hook up plugin bypass to this button.",
                              layout::bypassButton(layout::width), topColour);
}

void Thudra3GUI::setIconImage(plvq::IconButtonVT& button, std::unique_ptr<juce::Drawable> image, float inset)
{
    // A null image keeps the button's current images but still applies the new inset.
    if (image != nullptr)
        button.setImages(image.get());
    button.imageInset = inset;
    // resized is called directly so the button lays its image out again with the new inset.
    button.resized();
    button.repaint();
}

juce::Path Thudra3GUI::createGearPath()
{
    juce::Path teeth;
    auto at = [](float angle, float radius)
    {
        return juce::Point<float>(radius * std::sin(angle), -radius * std::cos(angle));
    };
    // Seven teeth, each four points running from radius 7 out to radius 10 and back, centred on
    // its angle c; all teeth form one closed outline that starts at the first point of tooth 0.
    for (int i = 0; i < 7; ++i)
    {
        const float c = static_cast<float>(i) * juce::MathConstants<float>::twoPi / 7.0f;
        const juce::Point<float> points[] = { at(c - 0.28548601f, 7.0f), at(c - 0.16331294f, 10.0f),
                                              at(c + 0.16331294f, 10.0f), at(c + 0.28548601f, 7.0f) };
        for (int p = 0; p < 4; ++p)
        {
            if (i == 0 && p == 0)
                teeth.startNewSubPath(points[p]);
            else
                teeth.lineTo(points[p]);
        }
    }
    teeth.closeSubPath();

    // Rounds the outline's corners, then adds a closed inner loop of radius 4 made of four cubic
    // segments through (0, -4), (4, 0), (0, 4) and (-4, 0).
    auto gear = teeth.createPathWithRoundedCorners(0.4f);
    constexpr float r = 4.0f, k = 2.2f;
    gear.startNewSubPath(0.0f, -r);
    gear.cubicTo(k, -r, r, -k, r, 0.0f);
    gear.cubicTo(r, k, k, r, 0.0f, r);
    gear.cubicTo(-k, r, -r, k, -r, 0.0f);
    gear.cubicTo(-r, -k, -k, -r, 0.0f, -r);
    gear.closeSubPath();
    // Even-odd filling turns the inner loop into a hole through the gear.
    gear.setUsingNonZeroWinding(false);
    return gear;
}

juce::Path Thudra3GUI::createPadlockPath()
{
    juce::Path shackle;
    // The shackle's centre line: an arch from (10, 15) over (20, 5) to (30, 15), down to y 30,
    // then closed along y 30.
    shackle.startNewSubPath(10.0f, 15.0f);
    shackle.cubicTo(10.0f, 9.5f, 14.5f, 5.0f, 20.0f, 5.0f);
    shackle.lineTo(20.0f, 5.0f);
    shackle.cubicTo(25.5f, 5.0f, 30.0f, 9.5f, 30.0f, 15.0f);
    shackle.lineTo(30.0f, 30.0f);
    shackle.lineTo(10.0f, 30.0f);
    shackle.closeSubPath();

    juce::Path padlock;
    // Stroking at width 6 turns the line into a solid band; the closing segment along y 30 lies
    // inside the body added next, so it does not show.
    juce::PathStrokeType(6.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath(padlock, shackle);
    padlock.addRoundedRectangle(0.0f, 20.0f, 40.0f, 30.0f, 3.0f);
    // Non-zero winding fills the overlap of the shackle band and the body as one shape.
    padlock.setUsingNonZeroWinding(true);
    return padlock;
}

std::unique_ptr<juce::Drawable> Thudra3GUI::createGearDrawable(juce::Colour colour)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath(createGearPath());
    drawable->setFill(colour);
    return drawable;
}

std::unique_ptr<juce::Drawable> Thudra3GUI::createPadlockDrawable(juce::Colour colour)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath(createPadlockPath());
    drawable->setFill(colour);
    return drawable;
}

void Thudra3GUI::resized()
{
    // Only some widgets are placed again; the settings button, labels, settings icon, detector tab
    // and preset section keep the bounds from createHeader.
    const int w = getWidth(), h = getHeight();
    generatorTab->setBounds(layout::generatorTab(h));
    listenButton->setBounds(layout::listenButton());
    detectionLockButton->setBounds(layout::detectionLockButton());
    generatorPane->setBounds(layout::pages(h));
    detectorPresetButton->setBounds(layout::detectorPresetButton());
    undoButton->setBounds(layout::undoButton(w));
    redoButton->setBounds(layout::redoButton(w));
    bypassButton->setBounds(layout::bypassButton(w));
    // The detector page shares the generator page's area and is placed only once it has been made.
    if (detectorPane != nullptr)
        detectorPane->setBounds(generatorPane->getBounds());
}

DetectorPane& Thudra3GUI::getDetectorPane()
{
    // Made hidden and inserted at index numHeaderChildren, directly above the header widgets and
    // the generator page in z-order rather than on top of every child.
    if (detectorPane == nullptr)
    {
        detectorPane = pages.makeDetector(this);
        detectorPane->setVisible(false);
        addChildComponent(*detectorPane, numHeaderChildren);
        detectorPane->setBounds(generatorPane->getBounds());
    }
    return *detectorPane;
}

void Thudra3GUI::paint(juce::Graphics& g)
{
    const auto bottom = getSchemeColour(plvq::idBackgroundBottom);
    // The bottom colour covers the whole editor unless it is transparent; the bottommost colour
    // then fills everything below the header.
    if (! bottom.isTransparent())
        g.fillAll(bottom);
    g.setColour(getSchemeColour(plvq::idBackgroundBottommost));
    g.fillRect(0, layout::headerHeight, getWidth(), getHeight() - layout::headerHeight);
}

void Thudra3GUI::mouseDown(const juce::MouseEvent&)
{
    // Clicks that reach the editor itself, outside any child that takes them, clear the layer
    // selection.
    deselectAllLayers();
}

void Thudra3GUI::deselectAllLayers()
{
    const auto list = getSubTree(idSampler, idSList);
    // When the layer list tree is missing, nothing is done.
    if (list.isValid())
        plvq::setSelectedRecursive(list, false, getUndoManager(), juce::ValueTree());
}

plvq::FilterFactory* Thudra3GUI::getFilterFactory()
{
    // Made on first request and owned by the editor; the returned pointer stays valid until the
    // destructor resets it.
    if (filterFactory == nullptr)
        filterFactory = std::make_unique<plvq::ThudraFilterFactory>();
    return filterFactory.get();
}

void Thudra3GUI::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // The base class handles the change first, then come the two cases this editor reacts to.
    plvq::PluginEditor::valueTreePropertyChanged(tree, property);

    if (tree == eqParams && property == plvq::idVisible)
    {
        const bool detectorShown = static_cast<bool>(tree.getProperty(property));
        detectorTab->setToggleState(detectorShown, juce::dontSendNotification);
        generatorTab->setToggleState(! detectorShown, juce::dontSendNotification);
        // The detector page is created only in order to show it; when it was never made and is
        // being hidden, nothing is created. Example: visible true turns the detector tab on and
        // the generator tab off, makes and shows the detector page and hides the generator page.
        if (detectorShown || detectorPane != nullptr)
            getDetectorPane().setVisible(detectorShown);
        generatorPane->setVisible(! detectorShown);
    }
    else if (tree == getGlobalParams() && property == plvq::idGuiColorScheme)
    {
        rebuildForNewScheme();
    }
}

void Thudra3GUI::updateDisplays()
{
    // Guides are updated only while the detector page exists and is visible.
    if (detectorPane != nullptr && detectorPane->isVisible())
        detectorPane->updateMouseGuides();
}

bool Thudra3GUI::isUndoGroupingSuspended()
{
    // A missing property reads as false.
    return static_cast<bool>(paramsWatcher.getProperty(idRecInput));
}

void Thudra3GUI::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    auto* undo = getUndoManager();
    // Change messages from any other broadcaster are ignored.
    if (undo == nullptr || source != undo)
        return;
    undoButton->setEnabled(undo->canUndo());
    redoButton->setEnabled(undo->canRedo());
}

void Thudra3GUI::buttonClicked(juce::Button* button)
{
    if (button == settingsButton.get() || button == settingsIcon.get())
    {
        showSettingsPage();
    }
    else if (button == detectorTab.get())
    {
        // Listening is turned off before the detector page is shown; each property change is a
        // separate undoable step.
        eqParams.setProperty(plvq::idListen, false, getUndoManager());
        eqParams.setProperty(plvq::idVisible, true, getUndoManager());
    }
    else if (button == generatorTab.get())
    {
        // Clicking the generator tab while the generator page already shows does not switch pages:
        // it clears the layer selection and sets the sound-edit-tab property to 5.
        if (static_cast<bool>(eqParams.getProperty(plvq::idVisible)))
        {
            eqParams.setProperty(plvq::idVisible, false, getUndoManager());
        }
        else
        {
            deselectAllLayers();
            paramsWatcher.setProperty(idSoundEditTab, 5);
        }
        eqParams.setProperty(plvq::idListen, false, getUndoManager());
    }
    else if (button == detectorPresetButton.get())
    {
        showDetectorPresetMenu();
    }
    else if (button == undoButton.get())
    {
        undoOrRedo(false);
    }
    else if (button == redoButton.get())
    {
        undoOrRedo(true);
    }
}

void Thudra3GUI::undoOrRedo(bool redo)
{
    auto* undo = getUndoManager();
    if (undo == nullptr)
        return;
    // The processor's undoRedoRunning flag is true only during the undo or redo call; the
    // generator pane's syncSounds runs after it has been cleared.
    productProcessor.undoRedoRunning = true;
    if (redo)
        undo->redo();
    else
        undo->undo();
    productProcessor.undoRedoRunning = false;
    generatorPane->syncSounds();
}

void Thudra3GUI::showPresetMenu(juce::Component* anchor)
{
    if (presetManager == nullptr)
        return;
    // When "params" or its "progname" is missing, the name offered is an empty string.
    const auto name = getDataRoot().getChildWithName(plvq::idParams)[plvq::idProgName].toString();
    presetManager->showPresetMenu(anchor, name, {});
}

void Thudra3GUI::showDetectorPresetMenu()
{
    editorpresets::showDetectorPresetMenu(detectorPresetManager, getDataRoot(), *detectorPresetButton);
}

void Thudra3GUI::makePresetPortable()
{
    editorpresets::askToMakePresetPortable(*this);
}


juce::ValueTree Thudra3GUI::getTreeAtPath(const juce::Identifier& a, const juce::Identifier& b,
                                          const juce::Identifier& c) const
{
    // No checks are needed between steps: getChildWithName on an invalid tree returns an invalid
    // tree.
    return getDataRoot().getChildWithName(a).getChildWithName(b).getChildWithName(c);
}

bool Thudra3GUI::isInterestedInFileDrag(const juce::StringArray&)
{
    // Every drag is accepted, whatever the files are.
    return true;
}
