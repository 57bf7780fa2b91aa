#include "BackgroundAudio.h"
#include "presets/PresetTestSupport.h"
#include "presets/SineWaveFile.h"
#include "processor/ProcessorProbe.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// An audio thread renders block after block while this thread does everything the editor, the
// preset manager and the host do on the message thread: it edits every modulation slot field, the
// effect order and the drawn LFO shapes word by word, moves host parameters, plays the editor
// keyboard and the panic button, takes the meters, the scope and the published display values,
// drains the engine's note events, saves and loads presets, gets and sets the state and imports a
// user wavetable. Under ThreadSanitizer the run must report no data race; in any build the output
// must stay finite and limited and what one side publishes must reach the other.
namespace
{
// One field at a time, as the editor writes them, so the audio thread sees half-done slots.
void editRandomSlots (ExtraState& extra, juce::Random& random)
{
    const auto& targets = modTargetList();
    for (int k = 0; k < 4; ++k)
    {
        auto& slot = extra.slots[(size_t) random.nextInt (numModSlots)];
        slot.source.store (random.nextInt (ModSource::count));
        slot.dest.store (targets[(size_t) random.nextInt ((int) targets.size())]);
        slot.bipolar.store (random.nextInt (2));
        slot.amount.store (random.nextFloat() * 2.0f - 1.0f);
    }
}

// What the message thread took from what the audio thread published.
struct TakenFromAudio
{
    float peaks = 0.0f;
    float scopeMagnitude = 0.0f;
    int scopeIndexMoves = 0;
    int noteEvents = 0;
    float newestFrequency = 0.0f;
    float bandLevels = 0.0f;
    uint32_t noteMaskBits = 0;
    float publishedMacro = 0.0f;
    float newestVoiceVelocity = 0.0f;
};

class MessageThreadEdits
{
public:
    MessageThreadEdits (ZindoAudioProcessor& p, const juce::File& wave) : processor (p), waveFile (wave) {}

    // Everything the editor reads from the audio thread, also called once the audio has stopped.
    void takePublishedValues()
    {
        const auto peaks = processor.takePeaks();
        taken.peaks += peaks.left + peaks.right + peaks.level;

        const int index = processor.scopeWritePosition();
        taken.scopeIndexMoves += index != lastScopeIndex ? 1 : 0;
        lastScopeIndex = index;
        for (int i = 0; i < 64; ++i)
            taken.scopeMagnitude = std::max (taken.scopeMagnitude, std::abs (processor.scopeSample (index - 1 - i)));

        taken.publishedMacro = std::max (taken.publishedMacro, processor.globalSourceValue (ModSource::macro1));

        for (int word = 0; word < EditorLink::numNoteMaskWords; ++word)
            taken.noteMaskBits |= processor.noteMaskWord (word);
        for (int band = 0; band < EditorLink::numBandLevels; ++band)
            taken.bandLevels = std::max (taken.bandLevels, processor.bandLevel (band));
        taken.newestFrequency = std::max (taken.newestFrequency, processor.newestVoiceFrequency());
        taken.newestVoiceVelocity = std::max (taken.newestVoiceVelocity, processor.voiceSourceValue (ModSource::velocity));

        KeyEvent events[SynthEngine::queueCapacity];
        taken.noteEvents += processor.drainNoteEvents (events, SynthEngine::queueCapacity);
    }

    void round (int r)
    {
        editSlots();
        editEffectOrder (r);
        editShapes();
        moveParameters();
        processor.queueKeyEvent (36 + random.nextInt (48), 0.2f + 0.8f * random.nextFloat(), random.nextBool());
        if (r % 7 == 6)
            processor.requestAllSoundOff();
        takePublishedValues();
        usePresetsAndState (r);
    }

    TakenFromAudio taken;

private:
    void editSlots() { editRandomSlots (processor.extraState(), random); }

