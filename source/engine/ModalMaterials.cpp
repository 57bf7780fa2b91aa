/*
 * Builds the resonator materials: three fixed presets made once, a Mouth whose mode amplitudes
 * come from vowel formants at the body frequency, cached tunings for struck and continuous
 * exciters, and the morph that turns a 0..3 value into two neighbours. fixedModalMaterial and
 * modalTuning hold function-local statics, so their first call builds every table and later calls
 * only index them. buildMouthMaterial starts from the same harmonic series as the cached Mouth
 * tuning, so only its amplitudes change per call.
 */
#include "ModalMaterials.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int modes = ModalMaterial::modes;
constexpr float pi = 3.14159265f;

ModalMaterial makeString()
{
    ModalMaterial m;
    for (int i = 0; i < modes; ++i)
    {
        const float k = (float) (i + 1);
        // Each partial is sharpened a little more than the one below: mode 1 sits at about 1.0001,
        // mode 16 at about 16.5.
        m.ratio[(size_t) i] = k * std::sqrt (1.0f + 0.00025f * k * k);
        // The sine term ripples the amplitudes between 0.5 and 1 before the 1/k^0.95 fall; for k =
        // 1 it gives about 0.75.
        m.amplitude[(size_t) i] = (0.5f * std::abs (std::sin (0.17f * pi * k)) + 0.5f) / std::pow (k, 0.95f);
        m.harmonicRatio[(size_t) i] = k;
        m.harmonicWeight[(size_t) i] = 1.0f;
    }
    m.decaySpread = 0.55f;
    m.noiseBias = 0.0f;
    return m;
}

ModalMaterial makeCrystal()
{
    ModalMaterial m;
    m.ratio = { 1.0f, 2.0f, 2.756f, 4.0f, 5.404f, 6.0f, 8.0f, 8.933f, 10.0f, 12.0f, 13.344f, 14.0f, 16.0f, 18.638f, 20.0f, 24.0f };
    m.amplitude = { 1.0f, 0.55f, 0.5f, 0.32f, 0.34f, 0.18f, 0.14f, 0.22f, 0.09f, 0.08f, 0.13f, 0.05f, 0.04f, 0.08f, 0.03f, 0.02f };
    m.harmonicRatio = m.ratio;
    for (int i = 0; i < modes; ++i)
    {
        const float r = m.ratio[(size_t) i];
        // Only modes within 0.01 of a whole number get weight 1; 2.756 or 5.404 get 0, and
        // harmonicRatio equals ratio here, so a continuous exciter never moves any Crystal mode.
        m.harmonicWeight[(size_t) i] = std::abs (r - std::round (r)) <= 0.01f ? 1.0f : 0.0f;
    }
    m.decaySpread = 0.12f;
    m.noiseBias = 0.55f;
    return m;
}

ModalMaterial makeTube()
{
    ModalMaterial m;
    for (int i = 0; i < modes; ++i)
    {
        const float odd = (float) (2 * i + 1);
        // Odd harmonics only: 1, 3, 5 ... 31.
        m.ratio[(size_t) i] = odd;
        m.amplitude[(size_t) i] = 1.0f / std::pow (odd, 0.85f);
        m.harmonicRatio[(size_t) i] = odd;
        m.harmonicWeight[(size_t) i] = 1.0f;
    }
    m.decaySpread = 0.75f;
    m.noiseBias = 0.15f;
    return m;
}

// Everything of the Mouth but its vowel amplitudes: a harmonic series.
ModalMaterial mouthShape()
{
    ModalMaterial m;
    for (int i = 0; i < modes; ++i)
    {
        const float k = (float) (i + 1);
        m.ratio[(size_t) i] = k;
        m.harmonicRatio[(size_t) i] = k;
        m.harmonicWeight[(size_t) i] = 1.0f;
    }
    m.decaySpread = 0.3f;
    m.noiseBias = 0.1f;
    return m;
}

ModalTuning makeTuning (const ModalMaterial& m, bool continuousExciter)
{
    ModalTuning t;
    for (size_t i = 0; i < (size_t) modes; ++i)
    {
        // A continuous exciter with weight 1 pulls String's mode 16 from about 16.5 back to 16; a
        // strike keeps the stretched ratio.
        const float ratio = continuousExciter ? m.ratio[i] + (m.harmonicRatio[i] - m.ratio[i]) * m.harmonicWeight[i] : m.ratio[i];
        t.ratio[i] = ratio;
        t.logRatio[i] = std::log (ratio);
        // The fundamental keeps divisor 1 and so the full decay; Tube's top mode at 31 gets 30^0.9
        // * 0.75 * 0.9 + 1, about 15.4.
        t.decayDivisor[i] = std::pow (std::max (ratio - 1.0f, 0.0f), 0.9f) * m.decaySpread * 0.9f + 1.0f;
    }
    return t;
}

// Formant rows I, E, A, O, U: centre frequencies and bandwidths in Hz, and peak amplitudes.
struct VowelRow
{
    std::array<float, 3> frequency, bandwidth, amplitude;
};

