/*
 * The JUCE audio processor of a stereo instrument. It owns the host parameters, a voice engine, an
 * effect chain, a limiter, a master gain and a preset manager. Each block copies the parameters,
 * LFO shapes and modulation slots into snapshots and applies queued keyboard events. It then
 * renders voices between MIDI events and runs the global effect path in fixed steps. The editor
 * reads the scope ring, peaks, source values, note mask and band levels through atomics that the
 * audio thread writes, and the state is saved and restored as XML through the preset manager.
 */
#include "PluginProcessor.h"

#include "HostParameters.h"
#include "MidiSegments.h"
#include "OutputTaps.h"
#include "presets/StateDocument.h"
#include "engine/Modulation.h"
#include "wavetables/WavetableBank.h"

#include <cmath>

ZindoAudioProcessor::ZindoAudioProcessor (EditorFactory editorFactory)
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Parameters", createParameterLayout()),
      makeEditor (std::move (editorFactory))
{
    // The freshly built state is replaced by what inTableOrder returns for it, before the preset
    // manager or the host first reads it.
    parameters.replaceState (inTableOrder (parameters.state));
    // The scope ring and the published source values start at zero, so the editor reads silence
    // and zero sources until the first block runs.
    for (auto& sample : scopeRing)
        sample.store (0.0f, std::memory_order_relaxed);
    for (auto& value : publishedSourceValues)
        value.store (0.0f);

    engine = std::make_unique<SynthEngine>();
    effectChain = std::make_unique<fx::EffectChain> (fx::createEffects());

    const auto& rows = paramSpecs();
    // rawParams is filled in paramSpecs order, which is the order pid values index. Every id must
    // exist in the layout; the assertion checks this only in debug builds.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        rawParams[i] = parameters.getRawParameterValue (rows[i].id);
        jassert (rawParams[i] != nullptr);
    }

    // The shared tables are built here, never on the audio thread.
    wavetableBank();

    // globalParams holds the defaults until the first global step computes modulated values.
    paramSnapshot = paramDefaults();
    globalParams = paramSnapshot;

    // The preset manager keeps references to parameters, extra and userTable, which is why the
    // destructor resets it first.
    presetManager = std::make_unique<PresetManager> (parameters, extra, userTable);
    // A preset loaded from the editor is a program change the host should show.
    presetManager->onPresetLoaded = [this] { updateHostDisplay (ChangeDetails().withProgramChanged (true)); };
}

ZindoAudioProcessor::~ZindoAudioProcessor()
{
    // The preset manager refers to the parameters and the extra state, and the effects and engine
    // may be large: release them explicitly in the documented order before the members go.
    presetManager.reset();
    effectChain.reset();
    engine.reset();
}

bool ZindoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only a stereo output with no input is accepted, which matches the output-only bus set up in
    // the constructor.
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainInputChannelSet().size() == 0;
}

void ZindoAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    engine->prepare (newSampleRate);
    effectChain->prepare (newSampleRate);
    limiter.prepare (newSampleRate);
    // The master gain starts at the current volume and trim rather than ramping up from some other
    // level.
    masterGain.prepare (newSampleRate, gainFromDecibels (rawParams[(size_t) pid::master_vol]->load(),
                                                         rawParams[(size_t) pid::master_trim]->load()));

    lfoStates.fill (LfoState {});

    pitchBend = 0.0f;
    modWheel = 0.0f;
    aftertouch = 0.0f;
    streamPosition = 0;
    // Zeroing both step counters makes the next runGlobalPath start a full step at stream position
    // 0. This keeps the 32-sample grid aligned to prepare.
    globalStepLength = globalStepDone = 0;
}

