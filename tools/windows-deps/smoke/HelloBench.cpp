// Google Benchmark as built for Windows: one benchmark, run once under Wine.
#include <benchmark/benchmark.h>

#include <string>

static void StringAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::string text;
        for (int i = 0; i < 64; ++i) {
            text += 'q';
        }
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(StringAppend);
