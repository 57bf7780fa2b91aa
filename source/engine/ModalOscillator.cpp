#include "ModalOscillator.h"

#include "ModalMaterials.h"
#include "SubOscillator.h"
#include "params/ParamIds.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr int modes = ModalBank::modes;
constexpr int tickLength = 32;
constexpr int ticksPerTable = 8;
constexpr float pi = 3.14159265f;
constexpr float twoPi = 6.28318531f;
constexpr float ln1000 = 6.9078f; // a radius of exp(-ln1000 / (T * rate)) falls by 60 dB in T seconds
constexpr float doubleThreshold = 0.001f;
constexpr float silentBankEnergy = 1e-9f;
// Far below hearing and far above the denormal range, which a held, fully decayed mode would reach.
constexpr float negligibleBankEnergy = 1e-20f;

uint32_t nextRandom (uint32_t& v)
{
    v ^= v << 13;
    v ^= v >> 17;
    v ^= v << 5;
    return v;
}

// Uniform with variance 1.
float unitNoise (uint32_t& v) { return (float) (int32_t) nextRandom (v) * (1.7320508f / 2147483648.0f); }

float bipolarRandom (uint32_t& v) { return (float) (int32_t) nextRandom (v) * (1.0f / 2147483648.0f); }

uint32_t nonZeroSeed (uint32_t v) { return v == 0 ? 1u : v; }

bool isContinuous (int32_t exciter) { return exciter != ModalExciter::strike; }

bool isDoubled (const ModalSettings& settings) { return settings.doubleAmount > doubleThreshold; }

int bodyCount (const ModalSettings& settings) { return isDoubled (settings) ? 2 : 1; }

float levelForStrength (float s) { return std::pow (s, 1.4f) * 0.85f + 0.15f; }

// The strike's time constant in seconds: harder strikes are shorter and brighter.
float strikeTime (float s) { return (std::pow (1.0f - s, 1.5f) * 1.75f + 0.15f) * 0.001f; }

float bankEnergy (const ModalBank& bank)
{
    float e = 0.0f;
    for (int m = 0; m < modes; ++m)
        e += bank.x[(size_t) m] * bank.x[(size_t) m] + bank.y[(size_t) m] * bank.y[(size_t) m];
    return e;
}

void clearModes (ModalBank& bank)
{
    bank.x.fill (0.0f);
    bank.y.fill (0.0f);
}

float activeEnergy (const ModalOscState& state, int bodies)
{
    float e = 0.0f;
    for (int b = 0; b < bodies; ++b)
        for (int k = 0; k < 2; ++k)
            if (state.bodies[(size_t) b].bankEnabled[(size_t) k])
                e += bankEnergy (state.bodies[(size_t) b].banks[(size_t) k]);
    return e;
}

// Gain that gives a bank of this weight the same energy whatever its material and tilt.
float normalisation (float weight, float energySum) { return std::sqrt (weight) * 0.14f / std::sqrt (std::max (energySum, 0.000001f)); }

