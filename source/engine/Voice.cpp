/*
 * Implements one voice's note life and its rendering in control steps. start and release set the
 * gate, glide and envelopes. beginStep then works out the modulation in two passes, advances the
 * envelopes, LFOs and glide by the whole step, and fixes the step's settings. renderSources and
 * mixBuses play the step in one or more parts, with the filter run between them by the caller, and
 * mixBuses resets the voice once it has ended. cutStep winds a partly played step back using the
 * state beginStep saved, and LFO values may be left deferred until settleLfo works them out.
 */
#include "Voice.h"

#include "Modulation.h"
#include "params/ParamIds.h"
#include "wavetables/UserWavetable.h"
#include "wavetables/WavetableBank.h"

#include <algorithm>
#include <cmath>

namespace
{
// A float parameter counts as switched on from 0.5 up, so a 0/1 toggle reads correctly at either
// value.
bool isOn (float v) { return v >= 0.5f; }

// True only when the oscillator is on and at least one of its two warp modes uses a modulator,
// which is then the other oscillator's kept output.
bool needsOther (const float* oscRows)
{
    return isOn (oscRows[pid::osc::on])
        && (WarpMode::usesModulator ((int32_t) oscRows[pid::osc::warp1_mode]) || WarpMode::usesModulator ((int32_t) oscRows[pid::osc::warp2_mode]));
}

// Written in place: building the settings on the stack and copying them costs more than the
// writes (the copy reads them back in wider pieces than they were stored).
void writeOscillatorSettings (WavetableOscSettings& s, PitchFrequency& hz, const float* oscRows, float basePitch)
{
    s.table = (int32_t) oscRows[pid::osc::table];
    s.position = oscRows[pid::osc::pos];
    // Pitch in semitones is octave times 12 plus base pitch, semitones and cents over 100. For
    // example, oct 1, base 60 and fine 50 give 72.5, about 539 Hz. The cast truncates the octave,
    // and PitchFrequency skips exp2 when the pitch is unchanged.
    s.frequency = hz ((float) (int32_t) oscRows[pid::osc::oct] * 12.0f + basePitch + oscRows[pid::osc::semi] + oscRows[pid::osc::fine] / 100.0f);
    s.unison = (int32_t) oscRows[pid::osc::uni];
    s.detune = oscRows[pid::osc::detune];
    s.blend = oscRows[pid::osc::blend];
    s.width = oscRows[pid::osc::width];
    s.pan = oscRows[pid::osc::pan];
    s.level = oscRows[pid::osc::level];
    s.warp1Mode = (int32_t) oscRows[pid::osc::warp1_mode];
    s.warp2Mode = (int32_t) oscRows[pid::osc::warp2_mode];
    s.warp1Amount = oscRows[pid::osc::warp1];
    s.warp2Amount = oscRows[pid::osc::warp2];
}
} // namespace

// Builds the four envelope and four LFO settings of a step from one parameter array, either the
// snapshot or a modulated copy.
ControlSettings controlSettingsFromParams (const float* params)
{
    ControlSettings c;
    for (int k = 0; k < 4; ++k)
    {
        c.envelopes[(size_t) k] = envelopeSettingsFromParams (params, k);
        c.lfos[(size_t) k] = lfoSettingsFromParams (params, k);
    }
    return c;
}

// snapshotControl is worked out once here only when no connection reaches a voice parameter;
// otherwise it stays default and each voice computes its own in beginStep. It relies on
// followsSnapshot being declared before it.
VoiceBlock::VoiceBlock (const BlockContext& context, bool watched)
    : ctx (context),
      sourcesWatched (watched),
      followsSnapshot (! reachesVoiceParams (context.connections, context.numConnections)),
      snapshotControl (followsSnapshot ? controlSettingsFromParams (context.params) : ControlSettings {})
{
}

