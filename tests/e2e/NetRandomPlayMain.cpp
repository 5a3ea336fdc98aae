// A network match between two real game screens in one process, on SDL's
// dummy drivers, through the tests' impairment relay on 127.0.0.1: both sides
// play random keys (walks, a shot about twice a second, Enter every 75
// frames) for a given time, a frame every FRAME-MS (40, the game's own pace,
// unless given). Prints one line of figures per side and the match's verdict:
//   side, bytes sent per second, added local delay in steps (mean, largest),
//   frames held back, rewinds and steps played again per second, mean time
//   of a rewind, hashes compared equal, steps final; then whether the match
//   diverged. Exits 0 when both sides still play the same match at the end,
//   1 when it diverged or ended, 2 on bad usage.
//
// The suite runs it with short frames and a relay delay to match (the same
// match in steps, four times as fast); bench/measure_net.sh at full pace.
//
// Usage: net-random-play ROUND-TRIP-MS JITTER-MS LOSS-% DUP-% SECONDS SEED [PORT [FRAME-MS]]
// (the relay listens on PORT + 1).
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Game.h"
#include "NetSession.h"
#include "NetworkInput.h"
#include "NetworkPort.h"
#include "NetworkTexts.h"
#include "QuietFramework.h"
#include "RandomPlayer.h"
#include "RewindableMatch.h"
#include "UdpRelay.h"

namespace {

using Clock = std::chrono::steady_clock;

// The game's match as a session plays it, with a stopwatch on what a rewind
// costs: going back and playing the steps again (saving them on the way).
class TimedGame : public NetGame {
public:
    TimedGame(Game& screen, int statesToKeep) : game(&screen.GetPlay(), statesToKeep) {}
    void SaveStep(Uint32 step) override {
        const Clock::time_point start = Clock::now();
        game.SaveStep(step);
        if (inRewind) {
            rewindTime += Clock::now() - start;
        }
    }
    void LoadStep(Uint32 step) override {
        inRewind = true;
        const Clock::time_point start = Clock::now();
        game.LoadStep(step);
        rewindTime += Clock::now() - start;
    }
    void PlayStep(Uint32 step, const Uint16 inputs[2], bool replayed) override {
        const Clock::time_point start = Clock::now();
        game.PlayStep(step, inputs, replayed);
        if (replayed) {
            rewindTime += Clock::now() - start;
        } else {
            inRewind = false;
        }
    }
    Uint64 GetSavedHash(Uint32 step) const override { return game.GetSavedHash(step); }

    RewindableMatch game;
    bool inRewind = false;
    Clock::duration rewindTime{};
};

struct Side {
    Side(const NetSession::Config& config, Game& game, Uint32 seed)
        : session(config), timed(game, session.GetStatesToKeep()), player(seed) {}
    NetSession session;
    TimedGame timed;
    test::RandomPlayer player;
    // Frames whose keys have not yet been played.
    std::vector<Uint32> waiting;
    Uint64 delaySum = 0;
    Uint64 delayCount = 0;
    Uint32 delayMax = 0;

    void Frame(Uint32 frame, Uint32 now) {
        waiting.push_back(frame);
        const Uint32 taken = session.GetLocalSteps();
        session.RunFrame(player.Next(frame), now, &timed);
        // This frame's keys were taken and their step played: every frame
        // waiting since sees its keys (or later ones) on the screen now.
        if (session.GetLocalSteps() > taken && session.GetNextStep() >= session.GetLocalSteps()) {
            for (Uint32 since : waiting) {
                const Uint32 delay = frame - since;
                delaySum += delay;
                ++delayCount;
                delayMax = delay > delayMax ? delay : delayMax;
            }
            waiting.clear();
        }
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 7) {
        std::fprintf(stderr,
                     "Usage: net-random-play ROUND-TRIP-MS JITTER-MS LOSS-%% DUP-%% SECONDS "
                     "SEED [PORT [FRAME-MS]]\n");
        return 2;
    }
    const Uint32 roundTrip = static_cast<Uint32>(std::atoi(argv[1]));
    const Uint32 seconds = static_cast<Uint32>(std::atoi(argv[5]));
    const Uint32 seed = static_cast<Uint32>(std::atoi(argv[6]));
    // Port 0: one of the process's own.
    const int givenPort = argc > 7 ? std::atoi(argv[7]) : 0;
    const Uint16 port =
        static_cast<Uint16>(givenPort != 0 ? givenPort : 31000 + getpid() % 1000 * 2);
    const Uint32 frameMs = static_cast<Uint32>(argc > 8 ? std::atoi(argv[8]) : 40);
    if (frameMs == 0) {
        return 2;
    }

    if (!test::StartQuietFramework(QUELLOR_DATA_DIR, QUELLOR_VERSION)) {
        return 1;
    }

