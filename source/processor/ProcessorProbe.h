#pragma once

#include "PluginProcessor.h"

// A look inside the audio thread's state for tests and the soak tool, which check what the
// engine, the effect chain and the limiter did. The editor goes through EditorLink instead.
struct ProcessorProbe
{
    static SynthEngine& engine (ZindoAudioProcessor& p) { return *p.engine; }
    static const SafetyLimiter& limiter (const ZindoAudioProcessor& p) { return p.limiter; }
    static double tempo (const ZindoAudioProcessor& p) { return p.tempo; }
    static double time (const ZindoAudioProcessor& p) { return (double) p.streamPosition / p.sampleRate; }
    // The block's parameter values after global modulation, as the effects saw them.
    static const std::array<float, numParams>& globalParams (const ZindoAudioProcessor& p) { return p.globalParams; }
    static const fx::EffectOrder& orderInUse (const ZindoAudioProcessor& p) { return p.effectChain->getOrderInUse(); }
};
