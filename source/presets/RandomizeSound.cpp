/*
 * Starts from preset 0, then writes random plain values into a fixed set of parameters, drawing
 * from one generator in a fixed order.
 */
#include "RandomizeSound.h"

#include "params/ParamSpec.h"
#include "wavetables/WavetableBank.h"

namespace
{
void setPlainValue (juce::AudioProcessor& processor, const juce::String& id, float plainValue)
{
    // The table row is also the processor's parameter index. An unknown id gives -1, which JUCE's
    // range-checked array index turns into nullptr.
    const int row = paramIndexOf (id);
    auto* parameter = processor.getParameters()[row];
    if (parameter == nullptr)
        return;

    // The begin and end calls bracket the write, so the host records it as one edit.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, toNormalised (paramSpecs()[(size_t) row], plainValue)));
    parameter->endChangeGesture();
}
} // namespace

void randomizeSound (PresetManager& presets, juce::AudioProcessor& processor, juce::Random random)
{
    // Every parameter not drawn below keeps preset 0's value.
    presets.loadPreset (0);

    // One draw per statement: the order of the draws is part of the behaviour.
    setPlainValue (processor, "a_table", (float) random.nextInt (wavetableBank().builtInCount()));
    setPlainValue (processor, "a_pos", random.nextFloat());
    // nextInt (8) gives 0 to 7, so unison runs from 1 to 8 voices.
    setPlainValue (processor, "a_uni", (float) (random.nextInt (8) + 1));
    // The detune draw lands in [0.05, 0.6).
    setPlainValue (processor, "a_detune", 0.05f + 0.55f * random.nextFloat());
    setPlainValue (processor, "flt_on", 1.0f);
    setPlainValue (processor, "flt_type", (float) random.nextInt (10));
    setPlainValue (processor, "flt_cutoff", 300.0f + 8700.0f * random.nextFloat());
    setPlainValue (processor, "flt_res", 0.05f + 0.55f * random.nextFloat());
    setPlainValue (processor, "e1_release", 80.0f + 1420.0f * random.nextFloat());
    setPlainValue (processor, "e1_attack", 0.5f + 299.5f * random.nextFloat());
    setPlainValue (processor, "rv_on", 1.0f);
    setPlainValue (processor, "rv_mix", 0.1f + 0.25f * random.nextFloat());
}
