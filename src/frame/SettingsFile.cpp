#include "frame/SettingsFile.h"

#include "frame/FileReplacement.h"
#include "frame/XmlFileReader.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace plvq
{
namespace
{
// The names juce::PropertiesFile uses, so either program reads the other's files.
const char* const fileTag = "PROPERTIES";
const char* const valueTag = "VALUE";
const char* const nameAttribute = "name";
const char* const valueAttribute = "val";

/** False when a value written as text looks like XML the reader would refuse: JUCE's
    PropertySet::getXmlValue parses such a text, recursing once per nesting level (JUCE's
    Standalone keeps its audio set-up that way). */
bool valuesAreSafe(const juce::XmlElement& root)
{
    for (const auto* entry : root.getChildWithTagNameIterator(valueTag))
    {
        const auto text = entry->getStringAttribute(valueAttribute).trimStart();
        if (text.startsWithChar('<') && XmlFileReader::parse(text) == nullptr)
            return false;
    }
    return true;
}

/** Moves from to to unless something is at to already; a plain rename would replace it. */
bool renameWithoutReplacing(const juce::File& from, const juce::File& to)
{
    const auto* source = from.getFullPathName().toRawUTF8();
    const auto* target = to.getFullPathName().toRawUTF8();
#if JUCE_LINUX
    if (::renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // A file system without that flag: a second link fails where a name exists.
    if (::link(source, target) != 0)
        return false;
    if (::unlink(source) != 0)
    {
        ::unlink(target);
        return false;
    }
    return true;
}
} // namespace

SettingsFile::SettingsFile(const juce::File& fileToUse, int millisecondsBeforeSaving)
    : juce::PropertySet(false), file(fileToUse), saveDelayMs(millisecondsBeforeSaving)
{
    open();
}

SettingsFile::~SettingsFile()
{
    saveIfNeeded();
}

juce::File SettingsFile::setAsideFileFor(const juce::File& settings)
{
    return settings.getSiblingFile(settings.getFileName() + ".damaged");
}

void SettingsFile::open()
{
    XmlFileReader::Status status = XmlFileReader::Status::missing;
    const auto root = XmlFileReader::read(file, maxFileBytes, &status);

    switch (status)
    {
        case XmlFileReader::Status::missing:
            opening = Opening::noFile;
            return;
        case XmlFileReader::Status::read:
            if (root != nullptr && root->hasTagName(fileTag) && valuesAreSafe(*root))
            {
                readValues(*root);
                opening = Opening::read;
                return;
            }
            break;
        case XmlFileReader::Status::tooLarge:
        case XmlFileReader::Status::refused:
            break;
        case XmlFileReader::Status::unreadable:
        default:
            // A folder, FIFO or device, or a file this user may not read: not ours to move.
            opening = Opening::inMemoryOnly;
            writable = false;
            return;
    }

    // The damaged file is kept for the user under another name; a few tries in case another
    // program takes a name between the look and the move.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const auto preferred = setAsideFileFor(file);
        const auto target = preferred.exists() ? preferred.getNonexistentSibling(true) : preferred;
        if (renameWithoutReplacing(file, target))
        {
            setAsideFile = target;
            opening = Opening::setAside;
            return;
        }
        if (errno != EEXIST)
            break;
    }

    opening = Opening::inMemoryOnly;
    writable = false;
}

void SettingsFile::readValues(const juce::XmlElement& root)
{
    auto& values = getAllProperties();
    for (const auto* entry : root.getChildWithTagNameIterator(valueTag))
    {
        const auto name = entry->getStringAttribute(nameAttribute);
        if (name.isEmpty())
            continue;

        // juce::PropertiesFile keeps a value that looks like XML as a child element.
        const auto* inner = entry->getFirstChildElement();
        values.set(name, inner != nullptr ? inner->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                          : entry->getStringAttribute(valueAttribute));
    }
}

bool SettingsFile::needsToBeSaved() const
{
    const juce::ScopedLock scopedLock(getLock());
    return needsWriting;
}

bool SettingsFile::saveIfNeeded()
{
    const juce::ScopedLock scopedLock(getLock());
    return ! needsWriting || save();
}

bool SettingsFile::save()
{
    const juce::ScopedLock scopedLock(getLock());
    stopTimer();

    if (! writable || file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    juce::XmlElement root(fileTag);
    const auto& values = getAllProperties();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* entry = root.createNewChildElement(valueTag);
        entry->setAttribute(nameAttribute, values.getAllKeys()[i]);
        entry->setAttribute(valueAttribute, values.getAllValues()[i]);
    }

    const auto text = root.toString();
    if (! replaceFileAtomically(file, text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return false;

    needsWriting = false;
    return true;
}

void SettingsFile::propertyChanged()
{
    sendChangeMessage();
    needsWriting = true;

    if (saveDelayMs > 0)
        startTimer(saveDelayMs);
    else
        saveIfNeeded();
}

void SettingsFile::timerCallback()
{
    saveIfNeeded();
}
} // namespace plvq
