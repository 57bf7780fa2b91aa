/*
 * Holds what every fuzz target shares: a pair of per-run temporary folders made on first use, the
 * one-time framework start-up, the abort-on-failure report and the output checks.
 * initialiseFuzzProcess must run before anything touches the data folder, since its call to
 * runFolders creates the folders and redirects the data folder into them. fuzzScratchFolder
 * reaches that same static instance. playCheckedPhrase applies checkLimitedOutput after each block
 * it renders.
 */
#include "FuzzSupport.h"

#include "presets/PresetLocations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// Made at the first input and removed when the run ends normally; a crashed run leaves it for
// the post-mortem.
class RunFolders
{
public:
    // The random 64-bit hex suffix, with no bracketed number added, keeps runs that share the
    // temporary folder apart.
    RunFolders()
        : root (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("zindo-fuzz-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()),
                                              "", false))
    {
        data = root.getChildFile ("data");
        scratch = root.getChildFile ("scratch");
        fuzzCheck (data.createDirectory().wasOk() && scratch.createDirectory().wasOk(), "cannot create the run's folders");
        redirectStandardDataFolder (data);
    }

    ~RunFolders() { root.deleteRecursively(); }

    juce::File root, data, scratch;
};

RunFolders& runFolders()
{
    // Built on the first call and destroyed in normal static teardown; std::abort in fuzzFailure
    // skips that teardown, which is what leaves a crashed run's folders in place.
    static RunFolders folders;
    return folders;
}
} // namespace

void initialiseFuzzProcess()
{
    // Kept for the whole run: processors need the message manager, and tearing it down at exit
    // would race the fuzzer's own exit path.
    static const auto* const juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceRuntime);
    runFolders();
}

const juce::File& fuzzScratchFolder()
{
    return runFolders().scratch;
}

void fuzzFailure (const char* what)
{
    std::fprintf (stderr, "==fuzz check failed== %s\n", what);
    std::abort();
}

void checkLimitedOutput (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int c = 0; c < std::min (2, buffer.getNumChannels()); ++c)
    {
        const float* samples = buffer.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            if (! std::isfinite (samples[i]) || std::abs (samples[i]) > SafetyLimiter::ceiling)
            {
                // %.9g prints enough digits to tell any two floats apart.
                std::fprintf (stderr, "channel %d, sample %d of %d: %.9g\n", c, i, numSamples, (double) samples[i]);
                fuzzFailure ("output sample not finite or above the limiter's ceiling");
            }
        }
    }
}

void playCheckedPhrase (ZindoAudioProcessor& processor)
{
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // Six blocks of 512 samples on a buffer reused across blocks: block 0 starts five notes, each
    // placed at the sample number equal to its note (36 to 96), and block 3 releases them all at
    // sample 100.
    for (int block = 0; block < 6; ++block)
    {
        midi.clear();
        if (block == 0)
            for (const int note : { 36, 60, 64, 67, 96 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), note);
        if (block == 3)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 100);
        processor.processBlock (buffer, midi);
        checkLimitedOutput (buffer, blockSize);
    }
}
