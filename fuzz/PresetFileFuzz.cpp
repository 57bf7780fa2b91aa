#include "FuzzSupport.h"

#include "presets/PresetFile.h"

#include <cmath>

namespace
{
const juce::String copyName ("Fuzz Copy");

ZindoAudioProcessor& processor()
{
    // One processor for the whole run, created after the data folder is redirected.
    static auto* const instance = new ZindoAudioProcessor();
    return *instance;
}

void checkSoundIsWellFormed (ZindoAudioProcessor& p)
{
    const auto& rows = paramSpecs();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const float value = p.getValueTreeState().getRawParameterValue (rows[i].id)->load();
        fuzzCheck (std::isfinite (value) && value >= rows[i].min && value <= rows[i].max, "a loaded parameter is outside its range");
    }

    for (const auto& slot : p.extraState().slots)
        if (countsForSaving (slot))
            fuzzCheck (slot.source.load() < ModSource::count && slot.dest.load() < numParams, "a loaded connection names no source or parameter");

    fuzzCheck (fx::isValidEffectOrder (p.getFxOrder()), "a loaded effect order is no permutation");
}

std::vector<uint32_t> shapeBits (const ExtraState& extra)
{
    std::vector<uint32_t> bits;
    for (const auto& shape : extra.lfoShapes)
        for (const float point : shape)
        {
            uint32_t word = 0;
            std::memcpy (&word, &point, sizeof word);
            bits.push_back (word);
        }
    return bits;
}

int indexOfUserPreset (const PresetManager& presets, const juce::String& name)
{
    const auto& list = presets.getPresets();
    for (int i = presets.getFactoryCount(); i < (int) list.size(); ++i)
        if (list[(size_t) i].name == name)
            return i;
    return -1;
}

// Saving the loaded sound and loading the saved copy after another preset must give it back:
// the same connections, order and shapes, and every parameter within the preset manager's own
// tolerance for "unchanged".
void checkSavedCopyLoadsTheSame (ZindoAudioProcessor& p)
{
    auto& presets = p.getPresetManager();
    const auto parameters = presets.snapshotParameters();
    const auto signature = presets.extraSignature();
    const auto shapes = shapeBits (p.extraState());

    fuzzCheck (presets.savePreset (copyName).wasOk(), "the loaded sound cannot be saved");
    presets.loadPreset (0);
    const int copy = indexOfUserPreset (presets, copyName);
    fuzzCheck (copy >= 0 && presets.loadPreset (copy), "the saved copy is not listed");

    fuzzCheck (presets.extraSignature() == signature, "the saved copy has other connections or another effect order");
    fuzzCheck (shapeBits (p.extraState()) == shapes, "the saved copy has other LFO shapes");
    const auto reloaded = presets.snapshotParameters();
    fuzzCheck (reloaded.size() == parameters.size(), "the saved copy has another parameter count");
    for (size_t i = 0; i < parameters.size(); ++i)
        fuzzCheck (std::abs (reloaded[i] - parameters[i]) <= 0.0001f, "the saved copy has another parameter value");

    fuzzCheck (presets.deletePreset (copy).wasOk(), "the saved copy cannot be deleted");
}
} // namespace

// Writes the input as a user preset file, rescans the folder and loads every user entry it gives.
// A loaded preset must leave every parameter in range, the extra state well-formed and the
// processor playing finite, limited audio, and it must survive being saved and loaded again.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialiseFuzzProcess();
    auto& p = processor();
    auto& presets = p.getPresetManager();

    const auto folder = presets.getPresetFolder();
    fuzzCheck (folder.createDirectory().wasOk(), "cannot create the preset folder");
    const auto file = folder.getChildFile ("Fuzz" + presetFileExtension);
    fuzzCheck (file.replaceWithData (data, size), "cannot write the preset file");
    presets.rescanUserPresets();

    std::vector<juce::String> names;
    for (int i = presets.getFactoryCount(); i < (int) presets.getPresets().size(); ++i)
        names.push_back (presets.getPresets()[(size_t) i].name);

    for (const auto& name : names)
    {
        fuzzCheck (presets.loadPreset (indexOfUserPreset (presets, name)), "a listed preset does not load");
        checkSoundIsWellFormed (p);
        p.prepareToPlay (48000.0, 512);
        playCheckedPhrase (p);
        if (name != copyName)
            checkSavedCopyLoadsTheSame (p);
    }

    file.deleteFile();
    presets.rescanUserPresets();
    return 0;
}
