/*
 * Drives ZindoAudioProcessor through a fixture that prepares it at 48 kHz with 512-sample blocks,
 * fills every block with 0.7, and clears the MIDI buffer after each block. ProcessorProbe reads
 * internals such as time, tempo, the engine and the effect order in use. The tests cover the
 * host-facing identity and bus layouts, parameter texts, how keyboard and MIDI events are consumed
 * and in what order, controllers, tempo, effect-order validation, state restore and global
 * modulation by macros and LFOs. forEachMidiSegment, which splits a block at event positions, is
 * also tested on its own.
 */
#include "processor/MidiSegments.h"
#include "params/ParamText.h"
#include "processor/ProcessorProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Reports a tempo only when bpm is positive, so a bpm of 0 stands for a host that gives a position
// without any tempo.
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        if (bpm > 0.0)
            info.setBpm (bpm);
        return info;
    }

    double bpm = 0.0;
};

struct ProcessorTest : ::testing::Test
{
    // Every test starts from a prepared processor, so sample counts turn into time at 48000 per
    // second.
    ProcessorTest() { processor.prepareToPlay (48000.0, 512); }

    void process (int numSamples, int numChannels = 2)
    {
        // The input is filled with 0.7, so a silent result proves that the processor wrote the
        // whole buffer rather than passing the input on.
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.7f, numSamples);
        processor.processBlock (buffer, midi);
        lastOutput = buffer;
        // Clearing the MIDI buffer keeps each block's events from being fed again in the next
        // block.
        midi.clear();
    }

    std::vector<KeyEvent> drainNoteEvents()
    {
        std::vector<KeyEvent> events (64);
        // drainNoteEvents returns how many of the 64 slots it filled, and the vector is cut down
        // to that count.
        events.resize ((size_t) processor.drainNoteEvents (events.data(), 64));
        return events;
    }

    void setParam (const char* id, float plainValue)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        // setValueNotifyingHost takes a 0..1 value, so the plain value is mapped through the
        // parameter's own range first.
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    float published (int source) const { return processor.globalSourceValue (source); }

    juce::ScopedJuceInitialiser_GUI juce;
    ZindoAudioProcessor processor;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> lastOutput;
};

// Demands exact zeros on every channel, not merely a low level.
bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        if (buffer.getMagnitude (c, 0, buffer.getNumSamples()) != 0.0f)
            return false;
    return true;
}
} // namespace

TEST_F (ProcessorTest, HostFacingIdentity)
{
    EXPECT_EQ (processor.getName(), "Zindo");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    // The processor reports a ten-second tail, has no input bus, and has exactly one output bus.
    EXPECT_EQ (processor.getTailLengthSeconds(), 10.0);
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getParameters().size(), numParams);

    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    // Only a stereo output with no input bus is accepted. Both a mono output and an added stereo
    // input are refused.
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (processor.isBusesLayoutSupported (layout));
}

TEST_F (ProcessorTest, HostParametersShowTheTableTexts)
{
    const auto& params = processor.getParameters();
    // Host parameters must follow the paramSpecs table row for row, with matching ids, names and
    // defaults.
    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = paramSpecs()[(size_t) i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getName (100), hostParamName (row));
        // The tolerance grows with the size of the default, so a default of 4000 may differ by
        // about 0.4.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue, 1e-4f * (1.0f + std::abs (row.defaultValue))) << row.id;
        // Only continuous rows compare their default text with formatParamValue.
        if (row.kind == ParamKind::continuous)
        {
            EXPECT_EQ (p->getCurrentValueAsText(), formatParamValue (row, row.defaultValue)) << row.id;
        }
    }

    auto* cutoff = processor.getValueTreeState().getParameter ("flt_cutoff");
    // The default cutoff reads as 4.00 kHz, and the text "2k" parses back to 2000 Hz.
    EXPECT_EQ (cutoff->getCurrentValueAsText(), "4.00 kHz");
    EXPECT_NEAR (cutoff->convertFrom0to1 (cutoff->getValueForText ("2k")), 2000.0f, 1e-2f);
}

