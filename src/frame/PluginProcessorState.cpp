// The state chunk and preset files of plvq::PluginProcessor: save and restore, preset loading
// and export, the "Init" preset at start-up, program change by number and the data folder.
// Message thread only (a host thread holds the message-manager lock while it saves or restores).

#include "frame/FileReplacement.h"
#include "frame/LibraryKeys.h"
#include "frame/MessageThreadLock.h"
#include "frame/NaturalFileComparator.h"
#include "frame/PluginProcessor.h"
#include "frame/ProductIdentity.h"
#include "frame/RegularFile.h"
#include "frame/StateChunkReader.h"
#include "frame/TreeUtilities.h"

#include <algorithm>
#include <cmath>

namespace plvq
{
namespace
{
/** Version of the state format written into "version", and of the program, "pluginversion". */
const juce::String stateFormatVersion("3.5.1");
const juce::String programVersion("3.5.4");

const juce::String presetsFolderName("Presets");
const juce::String presetExtension(".thd3preset");
const juce::String initPresetName("Init");

/** Keys of "params" that only mean something while the instance runs. */
const juce::Identifier* const runTimeParamsKeys[] = { &idWrapperType, &idSampleRate,   &idNumInCh,
                                                      &idNumOutCh,    &idEditorsOpen, &idTimestamp };

/** Nodes that hold commands, user-wide settings or tables built at run time; never saved. */
bool isRunTimeNode(const juce::Identifier& type)
{
    return type == idValRanges || type == idGuiEvents || type == idStringTables || type == idGlobalParams;
}

/** Cleans a tree that came from outside before any of it can reach the live tree: a node under
    "guievents" at any depth would run as a command when merged (the command mechanism tests the
    parent's type, not its identity), a "globalparams" node would change user-wide settings, and
    a number that is not finite would travel through the tree into the audio path. So every
    run-time node goes at any depth, with "vd", "presetundotimestamp" and every non-finite
    floating-point property; the merge then leaves the defaults in their place. */
void removeRunTimePartsOfLoadedTree(juce::ValueTree& tree)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild(i);
        if (isRunTimeNode(child.getType()))
            tree.removeChild(i, nullptr);
        else
            removeRunTimePartsOfLoadedTree(child);
    }

    tree.removeProperty(idVd, nullptr);
    tree.removeProperty(idPresetUndoTimestamp, nullptr);

    for (int i = tree.getNumProperties(); --i >= 0;)
    {
        const auto name = tree.getPropertyName(i);
        const auto& value = tree.getProperty(name);
        if (value.isDouble() && ! std::isfinite(static_cast<double>(value)))
            tree.removeProperty(name, nullptr);
    }
}

/** The preset folder's file of a preset name such as "Drums/Kick 1", or an empty file when the
    name would lead out of the folder ("..", an absolute path) or there is no folder. */
juce::File presetFileForName(const juce::File& presetsFolder, const juce::String& name)
{
    if (presetsFolder == juce::File())
        return {};

    const auto file = presetsFolder.getChildFile(name + presetExtension);
    return file.isAChildOf(presetsFolder) ? file : juce::File();
}

/** Why a tree read from outside is not a state of this plug-in, or an empty text. */
juce::String whyNotAState(const juce::ValueTree& loaded, const void* data, size_t numBytes)
{
    if (! loaded.isValid())
        return StateChunkReader::looksLikeXml(data, numBytes)
                   ? "its XML text cannot be read as a state"
                   : "it is neither XML text starting with \"<?xml\" nor a state stream that can be read";

    if (! PluginProcessor::hasMatchingMagic(loaded))
        return "it is not a " + juce::String(product::name) + " state (its \"magic\" is \""
               + loaded.getProperty(idMagic).toString().substring(0, 40) + "\")";

    // A tree of another root type would merge into nothing yet count as loaded.
    if (loaded.getType() != idPluginData)
        return "its root node is \"" + loaded.getType().toString().substring(0, 40) + "\", not \""
               + idPluginData.toString() + "\"";
    return {};
}

/** Reads a chunk and, when it is accepted, lays it over the default state and then over the
    live tree. A refused chunk changes nothing; the result says why it was refused. */
