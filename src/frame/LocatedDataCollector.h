#pragma once

#include <algorithm>
#include <atomic>
#include <vector>

namespace plvq
{
/** A ring of time-stamped display records: written by the audio thread, read by the processor's
    timer on the message thread, without a lock.

    The writer adds records in time order and moves the ring's first valid slot forward as
    records expire (advance). The reader clears the new-data flag and copies the records it
    wants; a record the writer overwrites during the copy may reach one copy torn, and the next
    publish replaces it (the ring indices themselves are atomic, so the reader never walks past
    the slots the writer has finished).

    T is trivially copyable and has `double getEndTime() const`: the time until which the record
    counts as active. Times are seconds on the processor's running clock.

    Threads: construction, setCapacity and setTimeSpan while audio is stopped; add and advance on
    the writing thread; collectRecent and the flag on the reading thread.
*/
template <typename T>
class LocatedDataCollector
{
public:
    /** 512 zeroed slots, time span 5.0 s, empty. */
    LocatedDataCollector() : records (512) {}
    virtual ~LocatedDataCollector() = default;

    /** Resizes the ring (new slots zero, existing slots kept) and restarts writing at slot 0;
        the last written slot is left as it was. A capacity below 1 counts as 1. */
    void setCapacity (int newCapacity)
    {
        newCapacity = std::max (1, newCapacity);
        records.resize ((size_t) newCapacity);
        capacity = newCapacity;
        write.store (0);
        first.store (0);
    }

    void setTimeSpan (double seconds) noexcept { timeSpan = seconds; }
    double getTimeSpan() const noexcept { return timeSpan; }
    int getCapacity() const noexcept { return capacity; }

    /** The writer: the record takes the slot at the write index, which then advances (to 0 at
        the capacity). Older records are overwritten whether or not they were read. */
    void add (const T& record) noexcept
    {
        const int slot = write.load (std::memory_order_relaxed);
        records[(size_t) slot] = record;
        last.store (slot, std::memory_order_release);
        write.store (slot + 1 < capacity ? slot + 1 : 0, std::memory_order_release);
        newData.store (true, std::memory_order_release);
    }

    /** The writer, at the end of a block: moves the first valid slot past the records that ended
        more than the time span before now; sets the new-data flag when it moved (or when every
        record has expired). */
    void advance (double now) noexcept
    {
        currentTime.store (now, std::memory_order_release);
        int slot = first.load (std::memory_order_relaxed);
        if (findFirstAfter (now - timeSpan, slot))
        {
            first.store (slot, std::memory_order_release);
            newData.store (true, std::memory_order_release);
        }
    }

    /** From slot on, the first record whose end time reaches t, assuming end times do not
        decrease from slot to the last record. Returns false (slot unchanged) when the record at
        slot already reaches t or nothing was written; otherwise moves slot to that record, or to
        the write index when every record ends before t, and returns true. */
    bool findFirstAfter (double t, int& slot) const noexcept
    {
        const int lastSlot = last.load (std::memory_order_acquire);
        if (lastSlot < 0 || records[(size_t) slot].getEndTime() >= t)
            return false;

        if (records[(size_t) lastSlot].getEndTime() < t)
        {
            slot = write.load (std::memory_order_acquire);
            return true;
        }

        int lo = slot;
        int hi = lastSlot < slot ? lastSlot + capacity : lastSlot;
        while (lo + 1 < hi)
        {
            const int mid = (lo + hi) / 2;
            if (records[(size_t) (mid % capacity)].getEndTime() >= t)
                hi = mid;
            else
                lo = mid;
        }
        slot = hi % capacity;
        return true;
    }

    /** The writer, for records with kind, level and elapsed fields (the detector's): walks back
        from the last record to the one at `time` and gives it the new values. Nothing changes
        when no record was written, or the walk meets an earlier record or the first slot first;
        so a rewrite passes only records of the same or a later time. */
    void rewrite (double time, int kind, float level, float elapsedSeconds) noexcept
    {
        int slot = last.load (std::memory_order_relaxed);
        if (slot < 0)
            return;
        const int firstSlot = first.load (std::memory_order_relaxed);
        while (records[(size_t) slot].time != time)
        {
            if (records[(size_t) slot].time < time || slot == firstSlot)
                return;
            slot = slot > 0 ? slot - 1 : capacity - 1;
        }
        auto& record = records[(size_t) slot];
        record.kind = kind;
        record.level = level;
        record.elapsedSeconds = elapsedSeconds;
        newData.store (true, std::memory_order_release);
    }

    /** The reader: true when records were added or expired since the flag was last cleared. */
    bool hasNewData() const noexcept { return newData.load (std::memory_order_acquire); }
    /** Asks for a publish at the next tick without a new record (the displayed range changed). */
    void markNewData() noexcept { newData.store (true, std::memory_order_release); }
    /** The reader clears the flag before it reads, so a write during the read sets it again. */
    void clearNewData() noexcept { newData.store (false, std::memory_order_release); }

    /** The reader: fills out (cleared first, its storage kept) with the records whose end time
        lies within the time span before the writer's current time and that are not later than
        it, oldest first. The first slot is not changed. */
    void collectRecent (std::vector<T>& out) const
    {
        out.clear();
        const int lastSlot = last.load (std::memory_order_acquire);
        const int writeSlot = write.load (std::memory_order_acquire);
        const double now = currentTime.load (std::memory_order_acquire);
        const double t = now - timeSpan;

        int slot = first.load (std::memory_order_acquire);
        if (lastSlot < 0 || records[(size_t) slot].getEndTime() >= t)
        {
            // start at first
        }
        else if (records[(size_t) lastSlot].getEndTime() < t)
        {
            slot = writeSlot;
        }
        else
        {
            findFirstAfter (t, slot);
        }

        if (slot == writeSlot || records[(size_t) slot].getEndTime() > now)
            return;

        for (;;)
        {
            out.push_back (records[(size_t) slot]);
            slot = slot + 1 < capacity ? slot + 1 : 0;
            if (slot == writeSlot || records[(size_t) slot].getEndTime() > now)
                break;
        }
    }

    /** The reader: fills out (cleared first, its storage kept) with the records from the first
        one whose end time reaches t up to the writer's current time, oldest first, in ring order
        from there to the write slot. The first slot is not changed. */
    void collectActiveFrom (double t, std::vector<T>& out) const
    {
        out.clear();
        const int writeSlot = write.load (std::memory_order_acquire);
        const double now = currentTime.load (std::memory_order_acquire);
        int slot = first.load (std::memory_order_acquire);
        findFirstAfter (t, slot);
        while (slot != writeSlot && records[(size_t) slot].time <= now)
        {
            out.push_back (records[(size_t) slot]);
            slot = slot + 1 < capacity ? slot + 1 : 0;
        }
    }

    int getLastSlot() const noexcept { return last.load(); }
    int getWriteSlot() const noexcept { return write.load(); }
    int getFirstSlot() const noexcept { return first.load(); }
    double getCurrentTime() const noexcept { return currentTime.load(); }

private:
    std::vector<T> records;
    double timeSpan = 5.0;
    int capacity = 512;
    std::atomic<double> currentTime { 0.0 };
    std::atomic<int> last { -1 };
    std::atomic<int> write { 0 };
    std::atomic<int> first { 0 };
    std::atomic<bool> newData { false };
};
} // namespace plvq
