/*
 * Drives the built VST3 and LV2 bundles through a real plug-in host and checks what a host sees:
 * names, buses, parameter ids, value texts, discreteness, programs and saved state. The Vst3Host
 * fixture loads a fresh VST3 instance for each test, and the helpers address parameters by table
 * row, so row i of paramSpecs() is host parameter i. State tests save through getStateInformation,
 * restore either the whole host blob or the plug-in's own inner blob, and compare host-side
 * normalised values with what hostValueFor maps the expected plain values to. Program tests read
 * the plug-in's own XML, whose PARAM children hold plain values by table id.
 */
#include "HostTestSupport.h"

#include "params/ParamSpec.h"
#include "params/ParamText.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace
{
// Each test gets its own freshly loaded instance; SetUp's assertion ends the test early when the
// bundle cannot be loaded.
class Vst3Host : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = loadBuiltPlugin (PluginFormatKind::vst3);
        ASSERT_NE (plugin, nullptr);
    }

    juce::AudioPluginInstance& instance() { return plugin->instance(); }

    // Looks up a hosted parameter by its table id, going through the row index that paramIndexOf
    // gives.
    juce::AudioProcessorParameter& parameter (const juce::String& id)
    {
        auto* p = plugin->parameterFor (paramIndexOf (id));
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    std::unique_ptr<HostedPlugin> plugin;
};

// A plain value for every row that differs clearly from its default.
float nonDefaultPlainValue (const ParamSpec& row, int rowIndex)
{
    if (row.kind == ParamKind::continuous)
    {
        // Steps through the range by 0.291 per row, wrapped into [0, 1): row 0 lands at 0.137 of
        // the range, row 2 at 0.719. A value within 1% of the range of the default falls back to
        // the maximum.
        const float fraction = std::fmod (0.137f + 0.291f * (float) rowIndex, 1.0f);
        const float value = row.min + (row.max - row.min) * fraction;
        return std::abs (value - row.defaultValue) > 0.01f * (row.max - row.min) ? value : row.max;
    }

    // offset lies in 1 to steps - 1, so it never wraps back onto the default. Example: min 0, max
    // 3, default 1, row 4 gives steps 4, offset 2 and value 3.
    const int steps = (int) (row.max - row.min) + 1;
    const int offset = 1 + rowIndex % (steps - 1);
    return row.min + (float) (((int) (row.defaultValue - row.min) + offset) % steps);
}

float plainValueFor (int rowIndex, bool changed)
{
    const auto& row = paramSpecs()[(size_t) rowIndex];
    return changed ? nonDefaultPlainValue (row, rowIndex) : row.defaultValue;
}

void setAllRows (HostedPlugin& plugin, bool changed)
{
    // Goes through HostedPlugin's plain-value setter, so each row gets a value in its own units,
    // not a normalised one.
    for (int i = 0; i < numParams; ++i)
        plugin.setPlainValue (i, plainValueFor (i, changed));
}

void expectAllRows (HostedPlugin& plugin, bool changed)
{
    // Checks the normalised value the host reads against the plain value mapped the same way the
    // setter mapped it, within 1e-6.
    for (int i = 0; i < numParams; ++i)
        EXPECT_NEAR (plugin.parameterFor (i)->getValue(), plugin.hostValueFor (i, plainValueFor (i, changed)), 1.0e-6)
            << paramSpecs()[(size_t) i].id;
}

juce::MemoryBlock pluginOwnState (const juce::MemoryBlock& hostState)
{
    // A VST3 host blob is XML whose IComponent child holds the plug-in's own state as base64 text.
    // The result stays empty when the blob is not XML or has no such child.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock own;
    if (xml != nullptr)
        if (const auto* component = xml->getChildByName ("IComponent"))
            own.fromBase64Encoding (component->getAllSubText());
    return own;
}

// The sound as the plug-in itself holds it, whatever the host's copies of the values say.
std::unique_ptr<juce::XmlElement> ownStateXml (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto own = pluginOwnState (hostState);
    // Null when the inner state is missing or is not XML.
    return juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
}

std::map<juce::String, double> ownPlainValues (const juce::XmlElement& ownState)
{
    std::map<juce::String, double> values;
    // Each PARAM child gives its id and plain value; a repeated id keeps the last one read.
    for (const auto* param : ownState.getChildWithTagNameIterator ("PARAM"))
        values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    return values;
}

