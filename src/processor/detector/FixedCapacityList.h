#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** A list whose storage is made once by `prepare` and never grows: `push` on a full list drops
    the item and counts it. The audio thread fills such lists block by block without allocating.

    Threads: `prepare` where allocation is allowed (prepare of the owner, message thread or while
    audio is stopped); everything else on the thread that owns the list, no allocation.
*/
template <typename Item>
class FixedCapacityList
{
public:
    /** Makes room for exactly `capacity` items (at least 1) and empties the list. Allocates. */
    void prepare (int capacity)
    {
        storage.assign (static_cast<size_t> (capacity > 1 ? capacity : 1), Item {});
        count = 0;
    }

    /** Empties the list; the storage and the dropped count stay. */
    void clear() noexcept { count = 0; }

    /** Appends a copy; on a full list drops it, counts it and returns false. */
    bool push (const Item& item) noexcept
    {
        if (count >= static_cast<int> (storage.size()))
        {
            ++droppedCount;
            return false;
        }

        storage[static_cast<size_t> (count++)] = item;
        return true;
    }

    /** Appends, or on a full list replaces the last item (which then counts as dropped): for a
        closing entry that must always be there. */
    void pushClosing (const Item& item) noexcept
    {
        if (! push (item))
            storage[static_cast<size_t> (count - 1)] = item;
    }

    int size() const noexcept { return count; }
    int capacity() const noexcept { return static_cast<int> (storage.size()); }
    bool isEmpty() const noexcept { return count == 0; }

    const Item& operator[] (int index) const noexcept { return storage[static_cast<size_t> (index)]; }
    const Item* begin() const noexcept { return storage.data(); }
    const Item* end() const noexcept { return storage.data() + count; }
    const Item* data() const noexcept { return storage.data(); }

    /** Items refused since construction because the list was full; for tests and diagnostics. */
    std::int64_t getDroppedCount() const noexcept { return droppedCount; }

private:
    std::vector<Item> storage;
    int count = 0;
    std::int64_t droppedCount = 0;
};
