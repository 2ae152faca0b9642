#include "frame/MultiValueTree.h"

#include <utility>

MultiValueTree::MultiValueTree (const juce::Array<juce::ValueTree>& sources, const juce::Identifier& childType)
{
    for (const auto& source : sources)
    {
        // An invalid source has no children, so it yields an invalid (missing) entry.
        const auto child = source.getChildWithName (childType);
        allTreesPresent = allTreesPresent && child.isValid();
        addTree (child);
    }
}

MultiValueTree::MultiValueTree (const juce::Array<juce::ValueTree>& sources, int childIndex)
{
    for (const auto& source : sources)
    {
        // getChild answers an invalid tree for a negative or too large index.
        const auto child = source.getChild (childIndex);
        allTreesPresent = allTreesPresent && child.isValid();
        addTree (child);
    }
}

MultiValueTree::MultiValueTree (const juce::Array<juce::ValueTree>& sources, Parents)
{
    for (const auto& source : sources)
    {
        const auto parent = source.getParent();
        allTreesPresent = allTreesPresent && parent.isValid();
        addTree (parent);
    }
}

MultiValueTree::MultiValueTree (const MultiValueTree& other) : juce::ValueTree::Listener()
{
    *this = other;
}

MultiValueTree& MultiValueTree::operator= (const MultiValueTree& other)
{
    if (this == &other)
        return *this;

    clear();

    for (const auto* tree : other.trees)
        addTree (*tree);

    allTreesPresent = other.allTreesPresent;
    mixedCache = other.mixedCache;
    return *this;
}

MultiValueTree::~MultiValueTree()
{
    for (auto* tree : trees)
        tree->removeListener (this);
}

void MultiValueTree::addTree (const juce::ValueTree& tree)
{
    auto* entry = trees.add (new juce::ValueTree (tree));

    if (entry->isValid())
        entry->addListener (this);

    mixedCache.clear();
}

void MultiValueTree::clear()
{
    for (auto* tree : trees)
        tree->removeListener (this);

    trees.clear();
    mixedCache.clear();
}

juce::ValueTree MultiValueTree::getTree (int index) const
{
    if (const auto* tree = trees[index])
        return *tree;

    return {};
}

juce::Array<juce::ValueTree> MultiValueTree::getTrees() const
{
    juce::Array<juce::ValueTree> result;

    for (const auto* tree : trees)
        result.add (*tree);

    return result;
}

bool MultiValueTree::isMixed (const juce::Identifier& property) const
{
    if (! allTreesPresent)
        return true;

    if (trees.isEmpty())
        return false;

    // A node that lacks the property (or a missing entry) reads as a void value.
    const auto& first = trees.getUnchecked (0)->getProperty (property);

    for (int i = 1; i < trees.size(); ++i)
        if (trees.getUnchecked (i)->getProperty (property) != first)
            return true;

    return false;
}

juce::var MultiValueTree::getProperty (const juce::Identifier& property, bool& mixed)
{
    if (trees.isEmpty())
        return {};

    if (const auto cached = mixedCache.find (property); cached != mixedCache.end())
        mixed = cached->second;
    else
        mixed = mixedCache[property] = isMixed (property);

    return trees.getUnchecked (0)->getProperty (property);
}

juce::Identifier MultiValueTree::getType (bool& mixed) const
{
    if (trees.isEmpty())
    {
        mixed = true;
        return {};
    }

    // A missing entry's type is the empty identifier.
    const auto firstType = trees.getUnchecked (0)->getType();

    for (int i = 1; i < trees.size(); ++i)
    {
        if (trees.getUnchecked (i)->getType() != firstType)
        {
            mixed = true;
            return firstType;
        }
    }

    mixed = ! allTreesPresent;
    return firstType;
}

void MultiValueTree::setProperty (const juce::Identifier& property,
                                  const juce::var& value,
                                  juce::UndoManager* undoManager)
{
    if (! allTreesPresent)
        listeners.call ([&] (Listener& l) { l.multiValueTreePropertyWillChange (*this, property); });

    bool anyDiffered = false;
    juce::ValueTree firstExisting;

    for (int i = 0; i < trees.size(); ++i)
    {
        // A listener told of the change may edit this object's entries; re-check on each pass.
        auto* entry = trees[i];

        if (entry == nullptr || ! entry->isValid())
            continue;

        if (! firstExisting.isValid())
            firstExisting = *entry;

        anyDiffered = anyDiffered || entry->getProperty (property) != value;

        // The write's own echo is ignored here (the listeners are told once, below), but the
        // undo manager's later undo and redo of it reach the change handler like any other edit.
        auto target = *entry;
        const auto previousEntry = std::exchange (entryBeingWritten, target);
        const auto previousProperty = std::exchange (propertyBeingWritten, property);
        target.setProperty (property, value, undoManager);
        entryBeingWritten = previousEntry;
        propertyBeingWritten = previousProperty;
    }

    if (! anyDiffered)
        return;

    mixedCache[property] = false;
    listeners.call ([&] (Listener& l) { l.multiValueTreePropertyChanged (*this, firstExisting, property); });
}

void MultiValueTree::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    if (entryBeingWritten.isValid() && property == propertyBeingWritten && node == entryBeingWritten)
        return;

    const bool nowMixed = isMixed (property);
    bool onlyMixedListeners = false;

    if (const auto cached = mixedCache.find (property); cached != mixedCache.end())
    {
        onlyMixedListeners = cached->second && nowMixed;
        cached->second = nowMixed;
    }
    else
    {
        mixedCache[property] = nowMixed;
    }

    notifyPropertyChanged (node, property, onlyMixedListeners);
}

void MultiValueTree::notifyPropertyChanged (juce::ValueTree& node,
                                            const juce::Identifier& property,
                                            bool onlyMixedListeners)
{
    // Through the ListenerList in both cases, so a listener may unregister itself when called.
    listeners.call (
        [&] (Listener& l)
        {
            if (! onlyMixedListeners || l.wantsChangesWhileMixed())
                l.multiValueTreePropertyChanged (*this, node, property);
        });
}

void MultiValueTree::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    listeners.call ([&] (Listener& l) { l.multiValueTreeChildAdded (*this, parent, child); });
}

void MultiValueTree::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    listeners.call ([&] (Listener& l) { l.multiValueTreeChildRemoved (*this, parent, child); });
}
