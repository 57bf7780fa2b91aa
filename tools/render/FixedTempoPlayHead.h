#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A transport that plays from zero at one tempo in 4/4, advanced by the renderer block by block,
// so tempo-synced modulation and delays behave as they would in a playing host.
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    FixedTempoPlayHead (double bpm, double sampleRate) : tempoBpm (bpm), rate (sampleRate) {}

    void setSamplePosition (juce::int64 samples) { position = samples; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        const double seconds = (double) position / rate;
        const double quarters = seconds * tempoBpm / 60.0;

        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (tempoBpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (position);
        info.setTimeInSeconds (seconds);
        info.setPpqPosition (quarters);
        info.setPpqPositionOfLastBarStart (std::floor (quarters / 4.0) * 4.0);
        info.setBarCount ((juce::int64) (quarters / 4.0));
        return info;
    }

private:
    double tempoBpm;
    double rate;
    juce::int64 position = 0;
};
