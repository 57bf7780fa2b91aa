#include "EventStreamCodes.h"
#include "FuzzSupport.h"

#include <memory>

namespace
{
constexpr double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
constexpr int maxBlockSize = 8192;
constexpr int maxChannels = 3;

// The host's transport: no position at all, a position without tempo, or any tempo it reports.
class FuzzPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        if (hasTempo)
            info.setBpm (bpm);
        return info;
    }

    bool hasPosition = false;
    bool hasTempo = false;
    double bpm = 120.0;
};

// One processor serves the whole run: building one per input would leave little time for
// fuzzing. This brings it back to how a fresh one sounds, so an input plays the same whatever ran
// before it. Tempo and the last velocity outlive prepareToPlay, so a block with a 120 bpm play
// head and a key pressed at velocity 0 sets them back first.
void resetToFresh (ZindoAudioProcessor& processor, FuzzPlayHead& playHead)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    resetExtraState (processor.extraState());

    playHead = {};
    playHead.hasPosition = true;
    playHead.hasTempo = true;
    processor.setPlayHead (&playHead);
    processor.queueKeyEvent (60, 0.0f, true);
    processor.queueKeyEvent (60, 0.0f, false);
    juce::AudioBuffer<float> noSamples (2, 0);
    juce::MidiBuffer noMidi;
    processor.processBlock (noSamples, noMidi);
    playHead.hasPosition = false;
}

ZindoAudioProcessor& sharedProcessor()
{
    static auto* const instance = new ZindoAudioProcessor();
    return *instance;
}

// Plays one decoded stream: every edit the host, the editor or a preset load can make between
// blocks, and blocks of any size, each of which must come out finite and within the limiter's
// ceiling.
class EventStream
{
public:
    EventStream (ZindoAudioProcessor& p, const uint8_t* data, size_t size) : bytes (data, size), processor (p)
    {
        resetToFresh (processor, playHead);
        processor.prepareToPlay (sampleRates[bytes.byte() % std::size (sampleRates)], 512);
        midi.ensureSize (4096);
    }

    ~EventStream() { processor.setPlayHead (nullptr); }

    void run()
    {
        while (! bytes.empty())
            step();
        renderBlock (512, 2);
    }

private:
    void step()
    {
        switch (bytes.byte() % EventStreamCode::codeCount)
        {
            case EventStreamCode::midiEvent: addMidiEvent(); break;
            case EventStreamCode::parameter: setParameter(); break;
            case EventStreamCode::slotField: setSlotField(); break;
            case EventStreamCode::effectOrder: setEffectOrder(); break;
            case EventStreamCode::shapePoints: setShapePoints(); break;
            case EventStreamCode::keyEvent: queueKeyEvent(); break;
            case EventStreamCode::panic: processor.requestAllSoundOff(); break;
            case EventStreamCode::tempo: setTempo(); break;
            case EventStreamCode::prepare: processor.prepareToPlay (sampleRates[bytes.byte() % std::size (sampleRates)], 512); break;
            default: renderBlock (blockSize(), channelCount()); break;
        }
    }

    void addMidiEvent()
    {
        const int channel = 1 + bytes.byte() % 16;
        const int kind = bytes.byte() % 8;
        const int a = bytes.byte() & 0x7F;
        const int b = bytes.byte() & 0x7F;
        // Anywhere in or around the block, before its start and after its end included.
        const int position = (int16_t) bytes.u16();
        constexpr int controllers[] = { 1, 64, 120, 123 };

        switch (kind)
        {
            case EventStreamCode::noteOn: midi.addEvent (juce::MidiMessage::noteOn (channel, a, (juce::uint8) b), position); break;
            case EventStreamCode::noteOff: midi.addEvent (juce::MidiMessage::noteOff (channel, a, (juce::uint8) b), position); break;
            case EventStreamCode::pitchWheel: midi.addEvent (juce::MidiMessage::pitchWheel (channel, a << 7 | b), position); break;
            case EventStreamCode::channelPressure: midi.addEvent (juce::MidiMessage::channelPressureChange (channel, a), position); break;
            case EventStreamCode::knownController: midi.addEvent (juce::MidiMessage::controllerEvent (channel, controllers[a % 4], b), position); break;
            case EventStreamCode::anyController: midi.addEvent (juce::MidiMessage::controllerEvent (channel, a, b), position); break;
            case EventStreamCode::polyPressure: midi.addEvent (juce::MidiMessage::aftertouchChange (channel, a, b), position); break;
            default:
            {
                const uint8_t raw[] = { bytes.byte(), (uint8_t) a, (uint8_t) b };
                midi.addEvent (raw, 1 + bytes.byte() % 3, position);
                break;
            }
        }
    }

