#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Linear gain of master volume plus preset gain; -100 dB and below is exact silence.
float gainFromDecibels (float masterDb, float trimDb);

// Master volume with a 20 ms linear ramp, one gain value per sample frame.
class MasterGain
{
public:
    MasterGain() { smoother.setCurrentAndTargetValue (0.0f); }

    void prepare (double sampleRate, float initialGain);
    void setTarget (float gain) { smoother.setTargetValue (gain); }
    void process (float* left, float* right, int numSamples);

    // Stands in for process() on a run of zeros, which any gain leaves as they are: only a ramp in
    // progress moves on, step by step as process() would move it.
    void passSilence (int numSamples);

    float getCurrentValue() const { return smoother.getCurrentValue(); }

private:
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> smoother;
};
