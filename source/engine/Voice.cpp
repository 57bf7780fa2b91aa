#include "Voice.h"

#include "Modulation.h"
#include "params/ParamIds.h"
#include "wavetables/WavetableBank.h"

#include <algorithm>
#include <cmath>

namespace
{
bool isOn (float v) { return v >= 0.5f; }

bool needsOther (const float* oscRows)
{
    return isOn (oscRows[pid::osc::on])
        && (WarpMode::usesModulator ((int32_t) oscRows[pid::osc::warp1_mode]) || WarpMode::usesModulator ((int32_t) oscRows[pid::osc::warp2_mode]));
}

WavetableOscSettings oscillatorSettings (PitchFrequency& hz, const float* oscRows, float basePitch)
{
    WavetableOscSettings s;
    s.table = (int32_t) oscRows[pid::osc::table];
    s.position = oscRows[pid::osc::pos];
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
    return s;
}
} // namespace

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
    random.setSeed ((juce::int64) voiceId * 7919 + 13);
    id = voiceId;
    reset();
}

void Voice::reset()
{
    active = gate = kill = false;
    fade = 1.0f;
    for (auto& e : envelopes)
        e = EnvelopeState {};
    previousAmplitude = 0.0f;
    sources.fill (0.0f);
    for (auto& deferred : deferredLfos)
        deferred.pending = false;
    resetOscillator (oscA);
    resetOscillator (oscB);
    ::reset (filter);
    ::reset (noise);
    ::reset (modalA);
    ::reset (modalB);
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
    velocity = std::clamp (newVelocity, 0.0f, 1.0f);
    targetPitch = (float) newNote;

    const float portaMs = p[pid::porta_time];
    if (portaMs > 0.5f && glideFrom >= 0.0f)
    {
        if (wasActive && ! retrigger)
            glideFrom = pitch;
        glideTime = portaMs / 1000.0f;
        if ((int) p[pid::porta_mode] == 1)
            glideTime *= std::max (std::abs ((float) newNote - glideFrom) / 12.0f, 0.05f);
        glideStart = glideFrom;
        glideProgress = 0.0f;
        pitch = glideFrom;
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

    if (retrigger || ! wasActive)
    {
        for (auto& e : envelopes)
            restartEnvelope (e);
        for (auto& deferred : deferredLfos)
            deferred.pending = false;
        for (auto& lfo : lfos)
            lfo = { 0.0f, 0.0f, (uint32_t) (random.nextInt (100000) + id * 31), false };
        randomSource = 2.0f * random.nextFloat() - 1.0f;
        drawPhases (oscA, p[pid::a_on + pid::osc::phase] / 360.0f, p[pid::a_on + pid::osc::rand], random);
        drawPhases (oscB, p[pid::b_on + pid::osc::phase] / 360.0f, p[pid::b_on + pid::osc::rand], random);
        ::reset (sub);
        if (! wasActive)
        {
            ::reset (filter);
            ::reset (noise);
            previousAmplitude = 0.0f;
            keptA.fill (0.0f);
            keptB.fill (0.0f);
        }
        modalTriggerPending = { true, true };
    }

    velocitySource = velocity;
    active = true;
}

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
    glideProgress = std::min (glideProgress + dt / std::max (glideTime, 0.001f), 1.0f);
    const float shaped = std::abs (curve) >= 0.01f ? std::pow (glideProgress, std::exp2 (-2.0f * curve)) : glideProgress;
    pitch = glideStart + (targetPitch - glideStart) * shaped;
}

void Voice::render (float* left, float* right, int n, const BlockContext& ctx, double t)
{
    n = std::clamp (n, 0, maxChunk);
    VoiceBuses buses;
    buses.clear();
    renderBuses (buses, n, VoiceBlock (ctx), t);
    if (buses.filtered)
        ::process (filter, buses.filterLeft.data(), buses.filterRight.data(), n, buses.filter);
    mixBuses (buses, left, right, n);
}