// Ratios, radii and excitation gains of both banks of a body, every 256 samples.
void updateTable (ModalOscState& state, ModalBody& body, const ModalSettings& settings)
{
    const float rate = state.sampleRate;
    const float fb = body.frequency;
    const bool continuous = isContinuous (settings.exciter);
    const float s = modalStrength (state.velocity, settings.strength, settings.velocitySensitivity);
    if (continuous)
        state.level = levelForStrength (s);

    const MaterialMorph morph = materialMorph (settings.material);
    const std::array<float, 2> weights { 1.0f - morph.weight, morph.weight };
    ModalMaterial mouth;
    if (morph.upper == ModalMaterialIndex::mouth && weights[1] >= 0.004f)
        buildMouthMaterial (mouth, fb, settings.vowel);
    const std::array<const ModalMaterial*, 2> materials {
        &fixedModalMaterial (morph.lower),
        morph.upper == ModalMaterialIndex::mouth ? &mouth : &fixedModalMaterial (morph.upper)
    };

    const float tilt = (settings.brightness - 0.5f) * 1.8f + (s - 0.6f) * 0.7f + (continuous ? 0.14f * state.tilt : 0.0f);
    const float lowNoteScale = std::clamp (std::pow (261.63f / std::max (fb, 20.0f), 0.3f), 0.4f, 2.0f);
    const float baseDecay = 0.15f * std::pow (106.666664f, settings.decay) * lowNoteScale;
    const float releaseDecay = std::max (settings.release / 1000.0f, 0.03f);
    const float heldCap = 0.12f + 0.48f * settings.decay;
    const float tau = strikeTime (s);

    for (size_t k = 0; k < 2; ++k)
    {
        ModalBank& bank = body.banks[k];
        const float weight = weights[k];
        if (weight < 0.004f)
        {
            bank.exciterGain.fill (0.0f);
            bank.noiseGain.fill (0.0f);
            if (body.bankEnabled[k] && bankEnergy (bank) < silentBankEnergy)
            {
                clearModes (bank);
                body.bankEnabled[k] = false;
            }
            continue;
        }
        if (bankEnergy (bank) < negligibleBankEnergy)
            clearModes (bank);
        body.bankEnabled[k] = true;

        const ModalMaterial& material = *materials[k];
        const ModalTuning& tuning = modalTuning (k == 0 ? morph.lower : morph.upper, continuous);
        std::array<float, modes> amplitude {};
        float energySum = 0.0f;
        float plainEnergySum = 0.0f;
        for (size_t m = 0; m < (size_t) modes; ++m)
        {
            const float ratio = tuning.ratio[m];
            const float f = ratio * fb;
            const float a = std::exp (tilt * tuning.logRatio[m]) * material.amplitude[m]
                          * std::clamp ((0.45f * rate - f) / (0.08f * rate), 0.0f, 1.0f);
            const float decayTime = std::max (baseDecay / tuning.decayDivisor[m], 0.02f);
            const float heldTime = continuous ? std::min (decayTime, heldCap) : decayTime;
            body.ratio[k][m] = ratio;
            body.heldRadius[k][m] = std::exp (-ln1000 / (heldTime * rate));
            body.releasedRadius[k][m] = std::exp (-ln1000 / (std::min (decayTime, releaseDecay) * rate));
            amplitude[m] = a;
            // A strike's spectrum falls above 1 / (2 pi tau), so those modes receive less energy.
            const float w = twoPi * f * tau;
            const float heard = continuous ? a : a / (w * w + 1.0f);
            energySum += heard * heard;
            plainEnergySum += a * a;
        }

        const float norm = normalisation (weight, energySum);
        if (! continuous)
        {
            // The noise burst is flat in spectrum, so it takes the plain normalisation: with the
            // impulse's, high notes would raise it by up to (2 pi f tau)^2, some 40 dB at the top.
            const float noiseNorm = normalisation (weight, plainEnergySum);
            for (size_t m = 0; m < (size_t) modes; ++m)
            {
                bank.exciterGain[m] = 2.0f * norm * amplitude[m];
                bank.noiseGain[m] = 0.7f * s * noiseNorm * amplitude[m];
            }
            continue;
        }

        const bool bow = settings.exciter == ModalExciter::bow;
        const float bias = material.noiseBias;
        const float pe = bow ? std::clamp ((1.0f - s) * 0.1f + 0.03f + 0.3f * settings.noise + 0.08f * bias, 0.0f, 0.9f)
                             : std::clamp (0.45f * settings.noise + 0.28f + 0.15f * bias, 0.0f, 0.95f);
        const float d = bow ? 0.75f : 0.85f;
        for (size_t m = 0; m < (size_t) modes; ++m)
        {
            const float b = norm * amplitude[m];
            const float r = body.heldRadius[k][m];
            const float h = material.harmonicWeight[m];
            bank.exciterGain[m] = body.ratio[k][m] * pi * (1.0f - r) * b * (1.0f - pe) * h;
            bank.noiseGain[m] = std::sqrt (1.0f - r) * ((1.0f - h) * d + h * pe) * 2.0f * b;
        }
    }
}

