#pragma once

#include "BlockTypes.h"
#include "MasterGain.h"
#include "ParamSpec.h"
#include "SafetyLimiter.h"
#include "engine/Lfo.h"
#include "engine/ModSlot.h"
#include "engine/ModSource.h"
#include "engine/SynthEngine.h"
#include "fx/EffectOrder.h"
#include "fx/EffectChain.h"
#include "presets/ExtraState.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

class ZindoAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int scopeSize = 4096;
    static constexpr int keyQueueCapacity = 64;

    ZindoAudioProcessor();
    ~ZindoAudioProcessor() override;

    const juce::String getName() const override { return "Zindo"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }
    double getTailLengthSeconds() const override { return 10.0; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Editor side -------------------------------------------------------------------------------

    // Plays a note from the editor's keyboard at the start of the next block; dropped when full.
    void queueKeyEvent (int note, float velocity, bool on);

    // Stores a valid order as given, anything else as the default order.
    void setFxOrder (const fx::EffectOrder& order);
    fx::EffectOrder getFxOrder() const;

    // Silences every voice at the start of the next block (the editor's panic button).
    void requestAllSoundOff() { allSoundOffRequested.store (true); }

    juce::AudioProcessorValueTreeState& getValueTreeState() { return parameters; }
    SynthEngine& getEngine() { return *engine; }
    PresetManager& getPresetManager() { return *presetManager; }
    const SafetyLimiter& getSafetyLimiter() const { return limiter; }
    double getTempo() const { return tempo; }
    double getTime() const { return time; }
    // The block's parameter values after global modulation, as the effects saw them.
    const std::array<float, numParams>& getGlobalParams() const { return globalParams; }
    const fx::EffectOrder& getOrderInUse() const { return effectChain->getOrderInUse(); }

    // The value-tree state comes first: everything below may refer to its parameters.
    juce::AudioProcessorValueTreeState parameters;

    // Modulation slots, effect order and custom LFO shapes, read by the audio thread word by word.
    ExtraState extraState;
    static_assert (ExtraState::numSlots == numModSlots && ExtraState::numShapes == numCustomLfoShapes
                   && ExtraState::shapePoints == customShapePoints);

    std::atomic<float> peakLevel { 0.0f };
    std::atomic<float> peakLeft { 0.0f };
    std::atomic<float> peakRight { 0.0f };

    std::array<std::atomic<float>, scopeSize> scopeRing;
    std::atomic<int> scopeWriteIndex { 0 };

    std::array<std::atomic<float>, ModSource::count> publishedSourceValues;

private:
    BlockContext makeContext (int firstSample) const;
    void takeParameterSnapshot();
    void takeShapeSnapshot();
    void compactConnections();
    void updateTempo();
    void applyKeyboardEvents();
    void handleMidiMessage (const juce::uint8* data, int numBytes, int position);
    void computeGlobalSources (int numSamples);
    void raisePeaks (const float* left, const float* right, int numSamples);

    std::array<std::atomic<float>*, numParams> rawParams {};

    std::unique_ptr<SynthEngine> engine;
    std::unique_ptr<fx::EffectChain> effectChain;

    SafetyLimiter limiter;
    MasterGain masterGain;

    std::array<float, numParams> paramSnapshot {};
    // This block's copy of the drawn LFO shapes, which the message thread may be rewriting.
    std::array<std::array<float, customShapePoints>, numCustomLfoShapes> shapeSnapshot {};
    std::array<float, numParams> globalParams {};

    std::array<ActiveConnection, numModSlots> activeConnections {};
    int numActiveConnections = 0;

    std::array<LfoState, 4> lfoStates {};
    std::array<float, ModSource::count> globalSourceValues {};

    double tempo = 120.0;
    double time = 0.0;
    double sampleRate = 48000.0;
    float pitchBend = 0.0f;
    float modWheel = 0.0f;
    float aftertouch = 0.0f;
    float lastVelocity = 0.0f;

    juce::AbstractFifo keyQueue { keyQueueCapacity };
    std::array<KeyEvent, keyQueueCapacity> keyQueueStorage {};
    std::atomic<bool> allSoundOffRequested { false };

    std::unique_ptr<PresetManager> presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZindoAudioProcessor)
};