TEST_F (ProcessorTest, FewerThanTwoChannelsGiveSilenceAndChangeNothing)
{
    processor.queueKeyEvent (60, 0.8f, true);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, 0.5f), 3);

    // A single-channel block is refused as a whole: the output is silent, time stays at 0, and
    // neither the queued key nor the MIDI note is consumed.
    process (64, 1);
    EXPECT_TRUE (isSilent (lastOutput));
    EXPECT_EQ (ProcessorProbe::time (processor), 0.0);
    EXPECT_TRUE (drainNoteEvents().empty());

    // The first stereo block then consumes the pending key and advances time by 64 / 48000 s.
    process (64);
    EXPECT_TRUE (ProcessorProbe::engine (processor).isKeyDown (60));
    EXPECT_NEAR (ProcessorProbe::time (processor), 64.0 / 48000.0, 1e-12);
}

TEST_F (ProcessorTest, ZeroLengthBlockConsumesEventsKeyboardFirstAndAdvancesNothing)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (3, 62, (juce::uint8) 127), 5);
    processor.queueKeyEvent (60, 0.25f, true);
    processor.queueKeyEvent (59, 0.0f, false);

    // Even a block of no samples consumes every pending event, keyboard queue first and then MIDI
    // in buffer order, while time stays at zero.
    process (0);

    const auto events = drainNoteEvents();
    ASSERT_EQ (events.size(), 4u);
    EXPECT_EQ (events[0].note, 60);
    EXPECT_FLOAT_EQ (events[0].velocity, 0.25f);
    EXPECT_EQ (events[1].note, 59);
    EXPECT_EQ (events[1].on, 0);
    EXPECT_EQ (events[2].note, 61);
    // MIDI velocity is scaled by 127, so 100 becomes 100 / 127.
    EXPECT_FLOAT_EQ (events[2].velocity, 100.0f / 127.0f);
    EXPECT_EQ (events[3].note, 62);
    EXPECT_EQ (ProcessorProbe::time (processor), 0.0);
    EXPECT_EQ (ProcessorProbe::engine (processor).getTime(), 0.0);
    // The published velocity is that of the last note, 127 / 127 = 1.
    EXPECT_FLOAT_EQ (published (ModSource::velocity), 1.0f);
}

TEST_F (ProcessorTest, NoteOnAndOffAtOneSampleApplyInBufferOrder)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, 64), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 65, (juce::uint8) 0), 20);
    // A note-on and a note-off at the same sample are applied in buffer order. A note-on with
    // velocity 0 counts as a note-off.
    process (128);

    const auto events = drainNoteEvents();
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].on, 1);
    EXPECT_EQ (events[1].on, 0);
    EXPECT_EQ (events[2].note, 65);
    EXPECT_EQ (events[2].on, 0);
    EXPECT_FALSE (ProcessorProbe::engine (processor).isKeyDown (64));
    EXPECT_NEAR (ProcessorProbe::engine (processor).getTime(), 128.0 / 48000.0, 1e-12);
}

TEST (MidiSegments, RenderBeforeEachEventAndClampPositions)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, 1.0f), 100);
    midi.addEvent (juce::MidiMessage::noteOff (1, 61), 100);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, 1.0f), 512);
    midi.addEvent (juce::MidiMessage::noteOn (1, 63, 1.0f), 700);

    std::vector<std::string> calls;
    // Events at a segment's start are delivered before it is rendered. Rendering stops at each
    // event position, and events at or past the block end are clamped to 512 and delivered after
    // the last render. The trace is event 60@0, render 0-100, both 61 events, render 100-512, then
    // 62 and 63 at 512. Empty spans such as 0-0 and 512-512 are never rendered.
    forEachMidiSegment (
        midi, 512,
        [&] (int start, int end) { calls.push_back ("render " + std::to_string (start) + "-" + std::to_string (end)); },
        [&] (const juce::uint8* data, int, int position)
        { calls.push_back ("event " + std::to_string (data[1]) + "@" + std::to_string (position)); });

    const std::vector<std::string> expected { "event 60@0",       "render 0-100",    "event 61@100", "event 61@100",
                                              "render 100-512",   "event 62@512",    "event 63@512" };
    EXPECT_EQ (calls, expected);

    calls.clear();
    // An empty buffer with no samples produces no render call at all.
    forEachMidiSegment (juce::MidiBuffer(), 0, [&] (int, int) { calls.push_back ("render"); }, [] (const juce::uint8*, int, int) {});
    EXPECT_TRUE (calls.empty());
}

