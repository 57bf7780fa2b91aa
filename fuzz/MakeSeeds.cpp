/*
 * Builds the seed corpus into one subfolder per fuzz target from the real processor and preset
 * manager, so seeds match what that code writes. main calls initialiseFuzzProcess first so that
 * presets saved here land in the run's temporary data folder. State and preset seeds pass through
 * three sounds in one processor: fresh, a factory preset, then that preset edited by editSound.
 * Event seeds come from StreamWriter, whose byte layout must stay in step with the EventStream
 * decoder.
 */
#include "EventStreamCodes.h"
#include "FuzzSupport.h"

#include "presets/PresetFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <memory>

// Writes the seed corpora of the fuzz targets into <folder>/<target>/ from the real code: states
// and preset files as the processor writes them, small audio files in each accepted format, and
// event streams in the fuzz target's encoding. Usage: zindo-fuzz-seeds <corpus folder>
namespace
{
void writeSeed (const juce::File& folder, const juce::String& name, const void* data, size_t size)
{
    folder.createDirectory();
    if (! folder.getChildFile (name).replaceWithData (data, size))
        fuzzFailure ("cannot write a seed");
}

void writeSeed (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& block)
{
    writeSeed (folder, name, block.getData(), block.getSize());
}

// Index of the first factory preset that has connections and an effect order of its own.
int richFactoryPreset (PresetManager& presets)
{
    // Each candidate has to be loaded to read its signature, so the scan leaves the last tried
    // preset loaded and callers load the returned index again. A match holds a ';' and does not
    // end with the literal in-order list 0 to 11. If none matches, 0 is returned.
    for (int i = 0; i < presets.getFactoryCount(); ++i)
    {
        presets.loadPreset (i);
        const auto signature = presets.extraSignature();
        if (signature.containsChar (';') && ! signature.endsWith ("|0,1,2,3,4,5,6,7,8,9,10,11,"))
            return i;
    }
    return 0;
}

// A sound edited the way the editor edits it: connections, a reversed effect order, a drawn
// shape and a user wavetable path that names no file.
void editSound (ZindoAudioProcessor& processor)
{
    const auto& targets = modTargetList();
    // Slots 0 to 4 get sources 1, 4, 7, 10 and 13, target list indices 0, 17, 34, 51 and 68
    // (wrapped by the list size), alternating bipolar flags and amounts from -0.3 to 0.5.
    for (int i = 0; i < 5; ++i)
    {
        auto& slot = processor.extraState().slots[(size_t) i];
        slot.source.store (1 + i * 3);
        slot.dest.store (targets[(size_t) (i * 17) % targets.size()]);
        slot.bipolar.store (i % 2);
        slot.amount.store (0.2f * (float) (i + 1) - 0.5f);
    }
    processor.setFxOrder ({ 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    for (int i = 0; i < customShapePoints; ++i)
        processor.extraState().lfoShapes[1][(size_t) i] = i < 64 ? 1.0f : -1.0f;
    processor.extraState().userWavePath = "/nonexistent/folder/wave.wav";
    auto* cutoff = processor.getValueTreeState().getParameter ("flt_cutoff");
    cutoff->setValueNotifyingHost (0.3f);
}

void writeStateSeeds (const juce::File& folder)
{
    // One processor carries all three states, so each builds on the last: the edited state starts
    // from the factory preset.
    ZindoAudioProcessor processor;
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    writeSeed (folder, "fresh.state", state);

    processor.getPresetManager().loadPreset (richFactoryPreset (processor.getPresetManager()));
    processor.getStateInformation (state);
    writeSeed (folder, "factory-preset.state", state);

    editSound (processor);
    processor.getStateInformation (state);
    writeSeed (folder, "edited.state", state);
}

void writePresetSeeds (const juce::File& folder)
{
    ZindoAudioProcessor processor;
    auto& presets = processor.getPresetManager();
    // Saves through the manager, copies the file's bytes as the seed, then deletes the file so
    // that no seed preset stays in the preset folder.
    const auto saveAs = [&] (const juce::String& name, const juce::String& seedName)
    {
        if (! presets.savePreset (name).wasOk())
            fuzzFailure ("cannot save a seed preset");
        const auto file = presets.getPresetFolder().getChildFile (name + presetFileExtension);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        writeSeed (folder, seedName, bytes);
        file.deleteFile();
    };

    saveAs ("Seed Init", "init.zindopreset");
    presets.loadPreset (richFactoryPreset (presets));
    saveAs ("Seed Factory", "factory.zindopreset");
    editSound (processor);
    saveAs ("Seed Edited", "edited.zindopreset");

    // Written as literal text, not through the manager, with both 'param' and 'PARAM' tags and an
    // order that swaps the first two entries.
    const juce::String handMade = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<zindopreset name=\"Hand Made\" description=\"a few values\">\n"
                                  "  <param id=\"flt_cutoff\" value=\"1200\"/>\n  <PARAM id=\"master_vol\" value=\"6\"/>\n"
                                  "  <Extra fxOrder=\"1,0,2,3,4,5,6,7,8,9,10,11\"><Mods><Slot src=\"5\" dest=\"flt_cutoff\" amt=\"0.5\"/></Mods></Extra>\n"
                                  "</zindopreset>\n";
    writeSeed (folder, "hand-made.zindopreset", handMade.toRawUTF8(), handMade.getNumBytesAsUTF8());
}

// The first byte picks the extension as the fuzz target reads it: 0 WAV, 1 AIFF, 2 FLAC.
void writeAudioSeed (const juce::File& folder, const juce::String& name, juce::AudioFormat& format, uint8_t extensionByte,
                     int numChannels, int bitsPerSample, int numSamples)
{
    // Channel c carries (c + 1) cycles per 2048 samples, so 4096 stereo samples hold two cycles on
    // the first channel and four on the second.
    juce::AudioBuffer<float> wave (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            wave.setSample (c, i, 0.8f * std::sin (juce::MathConstants<float>::twoPi * (float) ((c + 1) * i) / 2048.0f));

    juce::MemoryBlock bytes;
    bytes.append (&extensionByte, 1);
    {
        // The writer owns the stream only once it exists, so on failure the stream is deleted by
        // hand. Destroying the writer at the end of this scope completes the file in bytes, after
        // the extension byte, before writeSeed runs.
        auto* stream = new juce::MemoryOutputStream (bytes, true);
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, 48000.0, (unsigned int) numChannels,
                                                                                 bitsPerSample, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            fuzzFailure ("cannot create an audio writer");
        }
        writer->writeFromAudioSampleBuffer (wave, 0, numSamples);
    }
    writeSeed (folder, name, bytes);
}

void writeWavetableSeeds (const juce::File& folder)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    writeAudioSeed (folder, "one-cycle-64.wav", wav, 0, 1, 16, 64);
    writeAudioSeed (folder, "two-cycles-stereo.wav", wav, 0, 2, 24, 4096);
    writeAudioSeed (folder, "short.aiff", aiff, 1, 1, 16, 500);
    writeAudioSeed (folder, "cycles.flac", flac, 2, 1, 16, 6000);
}

// Writes steps in the event stream's encoding.
class StreamWriter
{
public:
    // The decoder reads this byte modulo its seven sample rates: 2 gives 48000 and 6 gives 192000.
    explicit StreamWriter (uint8_t sampleRateChoice) { add (sampleRateChoice); }

    StreamWriter& note (bool on, int note, int velocity, int position)
    {
        // Channel byte 0 decodes to MIDI channel 1; the position follows as 16 little-endian bits,
        // which are read as signed.
        add (EventStreamCode::midiEvent, 0, on ? EventStreamCode::noteOn : EventStreamCode::noteOff, note, velocity);
        return add16 (position);
    }

    StreamWriter& controller (int number, int value, int position)
    {
        add (EventStreamCode::midiEvent, 0, EventStreamCode::anyController, number, value);
        return add16 (position);
    }

    StreamWriter& parameter (const char* id, uint8_t unitValue)
    {
        add (EventStreamCode::parameter);
        add16 (paramIndexOf (id));
        // Kind 3 takes the decoder's unit() branch, so the value is unitValue / 255: 40 gives
        // about 0.157.
        return add (3, unitValue);
    }

    // Any-word byte 1 fails the decoder's modulo-4 test, so the plain branch runs; field 0 is
    // source, 1 destination, 3 amount.
    StreamWriter& slotSource (int slot, int source) { return add (EventStreamCode::slotField, slot, 1, 0, source); }

    StreamWriter& slotDestination (int slot, int targetListIndex)
    {
        add (EventStreamCode::slotField, slot, 1, 1);
        return add16 (targetListIndex);
    }

    StreamWriter& slotAmount (int slot, uint8_t unitAmount) { return add (EventStreamCode::slotField, slot, 1, 3, unitAmount); }

    // Any-word byte 0 passes that test, so the word reaches anyFloat bit for bit, low half first.
    StreamWriter& slotAmountWord (int slot, uint32_t word)
    {
        add (EventStreamCode::slotField, slot, 0, 3);
        add16 ((int) (word & 0xFFFF));
        return add16 ((int) (word >> 16));
    }

    // Choice 0, then eleven zero swap bytes: each step swaps entry i with entry 0, which rotates
    // the default order one place left.
    StreamWriter& shuffledOrder() { return add (EventStreamCode::effectOrder, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }

    StreamWriter& rawOrderEntry (int entry, int value) { return add (EventStreamCode::effectOrder, 1, entry, value); }

    StreamWriter& shapePoint (int shape, int point, uint8_t value) { return add (EventStreamCode::shapePoints, shape, point, 0, 1, value); }

    // Velocity decodes as unit * 1.5 - 0.25, so 200 gives about 0.93 and 0 gives -0.25.
    StreamWriter& key (int note, uint8_t velocity, bool on) { return add (EventStreamCode::keyEvent, note, velocity, on ? 1 : 0); }

    StreamWriter& panic() { return add (EventStreamCode::panic); }

    // Kind 2 reports a position and 20 + unit * 380 bpm: 128 gives about 210.7.
    StreamWriter& tempo (uint8_t unitBpm) { return add (EventStreamCode::tempo, 2, unitBpm); }

    StreamWriter& prepare (uint8_t sampleRateChoice) { return add (EventStreamCode::prepare, sampleRateChoice); }

    // Size kinds 0 and 1 mean exactly 0 and 1 samples, so the count is itself the kind byte. Kind
    // 3 reads 16 bits modulo 8193, and the trailing 3 picks two channels.
    StreamWriter& block (int numSamples)
    {
        if (numSamples == 0 || numSamples == 1)
            return add (EventStreamCode::renderBlock, numSamples, 3);
        add (EventStreamCode::renderBlock, 3);
        add16 (numSamples);
        return add (3);
    }

    const std::vector<uint8_t>& bytes() const { return data; }

private:
    template <typename... Values>
    StreamWriter& add (Values... values)
    {
        (data.push_back ((uint8_t) values), ...);
        return *this;
    }

    StreamWriter& add16 (int value) { return add (value & 0xFF, (value >> 8) & 0xFF); }

    std::vector<uint8_t> data;
};

void writeEventSeeds (const juce::File& folder)
{
    StreamWriter chord (2);
    chord.note (true, 60, 100, 0).note (true, 64, 90, 100).note (true, 67, 80, 300).block (512)
        .parameter ("flt_cutoff", 40).controller (1, 100, 10).block (256)
        .note (false, 60, 0, 5).note (false, 64, 0, 6).note (false, 67, 0, 7).block (1024).block (4096);
    writeSeed (folder, "chord.events", chord.bytes().data(), chord.bytes().size());

    // Rate choice 6, then edits between blocks: a key pressed and released, a connection, a raw
    // amount word, both effect-order paths, a drawn point, a tempo, a re-prepare at 22050 Hz and a
    // panic.
    StreamWriter edits (6);
    edits.key (48, 200, true).slotSource (0, 5).slotDestination (0, 20).slotAmount (0, 255).block (1).block (0)
        .slotAmountWord (1, 0x7FC00000).shuffledOrder().rawOrderEntry (3, 3).shapePoint (0, 10, 0).tempo (128)
        .parameter ("voice_mode", 255).note (true, 36, 127, 64).controller (64, 127, 0).block (777)
        .prepare (0).panic().controller (64, 0, 0).key (48, 0, false).block (2048);
    writeSeed (folder, "edits.events", edits.bytes().data(), edits.bytes().size());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zindo-fuzz-seeds <corpus folder>\n";
        return 2;
    }
    // Must come before any processor is built, so that the presets saved below go into the run's
    // temporary data folder.
    initialiseFuzzProcess();
    const juce::File corpus (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    writeStateSeeds (corpus.getChildFile ("StateBlobFuzz"));
    writePresetSeeds (corpus.getChildFile ("PresetFileFuzz"));
    writeWavetableSeeds (corpus.getChildFile ("WavetableFileFuzz"));
    writeEventSeeds (corpus.getChildFile ("EventStreamFuzz"));
    return 0;
}
