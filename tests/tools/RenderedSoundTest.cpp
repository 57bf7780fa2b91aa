#include "HostTestSupport.h"
#include "RenderApp.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <sstream>

// What a musician hears from the built plug-in with its default sound, rendered through the
// command-line renderer exactly as a user would run it.
namespace
{
constexpr double sampleRate = 48000.0;

class RenderedSound : public ::testing::Test
{
protected:
    // Renders through the freshly built VST3 and returns the left channel.
    std::vector<float> render (juce::StringArray args)
    {
        const auto output = scratch.file ("render.wav");
        args.addArray ({ "--plugin", ZINDO_VST3_PATH, "--out", output.getFullPathName() });
        std::ostringstream out, err;
        const int exitCode = runRenderApp (args, out, err);
        EXPECT_EQ (exitCode, 0) << err.str();

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (output.createInputStream().release(), true));
        if (reader == nullptr)
        {
            ADD_FAILURE() << "no WAV written";
            return {};
        }
        EXPECT_EQ (reader->sampleRate, sampleRate);
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
    }

    juce::String midiFile (const juce::String& name, const juce::MidiMessageSequence& events)
    {
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (events);
        const auto path = scratch.file (name);
        juce::FileOutputStream stream (path);
        EXPECT_TRUE (stream.openedOk());
        file.writeTo (stream);
        return path.getFullPathName();
    }

    ScratchDirectory scratch;
};

// At 120 beats per minute with 960 ticks per beat, one second is 1920 ticks.
double ticks (double seconds) { return seconds * 1920.0; }

// Magnitude of the Hann-windowed spectrum of x[from, to) at an arbitrary frequency.
double magnitudeAt (const std::vector<float>& x, size_t from, size_t to, double hz)
{
    const double n = (double) (to - from);
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        const double k = (double) (i - from);
        const double window = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * k / n);
        const double angle = juce::MathConstants<double>::twoPi * hz * k / sampleRate;
        re += x[i] * window * std::cos (angle);
        im -= x[i] * window * std::sin (angle);
    }
    return std::hypot (re, im) * 2.0 / n;
}

// The frequency of the strongest component between lo and hi, by golden-section search on the
// windowed spectrum (unimodal around a lone partial).
double peakFrequency (const std::vector<float>& x, size_t from, size_t to, double lo, double hi)
{
    const double ratio = 0.5 * (std::sqrt (5.0) - 1.0);
    double a = lo, b = hi;
    while (b - a > 0.0005)
    {
        const double c = b - ratio * (b - a), d = a + ratio * (b - a);
        if (magnitudeAt (x, from, to, c) > magnitudeAt (x, from, to, d))
            b = d;
        else
            a = c;
    }
    return 0.5 * (a + b);
}

double rms (const std::vector<float>& x, double fromSeconds, double toSeconds)
{
    const auto from = (size_t) (fromSeconds * sampleRate), to = std::min (x.size(), (size_t) (toSeconds * sampleRate));
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

size_t at (double seconds) { return (size_t) (seconds * sampleRate); }
} // namespace

TEST_F (RenderedSound, DefaultNote69PlaysA440)
{
    const auto left = render ({ "--notes", "69:0:1", "--tail", "0" });
    ASSERT_EQ (left.size(), at (1.0));
    EXPECT_GT (rms (left, 0.2, 0.9), 0.01);
    EXPECT_NEAR (peakFrequency (left, at (0.1), at (0.9), 430.0, 450.0), 440.0, 0.1);
}

TEST_F (RenderedSound, ChordSoundsEveryNote)
{
    const auto left = render ({ "--notes", "60:0:1,64:0:1,67:0:1", "--tail", "0" });
    ASSERT_EQ (left.size(), at (1.0));
    const double gap = magnitudeAt (left, at (0.1), at (0.9), 300.0);
    for (const double hz : { 261.6256, 329.6276, 391.9954 })
    {
        SCOPED_TRACE (hz);
        const double level = magnitudeAt (left, at (0.1), at (0.9), hz);
        EXPECT_GT (level, 0.02);
        EXPECT_GT (level, 100.0 * gap);
        EXPECT_NEAR (peakFrequency (left, at (0.1), at (0.9), hz - 5.0, hz + 5.0), hz, 0.1);
    }
}

TEST_F (RenderedSound, HeldSustainPedalKeepsReleasedNotesSounding)
{
    juce::MidiMessageSequence held;
    held.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), ticks (0.0));
    held.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), ticks (0.0));
    held.addEvent (juce::MidiMessage::noteOff (1, 60), ticks (0.2));
    held.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), ticks (1.5));

    juce::MidiMessageSequence plain;
    plain.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), ticks (0.0));
    plain.addEvent (juce::MidiMessage::noteOff (1, 60), ticks (0.2));

    const juce::StringArray timing { "--length", "2.5", "--tail", "0" };
    auto heldArgs = timing;
    heldArgs.addArray ({ "--midi", midiFile ("held.mid", held) });
    const auto withPedal = render (heldArgs);
    auto plainArgs = timing;
    plainArgs.addArray ({ "--midi", midiFile ("plain.mid", plain) });
    const auto withoutPedal = render (plainArgs);
    ASSERT_EQ (withPedal.size(), at (2.5));
    ASSERT_EQ (withoutPedal.size(), at (2.5));

    const double playing = rms (withPedal, 0.05, 0.2);
    ASSERT_GT (playing, 0.01);
    // Env 1 sustains at full level, so the pedal holds the note at its playing level.
    EXPECT_NEAR (rms (withPedal, 1.0, 1.5), playing, 0.1 * playing);
    // The default 100 ms release has long finished without the pedal, and after the pedal lifts.
    EXPECT_LT (rms (withoutPedal, 1.0, 1.5), 1.0e-4 * playing);
    EXPECT_LT (rms (withPedal, 2.0, 2.5), 1.0e-4 * playing);
}
