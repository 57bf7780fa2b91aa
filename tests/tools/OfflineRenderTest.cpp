/*
 * Checks renderOffline, which feeds a timed MIDI sequence to a juce::AudioProcessor block by block
 * and passes each rendered block to a callback, with an optional progress callback.
 * RecordingProcessor stands in for a plug-in: it logs how it was prepared, each block size, the
 * transport position it was shown, and every MIDI event at its absolute sample, and it fills its
 * output with a ramp of sample indices. The tests compare those logs and the collected output with
 * the event times, to show that events, transport and audio line up for several block sizes.
 */
#include "OfflineRender.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// sample is counted from the start of the render, not from the start of the block that carried the
// event.
struct HeardEvent
{
    juce::int64 sample;
    int note;
    bool on;
};

// Records what a plug-in is given and writes each sample's index into its output, so the test
// can see where events, transport positions and samples land.
class RecordingProcessor : public juce::AudioProcessor
{
public:
    // One stereo output bus and no input bus, so the renderer must provide a two-channel buffer.
    RecordingProcessor()
        : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    void prepareToPlay (double sampleRate, int blockSize) override
    {
        preparedRate = sampleRate;
        preparedBlockSize = blockSize;
        // Recorded at prepare time to show that the renderer switched the processor to
        // non-realtime mode before preparing it.
        preparedOffline = isNonRealtime();
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        blockSizes.push_back (buffer.getNumSamples());
        // Logs where the play head says this block starts, so the test can compare it with the
        // running sample count.
        transportSamples.push_back (*getPlayHead()->getPosition()->getTimeInSamples());

        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            // Adding the block-relative samplePosition to processed gives the event's absolute
            // sample, independent of how the render was cut into blocks.
            heard.push_back ({ processed + metadata.samplePosition, message.getNoteNumber(), message.isNoteOn() });
        }

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // The left channel holds +index and the right holds -index, so the collected output
            // reveals dropped, repeated, reordered or swapped samples and channels.
            buffer.setSample (0, i, (float) (processed + i));
            buffer.setSample (1, i, -(float) (processed + i));
        }
        // processed is advanced only after the events and ramp have used it as this block's start.
        processed += buffer.getNumSamples();
    }

    void releaseResources() override {}
    const juce::String getName() const override { return "Recorder"; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Public so the tests can read what the renderer did after the run.
    double preparedRate = 0.0;
    int preparedBlockSize = 0;
    bool preparedOffline = false;
    juce::int64 processed = 0;
    std::vector<int> blockSizes;
    std::vector<juce::int64> transportSamples;
    std::vector<HeardEvent> heard;
};
} // namespace

// Events sit on and around block edges (1023 and 1024 straddle the second 512-sample boundary).
// Block sizes of 100 and 7 split them at odd offsets, and 4096 exceeds the 3000-sample render, so
// the run ends in a short block.
TEST (OfflineRender, DeliversEveryEventAtItsOwnSampleInAnyBlockSize)
{
    constexpr double rate = 48000.0;
    // Two events share sample 1024, so the renderer must keep both and preserve their order.
    const std::vector<HeardEvent> expected = {
        { 0, 60, true }, { 480, 64, true }, { 1023, 60, false }, { 1024, 60, true }, { 1024, 67, true }, { 2047, 67, false },
    };

    juce::MidiMessageSequence events;
    for (const auto& e : expected)
        events.addEvent (e.on ? juce::MidiMessage::noteOn (1, e.note, (juce::uint8) 100) : juce::MidiMessage::noteOff (1, e.note),
                         (double) e.sample / rate);

    for (const int blockSize : { 512, 100, 7, 4096 })
    {
        SCOPED_TRACE (blockSize);
        RecordingProcessor recorder;
        RenderSettings settings;
        settings.sampleRate = rate;
        settings.blockSize = blockSize;
        // 3000 is not a multiple of 512, 7 or 4096, so those runs end with a partial block (512:
        // five full blocks plus 440).
        settings.totalSamples = 3000;

        std::vector<float> left, right;
        renderOffline (recorder, events, settings,
                       [&] (const juce::AudioBuffer<float>& block)
                       {
                           ASSERT_EQ (block.getNumChannels(), 2);
                           for (int i = 0; i < block.getNumSamples(); ++i)
                           {
                               left.push_back (block.getSample (0, i));
                               right.push_back (block.getSample (1, i));
                           }
                       });

        EXPECT_EQ (recorder.preparedRate, rate);
        EXPECT_EQ (recorder.preparedBlockSize, blockSize);
        EXPECT_TRUE (recorder.preparedOffline);

        ASSERT_EQ (recorder.heard.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (recorder.heard[i].sample, expected[i].sample) << i;
            EXPECT_EQ (recorder.heard[i].note, expected[i].note) << i;
            EXPECT_EQ (recorder.heard[i].on, expected[i].on) << i;
        }

        juce::int64 blockStart = 0;
        for (size_t b = 0; b < recorder.blockSizes.size(); ++b)
        {
            // Blocks may be shorter than the prepared size but never longer.
            EXPECT_LE (recorder.blockSizes[b], blockSize);
            // Each block's transport position must equal the sum of the earlier block sizes, so
            // playback time is contiguous.
            EXPECT_EQ (recorder.transportSamples[b], blockStart);
            blockStart += recorder.blockSizes[b];
        }
        EXPECT_EQ (recorder.processed, settings.totalSamples);

        ASSERT_EQ (left.size(), (size_t) settings.totalSamples);
        for (size_t i = 0; i < left.size(); ++i)
        {
            // The ramp must reappear unbroken, which proves every sample was kept once and in
            // order.
            ASSERT_EQ (left[i], (float) i);
            ASSERT_EQ (right[i], -(float) i);
        }
    }
}

// 1000 samples in 256-sample blocks is three full blocks plus 232 samples, so four progress
// reports are expected, rising and ending at exactly 1.0.
TEST (OfflineRender, ReportsProgressUpToTheWholeRender)
{
    RecordingProcessor recorder;
    RenderSettings settings;
    settings.blockSize = 256;
    settings.totalSamples = 1000;

    std::vector<double> progress;
    // An empty event sequence; only the block count matters here.
    renderOffline (recorder, {}, settings, [] (const juce::AudioBuffer<float>&) {},
                   [&] (double fraction) { progress.push_back (fraction); });

    ASSERT_EQ (progress.size(), 4u);
    EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ (progress.back(), 1.0);
}