TEST_F (ProcessorTest, ControllersReachTheSourcesAndTheEngine)
{
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 1, 127), 1);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 64), 2);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 64), 3);
    midi.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8) 127), 4);
    midi.addEvent (juce::MidiMessage::noteOff (1, 70), 5);
    midi.addEvent (juce::MidiMessage::programChange (1, 5), 6);
    setParam ("macro2", 0.4f);
    process (32);

    // A wheel value of 0 maps to (0 - 8192) / 8192 = -1. The mod wheel is taken from channel 2 as
    // well as channel 1.
    EXPECT_FLOAT_EQ (published (ModSource::pitchBend), -1.0f);
    EXPECT_FLOAT_EQ (published (ModSource::modWheel), 1.0f);
    EXPECT_FLOAT_EQ (published (ModSource::aftertouch), 64.0f / 127.0f);
    // macro2 is published at the slot after macro1.
    EXPECT_FLOAT_EQ (published (ModSource::macro1 + 1), 0.4f);
    EXPECT_TRUE (ProcessorProbe::engine (processor).isSustainDown());
    // Word 2 of noteMask covers notes 64 to 95, so note 70 is bit 6. It is still set after its
    // note-off because the sustain value of 64 holds the pedal down.
    EXPECT_EQ (ProcessorProbe::engine (processor).noteMask[2].load(), 1u << (70 - 64)) << "held by the pedal";

    midi.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 63), 1);
    process (32);
    // 16383 maps to (16383 - 8192) / 8192 = 8191 / 8192. A sustain value of 63 lifts the pedal and
    // releases the held note.
    EXPECT_NEAR (published (ModSource::pitchBend), 8191.0f / 8192.0f, 1e-6f);
    EXPECT_FALSE (ProcessorProbe::engine (processor).isSustainDown());
    EXPECT_EQ (ProcessorProbe::engine (processor).noteMask[2].load(), 0u);

    // Prepare resets the controllers.
    processor.prepareToPlay (48000.0, 512);
    // After preparing again, the pitch bend and mod wheel read 0 without any new MIDI.
    process (16);
    EXPECT_EQ (published (ModSource::pitchBend), 0.0f);
    EXPECT_EQ (published (ModSource::modWheel), 0.0f);
}

TEST_F (ProcessorTest, AllNotesOffReleasesEveryKey)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, 40, 1.0f), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 41, 1.0f), 0);
    // Controller 123 at sample 8 releases both keys pressed at sample 0.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 8);
    process (16);
    EXPECT_FALSE (ProcessorProbe::engine (processor).isKeyDown (40));
    EXPECT_FALSE (ProcessorProbe::engine (processor).isKeyDown (41));
}

TEST_F (ProcessorTest, TempoComesFromThePlayHeadClampedAndIsKept)
{
    process (16);
    // Without a play head the tempo is 120.
    EXPECT_EQ (ProcessorProbe::tempo (processor), 120.0);

    FixedPlayHead playHead;
    processor.setPlayHead (&playHead);
    // Reported tempos are clamped to the range 20 to 400. A report of 0 means no tempo, so the 20
    // from the case before is kept.
    const std::pair<double, double> cases[] = { { 140.0, 140.0 }, { 1000.0, 400.0 }, { 5.0, 20.0 }, { 0.0, 20.0 } };
    for (const auto& [reported, expected] : cases)
    {
        playHead.bpm = reported;
        process (16);
        EXPECT_EQ (ProcessorProbe::tempo (processor), expected) << reported;
    }

    // With no play head at all, the last tempo is still kept.
    processor.setPlayHead (nullptr);
    process (16);
    EXPECT_EQ (ProcessorProbe::tempo (processor), 20.0);
}

