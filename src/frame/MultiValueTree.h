#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>

/** Several nodes of the data tree seen as one, for editing several selected things at once.

    Reads a property and tells whether the nodes disagree ("mixed"), writes a property into all
    of them at once (with undo), and forwards changes in any of them to its own listeners,
    holding back changes that leave a property mixed from listeners that do not want them.
    A node that a selected thing lacks is kept as a missing entry (an invalid tree), so the
    entries stay aligned with the selection.

    Whether a property is mixed is kept as a memo that each change brings up to date from the
    entry it came through, at a cost that does not grow with the number of entries in the usual
    cases (an undo restoring thousands of selected layers one write at a time, a write into each
    layer in turn), instead of comparing all entries again on every change.

    Message thread only, like every edit of the data tree; listeners are called synchronously
    from the tree write that caused the change. */
class MultiValueTree
{
public:
    /** Told of changes in any of the nodes (or below them). */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void multiValueTreePropertyChanged (MultiValueTree& source,
                                                    juce::ValueTree& node,
                                                    const juce::Identifier& property) = 0;
        virtual void multiValueTreeChildAdded (MultiValueTree& source,
                                               juce::ValueTree& parent,
                                               juce::ValueTree& child) = 0;
        virtual void multiValueTreeChildRemoved (MultiValueTree& source,
                                                 juce::ValueTree& parent,
                                                 juce::ValueTree& child) = 0;

        /** Called before setProperty writes while some entry is missing; a listener may create
            the missing nodes in the data tree (this object's entries are not re-collected). */
        virtual void multiValueTreePropertyWillChange (MultiValueTree&, const juce::Identifier&) {}

        /** True to be told also of changes that leave a property mixed. */
        virtual bool wantsChangesWhileMixed() { return false; }
    };

    /** Tag selecting the constructor that takes each source's parent. */
    struct Parents
    {
    };

    /** No entries, every tree present. */
    MultiValueTree() = default;

    /** One entry per source: its first child of childType, or missing. */
    MultiValueTree (const juce::Array<juce::ValueTree>& sources, const juce::Identifier& childType);

    /** One entry per source: its child at childIndex, or missing when out of range. */
    MultiValueTree (const juce::Array<juce::ValueTree>& sources, int childIndex);

    /** One entry per source: its parent, or missing. */
    MultiValueTree (const juce::Array<juce::ValueTree>& sources, Parents);

    /** Same entries, mixed memo and presence as other, without its listeners. */
    MultiValueTree (const MultiValueTree& other);

    /** Takes other's entries, mixed memo and presence; keeps this object's own listeners. */
    MultiValueTree& operator= (const MultiValueTree& other);

    /** Stops listening to the nodes; tells the listeners nothing. */
    ~MultiValueTree();

    /** Appends an entry (listening to it if it exists) and forgets the mixed memo. */
    void addTree (const juce::ValueTree& tree);

    /** Removes every entry and forgets the mixed memo; keeps the listeners. */
    void clear();

    int getNumTrees() const { return trees.size(); }

    /** The entry at index (an invalid tree when missing or out of range). */
    juce::ValueTree getTree (int index) const;

    /** Every entry in order, missing ones included, for deriving a further MultiValueTree. */
    juce::Array<juce::ValueTree> getTrees() const;

    /** False when some entry was made from a missing node. */
    bool areAllTreesPresent() const { return allTreesPresent; }

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    /** The first entry's value; mixed tells whether the entries disagree. With no entries:
        a void value, and mixed is left as the caller set it. */
    juce::var getProperty (const juce::Identifier& property, bool& mixed);

    /** The first entry's type; mixed when the types differ or an entry is missing. With no
        entries: an empty identifier, mixed. */
    juce::Identifier getType (bool& mixed) const;

    /** Writes value into every existing entry through undoManager; listeners are told once,
        and only when some value changed. */
    void setProperty (const juce::Identifier& property, const juce::var& value, juce::UndoManager* undoManager);

private:
    /** One entry's handle, listening for this object: a change tells which entry it came through. */
    struct Entry : juce::ValueTree::Listener
    {
        Entry (MultiValueTree& owner, const juce::ValueTree& tree, int index);
        ~Entry() override;

        void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;

        MultiValueTree& owner;
        juce::ValueTree tree;
        const int index;
    };

    /** Whether the entries disagree on a property; while they do, two entries that hold different
        values (-1 when none is known, as with a missing entry). */
    struct Mixed
    {
        bool mixed = false;
        int first = -1;
        int second = -1;
    };

    const juce::var& valueAt (int index, const juce::Identifier& property) const;
    int nextIndex (int index) const { return index + 1 < trees.size() ? index + 1 : 0; }
    /** Compares every entry with the one at index, starting beside it. */
    Mixed findMixed (const juce::Identifier& property, int index) const;
    /** The memo after the property of the node of entry index changed. */
    Mixed updatedMixed (const Mixed& before, const juce::Identifier& property, int index) const;

    void propertyChanged (int index, juce::ValueTree& node, const juce::Identifier& property);
    void notifyPropertyChanged (juce::ValueTree& node, const juce::Identifier& property, bool onlyMixedListeners);

    juce::ListenerList<Listener> listeners;

    // Each handle carries its own listener registration, so entries must never move: they are
    // owned one by one rather than held by value in a growing array.
    juce::OwnedArray<Entry> trees;

    std::map<juce::Identifier, Mixed> mixedCache;
    bool allTreesPresent = true;

    // The entry and property that setProperty is writing, whose echo the change handler ignores.
    // A plain handle (no listener of its own), so it stays safe if a listener clears the entries.
    juce::ValueTree entryBeingWritten;
    juce::Identifier propertyBeingWritten;
};
