/*
 * Decides whether AVX2 kernels run: the processor check is made once at static initialisation,
 * while a flag lets tests switch them off.
 */
#include "LaneMath.h"

#include <atomic>

namespace
{
bool detectWideVectors()
{
#if LANE_WIDE_KERNELS
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}

const bool processorHasWideVectors = detectWideVectors();
std::atomic<bool> wideVectorsAllowed { true };
} // namespace

bool lane::wideVectorsAvailable()
{
    // Relaxed ordering suffices because the flag publishes no other data.
    return processorHasWideVectors && wideVectorsAllowed.load (std::memory_order_relaxed);
}

void lane::allowWideVectors (bool allowed) { wideVectorsAllowed.store (allowed, std::memory_order_relaxed); }
