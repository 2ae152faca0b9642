/*
 * Builds the preset bar's buttons and name label and binds the label to the params tree's program
 * name. It listens to the same tree to keep the description tooltip current. Stepping maps the
 * current name to a file in the "Presets" folder, finds its neighbour and posts a load through
 * PresetGUIManager. The description call-out gets an editor sharing the tree and undo manager.
 */
#include "ui/editor/presets/PresetSection.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "ui/editor/presets/PresetFileNames.h"
#include "ui/editor/presets/PresetGUIManager.h"
#include "ui/editor/presets/PresetInfoCallOut.h"
#include "ui/editor/presets/PresetInfoEditor.h"
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/VectorIcons.h"

namespace
{
// The plug-in preset extension, used both to find the current file from its name and to pick its
// neighbour.
const juce::String presetExtension("thd3preset");

// The text is both the drawable button's name and its button text; edges tell the look which sides
// join a neighbour, and inset shrinks the icon inside the button.
std::unique_ptr<plvq::IconButtonVT> iconButton(const juce::String& text, const juce::String& tooltip, int edges,
                                               float inset)
{
    auto button = std::make_unique<plvq::IconButtonVT>(text, juce::DrawableButton::ImageOnButtonBackground);
    button->setButtonText(text);
    button->setTooltip(tooltip);
    button->setConnectedEdges(edges);
    button->imageInset = inset;
    return button;
}
} // namespace

PresetSection::PresetSection(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    setName("PresetSection");
    nextButton = iconButton("N",
                            "Replace the currently loaded preset file with the next one inside the same folder "
                            "(alphabetically).",
                            juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, 2.0f);
    descriptionButton = std::make_unique<juce::TextButton>();
    infoLabel = std::make_unique<juce::Label>("i", "i");
    menuButton = iconButton("M", "Plugin preset menu. Click to choose a new preset or manage presets.",
                            juce::Button::ConnectedOnLeft, 0.0f);
    nameLabel = std::make_unique<LabelLeftEllipses>("Preset Name", "Preset Name");
    previousButton = iconButton("P",
                                "Replace the currently loaded preset file with the previous one inside the same "
                                "folder (alphabetically).",
                                juce::Button::ConnectedOnRight, 2.0f);

    infoLabel->setTooltip("Show a user-editable description of the current preset.");
    infoLabel->setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), "Bold", 17.0f));
    infoLabel->setJustificationType(juce::Justification::centred);
    infoLabel->setEditable(false);
    // The "i" label lies over the description button (45..61 over 46..60) and lets every click
    // through, so the button beneath takes them.
    infoLabel->setInterceptsMouseClicks(false, false);

    // The menu opens on mouse press, not release, so buttonClicked runs at once.
    menuButton->setTriggeredOnMouseDown(true);

    nameLabel->setTooltip("The name of the current preset. Click to rename. This name is used when adding presets to "
                          "the presets menu.");
    nameLabel->setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f));
    nameLabel->setJustificationType(juce::Justification::centredLeft);
    // Edits start on a single click, and losing focus keeps the typed name instead of discarding
    // it.
    nameLabel->setEditable(true, true, false);
    nameLabel->setBorderSize({ 1, 2, 1, 2 });
    nameLabel->setColour(juce::Label::backgroundColourId, juce::Colour(0x00ffffffu));

    for (auto* child : std::initializer_list<juce::Component*> { nextButton.get(), descriptionButton.get(),
                                                                  infoLabel.get(), menuButton.get(), nameLabel.get(),
                                                                  previousButton.get() })
        addAndMakeVisible(child);
    for (auto* button : std::initializer_list<juce::Button*> { nextButton.get(), descriptionButton.get(),
                                                                menuButton.get(), previousButton.get() })
        button->addListener(this);
    nameLabel->addListener(this);

    // The bar's own background takes no clicks, but its buttons and label still do.
    setInterceptsMouseClicks(false, true);

    paramsTree = getPluginTree(plvq::idParams);
    paramsTree.addListener(this);
    // The tooltip starts from the stored description; valueTreePropertyChanged keeps it current
    // afterwards.
    descriptionButton->setTooltip(paramsTree[plvq::idPresetDesc].toString());
    // Placed once here rather than in resized, as its position is fixed from the left whatever the
    // width.
    descriptionButton->setBounds(46, 1, 14, 18);

    // Colours and binding.
    const auto content = getSchemeColour(plvq::idButtonContent);
    // DrawableButton copies the images it is given, so each temporary icon may go at the end of
    // its statement.
    previousButton->setImages(plvq::createTriangleUpIcon(content).get());
    nextButton->setImages(plvq::createTriangleDownIcon(content).get());
    menuButton->setImages(plvq::createMenuIcon(content, false).get());
    for (auto* button : std::initializer_list<juce::Button*> { previousButton.get(), nextButton.get(),
                                                                menuButton.get(), descriptionButton.get() })
        button->setColour(juce::TextButton::buttonColourId, getSchemeColour(plvq::idBackgroundTop));

    const auto presetText = getSchemeColour(plvq::idPresetText);
    const auto selection = getSchemeColour(plvq::idSelectionMain);
    nameLabel->setColour(juce::Label::textColourId, presetText);
    nameLabel->setColour(juce::TextEditor::textColourId, presetText);
    nameLabel->setColour(juce::TextEditor::highlightColourId, selection);
    nameLabel->setColour(juce::TextEditor::highlightedTextColourId, presetText);
    nameLabel->setColour(juce::TextEditor::focusedOutlineColourId, selection);
    nameLabel->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);

    // Two-way binding: a rename in the label becomes an undoable change of "progname", and a name
    // set by loading shows in the label. Without a params tree the label keeps "Preset Name".
    if (paramsTree.isValid())
        nameLabel->getTextValue().referTo(paramsTree.getPropertyAsValue(plvq::idProgName, getUndoManager()));

    setSize(defaultWidth, defaultHeight);
}