// cos w and sin w for w in 0..pi from their Taylor series, which stay within 5e-7 of the true
// values there (relative angle error below 2e-7); unlike the library calls they run in vector
// lanes across the modes.
struct CosSin
{
    float c, s;
};

inline CosSin cosSin (float w)
{
    const float w2 = w * w;
    const float sine = w * (1.0f + w2 * (-1.0f / 6.0f + w2 * (1.0f / 120.0f + w2 * (-1.0f / 5040.0f + w2 * (1.0f / 362880.0f
                     + w2 * (-1.0f / 39916800.0f + w2 * (1.0f / 6227020800.0f + w2 * (-1.0f / 1307674368000.0f
                     + w2 * (1.0f / 355687428096000.0f)))))))));
    const float cosine = 1.0f + w2 * (-0.5f + w2 * (1.0f / 24.0f + w2 * (-1.0f / 720.0f + w2 * (1.0f / 40320.0f
                       + w2 * (-1.0f / 3628800.0f + w2 * (1.0f / 479001600.0f + w2 * (-1.0f / 87178291200.0f
                       + w2 * (1.0f / 20922789888000.0f + w2 * (-1.0f / 6402373705728000.0f)))))))));
    return { cosine, sine };
}

void updateCoefficients (const ModalOscState& state, ModalBody& body)
{
    const float toAngle = twoPi * body.frequency / state.sampleRate;
    const float limit = 0.45f * state.sampleRate;
    for (size_t k = 0; k < 2; ++k)
    {
        if (! body.bankEnabled[k])
            continue;
        ModalBank& bank = body.banks[k];
        const auto& radius = state.gate ? body.heldRadius[k] : body.releasedRadius[k];

        // The comparisons stay out of the vector loop below: modes at or above 0.45 of the rate
        // are silent, and their angle is kept within the range of the series.
        float angle[modes], gain[modes];
        for (size_t m = 0; m < (size_t) modes; ++m)
        {
            const float ratio = body.ratio[k][m];
            const bool audible = ratio * body.frequency < limit;
            angle[m] = audible ? ratio * toAngle : 0.0f;
            gain[m] = audible ? radius[m] : 0.0f;
        }
        for (size_t m = 0; m < (size_t) modes; ++m)
        {
            const auto unit = cosSin (angle[m]);
            // One Newton step to 1 / |(c, s)|, which is within 1e-6 of 1, makes the radius exact.
            const float scale = gain[m] * (1.5f - 0.5f * (unit.c * unit.c + unit.s * unit.s));
            bank.c[m] = unit.c * scale;
            bank.s[m] = unit.s * scale;
        }
    }
}

// Aims each mode's strike phasor before a strike begins. The strike is a smooth pulse of width w,
// l_k ~ k e^(-k/w) for k = 1, 2, ...; a mode p = c + j s pushed by l_k along a phasor that starts
// at d and turns with p rings as d p^(n-1) L_n (L the pulse's running sum), and the sum of its
// samples is a positive multiple of d / ((1 - q)^2 (1 - p)) with q = p e^(-1/w). The angle of d
// that makes this imaginary leaves the mode's x without DC, whatever its frequency and the width.
// The length of d is the pulse's spectrum at the mode relative to DC, so a soft strike still
// gives the high modes less than a hard one, as the pulse itself did.
void aimStrike (ModalBody& body)
{
    const float fall = std::exp (-1.0f / body.strikeWidth);
    for (size_t k = 0; k < 2; ++k)
    {
        ModalBank& bank = body.banks[k];
        for (size_t m = 0; m < (size_t) modes; ++m)
        {
            const std::complex<float> p (bank.c[m], bank.s[m]);
            const std::complex<float> q = p * fall;
            const float angle = 0.5f * pi + 2.0f * std::arg (1.0f - q) + std::arg (1.0f - p);
            const float spectrum = (1.0f - fall) * (1.0f - fall) / std::norm (1.0f - q);
            // Of the two angles that leave no DC, the one that starts the mode with a rise.
            const float sign = std::cos (angle) < 0.0f ? -1.0f : 1.0f;
            bank.strikeX[m] = sign * spectrum * std::cos (angle);
            bank.strikeY[m] = sign * spectrum * std::sin (angle);
        }
    }
}

