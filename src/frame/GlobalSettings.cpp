#include "frame/GlobalSettings.h"

#include "frame/LibraryKeys.h"
#include "frame/MessageThreadLock.h"
#include "frame/ProductIdentity.h"
#include "frame/RegularFile.h"

#include <atomic>

namespace plvq
{
namespace
{
/** Made by the first mirror and destroyed by the last; touched only on the message thread or
    under the message-manager lock. */
std::unique_ptr<juce::PropertiesFile> sharedSettingsFile;
std::atomic<int> settingsFileUsers { 0 };
} // namespace

GlobalSettings::GlobalSettings(juce::ValueTree rootTree)
{
    ++settingsFileUsers;

    tree = rootTree.getChildWithName(idGlobalParams);

    if (sharedSettingsFile == nullptr)
        sharedSettingsFile = createSharedSettingsFile();

    tree.addListener(this);
    sharedSettingsFile->addChangeListener(this);

    changeListenerCallback(sharedSettingsFile.get());
}

GlobalSettings::~GlobalSettings()
{
    // No mirror's callback may run while the shared object is detached or destroyed.
    const MessageThreadLock lock;

    sharedSettingsFile->removeChangeListener(this);
    tree.removeListener(this);

    // The file object saves pending changes when it is destroyed.
    if (--settingsFileUsers == 0)
        sharedSettingsFile.reset();
}

std::unique_ptr<juce::PropertiesFile> GlobalSettings::createSharedSettingsFile()
{
    juce::PropertiesFile::Options options;
    options.applicationName = product::name;
    options.filenameSuffix = "settings";
    options.folderName = juce::String(product::makerFolder) + "/" + product::identifier;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = millisecondsBeforeSaving;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;

    // The explicit path: JUCE's own Linux default would be ~/<folder name>, not the data folder.
    // The file object reads the path at once: no file there is fine, anything unusable gives a
    // file object without a path.
    const auto file = getSettingsFile();
    const bool usable = ! file.exists()
                        || (RegularFile::isRegular(file) && file.getSize() <= maxSettingsFileBytes);
    return std::make_unique<juce::PropertiesFile>(usable ? file : juce::File(), options);
}

juce::File GlobalSettings::getSettingsFile()
{
    return product::dataFolderPath().getChildFile(juce::String(product::name) + ".settings");
}

juce::PropertiesFile* GlobalSettings::getSharedSettingsFile()
{
    return sharedSettingsFile.get();
}

int GlobalSettings::getNumUsers()
{
    return settingsFileUsers.load();
}

void GlobalSettings::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // A root without "globalparams" has no node to mirror into.
    if (sharedSettingsFile == nullptr || ! tree.isValid())
        return;

    const auto& values = sharedSettingsFile->getAllProperties();
    const auto keyNames = values.getAllKeys();
    const auto texts = values.getAllValues();

    for (int i = 0; i < keyNames.size(); ++i)
    {
        // The file is outside input: a key that cannot name a property is left in the file only.
        if (! juce::Identifier::isValidIdentifier(keyNames[i]))
            continue;

        // Listeners hear of it only when the value differs in value or in type.
        tree.setProperty(juce::Identifier(keyNames[i]), texts[i], nullptr);
    }
}

void GlobalSettings::valueTreePropertyChanged(juce::ValueTree& node, const juce::Identifier& property)
{
    if (node != tree || sharedSettingsFile == nullptr)
        return;

    const auto key = property.toString();
    const auto newText = node.getProperty(property).toString();

    // Equal texts end the echo of the file's own broadcast.
    if (newText != sharedSettingsFile->getValue(key))
        sharedSettingsFile->setValue(key, newText);
}
} // namespace plvq