void Voice::prepare (float rate, int voiceId)
{
    sampleRate = rate;
    // A 1 ms time constant: at 48000 Hz this gives exp(-1/48), about 0.97938, the member's
    // default.
    killDecay = std::exp (-1000.0f / rate);
    oscA.sampleRate = rate;
    oscB.sampleRate = rate;
    resetOscillator (oscA);
    resetOscillator (oscB);
    ::prepare (sub, rate);
    ::prepare (noise, rate, voiceId);
    ::prepare (filter, rate);
    ::prepare (modalA, rate, (uint32_t) (2 * voiceId + 1));
    ::prepare (modalB, rate, (uint32_t) (2 * voiceId + 2));
    // A fixed seed per voice makes the drawn phases and LFO seeds repeat after each prepare; voice
    // 0 gets 13, voice 1 gets 7932.
    random.setSeed ((juce::int64) voiceId * 7919 + 13);
    id = voiceId;
    // Ends prepare silent and inactive, with every memory cleared at the new rate.
    reset();
}

void Voice::reset()
{
    active = gate = kill = false;
    fade = 1.0f;
    fadeInRemaining = 0.0f;
    for (auto& e : envelopes)
        e = EnvelopeState {};
    // Starting from silence makes the first step of the next note ramp up from zero.
    amplitude = StepLevel::fromSilence();
    stepLength = stepDone = 0;
    sources.fill (0.0f);
    for (auto& deferred : deferredLfos)
        deferred.pending = false;
    resetOscillator (oscA);
    resetOscillator (oscB);
    ::reset (filter);
    ::reset (noise);
    ::reset (modalA);
    ::reset (modalB);
    // The other oscillator's warp may read these at a step's start, so they must hold silence
    // rather than the old note.
    silenceChunk (keptA);
    silenceChunk (keptB);
}

void Voice::start (int newNote, float newVelocity, bool retrigger, float glideFrom, const BlockContext& ctx)
{
    const float* p = ctx.params;
    const bool wasActive = active;
    note = newNote;
    gate = true;
    kill = false;
    fade = 1.0f;
    // The given velocity is clamped to 0..1, and the same value later feeds the velocity source.
    velocity = std::clamp (newVelocity, 0.0f, 1.0f);
    targetPitch = (float) newNote;

    const float portaMs = p[pid::porta_time];
    // A glide happens only with more than 0.5 ms of portamento and a glideFrom of zero or more; a
    // negative glideFrom means no glide.
    if (portaMs > 0.5f && glideFrom >= 0.0f)
    {
        // Legato into a sounding voice glides from where its pitch is now, so an unfinished glide
        // continues smoothly.
        if (wasActive && ! retrigger)
            glideFrom = pitch;
        glideTime = portaMs / 1000.0f;
        // Mode 1 scales the time by the interval in octaves, with a floor of 0.05. At 200 ms, 48
        // to 72 takes 400 ms and one semitone takes 16.7 ms.
        if ((int) p[pid::porta_mode] == 1)
            glideTime *= std::max (std::abs ((float) newNote - glideFrom) / 12.0f, 0.05f);
        glideStart = glideFrom;
        glideProgress = 0.0f;
        pitch = glideFrom;
        // A step under 0.01 semitone is treated as no glide, so stepGlide returns at once.
        if (std::abs ((float) newNote - glideFrom) < 0.01f)
        {
            pitch = (float) newNote;
            glideProgress = 1.0f;
        }
    }
    else
    {
        pitch = (float) newNote;
        glideProgress = 1.0f;
    }

    // Envelopes, LFOs, phases and the random source restart on a retrigger or a fresh voice;
    // legato without retrigger leaves them running.
    if (retrigger || ! wasActive)
    {
        for (auto& e : envelopes)
            restartEnvelope (e);
        for (auto& deferred : deferredLfos)
            deferred.pending = false;
        // Each LFO gets a new seed from the voice's generator plus id times 31. The pending flags
        // were cleared just above, so no old note's deferred value is settled later.
        for (auto& lfo : lfos)
            lfo = { 0.0f, 0.0f, (uint32_t) (random.nextInt (100000) + id * 31), false };
        randomSource = 2.0f * random.nextFloat() - 1.0f;
        drawPhases (oscA, p[pid::a_on + pid::osc::phase] / 360.0f, p[pid::a_on + pid::osc::rand], random);
        drawPhases (oscB, p[pid::b_on + pid::osc::phase] / 360.0f, p[pid::b_on + pid::osc::rand], random);
        ::reset (sub);
        // Only a voice that was silent clears its filter, noise, level and kept outputs; a
        // retriggered sounding voice keeps them and continues from its current state.
        if (! wasActive)
        {
            ::reset (filter);
            ::reset (noise);
            amplitude = StepLevel::fromSilence();
            keptA.fill (0.0f);
            keptB.fill (0.0f);
        }
        // Consumed by renderModal at the step's first render of each modal oscillator.
        modalTriggerPending = { true, true };
    }

    // This is set outside the retrigger branch, so legato also updates the velocity source.
    velocitySource = velocity;
    active = true;
}

