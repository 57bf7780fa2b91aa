#include "processor/PluginProcessor.h"
#include "ui/PluginEditor.h"

// The plug-in as hosts load it: the processor with the pixel editor as its window.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZindoAudioProcessor ([] (ZindoAudioProcessor& processor) { return new ZindoAudioProcessorEditor (processor); });
}
