/*
 * Replaces the global new and delete with malloc-based versions that increment allocationCount
 * only on a thread whose thread_local flag a live CountedScope has set. Every allocation path
 * calls countAllocation first. Every form of delete passes the memory to std::free, which accepts
 * blocks from both std::malloc and std::aligned_alloc.
 */
#include "AllocationCounting.h"

#include <algorithm>
#include <cstdlib>
#include <new>

std::atomic<long> allocationCount { 0 };

namespace
{
thread_local bool countingThisThread = false;

void countAllocation()
{
    if (countingThisThread)
        ++allocationCount;
}

void* countedAllocate (std::size_t size)
{
    countAllocation();
    // A zero-byte request still gets a distinct non-null block, which operator new must return.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* countedAllocateAligned (std::size_t size, std::align_val_t alignment)
{
    countAllocation();
    const auto align = std::max ((std::size_t) alignment, sizeof (void*));
    // std::aligned_alloc needs a size that is a multiple of the alignment: 10 bytes at alignment
    // 64 become 64, and 0 bytes become one alignment unit.
    const auto rounded = (size + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

CountedScope::CountedScope() { countingThisThread = true; }
CountedScope::~CountedScope() { countingThisThread = false; }

void* operator new (std::size_t size) { return countedAllocate (size); }
void* operator new[] (std::size_t size) { return countedAllocate (size); }
// The nothrow forms return null on failure instead of throwing, and they still count the attempt.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { countAllocation(); return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { countAllocation(); return std::malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a) { return countedAllocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return countedAllocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