// active stays true: mixBuses ends the voice only when envelope 1 has gone idle and no modal
// oscillator rings.
void Voice::release()
{
    gate = false;
    for (auto& e : envelopes)
        releaseEnvelope (e);
    gateOff (modalA);
    gateOff (modalB);
}

void Voice::stepGlide (float dt, float curve)
{
    if (glideProgress >= 1.0f)
        return;
    // glideTime has a floor of 1 ms so a zero time cannot divide by zero.
    glideProgress = std::min (glideProgress + dt / std::max (glideTime, 0.001f), 1.0f);
    // The curve sets an exponent of 2^(-2·curve). With curve 0.5 the exponent is 0.5, so halfway
    // in time the pitch is about 71% of the way there; below 0.01 the glide is linear.
    const float shaped = std::abs (curve) >= 0.01f ? std::pow (glideProgress, std::exp2 (-2.0f * curve)) : glideProgress;
    pitch = glideStart + (targetPitch - glideStart) * shaped;
}

// Plays one whole, uncut step for a single voice: the sources are watched, the built-in user table
// is used, and this voice's filter runs here. A length of at least 1 lets n = 0 still begin a
// step.
void Voice::render (float* left, float* right, int n, const BlockContext& ctx, double t)
{
    n = std::clamp (n, 0, maxChunk);
    VoiceBuses buses;
    buses.clear();
    beginStep (VoiceBlock (ctx), t, std::max (n, 1), false);
    renderSources (buses, n, initialUserTable());
    if (step.filtered)
        ::process (filter, buses.filterLeft.data(), buses.filterRight.data(), n, step.filter);
    mixBuses (buses, left, right, n);
}

void Voice::settleLfo (int k)
{
    auto& deferred = deferredLfos[(size_t) k];
    if (! deferred.pending)
        return;
    // Without smoothing the held value is the raw value of the last evaluation.
    auto& state = lfos[(size_t) k];
    // Takes the raw value at the stored elapsed time without advancing it again, because
    // advanceControls already added the step's dt.
    state.held = lfoRawValue (deferred.elapsed, state.seed, deferred.settings, deferred.custom, deferred.time, deferred.tempo);
    state.started = true;
    sources[(size_t) (ModSource::lfo1 + k)] = state.held;
    deferred.pending = false;
}

void Voice::settleSources()
{
    for (int k = 0; k < 4; ++k)
        settleLfo (k);
}

