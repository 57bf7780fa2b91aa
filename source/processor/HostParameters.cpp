#include "HostParameters.h"

#include "params/ParamText.h"

namespace
{
// JUCE's integer parameter counts its steps but does not call itself discrete, and JUCE's VST3
// wrapper hands a host the step count of discrete parameters only: the host would see a
// continuous parameter, draw smooth automation for it and keep values between its steps.
class DiscreteIntParameter : public juce::AudioParameterInt
{
public:
    using AudioParameterInt::AudioParameterInt;

    bool isDiscrete() const override { return true; }
};
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : paramSpecs())
    {
        const juce::ParameterID parameterId { row.id, 1 };
        const auto name = hostParamName (row);

        switch (row.kind)
        {
            case ParamKind::integer:
                layout.add (std::make_unique<DiscreteIntParameter> (
                    parameterId, name, (int) row.min, (int) row.max, (int) row.defaultValue));
                break;

            case ParamKind::toggle:
                layout.add (std::make_unique<juce::AudioParameterBool> (parameterId, name, row.defaultValue >= 0.5f));
                break;

            case ParamKind::choice:
                layout.add (std::make_unique<juce::AudioParameterChoice> (parameterId, name, row.choices, (int) row.defaultValue));
                break;

            case ParamKind::continuous:
            {
                // Rows live for the life of the library, so the range may keep a pointer to its row.
                const ParamSpec* spec = &row;
                juce::NormalisableRange<float> range (
                    row.min, row.max,
                    [spec] (float, float, float x) { return fromNormalised (*spec, x); },
                    [spec] (float, float, float v) { return toNormalised (*spec, v); },
                    [spec] (float, float, float v) { return juce::jlimit (spec->min, spec->max, v); });

                layout.add (std::make_unique<juce::AudioParameterFloat> (
                    parameterId, name, range, row.defaultValue,
                    juce::AudioParameterFloatAttributes()
                        .withStringFromValueFunction ([spec] (float v, int) { return formatParamValue (*spec, v); })
                        .withValueFromStringFunction ([spec] (const juce::String& t) { return parseParamText (*spec, t); })));
                break;
            }
        }
    }
    return layout;
}
