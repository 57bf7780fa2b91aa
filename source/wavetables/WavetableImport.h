#pragma once

#include "WavetableBuilder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// Cuts the first channel of an audio file into source frames for a user table. A file shorter
// than two cycles is taken as one cycle and resampled to 2048 samples (the frame is given twice);
// a longer one gives its consecutive 2048-sample cycles, at most 64 of them. Only the samples
// needed are read. An empty result means the file cannot be used.
constexpr int minImportFrames = 64;
constexpr int maxImportFrames = maxUserFrames * sourceFrameSize;

std::vector<SourceFrame> readSourceFrames (juce::AudioFormatReader& reader);

// Opens the file with the framework's basic formats (WAV, AIFF, FLAC, Ogg Vorbis).
std::vector<SourceFrame> readSourceFrames (const juce::File& file);
