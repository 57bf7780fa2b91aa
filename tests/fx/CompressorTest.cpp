/*
 * Tests the compressor's gain-computer pieces and then the whole fx::Compressor through run. The
 * pieces are the soft-knee reduction law, the detector step coefficients, stereo-linked level
 * detection and the envelope follower. The free functions are checked against closed forms, and
 * GainComputer::follow is fed levels from linkedLevelsDb with a timing from detectorTiming. The
 * fixture prepares at 48 kHz with a 0.1 ms attack, a 50 ms release and no make-up. Each effect
 * case resets the compressor before setting its threshold, ratio and make-up gain.
 */
#include "ShapingTestSupport.h"

#include "fx/Compressor.h"
#include "fx/GainComputer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace shapingtest;

namespace
{
// Converts dB to linear gain, for example -20 dB becomes 0.1.
double dbToGain (double db) { return std::pow (10.0, db / 20.0); }

struct CompressorTest : ::testing::Test
{
    CompressorTest()
    {
        compressor.prepare (rate);
        settings.set ("cp_on", 1.0f).set ("cp_mix", 1.0f).set ("cp_attack", 0.1f).set ("cp_release", 50.0f).set ("cp_gain", 0.0f);
    }

    static constexpr double rate = 48000.0;
    fx::Compressor compressor;
    Settings settings;
};
} // namespace

