#pragma once

#include <vector>

// What the audit measures on one rendered stereo signal.
struct AudioMeasures
{
    double integratedLufs = -70.0; // EBU R128 integrated loudness; -70 stands for silence
    double samplePeakDb = -200.0;  // largest absolute sample over both channels, in dBFS
    double centroidHz = 0.0;       // magnitude-weighted mean frequency over the whole signal
    double silentAfter = 0.0;      // seconds from the start until the signal stays below -80 dBFS
    bool finite = true;            // false if any sample is NaN or infinite
};

// Samples of both channels at one rate; the channels have the same length.
AudioMeasures measureAudio (const std::vector<float>& left, const std::vector<float>& right, double sampleRate);

// Integrated loudness alone (EBU R128 with its gates), -70 for silence or a failure.
double integratedLoudness (const std::vector<float>& left, const std::vector<float>& right, double sampleRate);
