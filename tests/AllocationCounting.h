#pragma once

#include <atomic>

// The unit-test binary replaces the global allocation functions (AllocationCounting.cpp). Only
// allocations made on a thread while it is inside a CountedScope are counted, so a test can count
// what happens inside processBlock while other threads allocate freely.
extern std::atomic<long> allocationCount;

class CountedScope
{
public:
    CountedScope();
    ~CountedScope();
    CountedScope (const CountedScope&) = delete;
    CountedScope& operator= (const CountedScope&) = delete;
};