BlockContext ZindoAudioProcessor::makeContext (int firstSample) const
{
    BlockContext ctx;
    ctx.params = paramSnapshot.data();
    ctx.connections = activeConnections.data();
    ctx.numConnections = numActiveConnections;
    for (size_t k = 0; k < shapeSnapshot.size(); ++k)
        ctx.customShapes[k] = shapeSnapshot[k].data();
    ctx.tempo = tempo;
    // The context time is the stream time of the segment's first sample in seconds. For example,
    // blockStart 48000 plus firstSample 480 at 48000 Hz gives 1.01 s.
    ctx.time = (double) (blockStart + firstSample) / sampleRate;
    ctx.modWheel = modWheel;
    ctx.aftertouch = aftertouch;
    ctx.pitchBend = pitchBend;
    return ctx;
}

void ZindoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    // Clearing first means the output is silence when the channel check below returns early. In
    // that case streamPosition does not advance.
    buffer.clear();

    if (buffer.getNumChannels() < 2)
        return;

    const int n = buffer.getNumSamples();
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    // The snapshots, connections, tempo and blockStart are set before any event or segment is
    // handled, because makeContext and the global path read them. blockStart is taken before
    // runGlobalPath advances streamPosition.
    takeParameterSnapshot();
    takeShapeSnapshot();
    compactConnections();
    updateTempo();
    blockStart = streamPosition;
    blockFxOrder = getFxOrder();

    // exchange clears the request, so each request is served in exactly one block.
    if (allSoundOffRequested.exchange (false))
        engine->allSoundOff();

    applyKeyboardEvents();

    // No import may free the user table while this block plays it.
    engine->setUserTable (userTable.acquireForBlock());
    bool silent = true;
    // The first callback renders the span between MIDI events and the second handles each event at
    // its sample position. Steps are cut before each message is handled.
    forEachMidiSegment (
        midi, n,
        [&] (int start, int end)
        {
            engine->renderVoices (left + start, right + start, end - start, makeContext (start));
            // runGlobalPath is the left operand, so it runs for every segment even after an
            // earlier segment was found not silent.
            silent = runGlobalPath (left + start, right + start, end - start) && silent;
        },
        [&] (const juce::uint8* data, int numBytes, int position)
        {
            engine->cutSteps();
            handleMidiMessage (data, numBytes, position);
        });

    // The table is released only after every segment has rendered.
    userTable.releaseAfterBlock();
    publishSourceValues();

    // A silent block costs the limiter, the scope and the meters only what their state needs.
    if (silent)
        limiter.passSilence (n);
    else
        limiter.process (left, right, n);
    writeScope (scopeRing, scopeWriteIndex, scopeZerosAtEnd, left, right, n, silent);
    if (! silent)
        raisePeaks (left, right, n);
}

bool ZindoAudioProcessor::runGlobalPath (float* left, float* right, int n)
{
    // Global modulation, the effects' parameters and the master gain's target are worked out once
    // per step of 32 samples counted from prepare, like the voices' control work, so a host's
    // block size never changes the sound. A step that a block leaves unfinished goes on with the
    // same values in the next block.
    bool silent = true;
    for (int done = 0; done < n;)
    {
        if (globalStepDone >= globalStepLength)
            beginGlobalStep();
        // A step may span blocks. With a grid of 32 and streamPosition 40 the step is 24 samples
        // long; a 10-sample block consumes 10 and leaves 14 for the next block.
        const int count = std::min (n - done, globalStepLength - globalStepDone);
        // When the chain reports silence, the master gain only advances its state and the step
        // still counts toward the stream position.
        if (effectChain->run (left + done, right + done, count, { globalParams.data(), tempo }, blockFxOrder))
        {
            masterGain.passSilence (count);
        }
        else
        {
            masterGain.process (left + done, right + done, count);
            silent = false;
        }
        globalStepDone += count;
        streamPosition += count;
        done += count;
    }
    return silent;
}

