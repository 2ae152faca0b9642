#pragma once

/** PLVQ_SSE2 is 1 where the SSE2 intrinsics are available (every x86-64 target, and 32-bit x86
    built for SSE2), with <emmintrin.h> included; 0 elsewhere. The engine's vector loops test
    this one macro and keep a scalar loop beside each vector loop that computes the same values
    lane by lane.
*/
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    #define PLVQ_SSE2 1
    #include <emmintrin.h>
#else
    #define PLVQ_SSE2 0
#endif
