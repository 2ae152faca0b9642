/*
 * Builds and drives the strip that edits the selected band. The constructor creates every child
 * once, with fixed positions for most of them. resized places only the parts that follow the
 * strip's width and height. showFilter rebinds the fields and the on/off button to a "filter" node
 * and shows just what its type uses. The button handlers act on whatever node showFilter last
 * stored in band, so until it has been called they return at once. All writes go through the
 * processor's undo manager, so delete, deselect and field edits can each be undone.
 */
#include "ui/detector/eq/EQPaneFilterDetails.h"

#include "dsp/filters/FilterFactory.h"
#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/StandardRanges.h"
#include "ui/detector/eq/BandHandleMaths.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/filters/FilterNames.h"
#include "ui/toolkit/VectorIcons.h"

EQPaneFilterDetails::EQPaneFilterDetails(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    const auto textMain = getSchemeColour(plvq::idTextMain);
    const auto topmost = getSchemeColour(plvq::idBackgroundTopmost);
    const auto content = getSchemeColour(plvq::idButtonContent);

    // This text shows until showFilter runs, and showFilter replaces it only when a filter factory
    // with at least one prototype exists.
    typeLabel = std::make_unique<juce::Label>("type", "Peak EQ");
    typeLabel->setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f));
    typeLabel->setJustificationType(juce::Justification::centredLeft);
    typeLabel->setEditable(false, false, false);
    typeLabel->setColour(juce::TextEditor::textColourId, juce::Colours::black);
    typeLabel->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    typeLabel->setColour(juce::Label::textColourId, textMain);
    typeLabel->setBorderSize(juce::BorderSize<int>(0, 3, 0, 0));
    addAndMakeVisible(*typeLabel);
    typeLabel->setBounds(17, 0, 100, 18);

    deleteButton = std::make_unique<juce::TextButton>("delete");
    deleteButton->setButtonText("delete");
    deleteButton->setTooltip("Delete the selected filter band.");
    deleteButton->addListener(this);
    deleteButton->setColour(juce::TextButton::buttonColourId, topmost);
    deleteButton->setColour(juce::TextButton::textColourOnId, content);
    deleteButton->setColour(juce::TextButton::textColourOffId, content);
    addAndMakeVisible(*deleteButton);

    // The button toggles its own state on each click, but it writes the band only once showFilter
    // binds it to "enabled"; nothing here listens to it.
    enableButton = std::make_unique<plvq::IconButtonVT>("Settings Button", juce::DrawableButton::ImageOnButtonBackground);
    enableButton->setButtonText("S");
    enableButton->setTooltip("Enable/disable the current filter band.");
    enableButton->setClickingTogglesState(true);
    enableButton->setImages(plvq::createPowerIcon(content, false).get());
    enableButton->setColour(juce::TextButton::buttonColourId, topmost);
    addAndMakeVisible(*enableButton);
    enableButton->setBounds(2, 1, 16, 16);

    freqLabel = makeField("freq", "The cutoff/center frequency of the filter band in Hertz.");
    gainLabel = makeField("gain", "The gain applied at the cutoff/center frequency. For low and high pass bands this "
                                  "is the amount of resonance.");
    // Gain and poles sit in a fixed second column at x 110, while freq and width share their rows
    // through resized, which places them from the bottom edge.
    gainLabel->setBounds(110, 19, 95, 18);
    widthLabel = makeField("width", "The bandwidth of the filter band in octaves.");

    deselectButton = std::make_unique<plvq::IconButtonVT>("deselect", juce::DrawableButton::ImageOnButtonBackground);
    deselectButton->setButtonText("X");
    deselectButton->setTooltip("Deselect this filter band and display general EQ settings.");
    deselectButton->addListener(this);
    deselectButton->setImages(plvq::createCloseIcon(content).get());
    // resized is called directly so the new inset reaches the icon, since no bounds change has
    // happened yet to trigger it.
    deselectButton->imageInset = 1.0f;
    deselectButton->resized();
    deselectButton->setColour(juce::TextButton::buttonColourId, topmost);
    addAndMakeVisible(*deselectButton);

    polesLabel = makeField("poles", "The filter pole count. Symmetrical filters always have an even number of poles. "
                                    "Cutting filters have a slope of 6dB per pole. A higher order means the filter "
                                    "shape is more defined.");
    polesLabel->setBounds(110, 37, 95, 18);

    // Setting the size runs resized, which places the four children not positioned above.
    setSize(220, 56);
}

EQPaneFilterDetails::~EQPaneFilterDetails()
{
    // Releases the children in declaration order, the reverse of the order the members' own
    // destructors would use.
    typeLabel.reset();
    deleteButton.reset();
    enableButton.reset();
    freqLabel.reset();
    gainLabel.reset();
    widthLabel.reset();
    deselectButton.reset();
    polesLabel.reset();
}

