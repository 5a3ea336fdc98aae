// The tests' impairment relay as a program, for whole-game tests and the
// network measurements: relays UDP between one client and a server on
// 127.0.0.1 with a seeded delay, jitter, loss and duplication.
//
// Usage: e2e-net-relay LISTEN-PORT SERVER-PORT DELAY-MS JITTER-MS LOSS-% DUP-% SEED SECONDS
// It ends after SECONDS, printing what it relayed, lost and duplicated.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "UdpRelay.h"

int main(int argc, char* argv[]) {
    if (argc != 9) {
        std::fprintf(stderr,
                     "Usage: e2e-net-relay LISTEN-PORT SERVER-PORT DELAY-MS JITTER-MS LOSS-%% "
                     "DUP-%% SEED SECONDS\n");
        return 2;
    }
    test::UdpRelay::Impairment impairment;
    impairment.delay = static_cast<Uint32>(std::atoi(argv[3]));
    impairment.jitter = static_cast<Uint32>(std::atoi(argv[4]));
    impairment.lossPercent = std::atoi(argv[5]);
    impairment.duplicatePercent = std::atoi(argv[6]);
    impairment.seed = static_cast<Uint32>(std::atoi(argv[7]));
    const Uint32 seconds = static_cast<Uint32>(std::atoi(argv[8]));
    test::UdpRelay relay;
    std::string error;
    if (!relay.Open(static_cast<Uint16>(std::atoi(argv[1])),
                    static_cast<Uint16>(std::atoi(argv[2])), impairment, &error)) {
        std::fprintf(stderr, "e2e-net-relay: %s\n", error.c_str());
        return 1;
    }
    std::printf("Relaying on port %u\n", static_cast<unsigned>(relay.GetPort()));
    std::fflush(stdout);
    SDL_Init(SDL_INIT_TIMER);
    const Uint32 start = SDL_GetTicks();
    while (SDL_GetTicks() - start < seconds * 1000) {
        relay.Pump(SDL_GetTicks());
        SDL_Delay(1);
    }
    std::printf("Relayed %llu, lost %llu, duplicated %llu datagrams\n",
                static_cast<unsigned long long>(relay.GetRelayed()),
                static_cast<unsigned long long>(relay.GetLost()),
                static_cast<unsigned long long>(relay.GetDuplicated()));
    SDL_Quit();
    return 0;
}
