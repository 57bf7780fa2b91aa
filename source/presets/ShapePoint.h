#pragma once

#include <atomic>

// One point of a drawn LFO shape. The editor and preset loads write points while the audio thread
// copies them, each point whole and with no order between points (a block may see a mix of old
// and new points, which is harmless), so every access is a relaxed atomic one. It copies and
// converts like the float it holds.
class ShapePoint
{
public:
    ShapePoint (float initial = 0.0f) noexcept : value (initial) {}
    ShapePoint (const ShapePoint& other) noexcept : value (other.load()) {}

    ShapePoint& operator= (const ShapePoint& other) noexcept
    {
        store (other.load());
        return *this;
    }

    ShapePoint& operator= (float newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    operator float() const noexcept { return load(); }

    float load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (float newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    std::atomic<float> value;
};
