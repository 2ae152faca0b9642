// Files dropped on the main editor, and audio files turned into sample layers.

#include "ui/editor/Thudra3GUI.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/SharedTimeView.h"
#include "generator/layers/LayerList.h"
#include "sound/sample/SampleAudioFormats.h"
#include "ui/layers/GeneratorPane.h"
#include "ui/editor/presets/PresetGUIManager.h"
#include "ui/samples/LoadSamplesDialog.h"

#include <algorithm>
#include <vector>

void Thudra3GUI::filesDropped(const juce::StringArray& files, int, int)
{
    // One drop is one undo step of its own, whatever was edited just before it.
    if (auto* undo = getUndoManager())
        undo->beginNewTransaction();

    addSampleFiles(files, getSubTree(idSampler, idSList), -1);
    if (files.size() == 1 && presetManager != nullptr)
        presetManager->loadPresetFile(files[0], this);
}

void Thudra3GUI::showLoadSamplesDialog()
{
    // The dialog's answer comes later and is dropped when this editor is gone by then.
    LoadSamplesDialog::show(*this, [this](const juce::StringArray& paths, juce::ValueTree parent, int index)
                            { addSampleFiles(paths, parent, index); });
}

void Thudra3GUI::addSampleFiles(const juce::StringArray& files, juce::ValueTree parent, int index)
{
    auto* undo = getUndoManager();
    const int childCount = parent.isValid() ? parent.getNumChildren() : 0;
    index = index == -1 ? childCount : juce::jlimit(0, childCount, index);

    const bool select = static_cast<bool>(getGlobalParams().getProperty(idSelectSamplesOnLoad));
    if (select)
        plvq::setSelectedRecursive(getSubTree(idSampler, idSList), false, undo, juce::ValueTree());

    // Last to first, each inserted at the same index, so the layers keep the files' order.
    std::vector<juce::ValueTree> added;
    auto& formats = generatorPane->getSampleFormats();
    for (int i = files.size(); --i >= 0;)
    {
        if (! parent.isValid() || ! juce::File::isAbsolutePath(files[i]))
            continue;
        const juce::File file(files[i]);
        if (! createReaderForSampleFile(formats, file))
            continue;
        juce::ValueTree layer { idSample };
        layer.setProperty(plvq::idFilePath, file.getFullPathName(), nullptr);
        parent.addChild(layer, index, undo);
        added.push_back(layer);
    }
    if (added.empty())
        return;

    generatorPane->syncSounds();

    if (! select)
        return;
    float longestMs = 10.0f;
    for (auto& layer : added)
    {
        layer.setProperty(plvq::idSelected, true, undo);
        const double rateValue = static_cast<double>(layer.getProperty(plvq::idSampleRate));
        const double rate = rateValue > 0.0 ? rateValue : 44100.0;
        const auto lengthMs = static_cast<float>(static_cast<double>(static_cast<int>(layer.getProperty(idLen)))
                                                 * 1000.0 / rate);
        longestMs = std::max(longestMs, lengthMs);
    }
    sharedtimeview::write(getTreeAtPath(idSampler, plvq::idParams, plvq::idVisRange), 0.0,
                          static_cast<double>(longestMs), undo);
    paramsWatcher.setProperty(idSoundEditTab, 0);
}
