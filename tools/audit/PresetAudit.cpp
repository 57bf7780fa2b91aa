/*
 * Audits one factory program by rendering its category's phrase twice at 48 kHz and measuring both
 * renders. The first render is as the program ships; the second has master_trim set to 0, and the
 * proposed trim is derived from it. The writers then turn the list of results into a CSV, a
 * Markdown summary grouped by category, or a C++ trim table.
 */
#include "PresetAudit.h"

#include "AuditPhrase.h"
#include "HostedPlugin.h"
#include "NoteTimeline.h"
#include "OfflineRender.h"
#include "params/ParamSpec.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <ostream>

namespace
{
constexpr double auditRate = 48000.0;
// Presets whose shipped loudness lies further than this from the target, in LU, are listed in the
// summary.
constexpr double outsideTargetLu = 1.5;

NoteTimeline timelineFor (const AuditPhrase& phrase)
{
    std::vector<NoteSpec> notes;
    for (const auto& note : phrase.notes)
        notes.push_back ({ note.note, note.start, note.length, note.velocity });
    return timelineFromNotes (notes);
}

std::string csvField (const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string ("\"\"") : std::string (1, c);
    return quoted + "\"";
}
} // namespace

double trimFor (const AuditResult& result, double targetLufs)
{
    // The trim is the target minus the untrimmed loudness, clamped to the allowed range and then
    // rounded to 0.1 dB. For example, a target of −14 and a measurement of −20.34 give 6.34, which
    // rounds to 6.3. A measurement of −30 gives 16, which is clamped to 12.
    const double trim = std::clamp (targetLufs - result.untrimmed.integratedLufs, minTrimDb, maxTrimDb);
    return std::round (trim * 10.0) / 10.0;
}

AuditResult auditProgram (HostedPlugin& plugin, int index)
{
    AuditResult result;
    result.index = index;
    result.name = plugin.instance().getProgramName (index).toStdString();
    result.category = factoryCategoryOf (index);

    const auto phrase = auditPhraseFor (result.category);
    // Each call builds a fresh timeline and collects every rendered block. The right channel reads
    // the last output channel, so a mono output fills both channels alike.
    const auto render = [&] {
        RenderSettings settings;
        settings.sampleRate = auditRate;
        // For example, an 8.2 s phrase at 48 kHz renders 393600 samples.
        settings.totalSamples = (juce::int64) std::llround (phrase.seconds * auditRate);
        std::vector<float> left, right;
        left.reserve ((size_t) settings.totalSamples);
        right.reserve ((size_t) settings.totalSamples);
        renderOffline (plugin.instance(), timelineFor (phrase).events, settings, [&] (const juce::AudioBuffer<float>& block) {
            const int last = block.getNumChannels() - 1;
            left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
            right.insert (right.end(), block.getReadPointer (last), block.getReadPointer (last) + block.getNumSamples());
        });
        return measureAudio (left, right, auditRate);
    };

    plugin.selectProgram (index);
    // The order matters: the program must be selected before the shipped render, and master_trim
    // is changed only after it, so the first render hears the program's own trim.
    result.shipped = render();
    plugin.setPlainValue (paramIndexOf ("master_trim"), 0.0f);
    result.untrimmed = render();
    // The tail is clamped at 0 for sounds that fall silent before the last note-off.
    result.tailSeconds = std::max (0.0, result.shipped.silentAfter - lastNoteOff (phrase));
    return result;
}

void writeCsv (const std::vector<AuditResult>& results, double targetLufs, std::ostream& out)
{
    out << "index,name,category,shipped_lufs,untrimmed_lufs,proposed_trim_db,"
           "sample_peak_dbfs,centroid_hz,silent_after_s,tail_s,finite\n";
    // std::fixed stays set on the stream, while the precision is switched per column.
    out << std::fixed;
    for (const auto& r : results)
        out << r.index << ',' << csvField (r.name) << ',' << csvField (r.category) << ','
            << std::setprecision (2) << r.shippedLufs() << ',' << r.untrimmed.integratedLufs << ','
            << std::setprecision (1) << trimFor (r, targetLufs) << ',' << std::setprecision (2) << r.shipped.samplePeakDb << ','
            << std::setprecision (0) << r.shipped.centroidHz << ',' << std::setprecision (2) << r.shipped.silentAfter << ','
            << r.tailSeconds << ',' << (r.shipped.finite && r.untrimmed.finite ? "yes" : "no") << '\n';
}

