/*
 * Drives one processor through a run of episodes, each setting the parameters, playing notes,
 * releasing them, waiting for every voice to end and rendering a silent tail. run walks the fixed
 * schedule and then random-value episodes, play handles one episode, and every block goes through
 * renderBlock, which feeds the shared MIDI buffer to the processor, clears it and checks the
 * output. Each loop stops once the report holds a fault.
 */
#include "ParameterSoak.h"

#include "processor/ProcessorProbe.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
enum class Setting { defaults, minimum, maximum, random };

const char* const voiceModeNames[] = { "Poly", "Mono", "Legato" };

struct Episode
{
    Setting everyParameter = Setting::defaults;
    // One parameter set apart from the rest, or -1.
    int parameter = -1;
    Setting parameterSetting = Setting::defaults;
    int voiceMode = 0;

    std::string describe() const
    {
        const auto name = [] (Setting s) { return s == Setting::minimum ? "minimum" : s == Setting::maximum ? "maximum" : "random values"; };
        std::string text = parameter >= 0 ? paramSpecs()[(size_t) parameter].id.toStdString() + " at " + name (parameterSetting)
                                          : std::string ("every parameter at ") + name (everyParameter);
        return text + ", " + voiceModeNames[voiceMode];
    }
};

// All parameters at their minimum, maximum and random values in each voice mode, then each
// parameter alone at its minimum and maximum on the default sound, the voice modes taking turns.
std::vector<Episode> fixedSchedule()
{
    // Nine whole-sound episodes come first, then two per parameter, 9 + 2 * numParams in all.
    std::vector<Episode> schedule;
    for (int mode = 0; mode < 3; ++mode)
        for (const auto setting : { Setting::minimum, Setting::maximum, Setting::random })
            schedule.push_back ({ setting, -1, Setting::defaults, mode });

    for (int i = 0; i < numParams; ++i)
    {
        // The modes rotate over the pairs: parameter 0 takes modes 0 and 1, parameter 1 takes 2
        // and 0, parameter 2 takes 1 and 2.
        schedule.push_back ({ Setting::defaults, i, Setting::minimum, (2 * i) % 3 });
        schedule.push_back ({ Setting::defaults, i, Setting::maximum, (2 * i + 1) % 3 });
    }
    return schedule;
}

class Soak
{
public:
    explicit Soak (const SoakSettings& s) : settings (s), random ((juce::int64) s.seed)
    {
        processor.prepareToPlay (settings.sampleRate, settings.blockSize);
        midi.ensureSize (1024);
    }

    SoakReport run (const SoakProgress& progress)
    {
        const auto schedule = fixedSchedule();
        for (size_t e = 0; report.fault.empty(); ++e)
        {
            // The schedule always completes, even when minimumSeconds is already reached; with the
            // default of 0 nothing follows it.
            if (e >= schedule.size() && report.seconds (settings.sampleRate) >= settings.minimumSeconds)
                break;
            // Episodes past the schedule put every parameter at random values and cycle through
            // the voice modes.
            const Episode episode = e < schedule.size() ? schedule[e] : Episode { Setting::random, -1, Setting::defaults, (int) e % 3 };
            play (episode, (int) e);
            ++report.episodes;
            if (progress && ! progress (report))
                break;
        }
        return report;
    }

private:
    float normalisedValue (Setting setting, const juce::RangedAudioParameter& parameter)
    {
        switch (setting)
        {
            case Setting::minimum: return 0.0f;
            case Setting::maximum: return 1.0f;
            case Setting::random: return random.nextFloat();
            case Setting::defaults: break;
        }
        return parameter.getDefaultValue();
    }

    void apply (const Episode& episode)
    {
        auto& state = processor.getValueTreeState();
        const auto& rows = paramSpecs();
        // Order matters: every row first, then voice mode, then the single parameter, so that one
        // wins over both, even when it is voice_mode itself.
        for (size_t i = 0; i < rows.size(); ++i)
        {
            auto* parameter = state.getParameter (rows[i].id);
            parameter->setValueNotifyingHost (normalisedValue (episode.everyParameter, *parameter));
        }

        auto* mode = state.getParameter ("voice_mode");
        mode->setValueNotifyingHost (mode->convertTo0to1 ((float) episode.voiceMode));

        if (episode.parameter >= 0)
        {
            auto* parameter = state.getParameter (rows[(size_t) episode.parameter].id);
            parameter->setValueNotifyingHost (normalisedValue (episode.parameterSetting, *parameter));
        }
    }