void Voice::advanceControls (const ControlSettings& control, float dt)
{
    // Each envelope advances first and writes its source, so a later pass reads this step's
    // envelope values.
    for (int k = 0; k < 4; ++k)
        sources[(size_t) (ModSource::env1 + k)] = advanceEnvelope (envelopes[(size_t) k], dt, control.envelopes[(size_t) k]);
    for (int k = 0; k < 4; ++k)
    {
        auto& state = lfos[(size_t) k];
        auto& deferred = deferredLfos[(size_t) k];
        const auto& settings = control.lfos[(size_t) k];
        const float* custom = stepClock.customShapes[(size_t) k];
        // A drawn shape is read when evaluated and may be redrawn meanwhile, so it is never put off.
        // A deferred LFO keeps its last evaluated value in the sources until it is settled.
        if (! stepClock.sourcesWatched && settings.smooth <= 0.001f && settings.shape != LfoShape::custom)
        {
            // A deferred LFO still advances its clock here, since evaluateLfo, which would do it,
            // is skipped; the settings and time are captured for a later settle.
            state.elapsed += dt;
            deferred = { true, state.elapsed, settings, custom, stepClock.time, stepClock.tempo };
            continue;
        }
        // Settling first puts any deferred value into the state before evaluateLfo continues from
        // it.
        settleLfo (k);
        sources[(size_t) (ModSource::lfo1 + k)] = evaluateLfo (state, dt, settings, custom, stepClock.time, stepClock.tempo);
    }
    stepGlide (dt, stepClock.portaCurve);
}

void Voice::beginStep (const VoiceBlock& block, double t, int length, bool mayBeCut)
{
    const auto& ctx = block.ctx;
    const float* snapshot = ctx.params;

    // Pass 1 with the sources of the previous step drives the envelopes and LFOs; pass 2 with the
    // fresh sources drives everything else. Without a connection both are the snapshot itself.
    if (block.sourcesWatched)
        settleSources();
    ParamValues firstPassValues;
    ControlSettings modulatedControl;
    if (! block.followsSnapshot)
        modulatedControl = controlSettingsFromParams (
            modulatedVoiceParams (snapshot, ctx.connections, ctx.numConnections, sources.data(), firstPassValues));
    const auto& control = block.followsSnapshot ? block.snapshotControl : modulatedControl;

    stepClock.customShapes = { ctx.customShapes[0], ctx.customShapes[1], ctx.customShapes[2], ctx.customShapes[3] };
    stepClock.time = t;
    stepClock.tempo = ctx.tempo;
    stepClock.portaCurve = snapshot[pid::porta_curve];
    stepClock.sourcesWatched = block.sourcesWatched;
    // The state is saved before advancing, so cutStep can restore the step's start and advance it
    // by only the samples actually played.
    if (mayBeCut)
    {
        rewind.envelopes = envelopes;
        rewind.lfos = lfos;
        rewind.deferredLfos = deferredLfos;
        rewind.pitch = pitch;
        rewind.glideProgress = glideProgress;
        rewind.control = control;
    }
    // The length is kept to 1..32, the size of the buses and kept outputs.
    stepLength = std::clamp (length, 1, maxChunk);
    stepDone = 0;

    // The new sources go straight into place: pass 1 above has read the old ones already. The
    // note source reads the pitch the step starts from, before the glide moves it.
    const float notePitch = pitch;
    // The controls advance by the whole step at once: 32 samples at 48 kHz is about 0.67 ms.
    advanceControls (control, (float) stepLength / sampleRate);

    sources[ModSource::none] = 0.0f;
    for (int k = 0; k < 4; ++k)
        sources[(size_t) (ModSource::macro1 + k)] = snapshot[(pid::macro1 + k)];
    sources[ModSource::velocity] = velocitySource;
    // Maps note 60 to 0 and ±48 semitones to ±1, so 84 gives 0.5 and 12 gives -1.
    sources[ModSource::note] = std::clamp ((notePitch - 60.0f) / 48.0f, -1.0f, 1.0f);
    sources[ModSource::modWheel] = ctx.modWheel;
    sources[ModSource::aftertouch] = ctx.aftertouch;
    sources[ModSource::pitchBend] = ctx.pitchBend;
    sources[ModSource::random] = randomSource;

    ParamValues secondPassValues;
    // Pass 2 reads the fresh sources, including this step's envelopes and LFOs.
    const float* P = block.followsSnapshot
        ? snapshot
        : modulatedVoiceParams (snapshot, ctx.connections, ctx.numConnections, sources.data(), secondPassValues);
    workOutStepSettings (P, snapshot, ctx.pitchBend);
}

