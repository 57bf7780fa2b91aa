/*
 * Keeps the preset list, which holds the factory bank first and then user presets sorted by name,
 * along with the current preset name. It applies presets to the host parameters and the extra
 * state, saves and deletes user files, and keeps the favourites. Each load, save or state restore
 * records a baseline of normalised parameter values and an extra-state signature, and isModified
 * compares the current sound with that baseline. The list, the name and the baseline share one
 * lock, which JUCE lets the same thread enter again. Parameters are set outside it so that host
 * notifications happen unlocked. master_vol is left out of saving, loading and comparing.
 */
#include "PresetManager.h"

#include "FactoryBank.h"
#include "PresetFile.h"
#include "wavetables/UserWavetable.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace
{
const juce::Identifier presetNameKey ("presetName");
const juce::String masterVolumeId ("master_vol");
const juce::String initName ("Init");
constexpr float modifiedTolerance = 0.0001f;

// Each change gets its own begin and end gesture, so the host records it as a complete edit.
void setWithGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

// A path from a state or preset may name anything. A device or a pipe "exists as a file" for
// JUCE, and reading one can block the message thread forever (a pipe without a writer).
bool isRegularFile (const juce::String& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::u8path (path.toRawUTF8()), error);
}

// Written beside the target under a name the rescan never lists, then moved over it in one step:
// a preset of that name is always either the old file or the complete new one.
bool writeReplacing (const juce::XmlElement& xml, const juce::File& target)
{
    // The pending file has a .tmp extension, so a rescan never lists it, and
    // getNonexistentChildFile picks another name when one is taken.
    const auto pendingFile = target.getParentDirectory().getNonexistentChildFile (target.getFileNameWithoutExtension() + "-saving",
                                                                               ".tmp", false);
    juce::TemporaryFile temporary (target, pendingFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return false;
        xml.writeTo (out);
        out.flush();
        // If the write failed, the target is left as it was; the TemporaryFile removes its own
        // file when it goes out of scope.
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state, ExtraState& extra, UserWavetable& userTable,
                              PresetLocations locations)
    : valueTreeState (state),
      extraState (extra),
      userWavetable (userTable),
      presetFolder (locations.presetFolder),
      favoritesFile (locations.favoritesFile)
{
    // The order of getParameters fixes the order of snapshots and baselines, so both always line
    // up.
    for (auto* parameter : valueTreeState.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() != masterVolumeId)
                presetParams.push_back (ranged);

    // factoryCount must be set before the rescan, because the rescan erases everything from that
    // index onward.
    loadFavorites();
    presets = factoryBank();
    factoryCount = (int) presets.size();
    rescanUserPresets();
}

juce::String PresetManager::getCurrentName() const
{
    const juce::ScopedLock locked (lock);
    return currentName;
}

int PresetManager::getCurrentIndex() const
{
    const juce::ScopedLock locked (lock);
    // The index is found by name, so it follows the preset through rescans. A name that is not in
    // the list gives -1.
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == currentName)
            return (int) i;
    return -1;
}

bool PresetManager::isModified() const
{
    const juce::ScopedLock locked (lock);
    // With no baseline, as after deleting the current preset, or an unknown name, the sound never
    // counts as modified.
    if (getCurrentIndex() < 0 || baselineParams.empty())
        return false;
    if (extraSignature() != baselineExtra)
        return true;

    const auto now = snapshotParameters();
    if (now.size() != baselineParams.size())
        return true;
    for (size_t i = 0; i < now.size(); ++i)
        if (std::abs (now[i] - baselineParams[i]) > modifiedTolerance)
            return true;
    return false;
}

bool PresetManager::loadPreset (int index)
{
    PresetEntry entry;
    {
        const juce::ScopedLock locked (lock);
        if (! juce::isPositiveAndBelow (index, presets.size()))
            return false;
        // A copy: a restore on another thread may rescan the list while the preset is applied.
        entry = presets[(size_t) index];
    }

    applyPreset (entry);
    {
        const juce::ScopedLock locked (lock);
        currentName = entry.name;
        // Clearing soundRestored lets a later selectProgram of this index reload the preset.
        soundRestored = false;
        takeBaseline();
    }
    if (onPresetLoaded)
        onPresetLoaded();
    return true;
}

