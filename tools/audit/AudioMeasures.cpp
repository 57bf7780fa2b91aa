/*
 * Measures one rendered stereo signal. A single pass over the samples finds any non-finite sample,
 * the sample peak, and the end of the last sample louder than −80 dBFS. A signal with a non-finite
 * sample returns at once with every other measure left at its default. Otherwise integrated
 * loudness comes from libebur128, and the spectral centroid comes from Hann-windowed FFT frames of
 * the mid (L+R)/2 signal.
 */
#include "AudioMeasures.h"

#include "wavetables/Fft.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double silenceLevel = 1.0e-4; // -80 dBFS
constexpr int centroidFrame = 4096;
constexpr double pi = 3.14159265358979323846;

double spectralCentroid (const std::vector<float>& left, const std::vector<float>& right, double sampleRate)
{
    std::vector<double> windowed ((size_t) centroidFrame);
    std::vector<Complex> bins ((size_t) centroidFrame / 2 + 1);
    double weighted = 0.0, total = 0.0;

    // Frames are 4096 samples long and overlap by half, with a hop of 2048. A trailing part
    // shorter than one frame is not analysed, and a signal shorter than 4096 samples yields a
    // centroid of 0.
    for (size_t start = 0; start + centroidFrame <= left.size(); start += centroidFrame / 2)
    {
        for (int i = 0; i < centroidFrame; ++i)
        {
            const double window = 0.5 - 0.5 * std::cos (2.0 * pi * i / centroidFrame);
            windowed[(size_t) i] = 0.5 * ((double) left[start + (size_t) i] + (double) right[start + (size_t) i]) * window;
        }
        realForwardFft (windowed.data(), bins.data(), centroidFrame);
        for (int k = 1; k <= centroidFrame / 2; ++k)
        {
            const double magnitude = std::abs (bins[(size_t) k]);
            // Bin k lies at k·rate/4096 Hz; at 48 kHz, bin 1 is about 11.7 Hz. Magnitudes are
            // summed over all frames, so the result is one centroid for the whole signal.
            weighted += magnitude * k * sampleRate / centroidFrame;
            total += magnitude;
        }
    }
    return total > 0.0 ? weighted / total : 0.0;
}
} // namespace

double integratedLoudness (const std::vector<float>& left, const std::vector<float>& right, double sampleRate)
{
    ebur128_state* state = ebur128_init (2, (unsigned long) std::lround (sampleRate), EBUR128_MODE_I);
    if (state == nullptr)
        return -70.0;

    std::vector<float> interleaved (left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i)
    {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
    double loudness = -70.0;
    // A non-finite result, as for a signal that is gated out entirely, becomes −70. A finite
    // result is also floored at −70.
    if (ebur128_add_frames_float (state, interleaved.data(), left.size()) == EBUR128_SUCCESS
        && ebur128_loudness_global (state, &loudness) == EBUR128_SUCCESS && std::isfinite (loudness))
        loudness = std::max (loudness, -70.0);
    else
        loudness = -70.0;
    ebur128_destroy (&state);
    return loudness;
}

AudioMeasures measureAudio (const std::vector<float>& left, const std::vector<float>& right, double sampleRate)
{
    AudioMeasures measures;
    float peak = 0.0f;
    size_t lastLoud = 0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        const float level = std::max (std::abs (left[i]), std::abs (right[i]));
        if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
            measures.finite = false;
        peak = std::max (peak, level);
        if (level > silenceLevel)
            lastLoud = i + 1;
    }
    if (! measures.finite)
        return measures;

    measures.samplePeakDb = peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -200.0;
    measures.silentAfter = (double) lastLoud / sampleRate;
    measures.integratedLufs = integratedLoudness (left, right, sampleRate);
    measures.centroidHz = spectralCentroid (left, right, sampleRate);
    return measures;
}
