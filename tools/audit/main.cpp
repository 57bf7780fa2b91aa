/*
 * Command-line front end of the preset audit. It parses the options, loads the plug-in as a VST3
 * at 48 kHz with 512-sample blocks, and audits the chosen range of factory programs in order. It
 * then either prints the trim table to stdout or writes the CSV and Markdown reports into the
 * output folder.
 */
#include "AuditPhrase.h"
#include "HostedPlugin.h"
#include "PresetAudit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <fstream>
#include <iostream>

// zindo-preset-audit: renders every factory preset through the built plug-in, measures it and
// writes docs/preset-audit.csv and docs/preset-audit.md; --print-trims prints the trim table that
// brings every preset to the target loudness.
namespace
{
constexpr double defaultTargetLufs = factoryTargetLufs;

int usage()
{
    std::cerr << "usage: zindo-preset-audit [--plugin Zindo.vst3] [--out folder] [--target LUFS] "
                 "[--first N] [--count N] [--print-trims]\n";
    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    // The default plug-in path is fixed when the tool is built.
    juce::File plugin (ZINDO_VST3_PATH);
    juce::File outFolder = juce::File::getCurrentWorkingDirectory().getChildFile ("docs");
    double target = defaultTargetLufs;
    int first = 0, count = -1;
    bool printTrims = false;

    // Each value option consumes the next argument. An unknown option, or a value option given
    // last with nothing after it, prints the usage line and exits with status 2.
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--print-trims")
            printTrims = true;
        else if (arg == "--plugin" && hasValue)
            plugin = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--out" && hasValue)
            outFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (arg == "--target" && hasValue)
            target = juce::String (argv[++i]).getDoubleValue();
        else if (arg == "--first" && hasValue)
            first = juce::String (argv[++i]).getIntValue();
        else if (arg == "--count" && hasValue)
            count = juce::String (argv[++i]).getIntValue();
        else
            return usage();
    }

    // The JUCE runtime must exist before the plug-in is loaded, and it lives until main returns.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::String error;
    // The rate matches the 48 kHz that auditProgram renders at.
    auto hosted = HostedPlugin::load (plugin, PluginFormatKind::vst3, 48000.0, 512, error);
    if (hosted == nullptr)
    {
        std::cerr << "zindo-preset-audit: " << error << "\n";
        return 1;
    }

    int factoryCount = 0;
    for (const auto& category : factoryCategories())
        factoryCount += category.count;
    // The range is limited both to the factory presets (195) and to the programs the plug-in
    // actually has.
    const int available = std::min (factoryCount, hosted->instance().getNumPrograms());
    // A negative count means every program from first onward. For example, first 10 and count 5
    // give last = 15. A negative first is raised to 0 in the loop below.
    const int last = count < 0 ? available : std::min (available, first + count);

    std::vector<AuditResult> results;
    for (int index = std::max (0, first); index < last; ++index)
    {
        results.push_back (auditProgram (*hosted, index));
        // Progress goes to stderr on one line rewritten with "\r", keeping stdout clean for the
        // trim table.
        std::cerr << "\r" << (index + 1) << " / " << last << std::flush;
    }
    std::cerr << "\n";

    // With --print-trims, only the trim table is printed and no files are written.
    if (printTrims)
    {
        writeTrimTable (results, target, std::cout);
        return 0;
    }

    // Exits with status 1 when the output folder cannot be created.
    if (! outFolder.createDirectory())
    {
        std::cerr << "zindo-preset-audit: cannot create " << outFolder.getFullPathName() << "\n";
        return 1;
    }
    std::ofstream csv (outFolder.getChildFile ("preset-audit.csv").getFullPathName().toStdString());
    writeCsv (results, target, csv);
    std::ofstream summary (outFolder.getChildFile ("preset-audit.md").getFullPathName().toStdString());
    writeSummary (results, target, summary);
    std::cout << "wrote " << outFolder.getChildFile ("preset-audit.csv").getFullPathName() << " and preset-audit.md\n";
    // The exit status is 0 only when both report streams are still in a good state after writing.
    return csv.good() && summary.good() ? 0 : 1;
}