    test::UdpRelay relay;
    test::UdpRelay::Impairment impairment;
    impairment.delay = roundTrip / 2;
    impairment.jitter = static_cast<Uint32>(std::atoi(argv[2]));
    impairment.lossPercent = std::atoi(argv[3]);
    impairment.duplicatePercent = std::atoi(argv[4]);
    impairment.seed = seed;
    std::string error;
    if (!relay.Open(static_cast<Uint16>(port + 1), port, impairment, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    NetSession::Config config = NetworkInput::MakeConfig(frameMs);
    // Both sides and the relay share this process: one starved of the
    // processor for a few seconds hears nothing meanwhile, and what the relay
    // then takes in it still holds for its delay, so the silence measured on
    // the wall clock (and ENet's wait for its acknowledgements, set from it)
    // would end the match. A side that stops sending is still caught.
    config.silenceLimit = 30000;
    Game* games[2] = {new Game(), new Game()};
    games[0]->Init();
    games[1]->Init();
    Side host(config, *games[0], seed * 2 + 1);
    Side guest(config, *games[1], seed * 2 + 2);
    host.session.Host(port, SDL_GetTicks());
    guest.session.Join("127.0.0.1", relay.GetPort(), SDL_GetTicks());

    // Until both play, then for the given time, a frame every 40 ms.
    Uint32 start = SDL_GetTicks();
    Uint32 nextFrame = start;
    Uint32 frame = 0;
    bool playing = false;
    Uint64 bytesAtStart[2] = {0, 0};
    while (SDL_GetTicks() - start < seconds * 1000) {
        const Uint32 now = SDL_GetTicks();
        relay.Pump(now);
        if (static_cast<Sint32>(now - nextFrame) >= 0) {
            host.Frame(frame, now);
            guest.Frame(frame, now);
            ++frame;
            // As the game's frame loop: a late frame is not made up for.
            nextFrame = static_cast<Sint32>(now - nextFrame) > static_cast<Sint32>(frameMs)
                            ? now + frameMs
                            : nextFrame + frameMs;
            if (!playing && host.session.GetPhase() == NetSession::PLAYING &&
                guest.session.GetPhase() == NetSession::PLAYING) {
                playing = true;
                start = now;
                bytesAtStart[0] = host.session.GetBytesSent();
                bytesAtStart[1] = guest.session.GetBytesSent();
                // The wait for the other side is no delay of the keys.
                for (Side* side : {&host, &guest}) {
                    side->waiting.clear();
                    side->delaySum = side->delayCount = side->delayMax = 0;
                }
            }
            if (host.session.GetPhase() == NetSession::ENDED ||
                guest.session.GetPhase() == NetSession::ENDED) {
                break;
            }
        }
        SDL_Delay(1);
    }
    const double elapsed = (SDL_GetTicks() - start) / 1000.0;
    int index = 0;
    for (Side* side : {&host, &guest}) {
        const NetSession& session = side->session;
        const double rewindMs =
            std::chrono::duration<double, std::milli>(side->timed.rewindTime).count();
        std::printf(
            "%s: %.0f B/s sent, added local delay %.2f steps (largest %u), %llu frames held, "
            "%.2f rewinds/s, %.2f steps played again/s, %.3f ms per rewind, %llu hashes equal, "
            "%u steps final\n",
            index == 0 ? "host" : "join",
            (side->session.GetBytesSent() - bytesAtStart[index]) / elapsed,
            side->delayCount > 0 ? double(side->delaySum) / side->delayCount : 0.0, side->delayMax,
            static_cast<unsigned long long>(session.GetStalledFrames()),
            session.GetRewinds() / elapsed, session.GetStepsReplayed() / elapsed,
            session.GetRewinds() > 0 ? rewindMs / session.GetRewinds() : 0.0,
            static_cast<unsigned long long>(session.GetHashesMatched()),
            static_cast<unsigned>(session.GetFinalSteps()));
        ++index;
    }
    const bool diverged = host.session.GetEnding() == NetSession::DIVERGED ||
                          guest.session.GetEnding() == NetSession::DIVERGED;
    const std::string hostSays =
        NetworkMessage(host.session, "", port, QUELLOR_VERSION, NETWORK_PROTOCOL);
    std::printf("round trip %u ms, %.0f s: %s; relay lost %llu, duplicated %llu\n", roundTrip,
                elapsed,
                diverged ? "DIVERGED"
                : host.session.GetPhase() != NetSession::PLAYING ||
                        guest.session.GetPhase() != NetSession::PLAYING
                    ? hostSays.c_str()
                    : "0 divergences",
                static_cast<unsigned long long>(relay.GetLost()),
                static_cast<unsigned long long>(relay.GetDuplicated()));
    games[0]->Quit();
    games[1]->Quit();
    delete games[0];
    delete games[1];
    test::StopQuietFramework();
    const bool stillPlaying = host.session.GetPhase() == NetSession::PLAYING &&
                              guest.session.GetPhase() == NetSession::PLAYING;
    return stillPlaying ? 0 : 1;
}
