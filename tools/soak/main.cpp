#include "ParameterSoak.h"

#include "presets/PresetLocations.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// zindo-soak [--minutes M] [--rate HZ] [--block N] [--tail SECONDS] [--seed S]
// Renders at least M minutes of audio (10 by default) of the parameter sweep soak, with a silent
// tail of the given length after each episode's voices ended (0.5 s by default; long tails let
// reverb and delay decay far enough for denormals to appear). Prints progress and the time of
// sounding and silent-tail blocks, and exits non-zero on a fault or when silent tails render more
// than three times slower than sound (denormal arithmetic).
namespace
{
constexpr double slowTailFactor = 3.0;

bool parseArguments (int argc, char** argv, SoakSettings& settings, double& minutes)
{
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        const double value = std::atof (argv[i + 1]);
        if (option == "--minutes" && value > 0.0)
            minutes = value;
        else if (option == "--rate" && value >= 22050.0 && value <= 192000.0)
            settings.sampleRate = value;
        else if (option == "--block" && value >= 1.0 && value <= 8192.0)
            settings.blockSize = (int) value;
        else if (option == "--tail" && value > 0.0)
            settings.silentTailSeconds = value;
        else if (option == "--seed")
            settings.seed = (uint32_t) value;
        else
            return false;
    }
    return argc % 2 == 1;
}

double microsecondsPerSample (double seconds, int64_t samples)
{
    return samples > 0 ? 1.0e6 * seconds / (double) samples : 0.0;
}
} // namespace

int main (int argc, char** argv)
{
    SoakSettings settings;
    double minutes = 10.0;
    if (! parseArguments (argc, argv, settings, minutes))
    {
        std::fprintf (stderr, "usage: zindo-soak [--minutes M] [--rate HZ] [--block N] [--tail SECONDS] [--seed S]\n");
        return 2;
    }
    settings.minimumSeconds = minutes * 60.0;

    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    // The soak's processor must not read or write the user's presets.
    const auto dataFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zindo-soak", "", false);
    dataFolder.createDirectory();
    redirectStandardDataFolder (dataFolder);

    double nextReport = 30.0;
    const auto report = runParameterSoak (settings, [&] (const SoakReport& soFar)
    {
        if (soFar.seconds (settings.sampleRate) >= nextReport)
        {
            std::printf ("%7.1f s of audio, %d episodes\n", soFar.seconds (settings.sampleRate), soFar.episodes);
            std::fflush (stdout);
            nextReport += 30.0;
        }
        return true;
    });
    dataFolder.deleteRecursively();
    redirectStandardDataFolder ({});

    const double sounding = microsecondsPerSample (report.soundingBlockSeconds, report.soundingSamples);
    const double silent = microsecondsPerSample (report.silentBlockSeconds, report.silentSamples);
    std::printf ("audio      %.1f s at %.0f Hz in %d episodes, peak %.4f\n", report.seconds (settings.sampleRate),
                 settings.sampleRate, report.episodes, (double) report.peak);
    std::printf ("sounding   %.3f us per sample (%.1f s of audio)\n", sounding, (double) report.soundingSamples / settings.sampleRate);
    std::printf ("silent     %.3f us per sample (%.1f s of audio)\n", silent, (double) report.silentSamples / settings.sampleRate);

    if (! report.fault.empty())
    {
        std::printf ("FAULT      %s\n", report.fault.c_str());
        return 1;
    }
    if (silent > slowTailFactor * sounding)
    {
        std::printf ("FAULT      silent tails render %.1f times slower than sound\n", silent / sounding);
        return 1;
    }
    std::printf ("no faults\n");
    return 0;
}
