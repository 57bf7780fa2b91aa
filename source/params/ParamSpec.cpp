/*
 * Builds the parameter table once from the row-list macro, then derives a name-to-row index, the
 * list of modulatable rows and the default values from it. Each is a function-local static built
 * on first call. TableBuilder fills the rows in macro order. toNormalised and fromNormalised map
 * between plain values and 0..1 following each row's kind and skew.
 */
#include "ParamSpec.h"

#include <cmath>
#include <map>

namespace
{
// Short aliases used by the argument lists that the row macro expands into inside buildTable.
constexpr auto lin = ParamSkew::linear;
constexpr auto log = ParamSkew::logarithmic;
constexpr auto pow = ParamSkew::power;
constexpr auto noMod = ModScope::none;
constexpr auto voice = ModScope::voice;
constexpr auto global = ModScope::global;

// Choice lists are separated by '|'; a choice's position is its value, so Poly is 0.
const char* const voiceModes = "Poly|Mono|Legato";
const char* const portaModes = "Always|Scaled";
const char* const oscillatorTypes = "Wavetable|Modal";
const char* const warpModes = "Off|Sync|Bend +|Bend -|Bend +/-|PWM|Asym +|Asym -|Flip|Mirror|Quantize|Fold|FM|AM|RM";
const char* const exciters = "Strike|Bow|Breath";
const char* const subShapes = "Sine|Triangle|Saw|Square|Round Sq";
const char* const noiseTypes = "White|Pink|Brown|Crackle|Hiss|Rumble";
const char* const filterTypes = "MG Low 24|MG Low 12|Low 12|Low 24|High 12|High 24|Band 12|Band 24|Notch|Peak|Comb +|Comb -|Flanger|Phaser|Formant";
const char* const divisions = "1/32 T|1/32|1/32 D|1/16 T|1/16|1/16 D|1/8 T|1/8|1/8 D|1/4 T|1/4|1/4 D|1/2 T|1/2|1/2 D|1/1 T|1/1|1/1 D";
const char* const lfoModes = "Trig|Free|One Shot";
const char* const lfoShapes = "Custom|Sine|Triangle|Saw Up|Saw Down|Square|Pulse|Step Random|Smooth Random";
const char* const distortionModes = "Tube|Soft Clip|Hard Clip|Diode 1|Diode 2|Lin Fold|Sin Fold|Zero Square|Downsample|Asym|Rectify|Sine Shaper";
const char* const distortionFilters = "Off|Low|Band|High";
const char* const delayModes = "Normal|Ping-Pong";
const char* const fxFilterTypes = "Low|High|Band|Notch|Peak|Low Shelf|High Shelf";
const char* const clipperShapes = "Hard|Soft|Cubic";

class TableBuilder
{
public:
    explicit TableBuilder (std::array<ParamSpec, numParams>& target) : rows (target) {}

    void real (const juce::String& id, const juce::String& name, float min, float max, float def,
               ParamSkew skew, const juce::String& unit, ModScope scope)
    {
        auto& r = next (id, name, ParamKind::continuous);
        r.min = min;
        r.max = max;
        r.defaultValue = def;
        r.skew = skew;
        r.unit = unit;
        r.modScope = scope;
    }

    void integer (const juce::String& id, const juce::String& name, float min, float max, float def,
                  ModScope scope = noMod)
    {
        auto& r = next (id, name, ParamKind::integer);
        r.min = min;
        r.max = max;
        r.defaultValue = def;
        r.modScope = scope;
    }

    void toggle (const juce::String& id, const juce::String& name, bool on)
    {
        auto& r = next (id, name, ParamKind::toggle);
        r.defaultValue = on ? 1.0f : 0.0f;
    }

    void choice (const juce::String& id, const juce::String& name, const char* list, int def)
    {
        auto& r = next (id, name, ParamKind::choice);
        // max is the last index, so "Always|Scaled" gives the range 0..1.
        r.choices = juce::StringArray::fromTokens (list, "|", "");
        r.max = (float) (r.choices.size() - 1);
        r.defaultValue = (float) def;
    }

    int count() const { return used; }

private:
    ParamSpec& next (const juce::String& id, const juce::String& name, ParamKind kind)
    {
        jassert (used < numParams);
        auto& r = rows[(size_t) used++];
        // Each row starts from a default ParamSpec, so any field a kind does not set keeps its
        // default.
        r = ParamSpec {};
        r.id = id;
        r.name = name;
        r.kind = kind;
        return r;
    }

