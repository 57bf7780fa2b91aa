#include "ParameterSoak.h"

#include "params/ParamSpec.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The parameter sweep soak of tools/soak with short episodes: the whole fixed schedule (every
// parameter alone at its minimum and maximum, and all of them at their minimum, maximum and
// random values in each voice mode) still runs, with every note 0..127 and velocities 0..1, and
// every episode's release tails must end. zindo-soak runs it for ten minutes of audio.
TEST (ParameterSoak, EveryParameterAtItsExtremesStaysFiniteLimitedAndLeavesNoVoiceSounding)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    SoakSettings settings;
    settings.soundingSeconds = 0.05;
    settings.silentTailSeconds = 0.02;

    const auto report = runParameterSoak (settings);

    EXPECT_EQ (report.fault, "");
    EXPECT_EQ (report.episodes, 9 + 2 * numParams);
    EXPECT_GT (report.peak, 0.1f);
    EXPECT_LE (report.peak, 0.99f);
}