// Writes a uniform random value to every row, as a strict validator does: discrete rows mostly
// land between their steps. Returns the values written, by row.
std::vector<float> writeRandomValues (HostedPlugin& plugin, juce::Random& random)
{
    std::vector<float> written;
    for (int i = 0; i < numParams; ++i)
    {
        // nextFloat gives values in [0, 1), written straight as normalised values with no
        // snapping.
        written.push_back (random.nextFloat());
        plugin.parameterFor (i)->setValue (written.back());
    }
    return written;
}

// What a host expects to read back after saving a value and restoring it: a discrete parameter
// the nearest of its steps, exactly; any other the value itself, as closely as the plug-in's plain
// float holds it. Where the mapping is steep (a power curve near its start) one float step of the
// plain value spans a visible normalised distance.
void expectReadsBackAsTheHostSnapsThem (HostedPlugin& plugin, const std::vector<float>& written)
{
    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = paramSpecs()[(size_t) i];
        const auto& parameter = *plugin.parameterFor (i);
        const float value = written[(size_t) i];
        if (parameter.isDiscrete())
        {
            // Snaps to the nearest of the parameter's steps. Example: 4 steps and 0.4 written
            // gives 0.4 * 3 = 1.2, rounded to 1, read back as 1/3.
            const int lastStep = parameter.getNumSteps() - 1;
            EXPECT_EQ (parameter.getValue(), (float) juce::roundToInt (value * (float) lastStep) / (float) lastStep)
                << row.id << " written as " << value;
        }
        else
        {
            const float plain = fromNormalised (row, value);
            // The normalised width of the float steps on either side of the plain value. Where the
            // curve is steep this exceeds the 1e-6 tolerance, so it widens the bound.
            const float floatStep = toNormalised (row, std::nextafter (plain, row.max)) - toNormalised (row, std::nextafter (plain, row.min));
            EXPECT_NEAR (parameter.getValue(), value, floatStep + 1.0e-6f) << row.id;
        }
    }
}

void processOneBlock (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Prepares at 64 samples so the single block is valid, and releases afterwards, so anything
    // the plug-in applies only while processing has happened before its state is read.
    instance.prepareToPlay (48000.0, 64);
    instance.processBlock (buffer, midi);
    instance.releaseResources();
}
} // namespace

TEST_F (Vst3Host, DescribesAMidiInstrumentNamedZindo)
{
    EXPECT_EQ (plugin->description().name, "Zindo");
    EXPECT_TRUE (plugin->description().isInstrument);
    EXPECT_EQ (instance().getName(), "Zindo");
    EXPECT_TRUE (instance().acceptsMidi());
}

TEST_F (Vst3Host, HasOneStereoOutputBusNamedOutputAndNoInputs)
{
    EXPECT_EQ (instance().getBusCount (true), 0);
    ASSERT_EQ (instance().getBusCount (false), 1);
    EXPECT_EQ (instance().getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance().getBus (false, 0)->getNumberOfChannels(), 2);
    EXPECT_EQ (instance().getTotalNumInputChannels(), 0);
}

TEST_F (Vst3Host, ReportsATenSecondTail)
{
    // The tail length is read after prepareToPlay.
    instance().prepareToPlay (48000.0, 512);
    EXPECT_DOUBLE_EQ (instance().getTailLengthSeconds(), 10.0);
    instance().releaseResources();
}

TEST_F (Vst3Host, ListsTheTableParametersFirstUnderTheirHostNames)
{
    const auto& hosted = instance().getParameters();
    // The host may list more parameters than the table has rows; only the first numParams are
    // checked against it.
    ASSERT_GE (hosted.size(), numParams);

    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = paramSpecs()[(size_t) i];
        EXPECT_EQ (plugin->parameterFor (i), hosted[i]) << row.id;
        EXPECT_EQ (hosted[i]->getName (128), hostParamName (row)) << row.id;
    }

    // Host names join a section prefix with the row's own name, as these ids show.
    const std::pair<const char*, const char*> examples[] = {
        { "a_type", "A Type" },
        { "a_on", "A On" },
        { "a_mx_attack", "A Attack" },
        { "e4_attack", "Env4 Attack" },
        { "hd_h_rate", "Hyper/Dim Hyper Rate" },
        { "ff_on", "FX Filter Filter FX On" },
    };
    for (const auto& [id, name] : examples)
        EXPECT_EQ (parameter (id).getName (128), name) << id;
}