TEST_F (ProcessorTest, InvalidEffectOrdersRunInStorageOrder)
{
    const fx::EffectOrder reversed { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
    // Any permutation of 0 to 11 is used exactly as given.
    processor.setFxOrder (reversed);
    process (8);
    EXPECT_EQ (ProcessorProbe::orderInUse (processor), reversed);

    // A writer half-way through: 0..10 and a duplicate. The stored entries stay as written.
    for (int i = 0; i < 11; ++i)
        processor.extraState().fxOrder[(size_t) i].store (i);
    // With 10 stored twice, the stored order is not a permutation, so the default order runs. The
    // processor does not rewrite the stored entries.
    processor.extraState().fxOrder[11].store (10);
    process (8);
    EXPECT_EQ (ProcessorProbe::orderInUse (processor), fx::defaultEffectOrder);
    EXPECT_EQ (processor.extraState().fxOrder[11].load(), 10);

    processor.extraState().fxOrder[11].store (11);
    processor.extraState().fxOrder[0].store (11);
    // In between, slots 0 and 11 both hold 11, but only the final stored order, a valid
    // permutation, is read by the next block.
    processor.extraState().fxOrder[11].store (0);
    process (8);
    EXPECT_EQ (ProcessorProbe::orderInUse (processor), (fx::EffectOrder { 11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0 }));

    // An entry of 12 is out of range, so getFxOrder reads back the default order.
    processor.setFxOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12 });
    EXPECT_EQ (processor.getFxOrder(), fx::defaultEffectOrder);
}

TEST_F (ProcessorTest, KeyQueueDropsEventsWhenFull)
{
    for (int i = 0; i < 100; ++i)
        processor.queueKeyEvent (i, 1.0f, true);
    process (8);
    const auto events = drainNoteEvents();
    // Of the 100 keys queued, only capacity - 1 fit. The earliest ones are kept and the rest are
    // dropped.
    ASSERT_EQ (events.size(), (size_t) ZindoAudioProcessor::keyQueueCapacity - 1);
    EXPECT_EQ (events.front().note, 0);
    EXPECT_EQ (events.back().note, ZindoAudioProcessor::keyQueueCapacity - 2);

    // Once the queue is drained, new keys are accepted again.
    processor.queueKeyEvent (100, 1.0f, true);
    process (8);
    EXPECT_TRUE (ProcessorProbe::engine (processor).isKeyDown (100));
}

TEST_F (ProcessorTest, BlocksOfAnySizeAdvanceTimeAndStaySilentWithoutVoices)
{
    double expected = 0.0;
    // The sizes include a zero-length block and a 4096-sample block, eight times the prepared 512.
    // Time is the sum of n / 48000, and with no voices playing every block stays silent.
    for (const int n : { 1, 512, 4096, 0, 37, 33 })
    {
        process (n);
        expected += n / 48000.0;
        EXPECT_TRUE (isSilent (lastOutput)) << n;
    }
    EXPECT_NEAR (ProcessorProbe::time (processor), expected, 1e-12);
    EXPECT_EQ (processor.takePeaks().level, 0.0f);
}

