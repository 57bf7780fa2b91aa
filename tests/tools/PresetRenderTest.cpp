/*
 * Loads the built VST3 through the host test support and renders it offline to check the factory
 * programs and the saved-state round trip. renderLeft turns a note list into a timeline, runs it
 * through renderOffline at 48 kHz and keeps only the left channel; zeroCrossingFrequency and
 * harmonicLevel then measure pitch and spectral content from that channel. The tests select a
 * program or set parameters on a HostedPlugin before rendering.
 */
#include "HostTestSupport.h"
#include "NoteTimeline.h"
#include "OfflineRender.h"
#include "params/ParamSpec.h"

#include <cmath>

// The factory presets and the saved state as a host sees them through the built VST3.
namespace
{
// Shared by rendering and analysis: the helpers turn seconds into sample indices with this rate,
// so both must agree.
constexpr double sampleRate = 48000.0;

std::vector<float> renderLeft (HostedPlugin& plugin, const std::vector<NoteSpec>& notes, double seconds)
{
    RenderSettings settings;
    settings.sampleRate = sampleRate;
    // Truncates, so 1.0 s gives 48000 samples; the block size is left at RenderSettings' default.
    settings.totalSamples = (juce::int64) (seconds * sampleRate);
    std::vector<float> left;
    renderOffline (plugin.instance(), timelineFromNotes (notes).events, settings, [&] (const juce::AudioBuffer<float>& block) {
        left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
    });
    return left;
}

// Frequency from the upward zero crossings between two times, interpolated between samples.
double zeroCrossingFrequency (const std::vector<float>& x, double fromSeconds, double toSeconds)
{
    std::vector<double> crossings;
    // The loop stops one sample early so x[i + 1] stays inside the window; the caller must have
    // rendered at least toSeconds of audio.
    for (auto i = (size_t) (fromSeconds * sampleRate); i + 1 < (size_t) (toSeconds * sampleRate); ++i)
        if (x[i] <= 0.0f && x[i + 1] > 0.0f)
            crossings.push_back ((double) i + x[i] / (x[i] - x[i + 1]));
    // With fewer than two crossings there is no full period to measure, and 0 Hz is returned.
    if (crossings.size() < 2)
        return 0.0;
    // N crossings span N - 1 periods; for example 11 crossings spread over 1000 samples give 48000
    // * 10 / 1000 = 480 Hz.
    return sampleRate * (double) (crossings.size() - 1) / (crossings.back() - crossings.front());
}

// A single-bin DFT at hz over [from, to) with a Hann window to limit leakage; the magnitude is not
// normalised, so it is only meaningful compared with other bins over the same window.
double harmonicLevel (const std::vector<float>& x, size_t from, size_t to, double hz)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        const double k = (double) (i - from);
        const double window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * k / (double) (to - from));
        re += x[i] * window * std::cos (juce::MathConstants<double>::twoPi * hz * k / sampleRate);
        im -= x[i] * window * std::sin (juce::MathConstants<double>::twoPi * hz * k / sampleRate);
    }
    return std::hypot (re, im);
}
} // namespace

TEST (FactoryPrograms, HostListsAllFactoryPresetsByName)
{
    auto plugin = loadBuiltPlugin (PluginFormatKind::vst3);
    ASSERT_NE (plugin, nullptr);
    auto& instance = plugin->instance();
    // The host must see exactly 195 programs.
    ASSERT_EQ (instance.getNumPrograms(), 195);

    juce::StringArray names;
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        names.addIfNotAlreadyThere (instance.getProgramName (i));
    EXPECT_EQ (names.size(), 195);
    EXPECT_EQ (names[0], "Init");
    EXPECT_EQ (names[1], "808 Classic");
    EXPECT_EQ (names[194], "Tom Low");
}

TEST (FactoryPrograms, Program1IsASineBassWithAPitchDrop)
{
    auto plugin = loadBuiltPlugin (PluginFormatKind::vst3);
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->instance().getProgramName (1), "808 Classic");
    plugin->selectProgram (1);

    const auto left = renderLeft (*plugin, { { 36, 0.0, 1.0, 100 } }, 1.0);
    // Equal temperament from A4 = 440 Hz at note 69: note 36 is 33 semitones lower, about 65.4 Hz.
    const double c2 = 440.0 * std::pow (2.0, (36 - 69) / 12.0);

    // The pitch starts well above the note and settles on it within a few pitch-decay times.
    EXPECT_GT (zeroCrossingFrequency (left, 0.0, 0.03), 1.3 * c2);
    // By 0.4 s the drop must be over, with the pitch within 1% of the note.
    EXPECT_NEAR (zeroCrossingFrequency (left, 0.4, 0.9), c2, 0.01 * c2);

    // A sine at heart: the fundamental carries the sound, overtones stay well below it.
    const auto from = (size_t) (0.4 * sampleRate), to = (size_t) (0.9 * sampleRate);
    const double fundamental = harmonicLevel (left, from, to, c2);
    for (int h = 2; h <= 8; ++h)
        EXPECT_LT (harmonicLevel (left, from, to, h * c2), 0.25 * fundamental) << "harmonic " << h;
}

// The untouched instance keeps its defaults; its differing render shows the edits really change
// the sound, so the match between original and restored is not trivial.
TEST (SavedState, AFreshInstanceRendersTheSavedSoundSampleForSample)
{
    auto original = loadBuiltPlugin (PluginFormatKind::vst3);
    auto restored = loadBuiltPlugin (PluginFormatKind::vst3);
    auto untouched = loadBuiltPlugin (PluginFormatKind::vst3);
    ASSERT_TRUE (original != nullptr && restored != nullptr && untouched != nullptr);

    const int program = original->findProgram ("Wobble Bass");
    ASSERT_GE (program, 0);
    original->selectProgram (program);
    // Plain values are set on top of the program, so the saved state must carry both the program
    // and these edits.
    original->setPlainValue (paramIndexOf ("flt_res"), 0.6f);
    original->setPlainValue (paramIndexOf ("rv_on"), 1.0f);

    const std::vector<NoteSpec> notes { { 36, 0.0, 0.8, 110 }, { 43, 0.5, 0.8, 90 } };
    const auto expected = renderLeft (*original, notes, 2.0);

    juce::MemoryBlock state;
    original->instance().getStateInformation (state);
    restored->restoreState (state);

    // Exact vector equality: the restored instance must reproduce every sample, not just a similar
    // sound.
    EXPECT_EQ (renderLeft (*restored, notes, 2.0), expected);
    EXPECT_NE (renderLeft (*untouched, notes, 2.0), expected);
}