juce::Result assignStateChunk(PluginProcessor& processor, const void* data, size_t numBytes)
{
    auto loaded = StateChunkReader::read(data, numBytes);

    if (const auto reason = whyNotAState(loaded, data, numBytes); reason.isNotEmpty())
        return juce::Result::fail(reason);

    removeRunTimePartsOfLoadedTree(loaded);

    if (! processor.isStateAcceptable(loaded))
        return juce::Result::fail("the plug-in does not accept its format version \""
                                  + loaded.getProperty(idVersion).toString().substring(0, 40)
                                  + "\" (this program writes \"" + stateFormatVersion + "\")");

    // Again after the product's upgrade, which computes new values from the loaded ones.
    removeRunTimePartsOfLoadedTree(loaded);

    auto merged = processor.defaultState.isValid() ? processor.defaultState.createCopy()
                                                   : juce::ValueTree(idPluginData);
    processor.prepareStateForSave(loaded);
    mergeValueTree(merged, loaded, nullptr);

    processor.beforeStateAssign(merged);
    mergeValueTree(processor.stateTree, merged, processor.undoManager.get());
    processor.afterStateAssign();

    if (processor.loadingPresetFile.load())
    {
        // The stamp identifies the transaction that holds the load; undoing it restores the old stamp.
        const auto stamp = processor.undoManager->getTimeOfUndoTransaction().toMilliseconds();
        processor.paramsTree.setProperty(idPresetUndoTimestamp, static_cast<juce::int64>(stamp),
                                         processor.undoManager.get());
    }
    else
    {
        processor.undoManager->clearUndoHistory();
    }

    return juce::Result::ok();
}
} // namespace

//==============================================================================
void PluginProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const MessageThreadLock lock;

    destData.reset();
    auto copy = stateTree.createCopy();
    if (! copy.isValid())
        return;

    for (int i = copy.getNumChildren(); --i >= 0;)
        if (isRunTimeNode(copy.getChild(i).getType()))
            copy.removeChild(i, nullptr);

    removePropertyRecursive(copy, idVd, nullptr);
    removePropertyRecursive(copy, idPresetUndoTimestamp, nullptr);
    prepareStateForSave(copy);

    copy.setProperty(idMagic, juce::String(product::name), nullptr);
    copy.setProperty(idVersion, stateFormatVersion, nullptr);
    copy.setProperty(idPluginVersion, programVersion, nullptr);

    juce::MemoryOutputStream out(destData, false);
    copy.writeToStream(out);
}

void PluginProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    if (sizeInBytes > 0)
        restoreStateInformation(data, static_cast<size_t>(sizeInBytes));
}

juce::Result PluginProcessor::restoreStateInformation(const void* data, size_t numBytes)
{
    const MessageThreadLock lock;

    if (data == nullptr || numBytes == 0)
        return juce::Result::fail("it holds no data");
    return assignStateChunk(*this, data, numBytes);
}

const juce::String PluginProcessor::getProgramName(int)
{
    const MessageThreadLock lock;
    return paramsTree.getProperty(idProgName).toString().replaceCharacter('/', '|');
}

void PluginProcessor::changeProgramName(int, const juce::String& newName)
{
    const MessageThreadLock lock;
    paramsTree.setProperty(idProgName, newName.replaceCharacter('|', '/'), nullptr);
}

//==============================================================================
juce::File PluginProcessor::commandFile(const juce::ValueTree& command)
{
    const auto path = command.getProperty(idFilePath).toString();
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}

void PluginProcessor::handleGuiEvent(juce::ValueTree& command)
{
    if (command.hasType(idLoadProgram))
    {
        const auto file = commandFile(command);
        if (file != juce::File())
            loadPresetFile(file);
    }
    else if (command.hasType(idExportProgram))
    {
        const auto file = commandFile(command);
        if (file == juce::File())
            return;

        juce::MemoryBlock chunk;
        getStateInformation(chunk);
        replaceFileAtomically(file, chunk);

        const auto init = getInitPresetFile();
        if (init != juce::File() && file.getFullPathName().equalsIgnoreCase(init.getFullPathName()))
            initialState = stateTree.createCopy();
    }
}

void PluginProcessor::prepareStateForSave(juce::ValueTree& state)
{
    auto params = state.getChildWithName(idParams);
    if (! params.isValid())
        return;

    for (const auto* key : runTimeParamsKeys)
        params.removeProperty(*key, nullptr);
}

void PluginProcessor::beforeStateAssign(juce::ValueTree&) {}

void PluginProcessor::afterStateAssign() {}

