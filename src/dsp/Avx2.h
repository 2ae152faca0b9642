#pragma once

#include "dsp/Sse2.h"

/** PLVQ_AVX2_READS is 1 where the compiler can build functions for AVX2 beside the baseline
    target (GCC and Clang on x86), with <immintrin.h> included; such a function runs only after
    the processor reported AVX2 (plvq::processorRunsAvx2). PLVQ_AVX2_FUNCTION marks such a
    function, PLVQ_AVX2_INLINE the parts that are inlined into one. The target adds no fused
    multiply-add, so an AVX2 loop computes what its scalar form computes, lane by lane.
*/
#if PLVQ_SSE2 && (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    #define PLVQ_AVX2_READS 1
    #include <immintrin.h>
    #define PLVQ_AVX2_FUNCTION __attribute__ ((target ("avx2")))
    #define PLVQ_AVX2_INLINE __attribute__ ((target ("avx2"), always_inline))
#else
    #define PLVQ_AVX2_READS 0
#endif

#if PLVQ_AVX2_READS
namespace plvq
{
/** True when the processor runs AVX2, so that a PLVQ_AVX2_FUNCTION may be called. Any thread. */
inline bool processorRunsAvx2() noexcept { return __builtin_cpu_supports ("avx2"); }
} // namespace plvq
#endif