constexpr std::array<VowelRow, 5> vowels { {
    { { 270.0f, 2290.0f, 3010.0f }, { 60.0f, 90.0f, 150.0f }, { 1.0f, 0.55f, 0.3f } },
    { { 530.0f, 1840.0f, 2480.0f }, { 70.0f, 100.0f, 140.0f }, { 1.0f, 0.6f, 0.35f } },
    { { 730.0f, 1090.0f, 2440.0f }, { 80.0f, 100.0f, 140.0f }, { 1.0f, 0.7f, 0.3f } },
    { { 570.0f, 840.0f, 2410.0f }, { 70.0f, 80.0f, 140.0f }, { 1.0f, 0.55f, 0.25f } },
    { { 300.0f, 870.0f, 2240.0f }, { 60.0f, 80.0f, 130.0f }, { 1.0f, 0.4f, 0.2f } },
} };
} // namespace

const ModalMaterial& fixedModalMaterial (int32_t index)
{
    // The index is clamped to 0..2, so Mouth (3) returns Tube.
    static const std::array<ModalMaterial, 3> materials { makeString(), makeCrystal(), makeTube() };
    return materials[(size_t) std::clamp (index, (int32_t) ModalMaterialIndex::string, (int32_t) ModalMaterialIndex::tube)];
}

const ModalTuning& modalTuning (int32_t material, bool continuousExciter)
{
    static const std::array<ModalTuning, 8> tunings {
        makeTuning (fixedModalMaterial (ModalMaterialIndex::string), false),
        makeTuning (fixedModalMaterial (ModalMaterialIndex::string), true),
        makeTuning (fixedModalMaterial (ModalMaterialIndex::crystal), false),
        makeTuning (fixedModalMaterial (ModalMaterialIndex::crystal), true),
        makeTuning (fixedModalMaterial (ModalMaterialIndex::tube), false),
        makeTuning (fixedModalMaterial (ModalMaterialIndex::tube), true),
        makeTuning (mouthShape(), false),
        makeTuning (mouthShape(), true),
    };
    const auto index = std::clamp (material, (int32_t) ModalMaterialIndex::string, (int32_t) ModalMaterialIndex::mouth);
    // Slots are laid out as 2 * material + continuous; Mouth with a continuous exciter is slot 7.
    return tunings[(size_t) (2 * index + (continuousExciter ? 1 : 0))];
}

void buildMouthMaterial (ModalMaterial& mouth, float bodyFrequency, float vowel)
{
    mouth = mouthShape();
    const float v = std::clamp (vowel, 0.0f, 1.0f) * 4.0f;
    // Capping the row at 3 keeps row + 1 inside the five vowels: vowel 1 gives v = 4, row 3, t =
    // 1, pure U.
    const int row = std::min ((int) v, 3);
    const float t = v - (float) row;
    const VowelRow& from = vowels[(size_t) row];
    const VowelRow& to = vowels[(size_t) row + 1];

    std::array<float, 3> centre {}, width {}, peak {};
    for (size_t j = 0; j < 3; ++j)
    {
        centre[j] = from.frequency[j] + (to.frequency[j] - from.frequency[j]) * t;
        const float bandwidth = from.bandwidth[j] + (to.bandwidth[j] - from.bandwidth[j]) * t;
        // Formants widen with the body frequency: at 200 Hz a 60 Hz bandwidth becomes 30 + 16 + 25
        // = 71 Hz.
        width[j] = bandwidth * 0.5f + 0.08f * bodyFrequency + 25.0f;
        peak[j] = from.amplitude[j] + (to.amplitude[j] - from.amplitude[j]) * t;
    }

    const auto formant = [&] (size_t j, float x)
    {
        const float d = (x - centre[j]) / width[j];
        // The peak halves one width away from the centre.
        return peak[j] / (d * d + 1.0f);
    };

    for (int i = 0; i < modes; ++i)
    {
        const float k = (float) (i + 1);
        const float x = k * bodyFrequency;
        // The 0.02 floor keeps modes between formants from falling silent.
        mouth.amplitude[(size_t) i] = (formant (0, x) + 0.02f + formant (1, x) + formant (2, x)) / std::pow (k, 0.55f);
    }
}

MaterialMorph materialMorph (float material)
{
    const float m = std::clamp (material, 0.0f, 3.0f);
    // Material 3 still gives lower 2 and upper 3, with weight 1, so Mouth is reached only as an
    // upper neighbour.
    const int32_t lower = std::min ((int32_t) m, (int32_t) ModalMaterialIndex::tube);
    // Material 1.1 gives t = 0, pure Crystal; 1.5 gives t = 0.5, and the smoothstep leaves an even
    // mix.
    const float t = std::clamp ((m - (float) lower - 0.15f) / 0.7f, 0.0f, 1.0f);
    return { lower, lower + 1, t * t * (3.0f - 2.0f * t) };
}
