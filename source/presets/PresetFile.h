#pragma once

#include "ExtraState.h"
#include "PresetEntry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

// User preset files: "<name>.zindopreset", root "zindopreset" with "param" children and one
// "Extra" child in the extra-state layout.

inline const juce::String presetFileExtension { ".zindopreset" };

// Far above any real preset (about 30 kB); larger files are not read at all.
constexpr juce::int64 maxPresetFileBytes = 4 * 1024 * 1024;

// Keeps letters, digits, space and # & ' + - . of a name, without surrounding white space or
// trailing dots, cut to 32 characters. May be empty; cleaning a cleaned name changes nothing.
juce::String cleanPresetName (const juce::String& text);

juce::XmlElement createPresetXml (const juce::String& name, const std::vector<juce::RangedAudioParameter*>& parameters,
                                  const ExtraState& extra);

// A user preset entry, or nothing when the file is empty or too large, does not parse, has
// another root element or a name that cleans to nothing.
std::optional<PresetEntry> readPresetFile (const juce::File& file);