void ZindoAudioProcessor::beginGlobalStep()
{
    // The step length reaches the next grid boundary. At position 70 on a 32-sample grid it is 32
    // - 6 = 26, and after prepare it is a full 32.
    globalStepLength = globalStepGrid - (int) (streamPosition % globalStepGrid);
    globalStepDone = 0;
    computeGlobalSources (globalStepLength);
    modulateGlobal (paramSnapshot.data(), activeConnections.data(), numActiveConnections, globalSourceValues.data(), globalParams);
    // The volume is taken from the modulated values, but the trim is taken from the unmodulated
    // snapshot.
    masterGain.setTarget (gainFromDecibels (globalParams[(size_t) pid::master_vol], paramSnapshot[(size_t) pid::master_trim]));
}

void ZindoAudioProcessor::takeParameterSnapshot()
{
    // The parameters are read once per block, so every segment and step in the block sees the same
    // values.
    for (size_t i = 0; i < rawParams.size(); ++i)
        paramSnapshot[i] = rawParams[i]->load();
}

void ZindoAudioProcessor::takeShapeSnapshot()
{
    for (size_t k = 0; k < shapeSnapshot.size(); ++k)
        std::copy (extra.lfoShapes[k].begin(), extra.lfoShapes[k].end(), shapeSnapshot[k].begin());
}

void ZindoAudioProcessor::compactConnections()
{
    // The list is rebuilt from scratch each block in slot order, with at most one entry per slot.
    numActiveConnections = 0;
    for (const auto& slot : extra.slots)
    {
        const int source = slot.source.load();
        const int dest = slot.dest.load();
        const float amount = slot.amount.load();
        // A NaN amount compares unequal to 0 and is passed on; modulation keeps it away from audio.
        if (source == ModSource::none || dest < 0 || amount == 0.0f)
            continue;
        activeConnections[(size_t) numActiveConnections++] = { source, dest, amount, slot.bipolar.load() != 0 };
    }
}

void ZindoAudioProcessor::updateTempo()
{
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;
    if (const auto position = playHead->getPosition())
        if (const auto bpm = position->getBpm())
            tempo = juce::jlimit (20.0, 400.0, *bpm);
}

void ZindoAudioProcessor::queueKeyEvent (int note, float velocity, bool on)
{
    // A full queue drops the event rather than blocking the caller.
    if (keyQueue.getFreeSpace() < 1)
        return;
    const auto scope = keyQueue.write (1);
    // A one-slot write lands in either the first or the wrapped second region of the FIFO. The
    // scope commits the write when it is destroyed.
    const int index = scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2;
    keyQueueStorage[(size_t) index] = { note, velocity, on ? 1 : 0 };
}

void ZindoAudioProcessor::applyKeyboardEvents()
{
    // All queued keyboard events share one context at sample 0 of the block.
    const auto ctx = makeContext (0);
    const auto apply = [&] (const KeyEvent& e)
    {
        if (e.on != 0)
        {
            lastVelocity = e.velocity;
            engine->noteOn (e.note, e.velocity, ctx);
        }
        else
        {
            engine->releaseKey (e.note, ctx);
        }
    };

    // Everything ready is read; the read is committed when the scope leaves this function, which
    // frees the space for queueKeyEvent.
    const auto scope = keyQueue.read (keyQueue.getNumReady());
    for (int i = 0; i < scope.blockSize1; ++i)
        apply (keyQueueStorage[(size_t) (scope.startIndex1 + i)]);
    for (int i = 0; i < scope.blockSize2; ++i)
        apply (keyQueueStorage[(size_t) (scope.startIndex2 + i)]);
}