    void editEffectOrder (int r)
    {
        fx::EffectOrder order = fx::defaultEffectOrder;
        std::swap (order[(size_t) random.nextInt (12)], order[(size_t) random.nextInt (12)]);
        processor.setFxOrder (order);
        // Entry by entry, as a drag in the rack leaves it for a moment: a repeat the audio thread must refuse.
        processor.extraState().fxOrder[(size_t) (r % 12)].store (order[(size_t) ((r + 1) % 12)]);
    }

    void editShapes()
    {
        auto& shape = processor.extraState().lfoShapes[(size_t) random.nextInt (numCustomLfoShapes)];
        for (auto& point : shape)
            point = random.nextFloat() * 2.0f - 1.0f;
    }

    void moveParameters()
    {
        auto& state = processor.getValueTreeState();
        for (const char* id : { "flt_cutoff", "a_pos", "macro1", "ch_mix", "l1_rate" })
            state.getParameter (id)->setValueNotifyingHost (random.nextFloat());
    }

    void usePresetsAndState (int r)
    {
        auto& presets = processor.getPresetManager();
        switch (r % 4)
        {
            case 0:
                ASSERT_TRUE (presets.savePreset ("Concurrency " + juce::String (r % 3)).wasOk());
                break;
            case 1:
                presets.loadPreset (random.nextInt ((int) presets.getPresets().size()));
                keepModalOscillator();
                break;
            case 2:
            {
                // A restored state names the user wave, so restoring it imports the table again.
                processor.getPresetManager().setUserWavePath (waveFile.getFullPathName());
                juce::MemoryBlock saved;
                processor.getStateInformation (saved);
                processor.setStateInformation (saved.getData(), (int) saved.getSize());
                keepModalOscillator();
                break;
            }
            default:
                ASSERT_FALSE (processor.userWavetable().importFile (waveFile).isEmpty());
                processor.getValueTreeState().getParameter ("b_table")->setValueNotifyingHost (1.0f);
                break;
        }
    }

    // Whatever sound a preset or state brings, oscillator B stays modal so voices publish bands.
    void keepModalOscillator()
    {
        auto& state = processor.getValueTreeState();
        for (const char* id : { "b_on", "b_type" })
            state.getParameter (id)->setValueNotifyingHost (1.0f);
    }

    ZindoAudioProcessor& processor;
    juce::File waveFile;
    juce::Random random { 11 };
    int lastScopeIndex = -1;
};
} // namespace

TEST (ProcessorConcurrency, MessageThreadEditsEverySharedValueWhileAudioRuns)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TemporaryFolder folder;
    const auto wave = folder.get().getChildFile ("Shared Wave.wav");
    writeSineWave (wave);

    ZindoAudioProcessor processor;
    auto& state = processor.getValueTreeState();
    // Oscillator B modal, so voices publish band levels, and on the user table after each import;
    // LFO 1 plays its drawn shape in every voice and at the processor level.
    setPlainValue (state, "b_on", 1.0f);
    setPlainValue (state, "b_type", 1.0f);
    setPlainValue (state, "l1_shape", 0.0f);
    setPlainValue (state, "ch_on", 1.0f);
    setPlainValue (state, "macro1", 0.8f);
    processor.prepareToPlay (48000.0, 256);

    constexpr int minimumRounds = 60;
    constexpr int minimumBlocks = 120;
    BackgroundAudio audio (processor);
    MessageThreadEdits edits (processor, wave);
    for (int r = 0; r < minimumRounds || audio.blocksRendered() < minimumBlocks; ++r)
    {
        edits.round (r);
        std::this_thread::yield();
    }
    audio.stop();
    edits.takePublishedValues();

    EXPECT_TRUE (audio.outputStayedFiniteAndLimited());
    const auto& taken = edits.taken;
    EXPECT_GT (taken.peaks, 0.0f);
    EXPECT_GT (taken.scopeMagnitude, 0.0f);
    EXPECT_GT (taken.scopeIndexMoves, 0);
    EXPECT_GT (taken.noteEvents, 0);
    EXPECT_NE (taken.noteMaskBits, 0u);
    EXPECT_GT (taken.newestFrequency, 0.0f);
    EXPECT_GT (taken.newestVoiceVelocity, 0.0f);
    EXPECT_GT (taken.bandLevels, 0.0f);
    EXPECT_GT (taken.publishedMacro, 0.0f);
}