// Every 32 samples: slow random drift, body frequencies and pans, tables every 8th time, coefficients.
void tick (ModalOscState& state, const ModalSettings& settings, int bodies)
{
    const float dt = (float) tickLength / state.sampleRate;
    nextRandom (state.random);
    state.bowPressure += (1.0f - std::exp (-2.1991148f * dt)) * (0.5f * unitNoise (state.random) - state.bowPressure);
    state.tilt += (1.0f - std::exp (-8.16814f * dt)) * (0.5f * unitNoise (state.random) - state.tilt);
    state.flutter += 0.033f * (0.5f * unitNoise (state.random) - state.flutter);

    const float flutterDepth = settings.exciter == ModalExciter::breath ? 4.0f
                             : settings.exciter == ModalExciter::bow    ? 1.5f
                                                                        : 0.0f;
    const float flutterSemitones = (settings.noise * 0.6f + 0.4f) * state.flutter * flutterDepth * 0.01f;
    const float fundamental = 440.0f * std::exp2 ((settings.pitch - 69.0f + flutterSemitones) / 12.0f);
    const bool doubled = isDoubled (settings);
    const float detuneCents = 13.0f * settings.doubleAmount;

    for (int b = 0; b < bodies; ++b)
    {
        ModalBody& body = state.bodies[(size_t) b];
        const float side = b == 0 ? -1.0f : 1.0f;
        body.frequency = fundamental * std::exp2 (side * detuneCents / 1200.0f);
        body.phaseIncrement = std::clamp (body.frequency / state.sampleRate, 0.00001f, 0.45f);
        const float position = doubled ? 0.5f + side * 0.275f * settings.doubleAmount : 0.5f;
        body.leftGain = std::cos (position * pi * 0.5f);
        body.rightGain = std::sin (position * pi * 0.5f);
        if (state.tableCounter == 0)
            updateTable (state, body, settings);
        updateCoefficients (state, body);
        if (body.strikeCounter == 0 && body.strikeLength > 0)
            aimStrike (body);
    }
    state.tableCounter = (state.tableCounter + 1) % ticksPerTable;
}

// The strike: a smooth impulse of the body's width and a short burst of fading noise.
void strikeExcitation (ModalBody& body, float level, float* drive, float* noise, int n)
{
    const float w = body.strikeWidth;
    if (body.strikeCounter < body.strikeLength)
    {
        // exp(-i / w) advanced by one factor per sample.
        const float step = std::exp (-1.0f / w);
        float decay = std::exp (-(float) body.strikeCounter / w);
        for (int i = 0; i < n && body.strikeCounter < body.strikeLength; ++i)
        {
            decay *= step;
            const float u = (float) ++body.strikeCounter / w;
            drive[i] = u * decay / w * level;
        }
    }
    if (body.noiseCounter < body.noiseLength)
    {
        const float scale = 0.37f / w * level;
        const float length = (float) body.noiseLength;
        for (int i = 0; i < n && body.noiseCounter < body.noiseLength; ++i)
        {
            const float fade = 1.0f - (float) body.noiseCounter / length;
            noise[i] = scale * unitNoise (body.random) * fade * fade;
            ++body.noiseCounter;
        }
    }
}