    // Notes below 0 and above 127, velocities a little outside 0..1.
    void queueKeyEvent()
    {
        const int note = (int8_t) bytes.byte();
        const float velocity = bytes.unit() * 1.5f - 0.25f;
        const bool on = (bytes.byte() & 1) != 0;
        processor.queueKeyEvent (note, velocity, on);
    }

    // Normalised values as a host sends them, both ends included.
    void setParameter()
    {
        auto* parameter = processor.getParameters()[bytes.u16() % numParams];
        switch (bytes.byte() % 4)
        {
            case 0: parameter->setValueNotifyingHost (0.0f); break;
            case 1: parameter->setValueNotifyingHost (1.0f); break;
            case 2: parameter->setValueNotifyingHost ((float) bytes.u32() / 4294967295.0f); break;
            default: parameter->setValueNotifyingHost (bytes.unit()); break;
        }
    }

    // One field at a time, as the editor writes them: valid values mostly, any word sometimes.
    void setSlotField()
    {
        auto& slot = processor.extraState().slots[bytes.byte() % numModSlots];
        const bool anyWord = bytes.byte() % 4 == 0;
        switch (bytes.byte() % 4)
        {
            case 0: slot.source.store (anyWord ? (int32_t) bytes.u32() : bytes.byte() % ModSource::count); break;
            case 1:
            {
                const auto& targets = modTargetList();
                slot.dest.store (anyWord ? (int32_t) bytes.u32() : targets[bytes.u16() % targets.size()]);
                break;
            }
            case 2: slot.bipolar.store (anyWord ? (int32_t) bytes.u32() : bytes.byte() & 1); break;
            default: slot.amount.store (anyWord ? bytes.anyFloat() : bytes.unit() * 2.0f - 1.0f); break;
        }
    }

    // A shuffled permutation through the processor, or raw entries as a half-done edit leaves them.
    void setEffectOrder()
    {
        if (bytes.byte() % 2 == 0)
        {
            auto order = fx::defaultEffectOrder;
            for (int i = 11; i > 0; --i)
                std::swap (order[(size_t) i], order[(size_t) (bytes.byte() % (i + 1))]);
            processor.setFxOrder (order);
        }
        else
        {
            processor.extraState().fxOrder[bytes.byte() % 12].store ((int8_t) bytes.byte());
        }
    }

    void setShapePoints()
    {
        auto& shape = processor.extraState().lfoShapes[bytes.byte() % numCustomLfoShapes];
        const int start = bytes.byte();
        const int count = 1 + bytes.byte() % 64;
        const bool anyWord = bytes.byte() % 4 == 0;
        for (int i = 0; i < count; ++i)
            shape[(size_t) ((start + i) % customShapePoints)] = anyWord ? bytes.anyFloat() : bytes.unit() * 2.0f - 1.0f;
    }

    void setTempo()
    {
        const int choice = bytes.byte() % 4;
        playHead.hasPosition = choice != 0;
        playHead.hasTempo = choice >= 2;
        if (choice == 2)
            playHead.bpm = 20.0 + bytes.unit() * 380.0;
        if (choice == 3)
            playHead.bpm = (double) bytes.anyFloat();
    }

    int blockSize()
    {
        switch (bytes.byte() % 4)
        {
            case 0: return 0;
            case 1: return 1;
            case 2: return bytes.byte();
            default: return bytes.u16() % (maxBlockSize + 1);
        }
    }

    int channelCount()
    {
        const int choice = bytes.byte() % 16;
        return choice < 2 ? choice : (choice == 2 ? maxChannels : 2);
    }

    void renderBlock (int numSamples, int numChannels)
    {
        buffer.setSize (numChannels, numSamples, false, false, true);
        // What the host left in the buffer must not leak through.
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, numSamples);

        processor.processBlock (buffer, midi);
        midi.clear();

        if (numChannels >= 2)
        {
            checkLimitedOutput (buffer, numSamples);
        }
        else
        {
            for (int c = 0; c < numChannels; ++c)
                fuzzCheck (buffer.getMagnitude (c, 0, numSamples) == 0.0f, "a block with fewer than two channels is not silent");
        }
    }

    FuzzBytes bytes;
    FuzzPlayHead playHead;
    ZindoAudioProcessor& processor;
    juce::AudioBuffer<float> buffer { maxChannels, maxBlockSize };
    juce::MidiBuffer midi;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialiseFuzzProcess();
    EventStream (sharedProcessor(), data, size).run();
    return 0;
}
