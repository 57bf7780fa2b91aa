/*
 * Names, writes and reads user preset files. cleanPresetName reduces any text to the name form
 * that both saving and reading use, so a file's name and its listed name agree. createPresetXml
 * stores each parameter in plain units together with the extra state, and readPresetFile rejects a
 * file by size, by XML check and by root tag before it parses the whole file.
 */
#include "PresetFile.h"

#include "XmlText.h"

namespace
{
constexpr int maxNameLength = 32;

bool isNameCharacter (juce::juce_wchar c)
{
    // Only ASCII letters and digits are kept. For example, an accented letter is dropped, not
    // replaced.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || juce::String (" #&'+-.").containsChar (c);
}
} // namespace

juce::String cleanPresetName (const juce::String& text)
{
    juce::String kept;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (const auto c = p.getAndAdvance(); isNameCharacter (c))
            kept += c;

    // Trims first, then removes dots one at a time, trimming after each. For example, "Pad .. "
    // becomes "Pad".
    const auto withoutTrailingDots = [] (juce::String name)
    {
        name = name.trim();
        while (name.endsWithChar ('.'))
            name = name.dropLastCharacters (1).trim();
        return name;
    };
    // Trailing dots go again after the cut: a name must come back unchanged when the rescan cleans
    // it, or its preset would be listed under another name and never found to delete.
    return withoutTrailingDots (withoutTrailingDots (kept).substring (0, maxNameLength));
}

juce::XmlElement createPresetXml (const juce::String& name, const std::vector<juce::RangedAudioParameter*>& parameters,
                                  const ExtraState& extra)
{
    juce::XmlElement root ("zindopreset");
    root.setAttribute ("name", name);
    // Version 2 is written to every file; the reader here does not look at it.
    root.setAttribute ("version", 2);

    for (const auto* parameter : parameters)
    {
        auto* param = root.createNewChildElement ("param");
        param->setAttribute ("id", parameter->getParameterID());
        // Stores plain values, which applyPreset converts back to 0..1 with convertTo0to1.
        param->setAttribute ("value", (double) parameter->convertFrom0to1 (parameter->getValue()));
    }

    juce::ValueTree extraTree ("Extra");
    writeExtraState (extra, extraTree);
    if (auto extraXml = extraTree.createXml())
        root.addChildElement (extraXml.release());
    return root;
}

std::optional<PresetEntry> readPresetFile (const juce::File& file)
{
    const auto size = file.getSize();
    // An empty file or one above the size limit is refused before any text is loaded.
    if (size <= 0 || size > maxPresetFileBytes)
        return std::nullopt;

    const auto text = file.loadFileAsString();
    if (! isParsableXmlText (text))
        return std::nullopt;

    // The root element alone is read first, so a large file of another kind is never parsed whole.
    juce::XmlDocument document (text);
    // Passing true parses only the outer element, which is enough to check the root tag.
    const auto root = document.getDocumentElement (true);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("zindopreset"))
        return std::nullopt;

    // This is the full parse, done only after the root tag matched.
    const auto xml = document.getDocumentElement();
    if (xml == nullptr)
        return std::nullopt;

    PresetEntry entry;
    // The name inside the file counts, not the file name, and it is cleaned exactly as a saved
    // name is.
    entry.name = cleanPresetName (xml->getStringAttribute ("name"));
    if (entry.name.isEmpty())
        return std::nullopt;

    // Every preset read from a file is listed under User, whatever the file says.
    entry.category = "User";
    entry.description = xml->getStringAttribute ("description");
    for (const auto* child : xml->getChildIterator())
    {
        // A param tag is matched ignoring case while Extra must match exactly. A value that is
        // missing or not a number reads as 0.
        if (child->getTagName().equalsIgnoreCase ("param"))
            entry.params.push_back ({ child->getStringAttribute ("id"), (float) child->getDoubleAttribute ("value", 0.0) });
        else if (child->hasTagName ("Extra"))
            entry.extra = juce::ValueTree::fromXml (*child);
    }
    return entry;
}