void PresetManager::selectProgram (int index)
{
    {
        // Hosts may send the program again right after restoring a project: that keeps the project's sound.
        const juce::ScopedLock locked (lock);
        // A host resending the current program is ignored when the sound was edited or restored.
        // Otherwise the preset is reloaded.
        if (index == getCurrentIndex() && (isModified() || soundRestored))
            return;
    }
    loadPreset (index);
}

void PresetManager::loadNext()
{
    int next = 0;
    {
        const juce::ScopedLock locked (lock);
        if (presets.empty())
            return;
        // Wraps around: the last preset goes to 0, and so does an unknown current name, which
        // gives -1 + 1.
        next = (getCurrentIndex() + 1) % (int) presets.size();
    }
    loadPreset (next);
}

void PresetManager::loadPrevious()
{
    int previous = 0;
    {
        const juce::ScopedLock locked (lock);
        const int current = getCurrentIndex();
        // From the first preset or an unknown name this goes to the last one. An empty list gives
        // -1, which loadPreset refuses.
        previous = (current <= 0 ? (int) presets.size() : current) - 1;
    }
    loadPreset (previous);
}

juce::Result PresetManager::savePreset (const juce::String& text)
{
    const juce::ScopedLock locked (lock);
    // The name is cleaned before any check, so "  Bass/Lead.. " is saved as "BassLead".
    const auto name = cleanPresetName (text);
    if (name.isEmpty())
        return juce::Result::fail ("Enter a name");

    // The check ignores case, so "init" is refused as well, while the rescan hides only user names
    // that match a factory name exactly.
    for (int i = 0; i < factoryCount; ++i)
        if (presets[(size_t) i].name.equalsIgnoreCase (name))
            return juce::Result::fail ("Name used by a factory preset");

    const auto xml = createPresetXml (name, presetParams, extraState);

    if (presetFolder.createDirectory().failed())
        return juce::Result::fail ("Cannot create preset folder");

    // Saving under an existing user name replaces that file.
    const auto file = presetFileFor (name);
    if (file == juce::File() || ! writeReplacing (xml, file))
        return juce::Result::fail ("Cannot write file");

    // The rescan comes first so the new name is in the list. The baseline then makes the saved
    // sound unmodified.
    rescanUserPresets();
    currentName = name;
    soundRestored = false;
    takeBaseline();
    return juce::Result::ok();
}

juce::Result PresetManager::deletePreset (int index)
{
    const juce::ScopedLock locked (lock);
    // Indices below factoryCount are factory presets and cannot be deleted.
    if (index < factoryCount || index >= (int) presets.size())
        return juce::Result::fail ("Only user presets can be deleted");

    // The file is found by name, whatever file the entry was read from.
    const auto name = presets[(size_t) index].name;
    const auto file = presetFileFor (name);
    // A file that is already gone is not an error; the rescan still drops the entry.
    if (file.existsAsFile() && ! file.deleteFile())
        return juce::Result::fail ("Cannot delete file");

    rescanUserPresets();
    // Deleting the current preset makes the name Init and clears the baseline, so nothing shows as
    // modified.
    if (currentName == name)
    {
        currentName = initName;
        soundRestored = false;
        baselineParams.clear();
    }
    return juce::Result::ok();
}

void PresetManager::rescanUserPresets()
{
    const juce::ScopedLock locked (lock);
    // Only the user part is rebuilt; the factory entries before factoryCount stay in place.
    presets.erase (presets.begin() + factoryCount, presets.end());

    std::vector<PresetEntry> found;
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, "*" + presetFileExtension))
        if (auto entry = readPresetFile (file))
            found.push_back (std::move (*entry));

    // Natural order ignoring case (the flag is "case-sensitive"): "Pad 2" before "pad 10".
    std::stable_sort (found.begin(), found.end(),
                      [] (const PresetEntry& a, const PresetEntry& b) { return a.name.compareNatural (b.name, false) < 0; });

    // A user file whose name equals a factory name exactly is not listed.
    const auto isFactoryName = [this] (const juce::String& name)
    {
        return std::any_of (presets.begin(), presets.begin() + factoryCount,
                            [&] (const PresetEntry& factory) { return factory.name == name; });
    };
    for (auto& entry : found)
        if (! isFactoryName (entry.name))
            presets.push_back (std::move (entry));
}

bool PresetManager::isFavorite (const juce::String& name) const
{
    return favorites.contains (name);
}

