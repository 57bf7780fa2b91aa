/*
 * Picks, cycles and stores the window scale, the factor between framebuffer pixels and window
 * pixels. The first scale comes from the settings file when it holds a readable number, and
 * otherwise from the display's usable area. nextScale steps through 2.0, 2.5, 3.0 and 1.5, then
 * back to 2.0. storeScale saves at once. Loaded and stored scales are clamped to 1.5..3.0.
 */
#include "ui/WindowScale.h"

#include "ui/PixelCanvas.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>

namespace ui
{
namespace
{
constexpr float smallestScale = 1.5f;
constexpr float largestScale = 3.0f;
constexpr double storedScaleDefault = 2.0;
const juce::String scaleKey ("scale");

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    // Saved explicitly the moment the scale changes, never later from a timer.
    options.millisecondsBeforeSaving = -1;
    return options;
}

float clampedScale (double scale)
{
    return (float) juce::jlimit ((double) smallestScale, (double) largestScale, scale);
}

float scaleForDisplay (std::optional<juce::Rectangle<int>> userArea)
{
    if (! userArea.has_value())
        return smallestScale;

    // Tries 2.0 first, then 1.5. A scale fits when the scaled framebuffer takes at most 92% of the
    // area's width and 85% of its height.
    for (const float scale : { 2.0f, smallestScale })
        if (0.92 * userArea->getWidth() >= PixelCanvas::width * (double) scale
            && 0.85 * userArea->getHeight() >= PixelCanvas::height * (double) scale)
            return scale;
    // Even a display too small for 1.5 gets 1.5, the smallest scale.
    return smallestScale;
}
} // namespace

juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("vemo7")
        .getChildFile ("Zindo")
        .getChildFile ("ui.settings");
}

float initialScale (const juce::File& settings, std::optional<juce::Rectangle<int>> displayUserArea)
{
    if (settings.existsAsFile())
    {
        const juce::PropertiesFile properties (settings, settingsOptions());
        // A missing key reads as the default 2.0 instead of failing.
        const double stored = properties.getDoubleValue (scaleKey, storedScaleDefault);
        // A damaged file must not open a window of nonsense size: what cannot be read as a number
        // is treated like no setting at all.
        if (properties.isValidFile() && std::isfinite (stored))
            return clampedScale (stored);
    }
    return scaleForDisplay (displayUserArea);
}

float nextScale (float current)
{
    // Uses a 0.01 tolerance, so a value close to a step counts as that step. Anything else, such
    // as 1.5 or 1.7, moves to 2.0.
    const auto near = [current] (float step) { return std::abs (current - step) <= 0.01f; };
    if (near (2.0f))
        return 2.5f;
    if (near (2.5f))
        return 3.0f;
    if (near (3.0f))
        return smallestScale;
    return 2.0f;
}

bool storeScale (const juce::File& settings, float scale)
{
    // Creates the settings folder when needed; on failure it returns false before any file is
    // written.
    if (! settings.getParentDirectory().createDirectory())
        return false;

    juce::PropertiesFile properties (settings, settingsOptions());
    properties.setValue (scaleKey, (double) clampedScale (scale));
    return properties.save();
}

WindowSize windowSize (float scale)
{
    // Rounded to whole pixels, because a window size is a pair of integers.
    return { juce::roundToInt (PixelCanvas::width * scale), juce::roundToInt (PixelCanvas::height * scale) };
}
} // namespace ui