void Voice::workOutStepSettings (const float* P, const float* snapshot, float pitchBend)
{
    // The base pitch is in semitones. For example, a bend range of 2 with a full downward bend of
    // -1 lowers it by 2.
    const float basePitch = P[pid::master_pitch] + pitch + snapshot[pid::master_tune] / 100.0f
                          + snapshot[pid::bend_range] * pitchBend;

    const auto oscillator = [&] (const float* rows, PitchFrequency& hz, StepSettings::Oscillator& kind, bool& toFilter,
                                 int32_t& table, WavetableOscSettings& wavetable, ModalSettings& modal)
    {
        // Type 1 is modal and type 0 is wavetable; any other type value leaves the oscillator off.
        kind = ! isOn (rows[pid::osc::on])          ? StepSettings::Oscillator::off
             : (int) rows[pid::osc::type] == 1      ? StepSettings::Oscillator::modal
             : (int) rows[pid::osc::type] == 0      ? StepSettings::Oscillator::wavetable
                                                    : StepSettings::Oscillator::off;
        toFilter = isOn (rows[pid::osc::filter]);
        if (kind == StepSettings::Oscillator::modal)
            modal = modalSettingsFromBlock (rows, basePitch);
        else if (kind == StepSettings::Oscillator::wavetable)
        {
            table = (int32_t) rows[pid::osc::table];
            writeOscillatorSettings (wavetable, hz, rows, basePitch);
        }
    };
    const float* a = P + pid::a_on;
    const float* b = P + pid::b_on;
    oscillator (a, oscAPitch, step.kindA, step.aToFilter, step.tableA, step.wavetableA, step.modalA);
    oscillator (b, oscBPitch, step.kindB, step.bToFilter, step.tableB, step.wavetableB, step.modalB);
    const bool aNeedsB = needsOther (a);
    const bool bNeedsA = needsOther (b);
    // B goes first only when A alone needs it. If each needs the other, A renders first and reads
    // B's kept samples from the previous step, while B reads A's current ones.
    step.bFirst = aNeedsB && ! bNeedsA;
    step.aReadsB = aNeedsB;
    step.bReadsA = bNeedsA && ! step.bFirst;

    step.subOn = isOn (P[pid::sub_on]);
    if (step.subOn)
    {
        step.subToFilter = ! isOn (P[pid::sub_direct]);
        step.subShape = (int32_t) P[pid::sub_shape];
        step.subFrequency = subPitch ((float) (int32_t) P[pid::sub_oct] * 12.0f + basePitch);
        step.subLevel = P[pid::sub_level];
        step.subPan = P[pid::sub_pan];
    }

    step.noiseOn = isOn (P[pid::noise_on]);
    if (step.noiseOn)
    {
        step.noiseToFilter = ! isOn (P[pid::noise_direct]);
        step.noiseType = (int32_t) P[pid::noise_type];
        step.noiseLevel = P[pid::noise_level];
        step.noisePan = P[pid::noise_pan];
        step.noiseColour = P[pid::noise_color];
    }

    step.filtered = isOn (P[pid::flt_on]);
    if (step.filtered)
    {
        auto& fs = step.filter;
        fs.type = (int32_t) P[pid::flt_type];
        const float keyTrack = snapshot[pid::flt_key];
        // Key tracking scales the cutoff by 2^((pitch - 60)·keyTrack/12), using the pitch after
        // this step's glide, so pitch 72 with keyTrack 1 doubles it. An exact 0 skips exp2.
        fs.cutoff = keyTrack == 0.0f ? P[pid::flt_cutoff]
                                     : P[pid::flt_cutoff] * std::exp2 ((pitch - 60.0f) * keyTrack / 12.0f);
        fs.resonance = P[pid::flt_res];
        fs.drive = P[pid::flt_drive];
        fs.fat = P[pid::flt_fat];
        fs.mix = P[pid::flt_mix];
        fs.pan = P[pid::flt_pan];
    }

    const float v = snapshot[pid::vel_amp];
    // Velocity sensitivity v blends velocity with 1: v 0.5 and velocity 0.4 give 0.7, and at
    // envelope 1 fully open the level is 0.7 × 0.85 = 0.595.
    step.amplitude = (v * velocitySource + (1.0f - v)) * sources[ModSource::env1] * 0.85f;
}