void Voice::settleLfo (int k)
{
    auto& deferred = deferredLfos[(size_t) k];
    if (! deferred.pending)
        return;
    // Without smoothing the held value is the raw value of the last evaluation.
    auto& state = lfos[(size_t) k];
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

void Voice::renderBuses (VoiceBuses& buses, int n, const VoiceBlock& block, double t)
{
    // Pass 1 with the sources of the previous chunk drives the envelopes and LFOs; pass 2 with the
    // fresh sources drives everything else. Without a connection both are the snapshot itself.
    if (block.sourcesWatched)
        settleSources();
    if (block.followsSnapshot)
    {
        renderBuses (buses, n, block, t, block.snapshotControl);
        return;
    }
    const auto& ctx = block.ctx;
    ParamValues firstPassValues;
    renderBuses (buses, n, block, t,
                 controlSettingsFromParams (
                     modulatedVoiceParams (ctx.params, ctx.connections, ctx.numConnections, sources.data(), firstPassValues)));
}

void Voice::renderBuses (VoiceBuses& buses, int n, const VoiceBlock& block, double t, const ControlSettings& control)
{
    n = std::clamp (n, 0, maxChunk);
    const float dt = (float) n / sampleRate;
    const auto& ctx = block.ctx;
    const float* snapshot = ctx.params;

    // The new sources go straight into place: pass 1 above has read the old ones already.
    for (int k = 0; k < 4; ++k)
        sources[(size_t) (ModSource::env1 + k)] = advanceEnvelope (envelopes[(size_t) k], dt, control.envelopes[(size_t) k]);
    for (int k = 0; k < 4; ++k)
    {
        auto& state = lfos[(size_t) k];
        auto& deferred = deferredLfos[(size_t) k];
        const auto& settings = control.lfos[(size_t) k];
        // A drawn shape is read when evaluated and may be redrawn meanwhile, so it is never put off.
        // A deferred LFO keeps its last evaluated value in the sources until it is settled.
        if (! block.sourcesWatched && settings.smooth <= 0.001f && settings.shape != LfoShape::custom)
        {
            state.elapsed += dt;
            deferred = { true, state.elapsed, settings, ctx.customShapes[k], t, ctx.tempo };
            continue;
        }
        settleLfo (k);
        sources[(size_t) (ModSource::lfo1 + k)] = evaluateLfo (state, dt, settings, ctx.customShapes[k], t, ctx.tempo);
    }

    sources[ModSource::none] = 0.0f;
    for (int k = 0; k < 4; ++k)
        sources[(size_t) (ModSource::macro1 + k)] = snapshot[(pid::macro1 + k)];
    sources[ModSource::velocity] = velocitySource;
    sources[ModSource::note] = std::clamp ((pitch - 60.0f) / 48.0f, -1.0f, 1.0f);
    sources[ModSource::modWheel] = ctx.modWheel;
    sources[ModSource::aftertouch] = ctx.aftertouch;
    sources[ModSource::pitchBend] = ctx.pitchBend;
    sources[ModSource::random] = randomSource;

    ParamValues secondPassValues;
    const float* P = block.followsSnapshot
        ? snapshot
        : modulatedVoiceParams (snapshot, ctx.connections, ctx.numConnections, sources.data(), secondPassValues);

    stepGlide (dt, snapshot[pid::porta_curve]);

    const float basePitch = P[pid::master_pitch] + pitch + snapshot[pid::master_tune] / 100.0f
                          + snapshot[pid::bend_range] * ctx.pitchBend;

    // Each source adds straight into the bus it is routed to: adding into a cleared temporary
    // and then into the bus gives the same sums. Each oscillator writes its mono output straight
    // into its kept output: the other oscillator reads either this chunk's (rendered before it)
    // or the previous chunk's (rendered after it).
    const float* a = P + pid::a_on;
    const float* b = P + pid::b_on;
    const auto& bank = wavetableBank();

    const auto renderA = [&] (const float* modulator)
    {
        if (isOn (a[pid::osc::on]) && (int) a[pid::osc::type] == 1)
        {
            const auto [l, r] = buses.bus (isOn (a[pid::osc::filter]));
            renderModal (modalA, modalSettingsFromBlock (a, basePitch), modalTriggerPending[0], gate, note, velocitySource,
                         l, r, keptA.data(), n);
            buses.modalSounding = buses.modalSounding || modalA.active;
        }
        else if (isOn (a[pid::osc::on]) && (int) a[pid::osc::type] == 0)
        {
            const auto [l, r] = buses.bus (isOn (a[pid::osc::filter]));
            renderWavetableOscillator (oscA, bank.tableFor ((int) a[pid::osc::table]), l, r, n, oscillatorSettings (oscAPitch, a, basePitch),
                                       modulator, keptA.data());
        }
        else
            silenceChunk (keptA);
    };
    const auto renderB = [&] (const float* modulator)
    {
        if (isOn (b[pid::osc::on]) && (int) b[pid::osc::type] == 1)
        {
            const auto [l, r] = buses.bus (isOn (b[pid::osc::filter]));
            renderModal (modalB, modalSettingsFromBlock (b, basePitch), modalTriggerPending[1], gate, note, velocitySource,
                         l, r, keptB.data(), n);
            buses.modalSounding = buses.modalSounding || modalB.active;
        }
        else if (isOn (b[pid::osc::on]) && (int) b[pid::osc::type] == 0)
        {
            const auto [l, r] = buses.bus (isOn (b[pid::osc::filter]));
            renderWavetableOscillator (oscB, bank.tableFor ((int) b[pid::osc::table]), l, r, n, oscillatorSettings (oscBPitch, b, basePitch),
                                       modulator, keptB.data());
        }
        else
            silenceChunk (keptB);
    };

    const bool aNeedsB = needsOther (a);
    const bool bNeedsA = needsOther (b);
    if (aNeedsB && ! bNeedsA)
    {
        renderB (nullptr);
        renderA (keptB.data());
    }
    else
    {
        renderA (aNeedsB ? keptB.data() : nullptr);
        renderB (bNeedsA ? keptA.data() : nullptr);
    }

    if (isOn (P[pid::sub_on]))
    {
        const auto [l, r] = buses.bus (! isOn (P[pid::sub_direct]));
        renderSub (sub, l, r, n, (int32_t) P[pid::sub_shape],
                   subPitch ((float) (int32_t) P[pid::sub_oct] * 12.0f + basePitch), P[pid::sub_level], P[pid::sub_pan]);
    }

    if (isOn (P[pid::noise_on]))
    {
        const auto [l, r] = buses.bus (! isOn (P[pid::noise_direct]));
        renderNoise (noise, l, r, n, (int32_t) P[pid::noise_type], P[pid::noise_level], P[pid::noise_pan],
                     P[pid::noise_color]);
    }

    buses.filtered = isOn (P[pid::flt_on]);
    if (buses.filtered)
    {
        buses.bus (true);
        auto& fs = buses.filter;
        fs.type = (int32_t) P[pid::flt_type];
        const float keyTrack = snapshot[pid::flt_key];
        fs.cutoff = keyTrack == 0.0f ? P[pid::flt_cutoff]
                                     : P[pid::flt_cutoff] * std::exp2 ((pitch - 60.0f) * keyTrack / 12.0f);
        fs.resonance = P[pid::flt_res];
        fs.drive = P[pid::flt_drive];
        fs.fat = P[pid::flt_fat];
        fs.mix = P[pid::flt_mix];
        fs.pan = P[pid::flt_pan];
    }

    const float v = snapshot[pid::vel_amp];
    buses.amplitude = (v * velocitySource + (1.0f - v)) * sources[ModSource::env1] * 0.85f;
}

namespace
{
template <bool direct, bool filtered, bool killing>
void addAmplified (const VoiceBuses& buses, float* left, float* right, int n, float start, float step, float& fade,
                   float killDecay)
{
    for (int i = 0; i < n; ++i)
    {
        const float amplitude = start + step * (float) (i + 1);
        if constexpr (killing)
            fade *= killDecay;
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
        left[i] += l * amplitude * fade;
        right[i] += r * amplitude * fade;
    }
}

template <bool direct, bool filtered>
void addAmplified (const VoiceBuses& buses, float* left, float* right, int n, float start, float step, float& fade,
                   float killDecay, bool killing)
{
    if (killing)
        addAmplified<direct, filtered, true> (buses, left, right, n, start, step, fade, killDecay);
    else
        addAmplified<direct, filtered, false> (buses, left, right, n, start, step, fade, killDecay);
}
} // namespace

void Voice::mixBuses (VoiceBuses& buses, float* left, float* right, int n)
{
    n = std::clamp (n, 0, maxChunk);
    const float target = buses.amplitude;
    const float step = (target - previousAmplitude) / (float) std::max (n, 1);
    // A voice with no source at all still runs its fade and ramp, over silence.
    if (! buses.directBusUsed && ! buses.filterBusUsed)
        buses.bus (true);
    if (buses.directBusUsed && buses.filterBusUsed)
        addAmplified<true, true> (buses, left, right, n, previousAmplitude, step, fade, killDecay, kill);
    else if (buses.directBusUsed)
        addAmplified<true, false> (buses, left, right, n, previousAmplitude, step, fade, killDecay, kill);
    else
        addAmplified<false, true> (buses, left, right, n, previousAmplitude, step, fade, killDecay, kill);
    previousAmplitude = target;

    if ((kill && fade < 0.001f) || (envelopes[0].stage == EnvelopeStage::idle && ! buses.modalSounding))
        reset();
}