TEST_F (Vst3Host, GivesEveryParameterItsOwnId)
{
    // Table rows come first in table order, so they are named by their table ids here.
    std::map<juce::String, juce::StringArray> parametersById;
    // Table rows are labelled by table id and any extra parameters by host name, so a shared VST3
    // id lists every label that uses it.
    for (int i = 0; i < instance().getParameters().size(); ++i)
        parametersById[instance().getHostedParameter (i)->getParameterID()].add (
            i < numParams ? paramSpecs()[(size_t) i].id : instance().getParameters()[i]->getName (128));

    for (const auto& [id, parameters] : parametersById)
        EXPECT_EQ (parameters.size(), 1) << "VST3 id " << id << " is shared by " << parameters.joinIntoString (", ");
}

TEST_F (Vst3Host, ShowsEveryDefaultAsTheTableFormatsIt)
{
    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = paramSpecs()[(size_t) i];
        EXPECT_EQ (plugin->parameterFor (i)->getCurrentValueAsText(), formatParamValue (row, row.defaultValue)) << row.id;
    }
}

TEST_F (Vst3Host, ShowsValueTextsForPlainValuesSetById)
{
    struct Case
    {
        const char* id;
        std::optional<float> plainValue;
        const char* text;
    };
    // The three cases without a value come first and check defaults, before the same rows are
    // changed further down; reordering them would test the changed values instead.
    const Case cases[] = {
        { "flt_cutoff", std::nullopt, "4.00 kHz" },
        { "master_vol", std::nullopt, "0.0 dB" },
        { "rv_decay", std::nullopt, "2.00 s" },
        { "flt_cutoff", 1200.0f, "1.20 kHz" },
        { "master_vol", -12.5f, "-12.5 dB" },
        { "e1_attack", 250.0f, "250 ms" },
        { "a_pan", -0.5f, "L 50" },
        { "master_pitch", -12.0f, "-12 st" },
        { "flt_type", 8.0f, "Notch" },
        { "poly_voices", 8.0f, "8" },
        { "a_on", 0.0f, "Off" },
    };

    for (const auto& c : cases)
    {
        if (c.plainValue)
        {
            // setPlainValue reports whether the index named a parameter it could set.
            ASSERT_TRUE (plugin->setPlainValue (paramIndexOf (c.id), *c.plainValue)) << c.id;
        }
        EXPECT_EQ (parameter (c.id).getCurrentValueAsText(), c.text) << c.id;
    }
}

TEST_F (Vst3Host, StateRestoresEveryParameter)
{
    struct Case
    {
        const char* name;
        std::function<juce::MemoryBlock (const juce::MemoryBlock&)> stateToRestore;
    };
    // Both the whole host blob and the plug-in's bare inner state must restore every row.
    const Case cases[] = {
        { "host state", [] (const juce::MemoryBlock& hostState) { return hostState; } },
        { "plug-in's own state", pluginOwnState },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setAllRows (*plugin, true);
        juce::MemoryBlock saved;
        instance().getStateInformation (saved);

        // Resets to defaults and confirms it, so the restore has every row to change back.
        setAllRows (*plugin, false);
        expectAllRows (*plugin, false);

        const auto state = c.stateToRestore (saved);
        // An empty state means pluginOwnState found no inner component state.
        ASSERT_FALSE (state.isEmpty());
        plugin->restoreState (state);
        expectAllRows (*plugin, true);
    }
}

// A host snaps, and draws automation in steps, only for parameters that tell it their steps.
TEST_F (Vst3Host, SeesIntegerSwitchAndChoiceRowsAsDiscreteWithOneStepPerValue)
{
    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = paramSpecs()[(size_t) i];
        const auto& parameter = *plugin->parameterFor (i);
        EXPECT_EQ (parameter.isDiscrete(), row.kind != ParamKind::continuous) << row.id;
        if (row.kind != ParamKind::continuous)
        {
            // An integer row from 1 to 8, for example, must report 8 steps.
            EXPECT_EQ (parameter.getNumSteps(), (int) (row.max - row.min) + 1) << row.id;
        }
    }
}

