/*
 * Builds the component shown in a group's row: a name label, a playback-mode button and a listen
 * button. The mode button's icon follows the group node's mode property through a Value, and its
 * menu either sets the mode or ungroups. Renaming, mode changes and ungrouping act on the groups
 * chosen from this group (by the shared selection helpers), not only this one. Mouse events on the
 * row and its label go to a forwarder aimed at the tree view's viewed component.
 */
#include "ui/layers/SampleListGroupContent.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/layers/LayerListEdits.h"
#include "ui/layers/LayerListStructure.h"
#include "ui/layers/LayerRowParts.h"
#include "ui/layers/SampleListGroup.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/VectorIcons.h"

namespace
{
std::unique_ptr<juce::Drawable> groupModeIcon(int mode)
{
    // Modes 0 to 2 have their own icons; any other value, including 3, shows the stack icon.
    switch (mode)
    {
        case 0: return plvq::createGroupModeRandomIcon();
        case 1: return plvq::createGroupModeRandomNoRepeatIcon();
        case 2: return plvq::createGroupModeSequenceIcon();
        default: return plvq::createGroupModeStackIcon();
    }
}

// Menu results: 10 ungroups, and 1000 plus a mode sets that mode; 0, a dismissed menu, matches
// neither.
constexpr int ungroupItem = 10;
constexpr int firstModeItem = 1000;
} // namespace

SampleListGroupContent::SampleListGroupContent(SampleListGroup& owner)
    : groupNode(owner.getNode()), undoManager(owner.getUndoManager())
{
    auto* editor = owner.findEditor();
    const auto colour = [editor](const juce::Identifier& key)
    { return editor != nullptr ? editor->getSchemeColour(key) : juce::Colour(); };

    plvq::setUpNameLabel(nameLabel, groupNode, undoManager, editor, "The group name. Double-click to edit");
    plvq::setUpListenButton(listenButton, juce::Colour(0xff000000), editor,
                            "Group preview button. Click this to trigger playback of the group through the plugin output.");

    modeButton = std::make_unique<plvq::IconButtonVT>(juce::String(), juce::DrawableButton::ImageOnButtonBackground);
    modeButton->setTriggeredOnMouseDown(true);
    modeButton->setColour(juce::TextButton::buttonColourId, colour(plvq::idBackgroundTop));
    modeButton->imageInset = -1.0f;
    modeButton->setTooltip("Group playback mode. Click to open a menu to choose a new mode.");

    addAndMakeVisible(nameLabel);
    addAndMakeVisible(*modeButton);
    addAndMakeVisible(listenButton);
    listenButton.addListener(this);
    modeButton->addListener(this);
    nameLabel.addListener(this);

    // Writing the value writes the group's mode through the undo manager, and node changes call
    // valueChanged.
    modeValue.referTo(groupNode.getPropertyAsValue(idSGroupMode, undoManager));
    modeValue.addListener(this);

    if (auto* view = owner.getOwnerView())
        mouseForwarder.setTarget(view->getViewport()->getViewedComponent());
    addMouseListener(&mouseForwarder, false);
    nameLabel.addMouseListener(&mouseForwarder, false);

    // Called once by hand so the icon matches the stored mode from the start.
    valueChanged(modeValue);
}

SampleListGroupContent::~SampleListGroupContent()
{
    nameLabel.removeMouseListener(&mouseForwarder);
    removeMouseListener(&mouseForwarder);
    modeValue.removeListener(this);
    nameLabel.removeListener(this);
    modeButton->removeListener(this);
    listenButton.removeListener(this);
}

void SampleListGroupContent::resized()
{
    const auto layout = plvq::layoutLayerRow(getWidth(), getHeight(), true);
    nameLabel.setBounds(layout.name);
    modeButton->setBounds(layout.mode);
    listenButton.setBounds(layout.listen);
}

void SampleListGroupContent::buttonClicked(juce::Button* button)
{
    if (button == &listenButton)
    {
        const auto list = plvq::findAncestorOfType(groupNode, idSList);
        const auto value = plvq::groupAuditionValue(list, groupNode);
        // A value of 0 means there is nothing to audition, and nothing is posted.
        if (value != 0)
            plvq::postAudition(groupNode, value);
    }
    else if (button == modeButton.get())
    {
        // The menu is asynchronous and the row can be destroyed before it returns, so the result
        // goes through a SafePointer.
        const juce::Component::SafePointer<SampleListGroupContent> safeThis(this);
        createGroupMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(modeButton.get())
                                            .withStandardItemHeight(20),
                                        [safeThis](int result)
                                        {
                                            if (safeThis != nullptr)
                                                safeThis->applyGroupMenuResult(result);
                                        });
    }
}

juce::PopupMenu SampleListGroupContent::createGroupMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Group Mode");
    // Modes are listed with 1 first and 0 last; each item's id is 1000 plus its mode, e.g.
    // "sequence" is 1002.
    const std::pair<int, const char*> modes[] = { { 1, "random without repetition" },
                                                  { 2, "sequence" },
                                                  { 3, "stack" },
                                                  { 0, "random" } };
    for (const auto& [mode, text] : modes)
        menu.addItem(firstModeItem + mode, text, true, false, groupModeIcon(mode));
    menu.addSeparator();
    menu.addItem(ungroupItem, "ungroup");
    return menu;
}

void SampleListGroupContent::applyGroupMenuResult(int result)
{
    // Ungrouping removes this row's group and with it this row: work on copies only.
    const auto group = groupNode;
    auto* const undo = undoManager;
    const auto groups = plvq::groupsForGroupMenu(group);
    if (groups.empty())
        return;

    // Ids 1000 to 1003 map back to modes 0 to 3; e.g. 1002 writes mode 2 to each target group.
    if (result >= firstModeItem && result <= firstModeItem + 3)
    {
        for (auto target : groups)
            target.setProperty(idSGroupMode, result - firstModeItem, undo);
    }
    else if (result == ungroupItem)
    {
        // The group's own parent is passed as the container to ungroup from.
        plvq::ungroupGroups(group.getParent(), groups, undo);
    }
}

void SampleListGroupContent::labelTextChanged(juce::Label* label)
{
    if (label != &nameLabel)
        return;
    const auto text = nameLabel.getText();
    const auto list = groupNode.getParent();
    // Renaming acts only on groups directly in the list.
    if (! list.hasType(idSList))
        return;
    for (auto child : list)
        if (child.hasType(idSGroup) && static_cast<bool>(child.getProperty(plvq::idSelected, false))
            && child.getProperty(idLabel).toString() != text)
            child.setProperty(idLabel, text, undoManager);
}

void SampleListGroupContent::valueChanged(juce::Value&)
{
    // The mode is read back as an int and mapped to an icon; the button keeps its own copy of it.
    const auto icon = groupModeIcon(static_cast<int>(modeValue.getValue()));
    modeButton->setImages(icon.get());
}