bool PluginProcessor::isStateAcceptable(juce::ValueTree&)
{
    return true;
}

//==============================================================================
bool PluginProcessor::hasMatchingMagic(const juce::ValueTree& tree)
{
    return tree.isValid() && tree.hasProperty(idMagic) && tree.getProperty(idMagic).toString() == product::name;
}

bool PluginProcessor::loadPresetFile(const juce::File& file)
{
    if (loadingPresetFile.exchange(true))
        return false;

    struct ClearFlag
    {
        std::atomic<bool>& flag;
        ~ClearFlag() { flag.store(false); }
    } clearFlag { loadingPresetFile };

    juce::MemoryBlock bytes;
    if (RegularFile::read(file, bytes, maxPresetFileBytes) != RegularFile::ReadStatus::read)
        return false;

    // A refused state leaves the preset name as it was, too.
    if (assignStateChunk(*this, bytes.getData(), bytes.getSize()).failed())
        return false;

    const auto presets = getDataSubfolder(presetsFolderName);
    const auto withoutExtension = file.withFileExtension(juce::String());
    const auto name = presets != juce::File() && file.isAChildOf(presets)
                          ? withoutExtension.getRelativePathFrom(presets).replaceCharacter('\\', '/')
                          : file.getFileNameWithoutExtension();
    paramsTree.setProperty(idProgName, name, undoManager.get());
    return true;
}

void PluginProcessor::loadInitialState()
{
    juce::MemoryBlock defaultChunk;
    getStateInformation(defaultChunk);

    defaultState = StateChunkReader::read(defaultChunk.getData(), defaultChunk.getSize());
    prepareStateForSave(defaultState);

    const auto init = getInitPresetFile();
    // Only a regular file is read, so a FIFO or a device there cannot hold up start-up; and only a
    // free path is written, so whatever else is there stays as it is.
    if (! RegularFile::isRegular(init) && ! static_cast<bool>(globalParamsTree.getProperty(idInitPresetCreated)))
    {
        globalParamsTree.setProperty(idInitPresetCreated, true, nullptr);
        if (init != juce::File() && ! init.exists())
            replaceFileAtomically(init, defaultChunk);
    }

    if (! RegularFile::isRegular(init))
        setStateInformation(defaultChunk.getData(), static_cast<int>(defaultChunk.getSize()));
    else
        loadPresetFile(init);

    initialState = stateTree.createCopy();

    undoManager->clearUndoHistory();
    paramsTree.setProperty(idPresetUndoTimestamp, static_cast<juce::int64>(0), nullptr);

    endConstruction();
}

void PluginProcessor::loadPresetByIndex(int programNumber)
{
    if (programNumber < 0)
        return;

    const auto current = presetFileForName(getDataSubfolder(presetsFolderName),
                                           paramsTree.getProperty(idProgName).toString());
    if (current == juce::File())
        return;

    const auto folder = current.getParentDirectory();
    if (! folder.isDirectory())
        return;

    auto files = folder.findChildFiles(juce::File::findFiles, false, "*" + presetExtension);
    if (files.size() < 2)
        return;

    NaturalFileComparator comparator;
    files.sort(comparator);
    const auto& chosen = files.getReference(std::min(programNumber, files.size() - 1));

    if (chosen.getFullPathName() == current.getFullPathName())
        return;

    juce::ValueTree command(idLoadProgram);
    command.setProperty(idFilePath, chosen.getFullPathName(), nullptr);
    guiEventsTree.appendChild(command, nullptr);
}

juce::File PluginProcessor::getInitPresetFile()
{
    const auto presets = getDataSubfolder(presetsFolderName);
    return presets == juce::File() ? juce::File() : presets.getChildFile(initPresetName + presetExtension);
}

//==============================================================================
juce::File PluginProcessor::getDataFolder()
{
    const auto folder = product::dataFolderPath();
    if (folder == juce::File())
        return {};
    return folder.createDirectory().wasOk() ? folder : juce::File();
}

juce::File PluginProcessor::getDataSubfolder(const juce::String& name)
{
    const auto dataFolder = getDataFolder();
    if (dataFolder == juce::File())
        return {};

    const auto folder = dataFolder.getChildFile(name);
    if (! folder.isAChildOf(dataFolder))
        return {};
    return folder.createDirectory().wasOk() ? folder : juce::File();
}
} // namespace plvq
