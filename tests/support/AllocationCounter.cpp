#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer brings its own malloc and free, which an interposed pair would bypass; its
// allocator calls hooks installed here instead, for operator new and delete too. Declared as
// the runtime exports it (GCC installs no sanitizer headers).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onAllocate) (const volatile void*, std::size_t),
                                                          void (*onFree) (const volatile void*));
#else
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

inline void note() noexcept
{
    if (armed)
        ++count;
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
namespace
{
void onAllocate (const volatile void*, std::size_t) { note(); }
void onFree (const volatile void*) { note(); }
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocate, onFree);
} // namespace
#else
extern "C"
{
    void* malloc (std::size_t n)
    {
        note();
        return __libc_malloc (n);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        note();
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, std::size_t n)
    {
        note();
        return __libc_realloc (p, n);
    }

    void* memalign (std::size_t alignment, std::size_t n)
    {
        note();
        return __libc_memalign (alignment, n);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t n)
    {
        note();
        return __libc_memalign (alignment, n);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t n)
    {
        note();
        void* p = __libc_memalign (alignment, n);
        if (p == nullptr)
            return ENOMEM;
        *result = p;
        return 0;
    }

    void free (void* p)
    {
        if (p != nullptr)
            note();
        __libc_free (p);
    }
}
#endif

ScopedAllocationCounter::ScopedAllocationCounter() : startCount (count), wasArmed (armed)
{
    armed = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    armed = wasArmed;
}

long ScopedAllocationCounter::getCount() const noexcept
{
    return count - startCount;
}