    // Four notes: over the episodes every note 0..127 sounds, the first of each episode from the
    // editor's keyboard at velocities 0, 0.1 .. 1, the others through MIDI at velocities 1..127.
    void startNotes (int e)
    {
        for (int k = 0; k < 4; ++k)
        {
            // 37 shares no factor with 128, so the first notes of 128 consecutive episodes cover
            // all 128 notes; episode 1 plays 37, 66, 95 and 124.
            const int note = (e * 37 + k * 29) % 128;
            // Episode 2 gives the key velocity (14 % 11) / 10 = 0.3; MIDI notes get velocities 1
            // to 127, at offsets 37, 74 and 111 wrapped to the block size.
            if (k == 0)
                processor.queueKeyEvent (note, (float) ((e * 7) % 11) / 10.0f, true);
            else
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + (e * 13 + k * 41) % 127)), k * 37 % settings.blockSize);
        }
        // Every fourth episode holds the sustain pedal down until play lifts it at the end of the
        // sounding blocks.
        if (e % 4 == 3)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), settings.blockSize / 2);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, random.nextInt (128)), settings.blockSize / 3);
    }

    void play (const Episode& episode, int e)
    {
        apply (episode);
        description = episode.describe();

        startNotes (e);
        const int soundingBlocks = blocksFor (settings.soundingSeconds);
        for (int b = 0; b < soundingBlocks && report.fault.empty(); ++b)
        {
            // Halfway through, the second note (k = 1) is released while the others keep sounding.
            if (b == soundingBlocks / 2)
                midi.addEvent (juce::MidiMessage::noteOff (1, (e * 37 + 29) % 128), 0);
            report.soundingBlockSeconds += renderBlock();
            report.soundingSamples += settings.blockSize;
        }

        // Sustain is lifted and all notes off sent at the start of the first release block.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        // At 48 kHz and 512-sample blocks, 40 s gives 3750 blocks; release blocks count towards
        // samples but not towards either timing.
        const int releaseLimit = blocksFor (longestReleaseSeconds);
        int releaseBlocks = 0;
        for (; activeVoices() > 0 && releaseBlocks < releaseLimit && report.fault.empty(); ++releaseBlocks)
            renderBlock();
        if (report.fault.empty() && activeVoices() > 0)
            fail (std::to_string (activeVoices()) + " voices still sound " + std::to_string (longestReleaseSeconds) + " s after all notes off");
        if (report.fault.empty() && notesShown())
            fail ("the note mask still shows notes after all notes off");

        const int silentBlocks = blocksFor (settings.silentTailSeconds);
        for (int b = 0; b < silentBlocks && report.fault.empty(); ++b)
        {
            report.silentBlockSeconds += renderBlock();
            report.silentSamples += settings.blockSize;
        }
    }

    int blocksFor (double seconds) const
    {
        // 0.5 s at 48 kHz in 512-sample blocks is 46.875, so 47 blocks; never fewer than one, even
        // for 0 s.
        return std::max (1, (int) std::ceil (seconds * settings.sampleRate / settings.blockSize));
    }

    int activeVoices()
    {
        int count = 0;
        for (int v = 0; v < SynthEngine::numVoices; ++v)
            count += ProcessorProbe::engine (processor).voice (v).active ? 1 : 0;
        return count;
    }

    bool notesShown()
    {
        for (const auto& word : ProcessorProbe::engine (processor).noteMask)
            if (word.load() != 0)
                return true;
        return false;
    }

    // Renders one block, checks it and gives its wall time in seconds.
    double renderBlock()
    {
        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // Clearing after each block delivers every queued event once, so startNotes' events land
        // in the first sounding block.
        midi.clear();

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < settings.blockSize; ++i)
            {
                const float sample = buffer.getSample (c, i);
                // The first bad sample ends the check, and that block's samples are not added to
                // the count, so the time in the message is where the block began.
                if (! std::isfinite (sample) || std::abs (sample) > SafetyLimiter::ceiling)
                {
                    fail ("sample " + std::to_string (sample) + " at " + std::to_string (report.seconds (settings.sampleRate)) + " s");
                    return elapsed.count();
                }
                report.peak = std::max (report.peak, std::abs (sample));
            }
        report.samples += settings.blockSize;
        return elapsed.count();
    }

    void fail (const std::string& what)
    {
        // episodes is incremented only after play returns, so the number shown is the zero-based
        // index of the failing episode.
        report.fault = what + " (episode " + std::to_string (report.episodes) + ": " + description + ")";
    }

    SoakSettings settings;
    juce::Random random;
    ZindoAudioProcessor processor;
    // settings is declared before buffer, so its blockSize is set when the buffer is built.
    juce::AudioBuffer<float> buffer { 2, settings.blockSize };
    juce::MidiBuffer midi;
    SoakReport report;
    std::string description;
};
} // namespace

SoakReport runParameterSoak (const SoakSettings& settings, const SoakProgress& progress)
{
    return Soak (settings).run (progress);
}
