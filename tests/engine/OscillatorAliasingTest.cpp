#include "engine/SynthEngine.h"
#include "params/ParamSpec.h"
#include "wavetables/Fft.h"
#include "wavetables/WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// Aliasing measured on the rendered audio: a note of oscillator A (everything else at its
// default) is rendered by the engine at 48 kHz, and the spectrum of a steady stretch shows every
// component that is not a harmonic of the note. Bright waves must keep those 32 dB below the
// fundamental at high notes; a sine must keep them 80 dB down.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int fftSize = maxFftSize;
constexpr double pi = 3.14159265358979323846;

struct Spectrum
{
    double fundamentalDb = 0.0;
    double worstOtherDb = -1000.0;
    double worstOtherHz = 0.0;
};

int tableNamed (const char* name)
{
    const auto& bank = wavetableBank();
    for (int i = 0; i < bank.builtInCount(); ++i)
        if (bank.tableFor (i).name == name)
            return i;
    return -1;
}

std::vector<double> renderNote (int table, float position, int note)
{
    auto params = paramDefaults();
    params[(size_t) paramIndexOf ("a_table")] = (float) table;
    params[(size_t) paramIndexOf ("a_pos")] = position;
    BlockContext ctx;
    ctx.params = params.data();

    auto engine = std::make_unique<SynthEngine>();
    engine->prepare (sampleRate);
    engine->noteOn (note, 1.0f, ctx);

    // A tenth of a second lets the attack settle; then the steady stretch is kept.
    constexpr int settle = 4800;
    std::vector<float> left ((size_t) (settle + fftSize), 0.0f), right (left.size(), 0.0f);
    for (int start = 0; start < (int) left.size(); start += 512)
    {
        const int n = std::min (512, (int) left.size() - start);
        engine->renderVoices (left.data() + start, right.data() + start, n, ctx);
    }
    return std::vector<double> (left.begin() + settle, left.end());
}

// Four-term Blackman-Harris window: side lobes below -92 dB, main lobe four bins to each side.
Spectrum analyse (const std::vector<double>& signal, double fundamentalHz)
{
    std::vector<double> windowed (signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const double x = 2.0 * pi * (double) i / (double) signal.size();
        const double w = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x);
        windowed[i] = signal[i] * w;
    }
    std::vector<Complex> bins ((size_t) (fftSize / 2 + 1));
    realForwardFft (windowed.data(), bins.data(), fftSize);

    const double binHz = sampleRate / fftSize;
    constexpr double mainLobeBins = 6.0;
    const auto nearHarmonic = [&] (int bin)
    {
        const double harmonic = std::round (bin * binHz / fundamentalHz);
        return std::abs (bin - harmonic * fundamentalHz / binHz) <= mainLobeBins;
    };

    Spectrum s;
    double fundamental = 0.0, worst = 0.0;
    for (int bin = 0; bin <= fftSize / 2; ++bin)
    {
        const double magnitude = std::abs (bins[(size_t) bin]);
        if (std::abs (bin - fundamentalHz / binHz) <= mainLobeBins)
            fundamental = std::max (fundamental, magnitude);
        else if (! nearHarmonic (bin) && magnitude > worst)
        {
            worst = magnitude;
            s.worstOtherHz = bin * binHz;
        }
    }
    s.fundamentalDb = 20.0 * std::log10 (fundamental);
    s.worstOtherDb = 20.0 * std::log10 (std::max (worst, 1.0e-30)) - s.fundamentalDb;
    return s;
}

double noteHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }
} // namespace

TEST (OscillatorAliasing, BrightWavesKeepAliasesThirtyTwoDecibelsDown)
{
    const int sawTilt = tableNamed ("Saw Tilt");
    ASSERT_GE (sawTilt, 0);
    struct Wave { const char* name; int table; };
    // Frame 31 (position 1) of "Basic Shapes" is the square; of "Saw Tilt" the brightest saw.
    const Wave waves[] = { { "square", 0 }, { "bright saw", sawTilt } };
    for (const auto& wave : waves)
        for (const int note : { 87, 99, 108 })
        {
            const auto s = analyse (renderNote (wave.table, 1.0f, note), noteHz (note));
            EXPECT_GT (s.fundamentalDb, 20.0) << wave.name << " " << note << ": the note must sound";
            EXPECT_LE (s.worstOtherDb, -32.0) << wave.name << " note " << note << ": component at " << s.worstOtherHz << " Hz";
        }
}

TEST (OscillatorAliasing, SineKeepsEverythingElseEightyDecibelsDown)
{
    // A sine holds harmonic 1 alone, so it is read from level 0 (2048 samples per cycle) at every
    // one of these pitches: the images of linear reading sit near harmonics 2047 and 2049, at
    // about 1 / 2047² (-132 dB) of the fundamental. A coarser level would leave them far higher
    // (-47 dB for the 16 samples per cycle that the pitch alone would give note 108).
    for (const int note : { 48, 60, 69, 87, 99, 108 })
    {
        const auto s = analyse (renderNote (0, 0.0f, note), noteHz (note));
        EXPECT_GT (s.fundamentalDb, 20.0) << note;
        EXPECT_LE (s.worstOtherDb, -80.0) << "note " << note << ": component at " << s.worstOtherHz << " Hz";
    }
}