// Bow and breath: a band-limited saw and noise under the exciter envelope, with a noisy onset.
void continuousExcitation (ModalOscState& state, ModalBody& body, const ModalSettings& settings, const float* envelope,
                           float* drive, float* noise, int n)
{
    const float burstScale = state.level * (settings.exciter == ModalExciter::breath ? 1.4f : 0.7f);
    const float pressure = (1.0f + 0.08f * state.bowPressure) * state.level;
    const float d = body.phaseIncrement;
    for (int i = 0; i < n; ++i)
    {
        body.phase += d;
        if (body.phase >= 1.0f)
            body.phase -= 1.0f;
        float saw = 2.0f * body.phase - 1.0f;
        if (body.phase < d || body.phase > 1.0f - d)
            saw -= bandLimitedStep (body.phase, d);
        const float k = pressure * envelope[i];
        drive[i] = saw * k;
        noise[i] = unitNoise (body.random) * k;
        if (body.burstLevel > 0.0001f)
        {
            noise[i] += unitNoise (body.random) * body.burstLevel * burstScale;
            body.burstLevel *= body.burstDecay;
        }
    }
}

// The modes of one bank for n samples. A bow or breath drives x directly; a strike drives each
// mode along its turning phasor. Each sample's x values are added in four lanes into partial, so
// the per-sample work stays in vectors; the caller adds the lanes.
template <bool struck>
void runBank (ModalBank& bank, const float* drive, const float* noise, float (*partial)[4], int n)
{
    alignas (32) float x[modes], y[modes], c[modes], s[modes], g[modes], q[modes], px[modes], py[modes];
    for (int m = 0; m < modes; ++m)
    {
        x[m] = bank.x[(size_t) m];
        y[m] = bank.y[(size_t) m];
        c[m] = bank.c[(size_t) m];
        s[m] = bank.s[(size_t) m];
        g[m] = bank.exciterGain[(size_t) m];
        q[m] = bank.noiseGain[(size_t) m];
        px[m] = bank.strikeX[(size_t) m];
        py[m] = bank.strikeY[(size_t) m];
    }
    for (int i = 0; i < n; ++i)
    {
        const float l = drive[i];
        const float e = noise[i];
        alignas (32) float next[modes];
        for (int m = 0; m < modes; ++m)
        {
            if constexpr (struck)
            {
                next[m] = c[m] * x[m] - s[m] * y[m] + l * g[m] * px[m] + e * q[m];
                y[m] = s[m] * x[m] + c[m] * y[m] + l * g[m] * py[m];
                const float turned = c[m] * px[m] - s[m] * py[m];
                py[m] = s[m] * px[m] + c[m] * py[m];
                px[m] = turned;
            }
            else
            {
                next[m] = c[m] * x[m] - s[m] * y[m] + l * g[m] + e * q[m];
                y[m] = s[m] * x[m] + c[m] * y[m];
            }
            x[m] = next[m];
        }
        for (int lane = 0; lane < 4; ++lane)
            partial[i][lane] += (next[lane] + next[lane + 4]) + (next[lane + 8] + next[lane + 12]);
    }
    for (int m = 0; m < modes; ++m)
    {
        bank.x[(size_t) m] = x[m];
        bank.y[(size_t) m] = y[m];
        bank.strikeX[(size_t) m] = px[m];
        bank.strikeY[(size_t) m] = py[m];
    }
}