TEST_F (Vst3Host, ReadsBackEveryRandomValueAfterARestore)
{
    // A fixed seed keeps the written values the same on every run.
    juce::Random random (23);
    const auto written = writeRandomValues (*plugin, random);
    juce::MemoryBlock saved;
    instance().getStateInformation (saved);

    // A second instance that has never held these values restores the same blob.
    const auto fresh = loadBuiltPlugin (PluginFormatKind::vst3);
    ASSERT_NE (fresh, nullptr);
    fresh->restoreState (saved);
    {
        SCOPED_TRACE ("a fresh instance");
        expectReadsBackAsTheHostSnapsThem (*fresh, written);
    }

    // Other values first, many of them between the steps of the saved ones.
    writeRandomValues (*plugin, random);
    // Restoring onto values already set checks that a restore overrides them, including values
    // between steps.
    plugin->restoreState (saved);
    {
        SCOPED_TRACE ("the same instance");
        expectReadsBackAsTheHostSnapsThem (*plugin, written);
    }
}

// The switch's restored value is the one 0.3 already stands for, so the plug-in's value tree sees
// no change; the host must still read the step, not what it wrote.
TEST_F (Vst3Host, ASwitchWrittenBetweenItsStepsReadsTheRestoredStep)
{
    auto& noiseDirect = parameter ("noise_direct");
    ASSERT_EQ (noiseDirect.getValue(), 0.0f);
    juce::MemoryBlock saved;
    instance().getStateInformation (saved);

    // On a two-step switch 0.3 rounds to step 0, the saved value.
    noiseDirect.setValueNotifyingHost (0.3f);
    plugin->restoreState (saved);
    EXPECT_EQ (noiseDirect.getValue(), 0.0f);
}

TEST_F (Vst3Host, FindsProgramsByNameIgnoringCase)
{
    for (int i = 0; i < instance().getNumPrograms(); ++i)
    {
        const auto name = instance().getProgramName (i);
        if (name.isNotEmpty())
        {
            // An upper-cased name must find the program whose name it was.
            EXPECT_EQ (instance().getProgramName (plugin->findProgram (name.toUpperCase())), name);
        }
    }
    // A name matching no program gives -1.
    EXPECT_EQ (plugin->findProgram ("No Such Preset"), -1);
}

TEST_F (Vst3Host, ShowsTheValuesOfASelectedProgram)
{
    const int program = plugin->findProgram ("Tom Low");
    ASSERT_GE (program, 0);
    plugin->selectProgram (program);

    const auto own = ownStateXml (instance());
    ASSERT_NE (own, nullptr);
    EXPECT_EQ (own->getStringAttribute ("presetName"), "Tom Low");
    const auto values = ownPlainValues (*own);
    for (int i = 0; i < numParams; ++i)
    {
        const auto& id = paramSpecs()[(size_t) i].id;
        // Each table id must appear exactly once in the plug-in's own state.
        ASSERT_EQ (values.count (id), 1u) << id;
        EXPECT_NEAR (plugin->parameterFor (i)->getValue(), plugin->hostValueFor (i, (float) values.at (id)), 1.0e-5) << id;
    }
}

TEST_F (Vst3Host, KeepsValuesSetAfterSelectingAProgram)
{
    const int program = plugin->findProgram ("Tom Low");
    ASSERT_GE (program, 0);
    plugin->selectProgram (program);
    const auto programState = ownStateXml (instance());
    ASSERT_NE (programState, nullptr);

    const int cutoff = paramIndexOf ("flt_cutoff");
    // Makes sure 1234 Hz is a real edit, more than 100 away from the program's cutoff.
    ASSERT_GT (std::abs (ownPlainValues (*programState).at ("flt_cutoff") - 1234.0), 100.0);
    plugin->setPlainValue (cutoff, 1234.0f);
    processOneBlock (instance());

    // The edit stands on top of the program; every other value is still the program's.
    const auto state = ownStateXml (instance());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("presetName"), "Tom Low");
    auto expected = ownPlainValues (*programState);
    expected["flt_cutoff"] = 1234.0;
    const auto actual = ownPlainValues (*state);
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (actual.at (id), value, 1.0e-3 * (1.0 + std::abs (value))) << id;
    EXPECT_NEAR (plugin->plainValue (cutoff), 1234.0f, 0.01f);
}