TEST_F (ProcessorTest, StateRoundTripsAndRejectsForeignData)
{
    setParam ("flt_cutoff", 1234.0f);
    setParam ("voice_mode", 2.0f);
    setParam ("b_on", 1.0f);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    setParam ("flt_cutoff", 50.0f);
    setParam ("voice_mode", 0.0f);
    setParam ("b_on", 0.0f);
    // Restoring brings back the continuous cutoff and the discrete voice_mode and b_on rows.
    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    auto& state = processor.getValueTreeState();
    EXPECT_NEAR (state.getRawParameterValue ("flt_cutoff")->load(), 1234.0f, 0.05f);
    EXPECT_EQ (state.getRawParameterValue ("voice_mode")->load(), 2.0f);
    EXPECT_EQ (state.getRawParameterValue ("b_on")->load(), 1.0f);

    setParam ("flt_cutoff", 300.0f);
    juce::XmlElement other ("SomethingElse");
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (other, foreign);
    // A foreign tag, bytes that are not a saved state, and a null pointer with zero size must each
    // leave the parameters unchanged.
    processor.setStateInformation (foreign.getData(), (int) foreign.getSize());
    const char garbage[] = "not a state";
    processor.setStateInformation (garbage, (int) sizeof (garbage));
    processor.setStateInformation (nullptr, 0);
    EXPECT_NEAR (state.getRawParameterValue ("flt_cutoff")->load(), 300.0f, 0.05f);

    // The tag is compared without regard to case.
    auto xml = state.copyState().createXml();
    // The saved tag is replaced by an upper-case spelling, and the state must still load.
    xml->setTagName ("PARAMETERS");
    for (auto* param : xml->getChildIterator())
        if (param->getStringAttribute ("id") == "flt_cutoff")
            param->setAttribute ("value", 777.0);
    juce::MemoryBlock upper;
    juce::AudioProcessor::copyXmlToBinary (*xml, upper);
    processor.setStateInformation (upper.getData(), (int) upper.getSize());
    EXPECT_NEAR (state.getRawParameterValue ("flt_cutoff")->load(), 777.0f, 0.05f);
}

