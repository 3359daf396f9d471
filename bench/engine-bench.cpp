// In-process figures: the engine, and reading a recording, at growing world
// sizes. items_per_second is queues per second, so a flat line means the time
// per queue does not grow with the number of queues.
#include "GeneratedWorld.h"
#include "rules/Recording.h"
#include "rules/Rules.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tonerwise;

void diagnose(benchmark::State& state) {
    const PrinterWorld world = bench::generatedWorld(std::size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Rules::diagnose(world));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void decode(benchmark::State& state) {
    const std::string json = bench::generatedRecording(std::size_t(state.range(0)));
    try {
        Recording::decode(json);
    } catch (const Recording::DecodingError& error) {
        state.SkipWithError(error.what());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Recording::decode(json));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 100,000 too, so a growth per tenfold shows twice.
BENCHMARK(diagnose)->Arg(10)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(decode)->Arg(10)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
