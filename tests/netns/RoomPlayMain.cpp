// One side of a network match made through a match server, as the game
// makes it (NetSession's CreateRoom or JoinRoom over the real transport), on
// a game screen without a window (SDL's dummy drivers): random keys, a frame
// every FRAME-MS, until STEPS steps are final on this side. For the tests on
// simulated home networks, where each side runs in a namespace of its own.
//
// Prints, one line each, as they happen:
//   code CODE                          (creating side, once the server made the room)
//   started after MS ms, path PATH     (PATH direct or relayed; MS from the
//                                       room asked or code entered to the match's start)
//   hash at step STEPS: HASH           (the state's hash at the start of that step)
// then goes on playing for LINGER-MS, so that the other side also gets the
// inputs it needs to reach STEPS, and exits 0. Exits 1 when the match ends
// before (with the game's words for why), 2 on bad usage.
//
// Usage: room-play SERVER PORT create|join CODE STEPS SEED FRAME-MS LINGER-MS
// (CODE is "-" when creating).
#include <SDL.h>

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

namespace {

// The game's match, remembering each step's hash as last saved: a step
// that is final is never played again, so its hash is the match's.
class HashedGame : public NetGame {
public:
    HashedGame(Game& screen, int statesToKeep) : game(&screen.GetPlay(), statesToKeep) {}
    void SaveStep(Uint32 step) override {
        game.SaveStep(step);
        if (step >= hashes.size()) {
            hashes.resize(step + 1, 0);
        }
        hashes[step] = game.GetSavedHash(step);
    }
    void LoadStep(Uint32 step) override { game.LoadStep(step); }
    void PlayStep(Uint32 step, const Uint16 inputs[2], bool replayed) override {
        game.PlayStep(step, inputs, replayed);
    }
    Uint64 GetSavedHash(Uint32 step) const override { return game.GetSavedHash(step); }

    RewindableMatch game;
    std::vector<Uint64> hashes;
};

const char* PathName(NetSession::Path path) {
    switch (path) {
        case NetSession::DIRECT:
            return "direct";
        case NetSession::RELAYED:
            return "relayed";
        default:
            return "none";
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 9) {
        std::fprintf(stderr,
                     "Usage: room-play SERVER PORT create|join CODE STEPS SEED FRAME-MS "
                     "LINGER-MS\n");
        return 2;
    }
    const std::string server = argv[1];
    const Uint16 port = static_cast<Uint16>(std::atoi(argv[2]));
    const std::string mode = argv[3];
    const std::string code = argv[4];
    const Uint32 steps = static_cast<Uint32>(std::atoi(argv[5]));
    const Uint32 seed = static_cast<Uint32>(std::atoi(argv[6]));
    const Uint32 frameMs = static_cast<Uint32>(std::atoi(argv[7]));
    const Uint32 lingerMs = static_cast<Uint32>(std::atoi(argv[8]));
    if ((mode != "create" && mode != "join") || steps == 0 || frameMs == 0) {
        return 2;
    }

    if (!test::StartQuietFramework(QUELLOR_DATA_DIR, QUELLOR_VERSION)) {
        return 2;
    }
    Game* game = new Game();
    game->Init();

    NetSession session(NetworkInput::MakeConfig(frameMs));
    HashedGame hashed(*game, session.GetStatesToKeep());
    test::RandomPlayer player(seed);
    const Uint32 asked = SDL_GetTicks();
    const bool started = mode == "create" ? session.CreateRoom(server, port, asked)
                                          : session.JoinRoom(server, port, code, asked);
    int status = 1;
    if (started) {
        bool codeShown = false, playing = false, hashShown = false;
        Uint32 frame = 0, nextFrame = asked, doneAt = 0;
        // Bounded: the room, the match and the linger, with room to spare.
        const Uint32 limit = 60000 + steps * frameMs * 4 + lingerMs;
        while (SDL_GetTicks() - asked < limit) {
            const Uint32 now = SDL_GetTicks();
            if (static_cast<Sint32>(now - nextFrame) < 0) {
                SDL_Delay(1);
                continue;
            }
            session.RunFrame(player.Next(frame++), now, &hashed);
            nextFrame = static_cast<Sint32>(now - nextFrame) > static_cast<Sint32>(frameMs)
                            ? now + frameMs
                            : nextFrame + frameMs;
            if (!codeShown && !session.GetRoomCode().empty()) {
                codeShown = true;
                if (mode == "create") {
                    std::printf("code %s\n", session.GetRoomCode().c_str());
                    std::fflush(stdout);
                }
            }
            if (!playing && session.GetPhase() == NetSession::PLAYING) {
                playing = true;
                std::printf("started after %u ms, path %s\n", now - asked,
                            PathName(session.GetPath()));
                std::fflush(stdout);
            }
            if (!hashShown && session.GetFinalSteps() > steps && hashed.hashes.size() > steps) {
                hashShown = true;
                doneAt = now;
                std::printf("hash at step %u: %016llx, path %s\n", steps,
                            static_cast<unsigned long long>(hashed.hashes[steps]),
                            PathName(session.GetPath()));
                std::fflush(stdout);
            }
            if (hashShown && now - doneAt >= lingerMs) {
                status = 0;
                break;
            }
            // The other side leaving once it has its hash is no fault.
            if (session.GetPhase() == NetSession::ENDED) {
                status = hashShown ? 0 : 1;
                break;
            }
        }
    }
    if (status != 0) {
        std::printf(
            "ended: %s\n",
            NetworkMessage(session, server, port, QUELLOR_VERSION, NETWORK_PROTOCOL).c_str());
    }
    game->Quit();
    delete game;
    test::StopQuietFramework();
    return status;
}
