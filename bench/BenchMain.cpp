// The benchmarks' one entry: SDL runs on its dummy video and audio drivers, so
// the figures measure the engine's own work, not a display.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchSupport.h"

int main(int argc, char** argv) {
    // SDL's own putenv: the same call on every system; it keeps the strings.
    static char video[] = "SDL_VIDEODRIVER=dummy";
    static char audio[] = "SDL_AUDIODRIVER=dummy";
    SDL_putenv(video);
    SDL_putenv(audio);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    bench::ShutDownFramework();
    benchmark::Shutdown();
    return 0;
}
