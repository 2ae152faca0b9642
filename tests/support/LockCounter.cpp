#include "support/LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <ctime>

namespace
{
// Plain zero-initialised thread-locals of the executable: static TLS, so reading them never
// allocates or locks.
thread_local bool armed = false;
thread_local long count = 0;

inline void note() noexcept
{
    if (armed)
        ++count;
}

/** The next definition of an interposed function (the C library's, or a sanitizer's), looked up
    once; a missing one ends the test binary, since no test could trust the count without it. */
template <typename Function>
Function next (std::atomic<Function>& cached, const char* name) noexcept
{
    auto function = cached.load (std::memory_order_relaxed);
    if (function == nullptr)
    {
        function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        if (function == nullptr)
            std::abort();
        cached.store (function, std::memory_order_relaxed);
    }
    return function;
}

#define THUDRA3_FORWARD(name, Result, params, args)                      \
    Result name params                                                  \
    {                                                                   \
        static std::atomic<Result (*) params> real { nullptr };         \
        note();                                                         \
        return next (real, #name) args;                                 \
    }
} // namespace

extern "C"
{
    THUDRA3_FORWARD (pthread_mutex_lock, int, (pthread_mutex_t * m), (m))
    THUDRA3_FORWARD (pthread_mutex_trylock, int, (pthread_mutex_t * m), (m))
    THUDRA3_FORWARD (pthread_mutex_timedlock, int, (pthread_mutex_t * m, const struct timespec* t), (m, t))
    THUDRA3_FORWARD (pthread_mutex_clocklock, int, (pthread_mutex_t * m, clockid_t c, const struct timespec* t),
                     (m, c, t))
    THUDRA3_FORWARD (pthread_rwlock_rdlock, int, (pthread_rwlock_t * l), (l))
    THUDRA3_FORWARD (pthread_rwlock_wrlock, int, (pthread_rwlock_t * l), (l))
    THUDRA3_FORWARD (pthread_rwlock_tryrdlock, int, (pthread_rwlock_t * l), (l))
    THUDRA3_FORWARD (pthread_rwlock_trywrlock, int, (pthread_rwlock_t * l), (l))
    THUDRA3_FORWARD (pthread_cond_wait, int, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
    THUDRA3_FORWARD (pthread_cond_timedwait, int, (pthread_cond_t * c, pthread_mutex_t* m, const struct timespec* t),
                     (c, m, t))
    THUDRA3_FORWARD (pthread_cond_clockwait, int,
                     (pthread_cond_t * c, pthread_mutex_t* m, clockid_t clock, const struct timespec* t),
                     (c, m, clock, t))
    THUDRA3_FORWARD (pthread_cond_signal, int, (pthread_cond_t * c), (c))
    THUDRA3_FORWARD (pthread_cond_broadcast, int, (pthread_cond_t * c), (c))
    THUDRA3_FORWARD (sem_wait, int, (sem_t * s), (s))
    THUDRA3_FORWARD (sem_timedwait, int, (sem_t * s, const struct timespec* t), (s, t))
    THUDRA3_FORWARD (sem_clockwait, int, (sem_t * s, clockid_t c, const struct timespec* t), (s, c, t))
    THUDRA3_FORWARD (sem_post, int, (sem_t * s), (s))

    // libstdc++ waits for a contended static initialisation (and std::call_once) through the raw
    // futex system call; every system call takes at most six word-sized arguments.
    long syscall (long number, ...)
    {
        static std::atomic<long (*) (long, ...)> real { nullptr };
        va_list list;
        va_start (list, number);
        long a[6];
        for (auto& argument : a)
            argument = va_arg (list, long);
        va_end (list);

        if (number == SYS_futex)
            note();
        return next (real, "syscall") (number, a[0], a[1], a[2], a[3], a[4], a[5]);
    }
}

#undef THUDRA3_FORWARD

ScopedLockCounter::ScopedLockCounter() : startCount (count), wasArmed (armed)
{
    armed = true;
}

ScopedLockCounter::~ScopedLockCounter()
{
    armed = wasArmed;
}

long ScopedLockCounter::getCount() const noexcept
{
    return count - startCount;
}
