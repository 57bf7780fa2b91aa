/*
 * Defines the note phrases the audit plays and maps factory preset indices to categories. Each
 * phrase builder lists its notes as note number, start, length and velocity, and withTail sets the
 * phrase's length to the last note-off plus four seconds. factoryCategoryOf walks the fixed
 * category table in bank order, and auditPhraseFor picks a phrase by category name.
 */
#include "AuditPhrase.h"

#include <algorithm>

namespace
{
// Effect tails (long reverbs, slow releases) get this long after the last note.
constexpr double tailSeconds = 4.0;

AuditPhrase withTail (std::vector<PhraseNote> notes)
{
    AuditPhrase phrase { std::move (notes), 0.0 };
    phrase.seconds = lastNoteOff (phrase) + tailSeconds;
    return phrase;
}

AuditPhrase lowNotes()
{
    return withTail ({ { 36, 0.0, 1.2, 110 }, { 36, 1.5, 0.4, 90 }, { 31, 2.0, 0.8, 110 }, { 34, 3.0, 1.2, 100 } });
}

AuditPhrase drumHits()
{
    std::vector<PhraseNote> notes;
    for (int i = 0; i < 8; ++i)
        notes.push_back ({ 36, 0.5 * i, 0.2, i % 2 == 0 ? 120 : 90 });
    return withTail (notes);
}

AuditPhrase melody()
{
    const int line[] = { 72, 74, 76, 79, 76, 74, 72, 67 };
    std::vector<PhraseNote> notes;
    for (int i = 0; i < 8; ++i)
        notes.push_back ({ line[i], 0.4 * i, i == 7 ? 1.2 : 0.36, 100 });
    return withTail (notes);
}

AuditPhrase chords()
{
    std::vector<PhraseNote> notes;
    for (const int note : { 60, 64, 67, 71 })
        notes.push_back ({ note, 0.0, 2.0, 90 });
    for (const int note : { 57, 60, 64, 69 })
        notes.push_back ({ note, 2.2, 2.0, 90 });
    return withTail (notes);
}

AuditPhrase pattern()
{
    const int cycle[] = { 60, 64, 67, 72, 67, 64 };
    std::vector<PhraseNote> notes;
    for (int i = 0; i < 16; ++i)
        notes.push_back ({ cycle[i % 6], 0.125 * 2 * i, 0.2, i % 4 == 0 ? 110 : 90 });
    return withTail (notes);
}

AuditPhrase longNote()
{
    return withTail ({ { 60, 0.0, 3.0, 100 } });
}
} // namespace

const std::vector<FactoryCategory>& factoryCategories()
{
    // The counts add up to 195 factory presets.
    static const std::vector<FactoryCategory> categories {
        { "Init", 1 },   { "808", 21 }, { "Bass", 22 }, { "Lead", 27 }, { "Pluck", 18 }, { "Keys", 18 },
        { "Pad", 24 },   { "Arp", 12 }, { "FX", 14 },   { "Vocal", 14 }, { "Modal", 14 }, { "Drums", 10 },
    };
    return categories;
}

// Subtracts each category's count until the index falls inside one. For example, index 30 drops 1
// for Init and 21 for 808, leaving 8, which lies inside Bass. Negative indices and indices from
// 195 up return "".
std::string factoryCategoryOf (int index)
{
    for (const auto& category : factoryCategories())
    {
        if (index >= 0 && index < category.count)
            return category.name;
        index -= category.count;
    }
    return {};
}

AuditPhrase auditPhraseFor (const std::string& category)
{
    if (category == "808" || category == "Bass")
        return lowNotes();
    if (category == "Drums")
        return drumHits();
    if (category == "Pad" || category == "Keys")
        return chords();
    if (category == "Pluck" || category == "Arp")
        return pattern();
    if (category == "FX")
        return longNote();
    // Lead, Vocal, Modal and Init land here, and so does any unknown name, including the "" given
    // past the factory presets.
    return melody();
}

double lastNoteOff (const AuditPhrase& phrase)
{
    double end = 0.0;
    for (const auto& note : phrase.notes)
        end = std::max (end, note.start + note.length);
    return end;
}
