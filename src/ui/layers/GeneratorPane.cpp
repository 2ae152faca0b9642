/*
 * Lays out the layer list and the layer editor side by side, offers keys to the list first, and
 * rebinds the editor to the sampler's list after a layer's selection flag changes or a layer or
 * group is added or removed. Requests go through an AsyncUpdater, so many in one turn cost one
 * rebind.
 */
#include "ui/layers/GeneratorPane.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "processor/Thudra3AudioProcessor.h"
#include "sound/sample/SampleAudioFormats.h"
#include "ui/toolkit/PluginEditor.h"

namespace
{
// Only layers and groups count; other children of the watched tree never trigger a rebind.
bool isListEntry(const juce::ValueTree& node)
{
    return node.hasType(idSample) || node.hasType(idSynth1) || node.hasType(idSGroup);
}
} // namespace

GeneratorPane::GeneratorPane(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    setName("GeneratorPane");
    addSampleAudioFormats(sampleFormats);

    layerList = std::make_unique<plvq::SampleListDisplay>(editor);
    addAndMakeVisible(*layerList);
    soundEditor = std::make_unique<SoundEditor>(editor);
    addAndMakeVisible(*soundEditor);

    layerListTree = getPluginSubTree(idSampler, idSList);
    layerListTree.addListener(this);
    // The construction bind counts as one request and one rebind, so both counters start at 1.
    ++rebindRequests;
    ++rebinds;
    soundEditor->updateFromSelection(layerListTree);

    setSize(610, 240);
}

GeneratorPane::~GeneratorPane()
{
    // Cancelled first so no pending rebind runs after soundEditor is reset below.
    cancelPendingUpdate();
    layerListTree.removeListener(this);
    layerList.reset();
    soundEditor.reset();
}

void GeneratorPane::resized()
{
    layerList->setBounds(0, 0, layerListWidth, getHeight());
    // At width 610 the editor starts at x 182 and is 428 pixels wide.
    soundEditor->setBounds(layerListWidth + gap, 0, getWidth() - layerListWidth - gap, getHeight());
}

bool GeneratorPane::keyPressed(const juce::KeyPress& key)
{
    if (layerList->keyPressed(key))
        return true;
    return soundEditor->isVisible() && soundEditor->keyPressed(key);
}

void GeneratorPane::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only "selected" on samples and synths rebinds; a group's flag does not.
    if ((tree.hasType(idSample) || tree.hasType(idSynth1)) && property == plvq::idSelected)
        requestRebind();
}

void GeneratorPane::valueTreeChildAdded(juce::ValueTree&, juce::ValueTree& child)
{
    if (isListEntry(child))
        requestRebind();
}

void GeneratorPane::valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree& child, int)
{
    if (isListEntry(child))
        requestRebind();
}

void GeneratorPane::requestRebind()
{
    ++rebindRequests;
    // Repeated triggers within one turn post a single update: three requests add 3 here and 1 to
    // rebinds.
    triggerAsyncUpdate();
}

void GeneratorPane::handleAsyncUpdate()
{
    ++rebinds;
    // The list node is looked up again when the update runs, so the editor binds to the list as it
    // stands then.
    soundEditor->updateFromSelection(getPluginSubTree(idSampler, idSList));
}

void GeneratorPane::syncSounds()
{
    if (auto* editor = getPluginEditor())
        if (auto* product = dynamic_cast<Thudra3AudioProcessor*>(&editor->getPluginProcessor()))
            product->getSamplePool().syncSounds(false);
}
