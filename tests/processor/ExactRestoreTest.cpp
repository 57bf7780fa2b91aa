#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <map>

// A host reads back each parameter's normalised value, and a strict one expects a restored state
// to give exactly the values it holds. Switches, integers and choices have steps, so they must
// read the step exactly; continuous rows read their value to the float rounding of their mapping.
namespace
{
juce::MemoryBlock stateOf (ZindoAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (ZindoAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

// The plain value of every PARAM in a saved state, by id.
std::map<juce::String, float> plainValuesIn (const juce::MemoryBlock& block)
{
    std::map<juce::String, float> values;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
        for (const auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = (float) param->getDoubleAttribute ("value");
    return values;
}

juce::RangedAudioParameter& parameterAt (ZindoAudioProcessor& processor, int row)
{
    return *processor.getValueTreeState().getParameter (paramSpecs()[(size_t) row].id);
}

// Uniform values, so discrete rows mostly land between their steps.
void writeRandomValues (ZindoAudioProcessor& processor, juce::Random& random)
{
    for (int row = 0; row < numParams; ++row)
        parameterAt (processor, row).setValueNotifyingHost (random.nextFloat());
}

void expectReadsSavedValues (ZindoAudioProcessor& processor, const std::map<juce::String, float>& saved)
{
    for (int row = 0; row < numParams; ++row)
    {
        const auto& spec = paramSpecs()[(size_t) row];
        ASSERT_EQ (saved.count (spec.id), 1u) << spec.id;
        auto& parameter = parameterAt (processor, row);
        const float expected = parameter.convertTo0to1 (saved.at (spec.id));
        if (spec.kind == ParamKind::continuous)
        {
            EXPECT_NEAR (parameter.getValue(), expected, 1.0e-6f) << spec.id;
        }
        else
        {
            EXPECT_EQ (parameter.getValue(), expected) << spec.id;
        }
    }
}

class ExactRestore : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ZindoAudioProcessor processor;
};
} // namespace

// A host snaps values only of parameters that tell it their steps.
TEST_F (ExactRestore, IntegerSwitchAndChoiceRowsAreDiscreteWithOneStepPerValue)
{
    for (int row = 0; row < numParams; ++row)
    {
        const auto& spec = paramSpecs()[(size_t) row];
        const auto& parameter = parameterAt (processor, row);
        EXPECT_EQ (parameter.isDiscrete(), spec.kind != ParamKind::continuous) << spec.id;
        if (spec.kind != ParamKind::continuous)
        {
            EXPECT_EQ (parameter.getNumSteps(), (int) (spec.max - spec.min) + 1) << spec.id;
        }
    }
}

TEST_F (ExactRestore, EveryParameterReadsTheSavedValueInAFreshAndInTheSameInstance)
{
    juce::Random random (19);
    writeRandomValues (processor, random);
    const auto block = stateOf (processor);
    const auto saved = plainValuesIn (block);
    ASSERT_EQ ((int) saved.size(), numParams);

    ZindoAudioProcessor fresh;
    restore (fresh, block);
    {
        SCOPED_TRACE ("a fresh instance");
        expectReadsSavedValues (fresh, saved);
    }

    // Other values first, many of them between the steps of the restored ones.
    writeRandomValues (processor, random);
    restore (processor, block);
    {
        SCOPED_TRACE ("the same instance");
        expectReadsSavedValues (processor, saved);
    }
}

// The restored plain value is the one the in-between value already snaps to, so the value tree
// sees no change.
TEST_F (ExactRestore, AValueWrittenBetweenStepsReadsTheRestoredStep)
{
    struct Case
    {
        const char* id;
        float written;
        float restored;
    };
    const Case cases[] = {
        { "noise_direct", 0.3f, 0.0f },
        { "noise_direct", 0.17f, 0.0f },
        { "a_on", 0.74f, 1.0f },
        { "b_oct", 0.550082f, 0.5f },
    };

    const auto defaults = stateOf (processor);
    for (const auto& c : cases)
    {
        auto* parameter = processor.getValueTreeState().getParameter (c.id);
        parameter->setValueNotifyingHost (c.written);
        restore (processor, defaults);
        EXPECT_EQ (parameter->getValue(), c.restored) << c.id << " written as " << c.written;
    }
}
