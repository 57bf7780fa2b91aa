#pragma once

#include <string>
#include <vector>

// What the audit plays for each kind of sound: low notes for 808s, basses and drums, a melody for
// leads and vocals, chords for pads and keys, a pattern for plucks and arps, one long note for
// effects. Kept free of any host so the loudness tests play exactly the same phrases.
struct PhraseNote
{
    int note = 60;
    double start = 0.0;
    double length = 0.5;
    int velocity = 100;
};

struct AuditPhrase
{
    std::vector<PhraseNote> notes;
    double seconds = 0.0; // notes plus room for the release and effect tails
};

// The factory bank's categories in bank order with their sizes, for hosts that see only names.
struct FactoryCategory
{
    const char* name;
    int count;
};

const std::vector<FactoryCategory>& factoryCategories();

// The category of factory preset `index`, or "" past the factory presets.
std::string factoryCategoryOf (int index);

AuditPhrase auditPhraseFor (const std::string& category);

// When the last note ends.
double lastNoteOff (const AuditPhrase& phrase);

// The integrated loudness every factory preset is trimmed to, measured with its audit phrase.
constexpr double factoryTargetLufs = -14.0;
