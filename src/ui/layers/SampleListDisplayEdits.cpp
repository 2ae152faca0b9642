// The layer list's menu and edits (the rest of SampleListDisplay is in SampleListDisplay.cpp).

#include "ui/layers/SampleListDisplay.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerList.h"
#include "processor/Thudra3AudioProcessor.h"
#include "ui/layers/LayerListEdits.h"
#include "ui/layers/LayerListStructure.h"
#include "ui/layers/LayerRowParts.h"
#include "ui/layers/SelectableTreeItem.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/widgets/PopupMenuCallback.h"

namespace plvq
{
namespace
{
    bool isSelected(const juce::ValueTree& node) { return static_cast<bool>(node.getProperty(idSelected, false)); }

    // Only direct children of the list are checked, so a selected group decides whether the group
    // item reads "ungroup".
    bool anyGroupSelected(const juce::ValueTree& list)
    {
        for (const auto& child : list)
            if (child.hasType(idSGroup) && isSelected(child))
                return true;
        return false;
    }
} // namespace

juce::PopupMenu SampleListDisplay::createLayerMenu()
{
    std::vector<juce::ValueTree> layers;
    // The selected and total layer counts drive which items are enabled: grouping needs more than
    // one selected layer, and "select all" is disabled once every layer is selected.
    const auto selectedCount = collectLayers(layerListTree, layers, true);
    const auto allCount = collectLayers(layerListTree, layers, false);
    const bool ungroup = anyGroupSelected(layerListTree);

    const juce::Component::SafePointer<SampleListDisplay> safeThis(this);
    juce::PopupMenu menu;
    // Each item runs a member function through a SafePointer, so an item chosen after the list is
    // destroyed does nothing; itemID -1 leaves the callback as the only way to act.
    const auto add = [&menu, safeThis](const juce::String& text, bool enabled, void (SampleListDisplay::*action)())
    {
        juce::PopupMenu::Item item(text);
        item.itemID = -1;
        item.isEnabled = enabled;
        item.customCallback = new PopupMenuCallback([safeThis, action]
        {
            if (auto* list = safeThis.getComponent())
                (list->*action)();
        });
        menu.addItem(std::move(item));
    };

    add("add sample layer..", true, &SampleListDisplay::addSampleLayer);
    add("add synth layer", true, &SampleListDisplay::addSynthLayer);
    add("record samples..", true, &SampleListDisplay::showRecordingTab);
    menu.addSeparator();

    juce::PopupMenu::Item groupItem(ungroup ? "ungroup" : "create group");
    groupItem.itemID = -1;
    groupItem.isEnabled = selectedCount > 1;
    // The mode passed to groupSelectedLayers is -1 when a top-level group is selected (ungroup)
    // and 1 otherwise (create group); it is fixed when the menu is built.
    groupItem.customCallback = new PopupMenuCallback([safeThis, mode = ungroup ? -1 : 1]
    {
        if (auto* list = safeThis.getComponent())
            groupSelectedLayers(list->layerListTree, mode, list->getUndoManager());
    });
    menu.addItem(std::move(groupItem));

    add("duplicate selection", selectedCount > 0, &SampleListDisplay::duplicateSelection);
    add("delete selection", selectedCount > 0, &SampleListDisplay::deleteSelection);
    menu.addSeparator();
    add("select all", selectedCount != allCount, &SampleListDisplay::selectAll);
    add("deselect", selectedCount > 0, &SampleListDisplay::deselectAll);
    return menu;
}

void SampleListDisplay::showLayerMenu(juce::Component* target, juce::Rectangle<int> screenArea)
{
    auto options = juce::PopupMenu::Options().withTargetComponent(target);
    // The add button passes an empty area, so the menu is placed by its target; a right click
    // passes a 2 x 2 area around the pointer.
    if (! screenArea.isEmpty())
        options = options.withTargetScreenArea(screenArea);
    createLayerMenu().showMenuAsync(options);
}

void SampleListDisplay::buttonClicked(juce::Button* button)
{
    if (button == addButton.get())
        showLayerMenu(addButton.get(), {});
}

void SampleListDisplay::treeViewRightClicked(const juce::MouseEvent& e)
{
    const auto p = e.getScreenPosition();
    showLayerMenu(this, { p.x - 1, p.y - 1, 2, 2 });
}

void SampleListDisplay::treeViewEmptyAreaClicked(const juce::MouseEvent& e)
{
    // Clicking an empty list opens the load-samples dialog instead of the menu.
    if (treeView.getNumRowsInTree() == 0)
    {
        if (auto* editor = getPluginEditor())
            editor->showLoadSamplesDialog();
        return;
    }
    std::vector<juce::ValueTree> selected;
    // With layers in the list, the click opens the layer menu as a right click would, but only
    // while no layer is selected.
    if (collectLayers(layerListTree, selected, true) == 0)
        treeViewRightClicked(e);
}

void SampleListDisplay::syncSounds()
{
    if (auto* editor = getPluginEditor())
        if (auto* processor = dynamic_cast<Thudra3AudioProcessor*>(&editor->getPluginProcessor()))
            processor->getSamplePool().syncSounds(false);
}

void SampleListDisplay::addSampleLayer()
{
    auto* editor = getPluginEditor();
    if (editor == nullptr)
        return;
    // After the menu has closed; the guard drops the call when the list is gone by then.
    const juce::Component::SafePointer<SampleListDisplay> safeThis(this);
    // The dialog is opened through callAfter and not directly.
    editor->getUiServices().callAfter(10, *this, [safeThis]
    {
        if (safeThis != nullptr)
            if (auto* owner = safeThis->getPluginEditor())
                owner->showLoadSamplesDialog();
    });
}

void SampleListDisplay::addSynthLayer()
{
    auto* undo = getUndoManager();
    // placeForNewLayer decides both the parent node and the insert index of the new layer.
    auto [parent, index] = placeForNewLayer(layerListTree);
    auto* editor = getPluginEditor();
    const bool selectNew = editor != nullptr
                        && static_cast<bool>(editor->getGlobalParams().getProperty(idSelectSamplesOnLoad, false));
    if (selectNew)
        setSelectedRecursive(layerListTree, false, undo, {});

    juce::ValueTree synth(idSynth1);
    // The label is set without the undo manager while the node is still detached, so it arrives as
    // part of the added child.
    synth.setProperty(idLabel, "Synth", nullptr);
    parent.addChild(synth, index, undo);
    syncSounds();
    if (selectNew)
        synth.setProperty(idSelected, true, undo);
}

void SampleListDisplay::showRecordingTab()
{
    // Deselecting every entry goes through the undo manager; the tab switch below does not.
    setSelectedRecursive(layerListTree, false, getUndoManager(), {});
    auto params = getPluginTree(idParams);
    if (params.isValid())
        params.setProperty(idSoundEditTab, 7, nullptr);
}

void SampleListDisplay::duplicateSelection()
{
    const auto nodes = getSelectedItemTrees(treeView);
    duplicateNodes(nodes, getUndoManager());
    // The sound pool is synced only when something was selected to duplicate.
    if (! nodes.empty())
        syncSounds();
}

void SampleListDisplay::deleteSelection()
{
    auto* undo = getUndoManager();
    removeNodes(getSelectedItemTrees(treeView), undo);
    // The sounds are synced after removal; groups are dissolved only afterwards, so groups left
    // small by the removal are included.
    syncSounds();
    dissolveSmallGroups(layerListTree, undo);
}

void SampleListDisplay::selectAll()
{
    setSelectedRecursive(layerListTree, true, getUndoManager(), {});
}

void SampleListDisplay::deselectAll()
{
    setSelectedRecursive(layerListTree, false, getUndoManager(), {});
}

void SampleListDisplay::auditionLayer(int value)
{
    postAudition(layerListTree, value);
}
} // namespace plvq
