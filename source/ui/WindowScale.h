#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The window's size setting: the framebuffer is shown enlarged by 1.5, 2, 2.5 or 3, and the
// chosen factor is kept per user in one settings file, key "scale".
namespace ui
{
struct WindowSize
{
    int width = 0;
    int height = 0;
};

// <user application data>/vemo7/Zindo/ui.settings
juce::File settingsFile();

// The scale a new window opens with: the stored one clamped to 1.5..3 when the settings file can
// be read (2 when it holds no scale); otherwise, or when the stored scale is not a finite number,
// the larger of 2 and 1.5 whose window fills at most 92 % of the display's usable width and 85 %
// of its height, 1.5 when neither does or there is no display.
float initialScale (const juce::File& settings, std::optional<juce::Rectangle<int>> displayUserArea);

// The step after the current scale in the cycle 1.5, 2, 2.5, 3; a scale between the steps counts
// as 1.5.
float nextScale (float current);

// Stores the scale (clamped to 1.5..3) in the settings file at once, creating its folder. Returns
// false when the file could not be written.
bool storeScale (const juce::File& settings, float scale);

// 700 x 440 framebuffer pixels at the scale, each side rounded to the nearest integer.
WindowSize windowSize (float scale);
} // namespace ui
