#pragma once

#include <vector>

// Stereo test signals shared by the time-effect tests.
namespace timesignals
{
struct Stereo
{
    std::vector<float> left, right;
};

inline Stereo silence (int length)
{
    return { std::vector<float> ((size_t) length, 0.0f), std::vector<float> ((size_t) length, 0.0f) };
}

inline Stereo impulse (int length, float leftValue = 1.0f, float rightValue = 1.0f)
{
    auto s = silence (length);
    s.left[0] = leftValue;
    s.right[0] = rightValue;
    return s;
}
} // namespace timesignals
