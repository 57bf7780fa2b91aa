#pragma once

#include <array>
#include <cstdint>

// The "Modal" oscillator: a strike, bow or breath exciter drives one or two bodies of damped
// resonant modes whose ratios, amplitudes and decays come from a morphing material. The exciter
// and the modes run per sample, the mode coefficients every 32 samples and the mode tables every
// 256 samples.

namespace ModalExciter
{
enum : int32_t { strike = 0, bow, breath };
}

// One chunk's settings, taken from the oscillator's modulated parameters.
struct ModalSettings
{
    int32_t exciter = ModalExciter::bow;
    float material = 0.0f; // 0..3: String, Crystal, Tube, Mouth
    float strength = 0.65f;
    float brightness = 0.5f;
    float decay = 0.5f;
    float vowel = 0.5f;
    float noise = 0.3f;
    float velocitySensitivity = 0.8f;
    float attack = 70.0f;   // ms
    float release = 350.0f; // ms
    float pitch = 60.0f;    // semitones
    float doubleAmount = 0.0f;
    float level = 0.75f;
    float pan = 0.0f;
};

// The settings of an oscillator whose block of rows starts at its on switch (`a_on` or `b_on`);
// the pitch adds the block's octave, semitone and fine rows to the voice's base pitch.
ModalSettings modalSettingsFromBlock (const float* block, float basePitch);

// Sixteen modes as separate arrays, so the per-sample rotation runs across the modes in vectors.
// A strike pushes each mode along (strikeX, strikeY), a phasor that turns with the mode, so the
// mode takes the strike's energy at its own frequency only; the phasor's length is the strike's
// spectrum there, and its starting angle leaves the mode's ring without DC.
struct ModalBank
{
    static constexpr int modes = 16;

    alignas (32) std::array<float, modes> x {};
    alignas (32) std::array<float, modes> y {};
    alignas (32) std::array<float, modes> c {};
    alignas (32) std::array<float, modes> s {};
    alignas (32) std::array<float, modes> exciterGain {};
    alignas (32) std::array<float, modes> noiseGain {};
    alignas (32) std::array<float, modes> strikeX {};
    alignas (32) std::array<float, modes> strikeY {};
};

// One resonating body: bank 0 carries the lower material of the morph, bank 1 the upper.
struct ModalBody
{
    using ModeTable = std::array<std::array<float, ModalBank::modes>, 2>;

    std::array<ModalBank, 2> banks {};
    std::array<bool, 2> bankEnabled { true, false };
    uint32_t random = 1;
    float phase = 0.0f;
    float phaseIncrement = 0.0f;
    float frequency = 0.0f;
    float leftGain = 0.0f;
    float rightGain = 0.0f;
    float burstLevel = 0.0f;
    float burstDecay = 0.0f;
    int32_t strikeCounter = 0;
    int32_t strikeLength = 0;
    int32_t noiseCounter = 0;
    int32_t noiseLength = 0;
    float strikeWidth = 1.0f; // samples
    ModeTable randomTable {};
    ModeTable ratio {};
    ModeTable heldRadius {};
    ModeTable releasedRadius {};
};

struct ModalOscState
{
    std::array<ModalBody, 2> bodies {};
    uint32_t random = 1;
    float sampleRate = 48000.0f;
    bool active = false;
    bool gate = false;
    int32_t note = 0;
    float velocity = 0.0f;
    float currentPitch = 0.0f;
    float targetPitch = 0.0f;
    float exciterEnvelope = 0.0f;
    float outputGain = 1.0f;
    float level = 0.0f;
    float flutter = 0.0f;
    float bowPressure = 0.0f;
    float tilt = 0.0f;
    int32_t tickCounter = 0;
    int32_t tableCounter = 0;
    float energy = 0.0f;
};

// Stores the sample rate, seeds the three generators from the seed index (the voice passes
// 2 * id + 1 for oscillator A and 2 * id + 2 for B) and resets.
void prepare (ModalOscState& state, float sampleRate, uint32_t seedIndex);

// Silent and inactive, keeping the sample rate and the generators where they are.
void reset (ModalOscState& state);

// How hard a note is played, 0..1, from its velocity and the strength setting.
float modalStrength (float velocity, float strength, float velocitySensitivity);

// Starts a note; a resonator that is still ringing keeps its modes and is struck again.
void excite (ModalOscState& state, int32_t note, float velocity, const ModalSettings& settings);

// The key is released: the modes take their release decay and the exciter fades out.
void gateOff (ModalOscState& state);

// Adds the amplitude of each mode of body 1's enabled banks to bands[0..15].
void addBands (const ModalOscState& state, float* bands);

// Renders n samples (the voice passes chunks of at most 32). A pending trigger with the voice's
// gate on excites the oscillator and is cleared; an inactive oscillator is also excited while the
// gate is on. Adds to left and right, writes monoOut (level and exciter gain applied, no pan).
// The oscillator becomes inactive once its gate is off and exciter and modes have died away.
void renderModal (ModalOscState& state, const ModalSettings& settings, bool& triggerPending, bool voiceGate,
                  int32_t note, float velocity, float* left, float* right, float* monoOut, int n);