PresetSection::~PresetSection()
{
    // Stopping the tree's notifications first keeps valueTreePropertyChanged from reaching the
    // description button after it is reset below.
    paramsTree.removeListener(this);
    nextButton.reset();
    descriptionButton.reset();
    infoLabel.reset();
    menuButton.reset();
    nameLabel.reset();
    previousButton.reset();
}

void PresetSection::paint(juce::Graphics& g)
{
    g.setColour(getSchemeColour(plvq::idPresetBackground));
    // The background starts at x 44 and spans the full height; at width 280 it is 236 x 20.
    g.fillRoundedRectangle(juce::Rectangle<int>(backgroundX, 0, getWidth() - backgroundX, defaultHeight).toFloat(),
                           backgroundCorner);
}

void PresetSection::resized()
{
    const int w = getWidth();
    // At width 280: previous at x 227, next at 243, menu at 259 (ending at 279), and the name from
    // 60 with width 164, ending at 224 before previous.
    previousButton->setBounds(w - previousFromRight, 1, 16, 18);
    nextButton->setBounds(w - nextFromRight, 1, 16, 18);
    menuButton->setBounds(w - menuFromRight, 1, 20, 18);
    nameLabel->setBounds(nameX, 2, w - nameX - nameRightGap, 16);
    infoLabel->setBounds(45, 1, 16, 18);
}

void PresetSection::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only the description of the bound params tree changes the tooltip; other properties and
    // trees are ignored.
    if (tree == paramsTree && property == plvq::idPresetDesc)
        descriptionButton->setTooltip(tree[property].toString());
}

void PresetSection::buttonClicked(juce::Button* button)
{
    if (button == nextButton.get())
        stepPresetFile(true);
    else if (button == previousButton.get())
        stepPresetFile(false);
    else if (button == descriptionButton.get())
        showDescriptionEditor(descriptionButton.get());
    else if (button == menuButton.get())
    {
        // A bar that has no editor opens no menu.
        if (auto* editor = getPluginEditor())
            editor->showPresetMenu(menuButton.get());
    }
}

void PresetSection::stepPresetFile(bool next)
{
    const auto presets = plvq::PluginProcessor::getDataSubfolder("Presets");
    // The current preset's file is derived from its name, not from a stored path, so a rename
    // changes where stepping starts.
    const auto current = plvq::presetfiles::fileForName(presets, paramsTree[plvq::idProgName].toString(),
                                                         presetExtension);
    const auto candidate = plvq::presetfiles::steppedFile(current, next, presetExtension);
    // An empty File means there is nothing to step to; nothing is posted.
    if (candidate == juce::File())
        return;

    if (auto* editor = getPluginEditor())
        plvq::PresetGUIManager::loadAndReport(editor->getDataRoot(), plvq::idLoadProgram.toString(), candidate, editor);
}

void PresetSection::showDescriptionEditor(juce::Button* anchor)
{
    auto* editor = getPluginEditor();
    if (editor == nullptr || anchor == nullptr)
        return;

    // The box's editor writes into the same params tree with the editor's undo manager, so
    // description edits undo like renames.
    auto info = std::make_unique<PresetInfoEditor>(paramsTree, editor->getUndoManager());
    auto& text = info->getTextEditor();
    text.setColour(juce::TextEditor::backgroundColourId, getSchemeColour(plvq::idPopupBackground));
    text.setColour(juce::TextEditor::textColourId, getSchemeColour(plvq::idPopupText));
    text.setColour(juce::TextEditor::highlightedTextColourId, getSchemeColour(plvq::idPopupText));
    // Colours set after the text: the editor applies its text colour to text typed from now on.
    text.applyColourToAllText(getSchemeColour(plvq::idPopupText));

    // launch expects editor coordinates, so the anchor's bounds are converted from the button's
    // own.
    const auto area = editor->getLocalArea(anchor, anchor->getLocalBounds());
    auto& box = PresetInfoCallOut::launch(std::move(info), area, *editor);
    // The box's colours are set on the box that launch returns, after it exists.
    box.setColour(plvq::LookNFeel::calloutFillColourId, getSchemeColour(plvq::idPopupBackground));
    box.setColour(plvq::LookNFeel::calloutOutlineColourId, getSchemeColour(plvq::idPopupText));
    // Takes keyboard focus away from every component as the box opens.
    juce::Component::unfocusAllComponents();
}
