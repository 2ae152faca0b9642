#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer brings its own malloc and free, which an interposed pair would bypass; its
// allocator calls hooks installed here instead, for operator new and delete too. Declared as
// the runtime exports it (GCC installs no sanitizer headers).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onAllocate) (const volatile void*, std::size_t),
                                                          void (*onFree) (const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size (const volatile void* p);
#else
#include <malloc.h>

// glibc's own entry points, which the interposed functions forward to.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}
#endif

namespace
{
// Plain zero-initialised thread-locals of the executable: static TLS, so reading them never
// allocates (which would recurse into malloc).
thread_local bool armed = false;
thread_local long count = 0;
thread_local long long netBytes = 0;
thread_local long long peakNetBytes = 0;

inline void note() noexcept
{
    if (armed)
        ++count;
}

/** Adds (or, negative, takes away) a block's size while armed. */
inline void noteBytes (long long bytes) noexcept
{
    if (armed)
    {
        netBytes += bytes;
        peakNetBytes = netBytes > peakNetBytes ? netBytes : peakNetBytes;
    }
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
namespace
{
void onAllocate (const volatile void*, std::size_t size)
{
    note();
    noteBytes (static_cast<long long> (size));
}

void onFree (const volatile void* p)
{
    note();
    if (armed)
        noteBytes (-static_cast<long long> (__sanitizer_get_allocated_size (p)));
}
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocate, onFree);
} // namespace
#else
namespace
{
/** The usable size of a block (what it really holds of the heap); 0 for none. */
inline long long sizeOf (void* p) noexcept
{
    return p != nullptr ? static_cast<long long> (malloc_usable_size (p)) : 0;
}

inline void* noteAllocated (void* p) noexcept
{
    note();
    if (armed)
        noteBytes (sizeOf (p));
    return p;
}
} // namespace

extern "C"
{
    void* malloc (std::size_t n) { return noteAllocated (__libc_malloc (n)); }

    void* calloc (std::size_t n, std::size_t size) { return noteAllocated (__libc_calloc (n, size)); }

    void* realloc (void* p, std::size_t n)
    {
        note();
        const long long before = armed ? sizeOf (p) : 0;
        void* result = __libc_realloc (p, n);
        // A failed reallocation keeps the old block; realloc (p, 0) frees it.
        if (result != nullptr)
            noteBytes (sizeOf (result) - before);
        else if (n == 0)
            noteBytes (-before);
        return result;
    }

    void* memalign (std::size_t alignment, std::size_t n)
    {
        return noteAllocated (__libc_memalign (alignment, n));
    }

    void* aligned_alloc (std::size_t alignment, std::size_t n)
    {
        return noteAllocated (__libc_memalign (alignment, n));
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t n)
    {
        void* p = noteAllocated (__libc_memalign (alignment, n));
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }

    void free (void* p)
    {
        if (p != nullptr)
        {
            note();
            if (armed)
                noteBytes (-sizeOf (p));
        }
        __libc_free (p);
    }
}
#endif

ScopedAllocationCounter::ScopedAllocationCounter()
    : startCount (count), startBytes (netBytes), outerPeakBytes (peakNetBytes), wasArmed (armed)
{
    armed = true;
    peakNetBytes = netBytes;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    armed = wasArmed;
    // An enclosing scope's peak is the higher of its own before this scope and this scope's.
    peakNetBytes = outerPeakBytes > peakNetBytes ? outerPeakBytes : peakNetBytes;
}

long ScopedAllocationCounter::getCount() const noexcept
{
    return count - startCount;
}

long long ScopedAllocationCounter::getNetBytes() const noexcept
{
    return netBytes - startBytes;
}

long long ScopedAllocationCounter::getPeakBytes() const noexcept
{
    return peakNetBytes - startBytes;
}
