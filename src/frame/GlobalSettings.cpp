#include "frame/GlobalSettings.h"

#include "frame/LibraryKeys.h"
#include "frame/MessageThreadLock.h"
#include "frame/ProductIdentity.h"

#include <atomic>
#include <utility>

namespace plvq
{
namespace
{
/** Made by the first mirror and destroyed by the last; touched only on the message thread or
    under the message-manager lock. */
std::unique_ptr<SettingsFile> sharedSettingsFile;
std::atomic<int> settingsFileUsers { 0 };
/** Set when the shared file is opened, taken once by takeNotice; message thread. */
juce::String pendingNotice;

juce::String noticeFor(const SettingsFile& file)
{
    const auto path = file.getFile().getFullPathName();
    switch (file.getOpening())
    {
        case SettingsFile::Opening::setAside:
            return "The settings file " + path + " could not be read, so " + juce::String(product::name)
                   + " uses its default settings. The damaged file was kept as "
                   + file.getSetAsideFile().getFullPathName() + ".";
        case SettingsFile::Opening::inMemoryOnly:
            return "The settings file " + path + " could not be read and was left as it is, so "
                   + juce::String(product::name) + " uses its default settings and will not save them.";
        case SettingsFile::Opening::noFile:
        case SettingsFile::Opening::read:
        default:
            return {};
    }
}
} // namespace

const juce::String GlobalSettings::noticeTitle { "Settings not loaded" };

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

std::unique_ptr<SettingsFile> GlobalSettings::createSharedSettingsFile()
{
    // The explicit path: JUCE's own Linux default would be ~/<folder name>, not the data folder.
    auto file = std::make_unique<SettingsFile>(getSettingsFile(), millisecondsBeforeSaving);
    addNoticeFor(*file);
    return file;
}

juce::File GlobalSettings::getSettingsFile()
{
    return product::dataFolderPath().getChildFile(juce::String(product::name) + ".settings");
}

SettingsFile* GlobalSettings::getSharedSettingsFile()
{
    return sharedSettingsFile.get();
}

int GlobalSettings::getNumUsers()
{
    return settingsFileUsers.load();
}

void GlobalSettings::addNoticeFor(const SettingsFile& file)
{
    const auto notice = noticeFor(file);
    if (notice.isEmpty())
        return;
    pendingNotice = pendingNotice.isEmpty() ? notice : pendingNotice + "\n\n" + notice;
}

juce::String GlobalSettings::takeNotice()
{
    return std::exchange(pendingNotice, juce::String());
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