namespace
{
// Whether a saved state is a whole document, as one consistent copy gives it: every parameter,
// the preset name and the extra state.
bool isWholeState (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr || ! xml->hasTagName ("Parameters") || xml->getChildByName ("Mods") == nullptr)
        return false;

    int params = 0;
    for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        params += param->hasAttribute ("value") ? 1 : 0;
    return params == numParams && xml->getStringAttribute ("presetName").isNotEmpty()
        && juce::StringArray::fromTokens (xml->getStringAttribute ("fxOrder"), ",", {}).size() == 12;
}

// A host that saves the state on a thread of its own, and each time restores the state it saved
// the time before, until stopped.
class HostStateThread
{
public:
    explicit HostStateThread (ZindoAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}
    ~HostStateThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    int cycles() const { return completed.load(); }
    bool everyStateWasWhole() const { return allWhole.load(); }

private:
    void run()
    {
        juce::MemoryBlock previous;
        while (running.load())
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            if (! isWholeState (saved))
                allWhole = false;
            if (! previous.isEmpty())
                processor.setStateInformation (previous.getData(), (int) previous.getSize());
            previous = saved;
            ++completed;
        }
    }

    ZindoAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> completed { 0 };
    std::atomic<bool> allWhole { true };
    std::thread thread; // last, so it starts once everything it uses exists
};
} // namespace

// Hosts may save and restore on a thread of their own while the editor uses the preset manager
// on the message thread. Under ThreadSanitizer the run must report no data race.
TEST (ProcessorConcurrency, HostThreadSavesAndRestoresWhileTheMessageThreadLoadsPresets)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZindoAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto& presets = processor.getPresetManager();

    constexpr int minimumRounds = 30;
    constexpr int minimumCycles = 15;
    constexpr int minimumBlocks = 60;
    BackgroundAudio audio (processor);
    HostStateThread host (processor);
    juce::Random random (5);
    for (int r = 0; r < minimumRounds || host.cycles() < minimumCycles || audio.blocksRendered() < minimumBlocks; ++r)
    {
        // A restore rescans the user presets meanwhile; the factory presets stay at the front.
        presets.loadPreset (random.nextInt (presets.getFactoryCount()));
        editRandomSlots (processor.extraState(), random);
        // As the editor's import names its file; this one is missing, so a restore imports nothing.
        presets.setUserWavePath ("/missing/wave " + juce::String (r) + ".wav");
        // What the editor's top bar reads every frame.
        juce::ignoreUnused (presets.getCurrentName(), presets.getCurrentIndex(), presets.isModified());
        std::this_thread::yield();
    }
    host.stop();
    audio.stop();

    EXPECT_TRUE (host.everyStateWasWhole());
    EXPECT_TRUE (audio.outputStayedFiniteAndLimited());
}

// Saving only reads the shared state, so a host may save on any thread while the editor works.
TEST (ProcessorConcurrency, SavingWritesNothingIntoTheSharedState)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZindoAudioProcessor processor;
    auto& slot = processor.extraState().slots[0];
    slot.source.store (ModSource::lfo1);
    slot.dest.store (paramIndexOf ("flt_cutoff"));
    slot.amount.store (0.5f);

    auto& state = processor.getValueTreeState();
    const auto before = state.copyState().toXmlString();
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    EXPECT_EQ (state.copyState().toXmlString(), before);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Init");
    ASSERT_NE (xml->getChildByName ("Mods"), nullptr);
    EXPECT_EQ (xml->getChildByName ("Mods")->getNumChildElements(), 1);
}
