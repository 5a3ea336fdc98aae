// NetCount: a network match on the Quellor engine, to be read in one sitting.
// Two players in one process, each with its own NetSession and its own
// CountGame: one hosts on a UDP port of this process's own, the other joins
// it at 127.0.0.1, and both press pseudo-random keys until they have played
// N steps (`--steps N`, 200 unless given) and compared their states at every
// hashed step up to N. It prints what each side saw and exits 0 when both
// played the same match, 1 when they did not (or the network could not be
// had, or the match did not get there in time), 2 on a wrong command line.
//
// A real game runs one session per machine, calls RunFrame once per frame
// with the player's keys and its frame clock, and draws its game between.
// Here the clock counts frames of 40 ms, run as fast as the machine allows:
// the match is the same, only quicker.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CountGame.h"
#include "NetSession.h"

namespace {

const Uint32 FRAME_MS = 40;
// Ports tried from the first one, should another program hold it.
const int PORT_TRIES = 20;

// The number after --steps, or 0 when it is not a whole number from 1 up.
Uint32 ParseSteps(const char* text) {
    char* end = nullptr;
    const long steps = std::strtol(text, &end, 10);
    return (end != text && *end == '\0' && steps >= 1 && steps <= 100000)
               ? static_cast<Uint32>(steps)
               : 0;
}

// A player's keys: five bits that change now and then (xorshift).
class RandomKeys {
public:
    explicit RandomKeys(Uint32 seed) : state(seed) {}
    Uint16 Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        if (state % 5 == 0) {
            keys = static_cast<Uint16>(state >> 8 & 0x1F);
        }
        return keys;
    }

private:
    Uint32 state;
    Uint16 keys = 0;
};

// Why a side is not playing, in this program's words (a game has its own).
const char* Why(const NetSession& session) {
    switch (session.GetEnding()) {
        case NetSession::NOT_ENDED:
            return session.GetPhase() == NetSession::WAITING ? "still waiting" : "playing";
        case NetSession::PEER_LEFT:
            return "the other side left";
        case NetSession::VERSION_MISMATCH:
            return "the versions differ";
        case NetSession::MATCH_FULL:
            return "the match is full";
        case NetSession::DIVERGED:
            return "the states differ";
        case NetSession::NO_NETWORK:
            return "no network";
        case NetSession::ROOM_NOT_FOUND:
        case NetSession::ROOM_FULL:
        case NetSession::SERVER_SILENT:
        case NetSession::SERVER_BUSY:
        case NetSession::SERVER_STOPPING:
            return "the match server could not make the match";
    }
    return "?";
}

// The number both sides' final inputs of steps 0 to steps - 1 give.
Uint64 CountOf(const NetSession& session, Uint32 steps) {
    CountGame replay(1);
    for (Uint32 step = 0; step < steps; ++step) {
        Uint16 inputs[2];
        session.GetInputs(step, inputs);
        replay.PlayStep(step, inputs, false);
    }
    return replay.GetCount();
}

}  // namespace

int main(int argc, char* argv[]) {
    Uint32 steps = 200;
    if (argc == 3 && std::strcmp(argv[1], "--steps") == 0) {
        steps = ParseSteps(argv[2]);
    }
    if ((argc != 1 && argc != 3) || steps == 0) {
        std::fprintf(stderr, "usage: %s [--steps N]\n", argv[0]);
        return 2;
    }

    // What both sides must agree on, and the game's pace.
    NetSession::Config config;
    config.protocol = 1;
    config.gameVersion = NETCOUNT_VERSION;
    config.inputMask = 0x1F;
    config.stepLength = FRAME_MS;
    // Both sides share this process: a busy machine that stalls it must not
    // look like a player gone (the network library times out in real time).
    config.silenceLimit = 10000;

    // The host, on the first free port from one of this process's own. A
    // session hosts or joins once: each try is a new one.
    Uint32 now = 0;
    Uint16 port = static_cast<Uint16>(40000 + getpid() % 10000);
    std::unique_ptr<NetSession> hostSession;
    for (int tries = 1;; ++tries, ++port) {
        hostSession = std::make_unique<NetSession>(config);
        if (hostSession->Host(port, now)) {
            break;
        }
        if (hostSession->GetNetworkFailure() != NetSession::PORT_IN_USE || tries == PORT_TRIES) {
            std::fprintf(stderr, "netcount: cannot host: %s\n", Why(*hostSession));
            return 1;
        }
    }
    NetSession& host = *hostSession;
    NetSession guest(config);
    if (!guest.Join("127.0.0.1", port, now)) {
        std::fprintf(stderr, "netcount: cannot join: %s\n", Why(guest));
        return 1;
    }

    CountGame hostGame(host.GetStatesToKeep());
    CountGame guestGame(guest.GetStatesToKeep());
    RandomKeys hostKeys(1);
    RandomKeys guestKeys(2);
    // Every hashed step from 0 to steps compared equal, on both sides.
    const Uint64 compared = steps / config.hashInterval + 1;
    const auto done = [&] {
        return host.GetHashesMatched() >= compared && guest.GetHashesMatched() >= compared;
    };
    // Bounded in frames (a few per step is plenty) and, against a hang, in time.
    const Uint32 frameBudget = steps * 4 + 1000;
    const auto start = std::chrono::steady_clock::now();
    for (Uint32 frame = 0; frame < frameBudget && !done(); ++frame) {
        if (host.GetPhase() == NetSession::ENDED || guest.GetPhase() == NetSession::ENDED ||
            std::chrono::steady_clock::now() - start > std::chrono::seconds(60)) {
            break;
        }
        now += FRAME_MS;
        host.RunFrame(hostKeys.Next(), now, &hostGame);
        guest.RunFrame(guestKeys.Next(), now, &guestGame);
        SDL_Delay(1);  // lets the other side's packets arrive
    }

    const NetSession* sides[2] = {&host, &guest};
    for (const NetSession* side : sides) {
        std::printf("%s: %s, %u steps final, %llu hashes equal, %llu rewinds, count %016llx\n",
                    side == &host ? "host" : "join", Why(*side),
                    static_cast<unsigned>(side->GetFinalSteps()),
                    static_cast<unsigned long long>(side->GetHashesMatched()),
                    static_cast<unsigned long long>(side->GetRewinds()),
                    static_cast<unsigned long long>(CountOf(*side, steps)));
    }
    const bool same = done() && CountOf(host, steps) == CountOf(guest, steps);
    std::printf("NetCount: %s after %u steps\n", same ? "the same match" : "NOT the same match",
                static_cast<unsigned>(steps));
    return same ? 0 : 1;
}