void ZindoAudioProcessor::handleMidiMessage (const juce::uint8* data, int numBytes, int position)
{
    if (numBytes < 2)
        return;

    // The channel nibble is masked off, so messages on every channel are treated alike. Messages
    // shorter than two bytes were already ignored.
    const int status = data[0] & 0xF0;
    const int data1 = data[1] & 0x7F;
    const int data2 = numBytes > 2 ? (data[2] & 0x7F) : 0;
    const auto ctx = [this, position] { return makeContext (position); };

    switch (status)
    {
        case 0x90:
            if (numBytes < 3)
                return;
            // A note-on with velocity 0 releases the key. Velocity 64 gives 64 / 127 ≈ 0.504.
            if (data2 > 0)
            {
                lastVelocity = (float) data2 / 127.0f;
                engine->noteOn (data1, lastVelocity, ctx());
            }
            else
            {
                engine->releaseKey (data1, ctx());
            }
            break;

        case 0x80:
            // A note-off releases the key whatever its velocity, and a two-byte note-off is
            // accepted.
            engine->releaseKey (data1, ctx());
            break;

        case 0xE0:
            if (numBytes < 3)
                return;
            // The 14-bit value is centred on 8192: 8192 gives 0, 0 gives -1, and 16383 gives about
            // 0.99988.
            pitchBend = juce::jlimit (-1.0f, 1.0f, (float) ((data2 << 7 | data1) - 8192) / 8192.0f);
            break;

        case 0xD0:
            aftertouch = (float) data1 / 127.0f;
            break;

        case 0xB0:
            if (numBytes < 3)
                return;
            // Controller 1 sets the mod wheel, 64 sets sustain (values 64 to 127 mean on), 120
            // cuts all sound and 123 releases all notes; any other controller is ignored.
            if (data1 == 1)
                modWheel = (float) data2 / 127.0f;
            else if (data1 == 64)
                engine->setSustain (data2 > 63, ctx());
            else if (data1 == 120)
                engine->allSoundOff();
            else if (data1 == 123)
                engine->allNotesOff();
            break;

        default:
            break;
    }
}

void ZindoAudioProcessor::computeGlobalSources (int numSamples)
{
    // dt is the step's duration in seconds, for example 32 samples at 48000 Hz ≈ 0.000667 s.
    // Sources not set below stay at 0.
    const auto dt = (float) (numSamples / sampleRate);

    globalSourceValues.fill (0.0f);
    for (int k = 0; k < 4; ++k)
        globalSourceValues[(size_t) (ModSource::lfo1 + k)] =
            evaluateLfo (lfoStates[(size_t) k], dt, lfoSettingsFromParams (paramSnapshot.data(), k),
                         shapeSnapshot[(size_t) k].data(), (double) streamPosition / sampleRate, tempo);

    for (int k = 0; k < 4; ++k)
        globalSourceValues[(size_t) (ModSource::macro1 + k)] = paramSnapshot[(size_t) (pid::macro1 + k)];

    globalSourceValues[ModSource::velocity] = lastVelocity;
    globalSourceValues[ModSource::modWheel] = modWheel;
    globalSourceValues[ModSource::aftertouch] = aftertouch;
    globalSourceValues[ModSource::pitchBend] = pitchBend;
}

void ZindoAudioProcessor::publishSourceValues()
{
    // The editor sees the last step's LFOs, and the macros, controllers and velocity as they stand
    // after the block's events, even when the block was too short to start a step.
    auto shown = globalSourceValues;
    for (int k = 0; k < 4; ++k)
        shown[(size_t) (ModSource::macro1 + k)] = paramSnapshot[(size_t) (pid::macro1 + k)];
    shown[ModSource::velocity] = lastVelocity;
    shown[ModSource::modWheel] = modWheel;
    shown[ModSource::aftertouch] = aftertouch;
    shown[ModSource::pitchBend] = pitchBend;
    // Each source is published through its own atomic, so the editor may read a mix of values from
    // two blocks.
    for (size_t s = 0; s < shown.size(); ++s)
        publishedSourceValues[s].store (shown[s]);
}

void ZindoAudioProcessor::setFxOrder (const fx::EffectOrder& order)
{
    // The zero-initialised array is what ::setFxOrder receives.
    int entries[ExtraState::numEffects] {};
    std::copy (order.begin(), order.end(), entries);
    ::setFxOrder (extra, entries);
}

fx::EffectOrder ZindoAudioProcessor::getFxOrder() const
{
    // processBlock reads this once per block into blockFxOrder, so a change from the editor takes
    // effect only at the next block.
    fx::EffectOrder order {};
    for (size_t i = 0; i < extra.fxOrder.size(); ++i)
        order[i] = extra.fxOrder[i].load();
    return order;
}

