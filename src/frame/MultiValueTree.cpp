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

MultiValueTree::MultiValueTree (const MultiValueTree& other)
{
    *this = other;
}

MultiValueTree& MultiValueTree::operator= (const MultiValueTree& other)
{
    if (this == &other)
        return *this;

    clear();

    for (const auto* entry : other.trees)
        addTree (entry->tree);

    allTreesPresent = other.allTreesPresent;
    mixedCache = other.mixedCache;
    return *this;
}

MultiValueTree::~MultiValueTree() = default;

MultiValueTree::Entry::Entry (MultiValueTree& ownerToTell, const juce::ValueTree& treeToFollow, int indexInOwner)
    : owner (ownerToTell), tree (treeToFollow), index (indexInOwner)
{
    if (tree.isValid())
        tree.addListener (this);
}

MultiValueTree::Entry::~Entry()
{
    tree.removeListener (this);
}

void MultiValueTree::Entry::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    owner.propertyChanged (index, node, property);
}

void MultiValueTree::Entry::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    auto& multi = owner;
    multi.listeners.call ([&] (MultiValueTree::Listener& l) { l.multiValueTreeChildAdded (multi, parent, child); });
}

void MultiValueTree::Entry::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    auto& multi = owner;
    multi.listeners.call ([&] (MultiValueTree::Listener& l) { l.multiValueTreeChildRemoved (multi, parent, child); });
}

void MultiValueTree::addTree (const juce::ValueTree& tree)
{
    trees.add (new Entry (*this, tree, trees.size()));
    mixedCache.clear();
}

void MultiValueTree::clear()
{
    trees.clear();
    mixedCache.clear();
}

juce::ValueTree MultiValueTree::getTree (int index) const
{
    if (const auto* entry = trees[index])
        return entry->tree;

    return {};
}

juce::Array<juce::ValueTree> MultiValueTree::getTrees() const
{
    juce::Array<juce::ValueTree> result;
    result.ensureStorageAllocated (trees.size());

    for (const auto* entry : trees)
        result.add (entry->tree);

    return result;
}

const juce::var& MultiValueTree::valueAt (int index, const juce::Identifier& property) const
{
    // A node that lacks the property (or a missing entry) reads as a void value.
    return trees.getUnchecked (index)->tree.getProperty (property);
}

MultiValueTree::Mixed MultiValueTree::findMixed (const juce::Identifier& property, int index) const
{
    if (! allTreesPresent)
        return { true, -1, -1 };

    if (trees.isEmpty())
        return {};

    const auto& value = valueAt (index, property);

    for (int k = nextIndex (index); k != index; k = nextIndex (k))
        if (valueAt (k, property) != value)
            return { true, index, k };

    return {};
}

MultiValueTree::Mixed MultiValueTree::updatedMixed (const Mixed& before, const juce::Identifier& property, int index) const
{
    if (! allTreesPresent)
        return { true, -1, -1 };

    if (before.mixed)
    {
        // Two entries that still disagree settle it; otherwise look again, starting beside the
        // entry that changed, where the next disagreement usually is.
        if (before.first >= 0 && before.second >= 0
            && valueAt (before.first, property) != valueAt (before.second, property))
            return before;

        return findMixed (property, index);
    }

    // All entries agreed, and only this entry's node changed (as did the entries that hold the
    // same node): the first entry of another node still holds the value they agreed on.
    const auto& node = trees.getUnchecked (index)->tree;

    for (int k = nextIndex (index); k != index; k = nextIndex (k))
    {
        if (trees.getUnchecked (k)->tree == node)
            continue;

        if (valueAt (k, property) != valueAt (index, property))
            return { true, index, k };

        return {};
    }

    return {};
}

juce::var MultiValueTree::getProperty (const juce::Identifier& property, bool& mixed)
{
    if (trees.isEmpty())
        return {};

    auto cached = mixedCache.find (property);

    if (cached == mixedCache.end())
        cached = mixedCache.emplace (property, findMixed (property, 0)).first;

    mixed = cached->second.mixed;
    return valueAt (0, property);
}

juce::Identifier MultiValueTree::getType (bool& mixed) const
{
    if (trees.isEmpty())
    {
        mixed = true;
        return {};
    }

    // A missing entry's type is the empty identifier.
    const auto firstType = trees.getUnchecked (0)->tree.getType();

    for (int i = 1; i < trees.size(); ++i)
    {
        if (trees.getUnchecked (i)->tree.getType() != firstType)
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

        if (entry == nullptr || ! entry->tree.isValid())
            continue;

        if (! firstExisting.isValid())
            firstExisting = entry->tree;

        anyDiffered = anyDiffered || entry->tree.getProperty (property) != value;

        // The write's own echo is ignored here (the listeners are told once, below), but the
        // undo manager's later undo and redo of it reach the change handler like any other edit.
        auto target = entry->tree;
        const auto previousEntry = std::exchange (entryBeingWritten, target);
        const auto previousProperty = std::exchange (propertyBeingWritten, property);
        target.setProperty (property, value, undoManager);
        entryBeingWritten = previousEntry;
        propertyBeingWritten = previousProperty;
    }

    if (! anyDiffered)
        return;

    mixedCache[property] = Mixed {};
    listeners.call ([&] (Listener& l) { l.multiValueTreePropertyChanged (*this, firstExisting, property); });
}

void MultiValueTree::propertyChanged (int index, juce::ValueTree& node, const juce::Identifier& property)
{
    if (entryBeingWritten.isValid() && property == propertyBeingWritten && node == entryBeingWritten)
        return;

    bool onlyMixedListeners = false;

    if (const auto cached = mixedCache.find (property); cached != mixedCache.end())
    {
        // A change below an entry leaves the entries' own values, and so the memo, as they were.
        const auto now = node == trees.getUnchecked (index)->tree ? updatedMixed (cached->second, property, index)
                                                                  : cached->second;
        onlyMixedListeners = cached->second.mixed && now.mixed;
        cached->second = now;
    }
    else
    {
        mixedCache.emplace (property, findMixed (property, 0));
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