// At most one tick's worth of samples (n <= 32) into the private stereo pair.
void runResonator (ModalOscState& state, const ModalSettings& settings, float* left, float* right, int n)
{
    const bool continuous = isContinuous (settings.exciter);
    const int bodies = bodyCount (settings);
    const float bodyScale = (bodies == 2 ? 0.70710677f : 1.0f) * state.outputGain;

    float envelope[tickLength];
    const float target = state.gate ? 1.0f : 0.0f;
    const float time = state.gate ? settings.attack : settings.release;
    const float follow = 1.0f - std::exp (-3.0f / std::max (time / 1000.0f * state.sampleRate, 1.0f));
    float e = state.exciterEnvelope;
    for (int i = 0; i < n; ++i)
    {
        e += (target - e) * follow;
        envelope[i] = e;
    }
    state.exciterEnvelope = e;

    for (int b = 0; b < bodies; ++b)
    {
        ModalBody& body = state.bodies[(size_t) b];
        float drive[tickLength] {}, noise[tickLength] {};
        alignas (32) float partial[tickLength][4] {};
        const bool striking = ! continuous && body.strikeCounter < body.strikeLength;
        if (continuous)
            continuousExcitation (state, body, settings, envelope, drive, noise, n);
        else
            strikeExcitation (body, state.level, drive, noise, n);
        for (size_t k = 0; k < 2; ++k)
            if (body.bankEnabled[k])
            {
                if (striking)
                    runBank<true> (body.banks[k], drive, noise, partial, n);
                else
                    runBank<false> (body.banks[k], drive, noise, partial, n);
            }
        const float gl = bodyScale * body.leftGain;
        const float gr = bodyScale * body.rightGain;
        for (int i = 0; i < n; ++i)
        {
            const float sum = (partial[i][0] + partial[i][1]) + (partial[i][2] + partial[i][3]);
            left[i] += sum * gl;
            right[i] += sum * gr;
        }
    }
}
} // namespace

ModalSettings modalSettingsFromBlock (const float* block, float basePitch)
{
    ModalSettings s;
    s.exciter = std::clamp ((int32_t) block[pid::osc::mx_exciter], (int32_t) ModalExciter::strike, (int32_t) ModalExciter::breath);
    s.material = block[pid::osc::mx_material] * 3.0f;
    s.strength = block[pid::osc::mx_strength];
    s.brightness = block[pid::osc::mx_bright];
    s.decay = block[pid::osc::mx_decay];
    s.vowel = block[pid::osc::mx_vowel];
    s.noise = block[pid::osc::mx_noise];
    s.velocitySensitivity = 0.8f;
    s.attack = block[pid::osc::mx_attack];
    s.release = block[pid::osc::mx_release];
    s.pitch = (float) (int32_t) block[pid::osc::oct] * 12.0f + basePitch + block[pid::osc::semi] + block[pid::osc::fine] / 100.0f;
    s.doubleAmount = block[pid::osc::mx_double];
    s.level = block[pid::osc::level];
    s.pan = block[pid::osc::pan];
    return s;
}

void prepare (ModalOscState& state, float sampleRate, uint32_t seedIndex)
{
    state = ModalOscState {};
    state.sampleRate = sampleRate;
    const uint32_t spread = seedIndex * 2654435761u;
    state.bodies[0].random = nonZeroSeed (spread + 1u);
    state.bodies[1].random = nonZeroSeed (spread + 40504u);
    state.random = nonZeroSeed (seedIndex * 97u + 13u);
    reset (state);
    // Builds the material tables here rather than at the first note on the audio thread.
    modalTuning (ModalMaterialIndex::string, false);
}

void reset (ModalOscState& state)
{
    for (auto& body : state.bodies)
    {
        const uint32_t seed = body.random;
        body = ModalBody {};
        body.random = seed;
    }
    state.active = false;
    state.gate = false;
    state.outputGain = 1.0f;
    state.exciterEnvelope = 0.0f;
    state.tickCounter = 0;
    state.tableCounter = 0;
    state.energy = 0.0f;
}

float modalStrength (float velocity, float strength, float velocitySensitivity)
{
    return std::clamp (((velocity + 0.2f - 1.0f) * velocitySensitivity + 1.0f) * strength * 1.15f, 0.0f, 1.0f);
}

