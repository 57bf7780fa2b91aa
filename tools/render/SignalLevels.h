/*
 * Keeps a running peak and RMS of every sample passed to add, across all channels and blocks; peak
 * and rms may be read at any time and cover everything added so far.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// Peak and RMS over every channel of a signal that arrives block by block.
class SignalLevels
{
public:
    void add (const juce::AudioBuffer<float>& block)
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            const float* samples = block.getReadPointer (ch);
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                peakValue = juce::jmax (peakValue, std::abs (samples[i]));
                sumOfSquares += (double) samples[i] * (double) samples[i];
            }
        }
        // Counts channels times samples, so a stereo 512-sample block adds 1024 and the RMS
        // averages all channels together.
        count += (juce::int64) block.getNumChannels() * block.getNumSamples();
    }

    float peak() const { return peakValue; }
    double rms() const { return count > 0 ? std::sqrt (sumOfSquares / (double) count) : 0.0; }

private:
    float peakValue = 0.0f;
    double sumOfSquares = 0.0;
    juce::int64 count = 0;
};