TEST_F (ProcessorTest, ProgramsAlwaysOfferAtLeastOne)
{
    EXPECT_GE (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Program indexes out of range, on either side, give an empty name.
    EXPECT_EQ (processor.getProgramName (processor.getNumPrograms() + 3), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    // An out-of-range program leaves the preset manager on Init.
    processor.setCurrentProgram (1000);
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Init");
}

TEST_F (ProcessorTest, GlobalModulationUsesProcessorSources)
{
    const int rvMix = paramIndexOf ("rv_mix");
    const int cutoff = paramIndexOf ("flt_cutoff");
    const int masterVol = paramIndexOf ("master_vol");

    // Macro 1 at 0.8 pulls the reverb mix down; a per-voice row is left to the voices.
    setParam ("macro1", 0.8f);
    // This slot is unipolar with a negative amount, giving 0.25 - 0.25 × 0.8 = 0.05 for the reverb
    // mix.
    processor.extraState().slots[0].source.store (ModSource::macro1);
    processor.extraState().slots[0].dest.store (rvMix);
    processor.extraState().slots[0].bipolar.store (0);
    processor.extraState().slots[0].amount.store (-0.25f);
    processor.extraState().slots[1].source.store (ModSource::macro1);
    processor.extraState().slots[1].dest.store (cutoff);
    // flt_cutoff is left to the voices, so the global value stays at the raw parameter value.
    processor.extraState().slots[1].amount.store (1.0f);
    // A NaN amount acts as a connection but must never reach the values.
    processor.extraState().slots[2].source.store (ModSource::lfo1);
    processor.extraState().slots[2].dest.store (masterVol);
    processor.extraState().slots[2].amount.store (std::numeric_limits<float>::quiet_NaN());
    // An empty source or a zero amount is skipped.
    processor.extraState().slots[3].dest.store (masterVol);
    processor.extraState().slots[3].amount.store (1.0f);
    processor.extraState().slots[4].source.store (ModSource::macro1);
    // Slot 4 sets no amount, which is the zero-amount case, and slot 3 has no source. Together
    // with the NaN slot, the master volume must come out as exactly 0.
    processor.extraState().slots[4].dest.store (masterVol);

    process (64);
    const auto& params = ProcessorProbe::globalParams (processor);
    EXPECT_NEAR (params[(size_t) rvMix], 0.25f - 0.25f * 0.8f, 1e-6f);
    EXPECT_EQ (params[(size_t) cutoff], processor.getValueTreeState().getRawParameterValue ("flt_cutoff")->load());
    EXPECT_EQ (params[(size_t) masterVol], 0.0f);
}

TEST_F (ProcessorTest, ProcessorLfosFeedThePublishedSources)
{
    // The shape values are choice indexes into the LFO shape list.
    setParam ("l2_shape", 5.0f);   // Square: +1 in the first half cycle
    setParam ("l3_shape", 4.0f);   // Saw Down starts at +1
    setParam ("l3_phase", 0.5f);
    process (32);
    // The LFOs have advanced by the block when they are read.
    EXPECT_NEAR (published (ModSource::lfo1), std::sin (2.0f * juce::MathConstants<float>::pi * 2.0f * 32.0f / 48000.0f), 1e-6f);
    EXPECT_FLOAT_EQ (published (ModSource::lfo1 + 1), 1.0f);
    // The Saw Down output is 1 - 2 × phase, where the phase is its 0.5 start plus the block's
    // advance of 0.5 × 32 / 48000.
    EXPECT_NEAR (published (ModSource::lfo1 + 2), 1.0f - 2.0f * (0.5f + 0.5f * 32.0f / 48000.0f), 1e-5f);

    // LFO 1 at 2 Hz is a quarter cycle on after 0.125 s.
    for (int i = 0; i < 3; ++i)
        process (2000);
    // 32 + 3 × 2000 = 6032 samples is about 0.1257 s, a quarter of a 2 Hz cycle, so the sine reads
    // close to 1.
    EXPECT_NEAR (published (ModSource::lfo1), 1.0f, 1e-3f);
}

TEST_F (ProcessorTest, AnLfoConnectionMovesAnEffect)
{
    // A bright wave through the FX Filter's low-pass, its cutoff swung by LFO 1 as a 2 Hz square:
    // open for the first quarter second, nearly closed for the next.
    setParam ("a_pos", 1.0f);
    setParam ("ff_on", 1.0f);
    setParam ("l1_shape", 5.0f);
    setParam ("e1_release", 1000.0f);

    const auto rmsOfWindows = [this] (bool connected)
    {
        // Preparing again at the start of each run lets the plain run and the modulated run begin
        // from the same state.
        processor.prepareToPlay (48000.0, 512);
        processor.extraState().slots[0].source.store (connected ? ModSource::lfo1 : ModSource::none);
        processor.extraState().slots[0].dest.store (paramIndexOf ("ff_cutoff"));
        processor.extraState().slots[0].bipolar.store (1);
        // A bipolar 0.8 swing lets the square drive the cutoff both up and down.
        processor.extraState().slots[0].amount.store (0.8f);

        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
        std::vector<float> output;
        // 45 blocks of 512 samples make 23040 samples, 0.48 s, which covers both windows up to
        // 0.47 s.
        for (int block = 0; block < 45; ++block)
        {
            process (512);
            output.insert (output.end(), lastOutput.getReadPointer (0), lastOutput.getReadPointer (0) + 512);
        }
        const auto rms = [&] (double from, double to)
        {
            double sum = 0.0;
            // Times are turned into sample indexes, so 0.05 s becomes index 2400 and 0.22 s
            // becomes 10560.
            const auto a = (size_t) (from * 48000.0), b = (size_t) (to * 48000.0);
            for (size_t i = a; i < b; ++i)
                sum += (double) output[i] * output[i];
            return std::sqrt (sum / (double) (b - a));
        };
        // The windows lie inside the first and the second quarter second of the 2 Hz square, away
        // from its edges.
        return std::make_pair (rms (0.05, 0.22), rms (0.30, 0.47));
    };

    const auto [openPlain, laterPlain] = rmsOfWindows (false);
    const auto [open, closed] = rmsOfWindows (true);
    EXPECT_GT (openPlain, 0.01);
    EXPECT_NEAR (laterPlain / openPlain, 1.0, 0.1) << "without modulation the level holds";
    EXPECT_LT (closed / open, 0.5) << "the swung cutoff darkens the second quarter second";
}