void excite (ModalOscState& state, int32_t note, float velocity, const ModalSettings& settings)
{
    const bool wasActive = state.active;
    state.note = note;
    state.velocity = std::clamp (velocity, 0.0f, 1.0f);
    state.gate = true;
    state.outputGain = 1.0f;
    state.currentPitch = state.targetPitch = (float) note;

    if (! wasActive)
    {
        for (auto& body : state.bodies)
        {
            for (auto& bank : body.banks)
                clearModes (bank);
            body.bankEnabled = { true, false };
            for (auto& row : body.randomTable)
                for (auto& value : row)
                    value = bipolarRandom (body.random);
        }
        state.exciterEnvelope = 0.0f;
        state.flutter = 0.0f;
        state.bodies[0].phase = 0.0f;
        state.bodies[1].phase = 0.37f;
    }
    state.active = true;

    const float s = modalStrength (state.velocity, settings.strength, settings.velocitySensitivity);
    state.level = levelForStrength (s);
    const float rate = state.sampleRate;
    for (auto& body : state.bodies)
    {
        if (settings.exciter == ModalExciter::strike)
        {
            body.strikeWidth = std::max (strikeTime (s) * rate, 1.0f);
            body.strikeCounter = 0;
            body.strikeLength = std::max ((int32_t) (10.0f * body.strikeWidth), (int32_t) 8);
            body.noiseCounter = 0;
            body.noiseLength = std::max ((int32_t) (0.0015f * rate), (int32_t) 8);
        }
        else
        {
            const bool breath = settings.exciter == ModalExciter::breath;
            body.burstLevel = breath ? 0.9f : 0.5f;
            body.burstDecay = std::exp (-1.0f / ((breath ? 0.09f : 0.05f) * rate));
        }
    }

    tick (state, settings, 1);
    state.tickCounter = 0;
    state.tableCounter = 0;
}

void gateOff (ModalOscState& state) { state.gate = false; }

void addBands (const ModalOscState& state, float* bands)
{
    if (! state.active)
        return;
    const ModalBody& body = state.bodies[0];
    for (size_t k = 0; k < 2; ++k)
    {
        if (! body.bankEnabled[k])
            continue;
        const ModalBank& bank = body.banks[k];
        for (size_t m = 0; m < (size_t) modes; ++m)
            bands[m] += std::sqrt (bank.x[m] * bank.x[m] + bank.y[m] * bank.y[m]) * state.outputGain;
    }
}

void renderModal (ModalOscState& state, const ModalSettings& settings, bool& triggerPending, bool voiceGate,
                  int32_t note, float velocity, float* left, float* right, float* monoOut, int n)
{
    if (triggerPending && voiceGate)
    {
        excite (state, note, velocity, settings);
        triggerPending = false;
    }
    else if (! state.active && voiceGate)
    {
        excite (state, note, velocity, settings);
    }
    if (! state.active)
    {
        if (monoOut != nullptr)
            std::fill (monoOut, monoOut + std::max (n, 0), 0.0f);
        return;
    }

    const float theta = (std::clamp (settings.pan, -1.0f, 1.0f) + 1.0f) * pi * 0.25f;
    const float g = settings.level * 5.0f * (settings.exciter == ModalExciter::strike ? 1.0f : 0.6f);
    const float gainLeft = g * 1.4142f * std::cos (theta);
    const float gainRight = g * 1.4142f * std::sin (theta);
    const int bodies = bodyCount (settings);

    for (int done = 0; done < n;)
    {
        if (state.tickCounter == 0)
            tick (state, settings, bodies);
        const int length = std::min (n - done, tickLength - state.tickCounter);
        float l[tickLength] {}, r[tickLength] {};
        runResonator (state, settings, l, r, length);
        for (int i = 0; i < length; ++i)
        {
            left[done + i] += l[i] * gainLeft;
            right[done + i] += r[i] * gainRight;
            if (monoOut != nullptr)
                monoOut[done + i] = (l[i] + r[i]) * 0.5f * g;
        }
        state.tickCounter = (state.tickCounter + length) % tickLength;
        done += length;

        // Whether it has died away is checked at the end of each tick, so where a caller's calls
        // end does not decide when it stops; the rest of the call is silent.
        if (state.tickCounter == 0 && ! state.gate && state.exciterEnvelope < 0.001f
            && activeEnergy (state, bodies) < silentBankEnergy)
        {
            reset (state);
            if (monoOut != nullptr)
                std::fill (monoOut + done, monoOut + n, 0.0f);
            return;
        }
    }
    state.energy = activeEnergy (state, bodies);
}