TEST_F (Vst3Host, KeepsARestoredSoundWhenTheHostSendsItsProgramAgain)
{
    const int program = plugin->findProgram ("Tom Low");
    ASSERT_GE (program, 0);
    plugin->selectProgram (program);
    plugin->setPlainValue (paramIndexOf ("flt_cutoff"), 1234.0f);
    plugin->setPlainValue (paramIndexOf ("a_pos"), 0.3f);
    juce::MemoryBlock project;
    instance().getStateInformation (project);

    // A host reopening the project restores the state, then may send the program it had stored,
    // both to the controller and with the first block.
    const auto reopened = loadBuiltPlugin (PluginFormatKind::vst3);
    ASSERT_NE (reopened, nullptr);
    reopened->restoreState (project);
    // Restoring sets the stored program as current. Sending that program again, then processing,
    // must not reload it over the restored edits.
    ASSERT_EQ (reopened->instance().getCurrentProgram(), program);
    reopened->instance().setCurrentProgram (program);
    processOneBlock (reopened->instance());

    const auto state = ownStateXml (reopened->instance());
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getStringAttribute ("presetName"), "Tom Low");
    const auto values = ownPlainValues (*state);
    EXPECT_NEAR (values.at ("flt_cutoff"), 1234.0, 0.01);
    EXPECT_NEAR (values.at ("a_pos"), 0.3, 1.0e-6);
    EXPECT_NEAR (reopened->plainValue (paramIndexOf ("flt_cutoff")), 1234.0f, 0.01f);
}

TEST (HostedPluginLoad, RejectsBundlesThatHoldNoPlugin)
{
    const ScratchDirectory scratch;
    // An empty directory named like a bundle, and a path that does not exist at all.
    const auto notABundle = scratch.file ("Empty.vst3");
    notABundle.createDirectory();

    for (const auto format : { PluginFormatKind::vst3, PluginFormatKind::lv2 })
        for (const auto& bundle : { notABundle, scratch.file ("Missing.vst3") })
        {
            juce::String error;
            EXPECT_EQ (HostedPlugin::load (bundle, format, 48000.0, 512, error), nullptr);
            // Every failure message must begin with the fixed prefix and the bundle's full path.
            EXPECT_TRUE (error.startsWith ("cannot load plug-in: " + bundle.getFullPathName())) << error;
        }
}

TEST (Lv2Host, LoadsTheBuiltBundleWithEveryParameterById)
{
    const auto plugin = loadBuiltPlugin (PluginFormatKind::lv2);
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->instance().getName(), "Zindo");
    EXPECT_GE (plugin->instance().getParameters().size(), numParams);

    for (int i = 0; i < numParams; ++i)
    {
        const auto& row = paramSpecs()[(size_t) i];
        const auto* parameter = plugin->parameterFor (i);
        ASSERT_NE (parameter, nullptr) << row.id;
        EXPECT_EQ (parameter->getName (128), hostParamName (row)) << row.id;
    }

    // JUCE's LV2 host shows the plain value, so a logarithmic row shows whether the value mapped.
    ASSERT_TRUE (plugin->setPlainValue (paramIndexOf ("flt_cutoff"), 1200.0f));
    EXPECT_EQ (plugin->parameterFor (paramIndexOf ("flt_cutoff"))->getCurrentValueAsText(), "1200");
}

TEST (Lv2Host, RefusesABundleThatAnInstalledCopyWouldReplace)
{
    const ScratchDirectory scratch;
    // An installed copy of the same bundle under a scratch home's .lv2 folder.
    const auto installed = scratch.file ("home/.lv2/Zindo.lv2");
    ASSERT_TRUE (installed.createDirectory());
    ASSERT_TRUE (juce::File (ZINDO_LV2_PATH).copyDirectoryTo (installed));

    // JUCE's LV2 host finds ~/.lv2 through HOME.
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    // Points HOME at the scratch home so the host finds that installed copy.
    setenv ("HOME", scratch.file ("home").getFullPathName().toRawUTF8(), 1);

    juce::String shadowedError, installedError;
    const auto shadowed = HostedPlugin::load (juce::File (ZINDO_LV2_PATH), PluginFormatKind::lv2, 48000.0, 512, shadowedError);
    const auto fromHome = HostedPlugin::load (installed, PluginFormatKind::lv2, 48000.0, 512, installedError);

    // HOME is restored before any check, so a failing expectation does not leave it changed for
    // later tests.
    setenv ("HOME", home.toRawUTF8(), 1);

    EXPECT_EQ (shadowed, nullptr);
    // Loading the build path is refused, with a message naming the installed copy that would load
    // instead; loading the installed copy itself works.
    EXPECT_TRUE (shadowedError.contains ("would load " + installed.getFullPathName())) << shadowedError;
    EXPECT_NE (fromHome, nullptr) << installedError;
}