void Voice::renderSources (VoiceBuses& buses, int n, const Wavetable& userTable)
{
    // n is clamped to the part of the step still to play, so a call past the step's end renders
    // nothing.
    n = std::clamp (n, 0, stepLength - stepDone);
    const StepSpan span { stepDone, stepLength };
    const auto& bank = wavetableBank();

    // Each source adds straight into the bus it is routed to: adding into a cleared temporary
    // and then into the bus gives the same sums. Each oscillator writes its mono output straight
    // into its kept output at the step's place.
    const auto renderOscillator = [&] (StepSettings::Oscillator kind, bool toFilter, ModalOscState& modal, int modalIndex,
                                       WavetableOscState& wavetable, int32_t table, const WavetableOscSettings& settings,
                                       const ModalSettings& modalSettings, const float* modulator, float* kept)
    {
        if (kind == StepSettings::Oscillator::modal)
        {
            const auto [l, r] = buses.bus (toFilter);
            renderModal (modal, modalSettings, modalTriggerPending[(size_t) modalIndex], gate, note, velocitySource, l, r,
                         kept + stepDone, n);
            buses.modalSounding = buses.modalSounding || modal.active;
        }
        else if (kind == StepSettings::Oscillator::wavetable)
        {
            const auto [l, r] = buses.bus (toFilter);
            renderWavetableOscillator (wavetable, bank.tableFor ((int) table, userTable), l, r, n, settings,
                                       modulator != nullptr ? modulator + stepDone : nullptr, kept + stepDone, span);
        }
        else
            std::fill_n (kept + stepDone, n, 0.0f);
    };
    const auto renderA = [&]
    {
        renderOscillator (step.kindA, step.aToFilter, modalA, 0, oscA, step.tableA, step.wavetableA, step.modalA,
                          step.aReadsB ? keptB.data() : nullptr, keptA.data());
    };
    const auto renderB = [&]
    {
        renderOscillator (step.kindB, step.bToFilter, modalB, 1, oscB, step.tableB, step.wavetableB, step.modalB,
                          step.bReadsA ? keptA.data() : nullptr, keptB.data());
    };
    if (step.bFirst)
    {
        renderB();
        renderA();
    }
    else
    {
        renderA();
        renderB();
    }

    if (step.subOn)
    {
        const auto [l, r] = buses.bus (step.subToFilter);
        renderSub (sub, l, r, n, step.subShape, step.subFrequency, step.subLevel, step.subPan, span);
    }

    if (step.noiseOn)
    {
        const auto [l, r] = buses.bus (step.noiseToFilter);
        renderNoise (noise, l, r, n, step.noiseType, step.noiseLevel, step.noisePan, step.noiseColour, span);
    }

    // A filtered voice whose sources all go direct still clears and counts the filter bus, so the
    // filter runs its memory out over silence.
    if (step.filtered)
        buses.bus (true);
}

// Only a partly played step is rewound. With 10 of 32 samples done, the saved state is restored
// and advanced by 10 / sampleRate. An untouched or finished step simply ends, and the next
// beginStep starts fresh.
void Voice::cutStep()
{
    if (stepDone > 0 && stepDone < stepLength)
    {
        envelopes = rewind.envelopes;
        lfos = rewind.lfos;
        deferredLfos = rewind.deferredLfos;
        pitch = rewind.pitch;
        glideProgress = rewind.glideProgress;
        advanceControls (rewind.control, (float) stepDone / sampleRate);
    }
    stepLength = stepDone = 0;
}

