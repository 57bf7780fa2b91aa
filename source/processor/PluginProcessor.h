#pragma once

#include "EditorLink.h"
#include "dsp/MasterGain.h"
#include "dsp/SafetyLimiter.h"
#include "engine/Lfo.h"
#include "engine/SynthEngine.h"
#include "fx/EffectChain.h"
#include "params/BlockTypes.h"
#include "params/EffectOrder.h"
#include "params/ModSource.h"
#include "params/ParamSpec.h"
#include "presets/ExtraState.h"
#include "presets/PresetManager.h"
#include "wavetables/UserWavetable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

// The plug-in as the host sees it, and through EditorLink as the editor sees it. What the audio
// thread owns (engine, effects, the block's parameter arrays, tempo) stays private.
class ZindoAudioProcessor : public juce::AudioProcessor, public EditorLink
{
public:
    static constexpr int keyQueueCapacity = 64;

    // Makes the window the host asks for. The plug-in entry gives the pixel editor; without a
    // factory (tests, tools) JUCE's generic editor stands in.
    using EditorFactory = std::function<juce::AudioProcessorEditor* (ZindoAudioProcessor&)>;

    explicit ZindoAudioProcessor (EditorFactory editorFactory = {});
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

    // EditorLink --------------------------------------------------------------------------------
    OutputPeaks takePeaks() override;
    int scopeWritePosition() const override;
    float scopeSample (int index) const override;
    float globalSourceValue (int32_t source) const override;
    float voiceSourceValue (int32_t source) const override;
    float newestVoiceFrequency() const override;
    uint32_t noteMaskWord (int word) const override;
    float bandLevel (int band) const override;
    int drainNoteEvents (KeyEvent* destination, int maxEvents) override;
    juce::AudioProcessorValueTreeState& getValueTreeState() override { return parameters; }
    PresetManager& getPresetManager() override { return *presetManager; }
    void queueKeyEvent (int note, float velocity, bool on) override;
    ExtraState& extraState() override { return extra; }
    void setFxOrder (const fx::EffectOrder& order) override;
    fx::EffectOrder getFxOrder() const override;
    void requestAllSoundOff() override { allSoundOffRequested.store (true); }
    UserWavetable& userWavetable() override { return userTable; }

private:
    // Tests and the soak tool look inside the audio thread's state through this.
    friend struct ProcessorProbe;

    // The value-tree state comes first: everything below may refer to its parameters.
    juce::AudioProcessorValueTreeState parameters;
    EditorFactory makeEditor;

    // Modulation slots, effect order and custom LFO shapes, read by the audio thread word by word.
    ExtraState extra;
    static_assert (ExtraState::numSlots == numModSlots && ExtraState::numShapes == numCustomLfoShapes
                   && ExtraState::shapePoints == customShapePoints);

    std::atomic<float> peakLevel { 0.0f };
    std::atomic<float> peakLeft { 0.0f };
    std::atomic<float> peakRight { 0.0f };

    std::array<std::atomic<float>, scopeSize> scopeRing;
    std::atomic<int> scopeWriteIndex { 0 };
    // How many of the scope ring's newest values are zeros; audio thread only.
    int scopeZerosAtEnd = 0;

    std::array<std::atomic<float>, ModSource::count> publishedSourceValues;

    BlockContext makeContext (int firstSample) const;
    void takeParameterSnapshot();
    void takeShapeSnapshot();
    void compactConnections();
    void updateTempo();
    void applyKeyboardEvents();
    void handleMidiMessage (const juce::uint8* data, int numBytes, int position);
    void computeGlobalSources (int numSamples);
    // Returns whether every piece came out silent.
    bool runGlobalPath (float* left, float* right, int numSamples);
    void beginGlobalStep();
    void publishSourceValues();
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
    // Samples processed since prepare, where this block began, and how far the current global
    // control step has got.
    static constexpr int globalStepGrid = 32;
    int64_t streamPosition = 0;
    int64_t blockStart = 0;
    int globalStepLength = 0;
    int globalStepDone = 0;
    fx::EffectOrder blockFxOrder = fx::defaultEffectOrder;
    double sampleRate = 48000.0;
    float pitchBend = 0.0f;
    float modWheel = 0.0f;
    float aftertouch = 0.0f;
    float lastVelocity = 0.0f;

    juce::AbstractFifo keyQueue { keyQueueCapacity };
    std::array<KeyEvent, keyQueueCapacity> keyQueueStorage {};
    std::atomic<bool> allSoundOffRequested { false };

    // This instance's user wavetable; a block takes it with acquireForBlock and gives it back
    // with releaseAfterBlock.
    UserWavetable userTable;

    std::unique_ptr<PresetManager> presetManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZindoAudioProcessor)
};
