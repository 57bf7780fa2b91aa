#pragma once

#include <array>
#include <cstdint>

// The materials a modal oscillator's resonator is made of, and the morph between neighbours.

namespace ModalMaterialIndex
{
enum : int32_t { string = 0, crystal, tube, mouth };
}

struct ModalMaterial
{
    static constexpr int modes = 16;

    std::array<float, modes> ratio {};          // mode frequency / fundamental
    std::array<float, modes> amplitude {};
    std::array<float, modes> harmonicRatio {};  // where a bowed or blown excitation pulls the mode
    std::array<float, modes> harmonicWeight {}; // how strongly the continuous exciter drives the mode
    float decaySpread = 0.0f;
    float noiseBias = 0.0f;
};

// String, Crystal or Tube (the index is clamped to those three), built once.
const ModalMaterial& fixedModalMaterial (int32_t index);

// The per-mode values of a material that only change with the kind of exciter: the ratio (a
// continuous exciter pulls each mode towards its harmonic by the mode's weight), its logarithm
// for the brightness tilt, and the divisor that shortens the upper modes' decay.
struct ModalTuning
{
    std::array<float, ModalMaterial::modes> ratio {};
    std::array<float, ModalMaterial::modes> logRatio {};
    std::array<float, ModalMaterial::modes> decayDivisor {};
};

// For any of the four materials (the index is clamped to 0..3), built once.
const ModalTuning& modalTuning (int32_t material, bool continuousExciter);

// A harmonic series shaped by three vowel formants at the body frequency; vowel 0..1 moves
// through I, E, A, O and U.
void buildMouthMaterial (ModalMaterial& mouth, float bodyFrequency, float vowel);

// Material 0..3 (clamped) as two neighbouring materials: the lower one weighs 1 - weight, the
// upper one weight. Each material is pure over the outer 15 % of its quarter of the range.
struct MaterialMorph
{
    int32_t lower;
    int32_t upper;
    float weight;
};

MaterialMorph materialMorph (float material);
