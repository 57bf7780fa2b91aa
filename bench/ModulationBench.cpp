#include "params/ModSource.h"
#include "engine/Modulation.h"

#include <benchmark/benchmark.h>

#include <vector>

// The per-voice pass runs twice per voice per 32-sample chunk: its cost must follow the number
// of connections, not the size of the parameter table.
static void modulateVoiceCost (benchmark::State& state)
{
    const auto snapshot = paramDefaults();
    std::array<float, ModSource::count> sources {};
    for (size_t s = 0; s < sources.size(); ++s)
        sources[s] = 0.1f * (float) (s % 7);

    std::vector<ActiveConnection> connections;
    const auto& targets = modTargetList();
    for (int i = 0; i < (int) state.range (0); ++i)
        connections.push_back ({ 1 + i % 18, targets[(size_t) (i * 2) % 72], 0.3f, i % 2 == 0 });

    ParamValues out;
    for (auto _ : state)
    {
        modulateVoice (snapshot.data(), connections.data(), (int) connections.size(), sources.data(), out);
        benchmark::DoNotOptimize (out.data());
    }
}
BENCHMARK (modulateVoiceCost)->Arg (0)->Arg (8)->Arg (32);