// Every field starts on a placeholder 0..1 range with no step and reports to this listener, whose
// sliderValueChanged does nothing; showFilter later attaches each field to a band property and its
// range.
std::unique_ptr<plvq::DragLabelVT> EQPaneFilterDetails::makeField(const juce::String& name, const juce::String& tooltip)
{
    auto field = std::make_unique<plvq::DragLabelVT>(name);
    field->setTooltip(tooltip);
    field->setRange(0.0, 1.0, 0.0);
    field->setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    // There is no slider text box: the field's text comes from its own title and value labels,
    // coloured below.
    field->setTextBoxStyle(juce::Slider::NoTextBox, true, 80, 20);
    field->addListener(this);
    field->titleLabel.setColour(juce::Label::textColourId, getSchemeColour(plvq::idTextMain));
    field->valueLabel.setColour(juce::Label::textColourId, getSchemeColour(plvq::idTextMain));
    addAndMakeVisible(*field);
    return field;
}

void EQPaneFilterDetails::resized()
{
    // With the default 220 x 56 size, delete spans x 156 to 200 and deselect x 202 to 218 at the
    // right edge, while freq lands at y 19 and width at y 37, the same rows as gain and poles.
    const auto w = getWidth();
    const auto h = getHeight();
    deleteButton->setBounds(w - 64, 1, 44, 16);
    freqLabel->setBounds(15, h - 37, 95, 18);
    widthLabel->setBounds(15, h - 19, 95, 18);
    deselectButton->setBounds(w - 18, 1, 16, 16);
}

void EQPaneFilterDetails::showFilter(const juce::ValueTree& node)
{
    band = node;
    auto* editor = getPluginEditor();
    // Without an editor or factory, typeFlags stays 0: the type label keeps its old text,
    // frequency and delete stay shown, and gain, width and poles are hidden.
    auto* factory = editor != nullptr ? editor->getFilterFactory() : nullptr;
    auto* undoManager = getUndoManager();
    std::uint32_t typeFlags = 0;
    if (factory != nullptr && factory->getNumPrototypes() > 0)
    {
        // The stored type is clamped to the prototypes, so a type of 9 with four prototypes reads
        // as prototype 3.
        const auto type = juce::jlimit(0, factory->getNumPrototypes() - 1, (int) band.getProperty(plvq::idType, 0));
        const auto* prototype = factory->getPrototype(type);
        typeLabel->setText(plvq::filterDisplayName(prototype->getName()), juce::dontSendNotification);
        typeFlags = prototype->getTypeFlags();
    }

    using namespace bandhandles;
    const auto* frequencyRange = editor != nullptr ? &editor->getPluginProcessor().frequencyRange : nullptr;
    // Without an editor there is no processor frequency range, so the frequency field is not
    // attached here.
    if (frequencyRange != nullptr)
        freqLabel->attach(band, plvq::idFreq, frequencyRange, "freq", undoManager, captionWidth, {});
    gainLabel->attach(band, plvq::idGain, &plvq::rangeFilterGain, "gain", undoManager, captionWidth, {});
    widthLabel->attach(band, plvq::idBw, &plvq::rangeFilterBandwidth, "width", undoManager, captionWidth, {});
    // Types flagged for even pole counts get the even-only range; all others get the general one.
    const auto* poles = (typeFlags & flags::evenPoles) != 0
                            ? static_cast<const plvq::ParameterRange*>(&plvq::rangeFilterPolesEven)
                            : static_cast<const plvq::ParameterRange*>(&plvq::rangeFilterPoles);
    polesLabel->attach(band, plvq::idPoles, poles, "poles", undoManager, captionWidth, {});

    // Frequency is hidden by a flag that removes it, while gain, width and poles each need a flag
    // that adds them.
    freqLabel->setVisible((typeFlags & flags::noFrequency) == 0);
    gainLabel->setVisible((typeFlags & flags::gain) != 0);
    widthLabel->setVisible((typeFlags & flags::bandwidth) != 0);
    polesLabel->setVisible((typeFlags & flags::poles) != 0);

    enableButton->setVisible(true);
    enableButton->bind(band, plvq::idEnabled, undoManager);
    // A type flagged hidden, the master band, gets no delete button.
    deleteButton->setVisible((typeFlags & flags::hidden) == 0);
}

void EQPaneFilterDetails::buttonClicked(juce::Button* button)
{
    // Before the first showFilter band is invalid, so both buttons do nothing.
    if (!band.isValid())
        return;
    auto* undoManager = getUndoManager();
    if (button == deleteButton.get())
    {
        // Deleting removes the node from its parent as one undoable change; band still refers to
        // the detached node afterwards.
        auto parent = band.getParent();
        if (parent.isValid())
            parent.removeChild(band, undoManager);
    }
    else if (button == deselectButton.get())
    {
        // Deselecting only clears "selected"; which panel shows next is decided by listeners to
        // the tree.
        band.setProperty(plvq::idSelected, false, undoManager);
    }
}
