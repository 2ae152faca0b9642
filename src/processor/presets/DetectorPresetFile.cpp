#include "processor/presets/DetectorPresetFile.h"

#include "frame/FileReplacement.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/StateChunkReader.h"
#include "frame/TreeUtilities.h"
#include "frame/XmlFileReader.h"
#include "processor/presets/FiniteSettings.h"
#include "processor/presets/StateValueRanges.h"

using namespace plvq;

namespace
{
/** Removes every node of the given type from tree's descendants. */
void removeNodesOfType(juce::ValueTree tree, const juce::Identifier& type)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild(i);
        if (child.hasType(type))
            tree.removeChild(i, nullptr);
        else
            removeNodesOfType(child, type);
    }
}

/** The parts that exist only while the plug-in runs: display blobs, the editor's page flag, the
    legacy playback mode and command nodes. */
void stripRunTimeParts(juce::ValueTree& presetTree, bool removePlaybackMode)
{
    removePropertyRecursive(presetTree, idVd, nullptr);
    removeNodesOfType(presetTree, idGuiEvents);
    presetTree.getChildWithName(idEq).getChildWithName(idParams).removeProperty(idVisible, nullptr);
    if (removePlaybackMode)
        presetTree.getChildWithName(idTrig).getChildWithName(idParams).removeProperty(idPlaybackMode, nullptr);
}
} // namespace

juce::ValueTree DetectorPresetFile::makePresetTree(const juce::ValueTree& root)
{
    juce::ValueTree presetTree(idPluginData);
    for (const auto* type : { &idEq, &idTrig })
    {
        const auto node = root.getChildWithName(*type);
        if (node.isValid())
            presetTree.appendChild(node.createCopy(), nullptr);
    }
    stripRunTimeParts(presetTree, true);
    return presetTree;
}

juce::String DetectorPresetFile::toXmlText(const juce::ValueTree& presetTree)
{
    const auto xml = presetTree.createXml();
    return xml != nullptr ? xml->toString(juce::XmlElement::TextFormat()) : juce::String();
}

juce::String DetectorPresetFile::relativeName(const juce::File& file, const juce::File& folder)
{
    if (folder == juce::File() || ! file.isAChildOf(folder))
        return {};
    return file.getRelativePathFrom(folder).replaceCharacter('\\', '/');
}

bool DetectorPresetFile::save(juce::ValueTree& root, const juce::File& target, const juce::File& folder,
                              juce::UndoManager* undoManager)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    const auto text = toXmlText(makePresetTree(root));
    if (text.isEmpty())
        return false;

    juce::MemoryOutputStream bytes;
    if (! bytes.writeText(text, false, false, "\r\n") || ! replaceFileAtomically(target, bytes.getData(), bytes.getDataSize()))
        return false;

    const auto name = relativeName(target, folder);
    if (name.isNotEmpty())
        root.getOrCreateChildWithName(idParams, undoManager).setProperty(idDetectorPreset, name, undoManager);
    return true;
}

juce::ValueTree DetectorPresetFile::read(const juce::File& file)
{
    juce::String text;
    if (XmlFileReader::readText(file, maxFileBytes, text) != XmlFileReader::Status::read || ! text.startsWith("<?xml"))
        return {};

    // Through the same checks as XML states: nesting and binary sizes come from outside.
    const auto fileTree = StateChunkReader::readXml(text);
    if (! fileTree.hasType(idPluginData))
        return {};

    // Only the detector's two nodes, the first of each type; anything else a file holds (sounds,
    // "params", commands) never reaches the live tree.
    juce::ValueTree presetTree(idPluginData);
    for (const auto* type : { &idEq, &idTrig })
    {
        const auto node = fileTree.getChildWithName(*type);
        if (node.isValid())
            presetTree.appendChild(node.createCopy(), nullptr);
    }
    if (presetTree.getNumChildren() == 0)
        return {};

    convertNumericStringProperties(presetTree);
    FiniteSettings::removeNonFiniteNumbers(presetTree);
    StateValueRanges::apply(presetTree);
    stripRunTimeParts(presetTree, false);
    return presetTree;
}

bool DetectorPresetFile::load(juce::ValueTree& root, const juce::File& file, const juce::File& folder,
                              juce::UndoManager* undoManager)
{
    const auto presetTree = read(file);
    if (! presetTree.isValid() || ! root.hasType(idPluginData))
        return false;

    // The file's bands replace the live ones; merging alone would keep live bands beyond the
    // file's count.
    auto liveFilters = root.getChildWithName(idEq).getChildWithName(idFilters);
    for (int i = liveFilters.getNumChildren(); --i >= 0;)
        liveFilters.removeChild(i, undoManager);

    mergeValueTree(root, presetTree, undoManager);

    const auto name = relativeName(file, folder);
    if (name.isNotEmpty())
        root.getOrCreateChildWithName(idParams, undoManager).setProperty(idDetectorPreset, name, undoManager);
    return true;
}
