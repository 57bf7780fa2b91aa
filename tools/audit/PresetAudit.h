#pragma once

#include "AudioMeasures.h"

#include <iosfwd>
#include <string>
#include <vector>

class HostedPlugin;

// One factory preset as the audit heard it: once as it ships, once with its trim taken out, so
// the trim that brings it to the target follows directly from the second.
struct AuditResult
{
    int index = 0;
    std::string name;
    std::string category;
    AudioMeasures shipped;
    AudioMeasures untrimmed;
    double tailSeconds = 0.0; // from the last note-off until silence, as shipped

    double shippedLufs() const { return shipped.integratedLufs; }
};

// The lowest and highest trim the factory bank may carry, in dB.
constexpr double minTrimDb = -13.5;
constexpr double maxTrimDb = 12.0;

// The trim that brings a preset to the target, rounded to 0.1 dB and kept inside the range.
double trimFor (const AuditResult& result, double targetLufs);

// Renders program `index` of a loaded plug-in with its category's phrase at 48 kHz.
AuditResult auditProgram (HostedPlugin& plugin, int index);

void writeCsv (const std::vector<AuditResult>& results, double targetLufs, std::ostream& out);
void writeSummary (const std::vector<AuditResult>& results, double targetLufs, std::ostream& out);
// One C++ initializer line per preset: { "Name", trim },
void writeTrimTable (const std::vector<AuditResult>& results, double targetLufs, std::ostream& out);