OutputPeaks ZindoAudioProcessor::takePeaks()
{
    // Each peak is swapped for 0, so every read returns the peak since the previous read.
    return { peakLeft.exchange (0.0f), peakRight.exchange (0.0f), peakLevel.exchange (0.0f) };
}

int ZindoAudioProcessor::scopeWritePosition() const { return scopeWriteIndex.load (std::memory_order_relaxed); }

float ZindoAudioProcessor::scopeSample (int index) const
{
    // Masking wraps any index into the ring, which requires scopeSize to be a power of two; index
    // scopeSize + 3 reads slot 3.
    return scopeRing[(size_t) (index & (scopeSize - 1))].load (std::memory_order_relaxed);
}

float ZindoAudioProcessor::globalSourceValue (int32_t source) const
{
    // A source outside the range reads as 0 rather than indexing past the array.
    return juce::isPositiveAndBelow (source, ModSource::count) ? publishedSourceValues[(size_t) source].load() : 0.0f;
}

float ZindoAudioProcessor::voiceSourceValue (int32_t source) const
{
    return juce::isPositiveAndBelow (source, ModSource::count) ? engine->newestVoiceSources[(size_t) source].load() : 0.0f;
}

float ZindoAudioProcessor::newestVoiceFrequency() const { return engine->newestVoiceFrequency.load(); }

uint32_t ZindoAudioProcessor::noteMaskWord (int word) const
{
    return juce::isPositiveAndBelow (word, numNoteMaskWords) ? engine->noteMask[(size_t) word].load() : 0u;
}

float ZindoAudioProcessor::bandLevel (int band) const
{
    return juce::isPositiveAndBelow (band, numBandLevels) ? engine->bandLevels[(size_t) band].load() : 0.0f;
}

int ZindoAudioProcessor::drainNoteEvents (KeyEvent* destination, int maxEvents)
{
    return engine->drainNoteEvents (destination, maxEvents);
}

void ZindoAudioProcessor::raisePeaks (const float* left, const float* right, int numSamples)
{
    const float pL = absolutePeak (left, numSamples);
    const float pR = absolutePeak (right, numSamples);
    raisePeak (peakLeft, pL);
    raisePeak (peakRight, pR);
    // The combined level is the louder of the two channel peaks.
    raisePeak (peakLevel, std::max (pL, pR));
}

juce::AudioProcessorEditor* ZindoAudioProcessor::createEditor()
{
    // With no factory, JUCE's generic parameter editor is shown.
    return makeEditor ? makeEditor (*this) : new juce::GenericAudioProcessorEditor (*this);
}

int ZindoAudioProcessor::getNumPrograms()
{
    // At least one program is reported even when there are no presets, and a negative current
    // index is reported as 0.
    return std::max (1, (int) presetManager->getPresets().size());
}

int ZindoAudioProcessor::getCurrentProgram()
{
    return std::max (0, presetManager->getCurrentIndex());
}

void ZindoAudioProcessor::setCurrentProgram (int index)
{
    presetManager->selectProgram (index);
}

const juce::String ZindoAudioProcessor::getProgramName (int index)
{
    const auto& presets = presetManager->getPresets();
    // An index outside the preset list gives an empty name.
    return juce::isPositiveAndBelow (index, presets.size()) ? presets[(size_t) index].name : juce::String();
}

void ZindoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Hosts may save on any thread while the editor works: the document is built in a copy.
    auto state = parameters.copyState();
    presetManager->writeToState (state);
    // If building the XML fails, destData is left untouched.
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void ZindoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! holdsReadableXml (data, sizeInBytes))
        return;
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    // Data that is not readable XML, or whose root tag differs from the state type (ignoring
    // case), leaves the current state untouched.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    parameters.replaceState (restorableState (*xml, parameters));
    settleOnRestoredSteps (parameters);
    // The preset manager reads its state only after the parameters have been replaced and settled.
    presetManager->readFromState();
}
