/*
 * Builds and lays out the row of one layer: a name label set up with the layer node and the
 * owner's undo manager, and a listen button that posts an audition of the layer. The label's
 * colour override is chosen once, from the node's "sample not found" flag at construction, so a
 * later change of that flag does not recolour an existing row. Mouse events on the row and its
 * label go through a detour to the tree view's viewed component.
 */
#include "ui/layers/SampleListSampleContent.h"

#include "frame/ColourKeys.h"
#include "frame/ProductKeys.h"
#include "ui/layers/LayerRowParts.h"
#include "ui/layers/SampleListSample.h"
#include "ui/toolkit/PluginEditor.h"

namespace plvq
{
SampleListSampleContent::SampleListSampleContent(SampleListSample& owner) : layerNode(owner.getNode())
{
    auto* editor = owner.findEditor();
    const bool missing = static_cast<bool>(layerNode.getProperty(idSampleNotFound, false));
    setUpNameLabel(nameLabel, layerNode, owner.getUndoManager(), editor,
                   "The name of the layer.\nDouble-click to edit",
                   missing ? std::optional<juce::Colour>(juce::Colour(0xffff0000)) : std::nullopt);
    setUpListenButton(listenButton, editor != nullptr ? editor->getSchemeColour(idButtonContent) : juce::Colour(),
                      editor, "Layer preview button.\nClick to trigger playback of this layer through the plugin output.");
    addAndMakeVisible(nameLabel);
    addAndMakeVisible(listenButton);
    listenButton.addListener(this);

    // When the item is not yet in a view, no target is set here.
    if (auto* view = owner.getOwnerView())
        mouseForwarder.setTarget(view->getViewport()->getViewedComponent());
    addMouseListener(&mouseForwarder, false);
    nameLabel.addMouseListener(&mouseForwarder, false);
}

// Listeners are removed before the members they point to are destroyed.
SampleListSampleContent::~SampleListSampleContent()
{
    nameLabel.removeMouseListener(&mouseForwarder);
    removeMouseListener(&mouseForwarder);
    listenButton.removeListener(this);
}

void SampleListSampleContent::resized()
{
    const auto layout = layoutLayerRow(getWidth(), getHeight(), false);
    nameLabel.setBounds(layout.name);
    listenButton.setBounds(layout.listen);
}

void SampleListSampleContent::buttonClicked(juce::Button* button)
{
    if (button != &listenButton)
        return;
    // A node without a storage property reads as -1 and the click does nothing.
    const auto storage = static_cast<int>(layerNode.getProperty(idStorage, -1));
    if (storage != -1)
        postAudition(layerNode, storage);
}
} // namespace plvq