void PresetManager::toggleFavorite (const juce::String& name)
{
    // The whole list is written again on each toggle, one name per line with CRLF separators.
    if (favorites.contains (name))
        favorites.removeString (name);
    else
        favorites.add (name);

    favoritesFile.getParentDirectory().createDirectory();
    favoritesFile.replaceWithText (favorites.joinIntoString ("\r\n"), false, false, nullptr);
}

void PresetManager::writeToState (juce::ValueTree& state) const
{
    const juce::ScopedLock locked (lock);
    // Only the name and the extra state go into the tree; the parameter values are stored in the
    // tree by the parameter system itself.
    state.setProperty (presetNameKey, currentName, nullptr);
    writeExtraState (extraState, state);
}

void PresetManager::readFromState()
{
    const juce::ScopedLock locked (lock);
    // A state without a preset name is read as Init.
    currentName = valueTreeState.state.getProperty (presetNameKey, initName).toString();
    readExtraState (extraState, valueTreeState.state);
    loadUserWavetable();
    rescanUserPresets();
    // Set last, so a host's repeated program change right after the restore keeps the restored
    // sound.
    soundRestored = true;
    takeBaseline();
}

void PresetManager::setUserWavePath (const juce::String& path)
{
    const juce::ScopedLock locked (lock);
    extraState.userWavePath = path;
}

void PresetManager::applyPreset (const PresetEntry& entry)
{
    // Every preset parameter goes back to its default first, which is why a preset needs to list
    // only the values that differ.
    for (auto* parameter : presetParams)
        setWithGesture (*parameter, parameter->getDefaultValue());

    for (const auto& [id, value] : entry.params)
    {
        // A value that is no number would reach the engine as NaN: the parameter keeps its default.
        if (id == masterVolumeId || ! std::isfinite (value))
            continue;
        // An id the state does not know is skipped; stored plain values are converted to 0..1
        // before they are set.
        if (auto* parameter = valueTreeState.getParameter (id))
            setWithGesture (*parameter, parameter->convertTo0to1 (value));
    }

    // The parameters above are set outside the lock: the host hears of each change.
    const juce::ScopedLock locked (lock);
    // A preset without an Extra tree resets the slots and the effect order, so nothing remains
    // from the previous preset.
    if (entry.extra.isValid())
        readExtraState (extraState, entry.extra);
    else
        resetExtraState (extraState);
    // Runs after the extra state is read, so it uses the preset's own user-wave path.
    loadUserWavetable();
}

std::vector<float> PresetManager::snapshotParameters() const
{
    std::vector<float> values;
    values.reserve (presetParams.size());
    for (const auto* parameter : presetParams)
        values.push_back (parameter->getValue());
    return values;
}

juce::String PresetManager::extraSignature() const
{
    juce::String signature;
    for (const auto& slot : extraState.slots)
        if (countsForSaving (slot))
            signature << slot.source.load() << ":" << slot.dest.load() << ":" << juce::String (slot.amount.load(), 3) << ":"
                      << (slot.bipolar.load() != 0 ? 1 : 0) << ";";

    signature << "|";
    for (const auto& entry : extraState.fxOrder)
        signature << entry.load() << ",";
    return signature;
}

void PresetManager::loadFavorites()
{
    favorites.clear();
    if (! favoritesFile.existsAsFile())
        return;

    // Blank lines are removed, so a trailing line break adds no empty favourite.
    favorites = juce::StringArray::fromLines (favoritesFile.loadFileAsString());
    favorites.removeEmptyStrings (true);
}

void PresetManager::takeBaseline()
{
    baselineParams = snapshotParameters();
    baselineExtra = extraSignature();
}

void PresetManager::loadUserWavetable()
{
    const auto& path = extraState.userWavePath;
    // Only absolute paths to regular files are imported; relative paths, folders, devices and
    // pipes are ignored.
    if (juce::File::isAbsolutePath (path) && isRegularFile (path))
        userWavetable.importFile (juce::File (path));
}

juce::File PresetManager::presetFileFor (const juce::String& name) const
{
    // Cleaned names hold no separators; the check keeps any other name from leaving the folder.
    const auto file = presetFolder.getChildFile (name + presetFileExtension);
    // A name containing a separator, such as "../x", can resolve outside the folder. It then
    // yields an empty File, which savePreset reports as a failure.
    return file.getParentDirectory() == presetFolder ? file : juce::File();
}
