// The benchmarks' one entry: SDL runs on its dummy video and audio drivers, so
// the figures measure the engine's own work, not a display.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchSupport.h"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    bench::ShutDownFramework();
    benchmark::Shutdown();
    return 0;
}