namespace
{
// Adds one part of a step to the output, scaling each sample by the level ramp and, when fading,
// by the kill fade and fade-in.
template <bool direct, bool filtered, bool fading>
void addAmplified (const VoiceBuses& buses, float* left, float* right, int n, const LevelRamp& ramp, float& fade,
                   float& fadeInRemaining, float killDecay, bool killing)
{
    for (int i = 0; i < n; ++i)
    {
        float amplitude = ramp.at (i);
        if constexpr (fading)
        {
            // A killed voice fades out; a retriggered one fades in by the same factor.
            if (killing)
                fade *= killDecay;
            // The fade-in decays every sample: starting from 1, after 48 samples at 48 kHz it is
            // about 0.37.
            fadeInRemaining *= killDecay;
            amplitude *= fade * (1.0f - fadeInRemaining);
        }
        float l, r;
        if constexpr (direct && filtered)
        {
            l = buses.directLeft[(size_t) i] + buses.filterLeft[(size_t) i];
            r = buses.directRight[(size_t) i] + buses.filterRight[(size_t) i];
        }
        else if constexpr (direct)
        {
            l = buses.directLeft[(size_t) i];
            r = buses.directRight[(size_t) i];
        }
        else
        {
            l = buses.filterLeft[(size_t) i];
            r = buses.filterRight[(size_t) i];
        }
        left[i] += l * amplitude;
        right[i] += r * amplitude;
    }
}

// The per-sample fade work is only done while killing or while some fade-in remains.
template <bool direct, bool filtered>
void addAmplified (const VoiceBuses& buses, float* left, float* right, int n, const LevelRamp& ramp, float& fade,
                   float& fadeInRemaining, float killDecay, bool killing)
{
    if (killing || fadeInRemaining > 0.0f)
        addAmplified<direct, filtered, true> (buses, left, right, n, ramp, fade, fadeInRemaining, killDecay, killing);
    else
        addAmplified<direct, filtered, false> (buses, left, right, n, ramp, fade, fadeInRemaining, killDecay, killing);
}
} // namespace

void Voice::mixBuses (VoiceBuses& buses, float* left, float* right, int n)
{
    n = std::clamp (n, 0, stepLength - stepDone);
    // The level ramps from the previous step's amplitude to this step's, using the part's place in
    // the step.
    const auto ramp = amplitude.next (step.amplitude, n, { stepDone, stepLength });
    // A voice with no source at all still runs its fade and ramp, over silence.
    if (! buses.directBusUsed && ! buses.filterBusUsed)
        buses.bus (true);
    if (buses.directBusUsed && buses.filterBusUsed)
        addAmplified<true, true> (buses, left, right, n, ramp, fade, fadeInRemaining, killDecay, kill);
    else if (buses.directBusUsed)
        addAmplified<true, false> (buses, left, right, n, ramp, fade, fadeInRemaining, killDecay, kill);
    else
        addAmplified<false, true> (buses, left, right, n, ramp, fade, fadeInRemaining, killDecay, kill);

    // The end checks run only once the whole step is mixed.
    stepDone += n;
    if (stepDone < stepLength)
        return;
    // About 14 ms after a retrigger the rest of the fade-in is below -120 dB.
    if (fadeInRemaining < 1.0e-6f)
        fadeInRemaining = 0.0f;
    // The voice ends when the kill fade falls below 0.001 (about 6.9 ms at a 1 ms constant), or
    // when envelope 1 is idle and no modal oscillator still rang in this part.
    if ((kill && fade < 0.001f) || (envelopes[0].stage == EnvelopeStage::idle && ! buses.modalSounding))
        reset();
}