TEST (GainComputer, KneeReductionAtListedPoints)
{
    struct Case
    {
        float over, ratio;
        double expectedDb;
    };
    // With slope s = 1 - 1/ratio (0.75 at 4:1), the expected values follow a 6 dB knee. Below -3
    // dB over there is no reduction. Inside the knee the reduction is s·(over+3)²/12, so at 0 dB
    // over it is 0.75 · 0.75. Above +3 dB it is s·over, so 10 dB over at 2:1 gives 5.
    const Case cases[] = {
        { -10.0f, 4.0f, 0.0 },           // below the knee
        { -3.0f, 4.0f, 0.0 },            // the knee's lower edge
        { 0.0f, 4.0f, 0.75 * 0.75 },     // at the threshold: 0.75 · s
        { 3.0f, 4.0f, 3.0 * 0.75 },      // the knee's upper edge: 3 · s
        { 1.0f, 2.0f, 0.5 * 16.0 / 12.0 },
        { -2.0f, 10.0f, 0.9 / 12.0 },
        { 10.0f, 2.0f, 5.0 },
        { 40.0f, 20.0f, 40.0 * 0.95 },
        { 0.0f, 1.0f, 0.0 },             // ratio 1 never reduces
        { 50.0f, 1.0f, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (fx::kneeReductionDb (c.over, fx::compressionSlope (c.ratio)), c.expectedDb, 1e-5) << c.over << " dB over at " << c.ratio << ":1";
}

TEST (GainComputer, DetectorTimesAreClampedAndSetTheStepPerSample)
{
    // Clamping makes a 0.001 ms attack and a 0.2 ms release act exactly like 0.05 ms and 1 ms.
    const auto floor = fx::detectorTiming (0.05f, 1.0f, 48000.0f);
    const auto below = fx::detectorTiming (0.001f, 0.2f, 48000.0f);
    EXPECT_EQ (below.attackStep, floor.attackStep);
    EXPECT_EQ (below.releaseStep, floor.releaseStep);

    struct Case
    {
        float attackMs, releaseMs, rate;
    };
    const Case cases[] = { { 10.0f, 100.0f, 48000.0f }, { 0.1f, 2000.0f, 192000.0f }, { 200.0f, 5.0f, 22050.0f } };
    for (const auto& c : cases)
    {
        const auto timing = fx::detectorTiming (c.attackMs, c.releaseMs, c.rate);
        // The step is 1 - e^(-1/samples), where samples = ms · rate / 1000. For 10 ms at 48 kHz
        // that is 480 samples, so the step is about 0.00208. The last case also checks an attack
        // longer than the release.
        EXPECT_NEAR (timing.attackStep, 1.0 - std::exp (-1.0 / (c.attackMs * 0.001 * c.rate)), 1e-9) << c.attackMs;
        EXPECT_NEAR (timing.releaseStep, 1.0 - std::exp (-1.0 / (c.releaseMs * 0.001 * c.rate)), 1e-9) << c.releaseMs;
    }
}

TEST (GainComputer, LinkedLevelIsTheLouderChannelWithASilenceFloor)
{
    // Each expected level is 20·log10 of the larger magnitude, floored at -120. So 0.5 and -1 give
    // 0 dB from the right channel, 0.1 and 0.01 give -20, and -0.001 gives -60. A level of 1e-8
    // would be -160 and is raised to the floor.
    const std::tuple<float, float, double> cases[] = {
        { 0.5f, -1.0f, 0.0 }, { 0.1f, 0.01f, -20.0 }, { -0.001f, 0.0f, -60.0 }, { 0.0f, 0.0f, -120.0 }, { 1e-9f, -1e-8f, -120.0 },
    };
    std::vector<float> lefts, rights;
    for (const auto& [left, right, expected] : cases)
        lefts.push_back (left), rights.push_back (right);
    std::vector<float> levels (lefts.size());
    fx::linkedLevelsDb (lefts.data(), rights.data(), levels.data(), (int) levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_NEAR (levels[i], std::get<2> (cases[i]), 1e-4) << lefts[i] << ", " << rights[i];
}

TEST (GainComputer, EnvelopeRisesAndFallsWithItsTimeConstants)
{
    constexpr float rate = 48000.0f;
    const auto timing = fx::detectorTiming (5.0f, 50.0f, rate);
    fx::GainComputer detector;
    // The follower rests at -90 dB, above the -120 dB level floor.
    EXPECT_EQ (detector.getEnvelopeDb(), -90.0f);
    const auto feed = [&] (float left, float right, int samples)
    {
        const std::vector<float> lefts ((size_t) samples, left), rights ((size_t) samples, right);
        std::vector<float> levels ((size_t) samples);
        fx::linkedLevelsDb (lefts.data(), rights.data(), levels.data(), samples);
        float envelope = 0.0f;
        for (const float level : levels)
            envelope = detector.follow (level, timing);
        EXPECT_EQ (envelope, detector.getEnvelopeDb());
    };

    // One attack time of a 0 dB input closes 1 - 1/e of the gap from the resting -90 dB.
    feed (1.0f, -1.0f, 240);
    EXPECT_NEAR (detector.getEnvelopeDb(), -90.0 * std::exp (-1.0), 0.05);
    // 4800 samples is twenty attack times, long enough to settle within 1e-3 dB.
    feed (1.0f, 1.0f, 4800);
    EXPECT_NEAR (detector.getEnvelopeDb(), 0.0, 1e-3);

    // One release time of silence closes 1 - 1/e of the gap to the -120 dB floor, and it gets there.
    feed (0.0f, 0.0f, 2400);
    EXPECT_NEAR (detector.getEnvelopeDb(), -120.0 + 120.0 * std::exp (-1.0), 0.05);
    // 48000 samples is twenty release times.
    feed (0.0f, 0.0f, 48000);
    EXPECT_NEAR (detector.getEnvelopeDb(), -120.0, 1e-3);

    detector.reset();
    EXPECT_EQ (detector.getEnvelopeDb(), -90.0f);
}

TEST_F (CompressorTest, SteadyLevelsAreReducedByTheKneeLawPlusMakeUp)
{
    struct Case
    {
        float threshold, ratio, levelDb, makeUpDb;
        double expectedGainDb;
    };
    // In the last case, 60 dB over at 20:1 reduces by 60 · 0.95 = 57 dB, and the 24 dB make-up is
    // then added.
    const Case cases[] = {
        { -18.0f, 4.0f, -21.0f, 0.0f, 0.0 },          // 3 dB below: untouched
        { -18.0f, 4.0f, -18.0f, 0.0f, -0.5625 },      // at the threshold: 0.75 · s
        { -18.0f, 4.0f, -15.0f, 0.0f, -2.25 },        // 3 dB above: 3 · s
        { -30.0f, 2.0f, -10.0f, 0.0f, -10.0 },        // 20 dB above at 2:1
        { -30.0f, 2.0f, -10.0f, 6.0f, -4.0 },
        { -40.0f, 1.0f, -6.0f, 12.0f, 12.0 },         // ratio 1 leaves only the make-up
        { -60.0f, 20.0f, 0.0f, 24.0f, 24.0 - 57.0 },
    };
    for (const auto& c : cases)
    {
        compressor.reset();
        settings.set ("cp_thresh", c.threshold).set ("cp_ratio", c.ratio).set ("cp_gain", c.makeUpDb);
        const float level = (float) dbToGain (c.levelDb);
        // A constant level on both channels, one of them inverted: the detector sees |x|.
        const auto output = run (compressor, settings, { std::vector<float> (9600, level), std::vector<float> (9600, -level) });
        EXPECT_NEAR (toDb (output.left.back() / level), c.expectedGainDb, 1e-3) << c.threshold << " " << c.ratio << " " << c.levelDb;
        // The right channel was inverted, so its gain is read from -right / level.
        EXPECT_NEAR (toDb (-output.right.back() / level), c.expectedGainDb, 1e-3) << c.threshold << " " << c.ratio << " " << c.levelDb;
    }
}

TEST_F (CompressorTest, OneDetectorGainsBothChannelsAlike)
{
    settings.set ("cp_thresh", -30.0f).set ("cp_ratio", 8.0f);
    // At 0.01 the quiet tone is -40 dB, 10 dB under the -30 dB threshold. At 0.9 the loud tone is
    // well over it.
    const auto quiet = sine (4800, 1700.0, rate, 0.01f);
    const auto loud = sine (4800, 300.0, rate, 0.9f);
    // Loud on either side: the detector must listen to both.
    for (const bool loudOnTheLeft : { true, false })
    {
        compressor.reset();
        const auto& left = loudOnTheLeft ? loud : quiet;
        const auto& right = loudOnTheLeft ? quiet : loud;
        const auto output = run (compressor, settings, { left, right });
        for (size_t n = 0; n < left.size(); ++n)
        {
            // Samples near either tone's zero crossings are skipped, because the output-to-input
            // ratio is unstable there.
            if (std::abs (quiet[n]) < 1e-3f || std::abs (loud[n]) < 1e-2f)
                continue;
            ASSERT_NEAR (output.right[n] / right[n], output.left[n] / left[n], 1e-3) << loudOnTheLeft << " " << n;
        }
        // The quiet channel alone would never reach the threshold; linked, it is pulled down.
        const auto& quietOutput = loudOnTheLeft ? output.right : output.left;
        EXPECT_LT (peakOf (quietOutput, 2400), 0.5f * peakOf (quiet, 2400)) << loudOnTheLeft;
    }
}

TEST_F (CompressorTest, AfterResetTheAttackStartsFromMinus90Db)
{
    // A 200 ms attack is 9600 samples at 48 kHz, which is where the 1/9600 below comes from.
    settings.set ("cp_thresh", -30.0f).set ("cp_ratio", 10.0f).set ("cp_attack", 200.0f);
    // A second of full scale first drives the envelope high, so that the reset is what brings it
    // back to -90 dB.
    run (compressor, settings, { std::vector<float> (48000, 1.0f), std::vector<float> (48000, 1.0f) });
    compressor.reset();

    // One sample of 0 dB moves the envelope from -90 dB by 1/9600 of the gap: still far below the knee.
    const auto first = run (compressor, settings, { { 1.0f }, { 1.0f } });
    // Exact unity gain shows the envelope is still below the knee, which begins 3 dB under the -30
    // dB threshold.
    EXPECT_EQ (first.left[0], 1.0f);
}