void writeSummary (const std::vector<AuditResult>& results, double targetLufs, std::ostream& out)
{
    out << std::fixed << std::setprecision (1);
    out << "# Factory preset audit\n\n";
    out << results.size() << " presets rendered at 48 kHz through the built VST3, each with its category's phrase "
        << "(808, Bass, Drums: low notes; Lead, Vocal, Modal, Init: a melody; Pad, Keys: chords; Pluck, Arp: a pattern; "
        << "FX: one long note) and four seconds of tail. Loudness is EBU R128 integrated loudness.\n\n";
    out << "Target: " << targetLufs << " LUFS. Trims are kept within " << minTrimDb << " .. +" << maxTrimDb << " dB.\n\n";

    // The map is sorted by name, so order records categories as they first appear, keeping the
    // rows in bank order.
    std::map<std::string, std::vector<const AuditResult*>> byCategory;
    std::vector<std::string> order;
    for (const auto& r : results)
    {
        if (byCategory.find (r.category) == byCategory.end())
            order.push_back (r.category);
        byCategory[r.category].push_back (&r);
    }

    out << "| Category | Presets | Untrimmed LUFS (min .. max) | Shipped LUFS (min .. max) | Peak dBFS (max) | Centroid Hz (median) |\n";
    out << "|---|---|---|---|---|---|\n";
    for (const auto& name : order)
    {
        const auto& list = byCategory[name];
        // Each minimum starts high and each maximum low, so the first preset replaces them all.
        double uMin = 1e9, uMax = -1e9, sMin = 1e9, sMax = -1e9, peak = -1e9;
        std::vector<double> centroids;
        for (const auto* r : list)
        {
            uMin = std::min (uMin, r->untrimmed.integratedLufs);
            uMax = std::max (uMax, r->untrimmed.integratedLufs);
            sMin = std::min (sMin, r->shippedLufs());
            sMax = std::max (sMax, r->shippedLufs());
            peak = std::max (peak, r->shipped.samplePeakDb);
            centroids.push_back (r->shipped.centroidHz);
        }
        std::sort (centroids.begin(), centroids.end());
        // The median is the upper middle element when the count is even. Presets past the factory
        // bank have an empty category and are shown as "(user)".
        out << "| " << (name.empty() ? "(user)" : name) << " | " << list.size() << " | " << uMin << " .. " << uMax << " | "
            << sMin << " .. " << sMax << " | " << peak << " | " << std::setprecision (0) << centroids[centroids.size() / 2]
            << std::setprecision (1) << " |\n";
    }

    std::vector<const AuditResult*> outside, silent;
    for (const auto& r : results)
    {
        // A shipped render that has a non-finite sample or sits at the −70 LUFS floor counts as
        // silent, and is kept out of the off-target list.
        if (! r.shipped.finite || r.shipped.integratedLufs <= -69.9)
            silent.push_back (&r);
        else if (std::abs (r.shippedLufs() - targetLufs) > outsideTargetLu)
            outside.push_back (&r);
    }
    out << "\nSilent or non-finite: " << silent.size() << ".";
    for (const auto* r : silent)
        out << " " << r->name << ";";
    out << "\n\nShipped loudness more than " << outsideTargetLu << " LU from the target: " << outside.size() << ".";
    for (const auto* r : outside)
        out << " " << r->name << " (" << r->shippedLufs() << ");";
    out << "\n";
}

void writeTrimTable (const std::vector<AuditResult>& results, double targetLufs, std::ostream& out)
{
    out << std::fixed << std::setprecision (1);
    for (const auto& r : results)
        out << "{ \"" << r.name << "\", " << trimFor (r, targetLufs) << " },\n";
}