    std::array<ParamSpec, numParams>& rows;
    int used = 0;
};

std::array<ParamSpec, numParams> buildTable()
{
    std::array<ParamSpec, numParams> rows;
    TableBuilder t (rows);
// One call per row with the id stringised; block rows join prefix and suffix, so prefix e1 and
// suffix delay give "e1_delay", matching the pid names.
#define ZINDO_TABLE_ROW(id, kind, ...) t.kind (#id, __VA_ARGS__);
#define ZINDO_TABLE_BLOCK_ROW(prefix, suffix, kind, ...) t.kind (#prefix "_" #suffix, __VA_ARGS__);
    ZINDO_PARAM_ROWS (ZINDO_TABLE_ROW, ZINDO_TABLE_BLOCK_ROW)
#undef ZINDO_TABLE_ROW
#undef ZINDO_TABLE_BLOCK_ROW
    jassert (t.count() == numParams);
    return rows;
}

// Rounds halves away from zero, as the host texts and integer rows require.
int roundHalfAway (float v) { return (int) std::lround (v); }

} // namespace

const std::array<ParamSpec, numParams>& paramSpecs()
{
    // Built on the first call; the other tables read from this one.
    static const auto table = buildTable();
    return table;
}

int paramIndexOf (const juce::String& id)
{
    static const auto index = []
    {
        // Unknown ids give −1; if an id were repeated, emplace would keep its first row.
        std::map<juce::String, int> m;
        const auto& rows = paramSpecs();
        for (int i = 0; i < numParams; ++i)
            m.emplace (rows[(size_t) i].id, i);
        return m;
    }();

    const auto it = index.find (id);
    return it == index.end() ? -1 : it->second;
}

const std::vector<int>& modTargetList()
{
    static const auto list = []
    {
        std::vector<int> targets;
        const auto& rows = paramSpecs();
        // Row indices end up in ascending order.
        for (int i = 0; i < numParams; ++i)
            if (rows[(size_t) i].modScope != ModScope::none)
                targets.push_back (i);
        return targets;
    }();
    return list;
}

const std::array<float, numParams>& paramDefaults()
{
    static const auto defaults = []
    {
        std::array<float, numParams> values {};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = paramSpecs()[i].defaultValue;
        return values;
    }();
    return defaults;
}

float toNormalised (const ParamSpec& row, float plainValue)
{
    // An empty or inverted range maps to 0, which also avoids dividing by zero.
    if (! (row.min < row.max))
        return 0.0f;

    const float v = juce::jlimit (row.min, row.max, plainValue);
    const float r = (v - row.min) / (row.max - row.min);

    // Integer, choice and toggle rows are linear in r.
    if (row.kind != ParamKind::continuous)
        return r;

    switch (row.skew)
    {
        // Needs min above zero; with 20..20000, 632.5 maps to log(31.6)/log(1000) = 0.5.
        case ParamSkew::logarithmic: return std::log (v / row.min) / std::log (row.max / row.min);
        // Inverse of the x^2.5 curve below; r = 0.5 maps to about 0.758.
        case ParamSkew::power:       return std::pow (r, 0.4f);
        case ParamSkew::linear:      break;
    }
    return r;
}

float fromNormalised (const ParamSpec& row, float normalisedValue)
{
    const float x = juce::jlimit (0.0f, 1.0f, normalisedValue);

    switch (row.kind)
    {
        case ParamKind::integer:
        case ParamKind::choice:
            // Snaps to the nearest integer step; with range 0..2, x = 0.25 gives 0.5, which rounds
            // up to 1.
            return (float) roundHalfAway (row.min + (row.max - row.min) * x);
        case ParamKind::toggle:
            return x >= 0.5f ? 1.0f : 0.0f;
        case ParamKind::continuous:
            break;
    }

    switch (row.skew)
    {
        // Inverse of the log mapping: x = 0.5 over 20..20000 gives 632.5.
        case ParamSkew::logarithmic: return row.min * std::pow (row.max / row.min, x);
        // x = 0.758 lands near the middle of the range, matching the power case of toNormalised.
        case ParamSkew::power:       return row.min + (row.max - row.min) * std::pow (x, 2.5f);
        case ParamSkew::linear:      break;
    }
    return row.min + (row.max - row.min) * x;
}
