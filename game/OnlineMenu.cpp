/*
 * Runs the network menu one frame at a time: Open starts the search for local games, Input drives
 * it on and turns at most one key action into a Choice, and Lines words the same state for
 * drawing. The code typed so far and the last refusal live on between frames and link Input to
 * Lines. Call Open before the first Input, since the search is opened nowhere else; with
 * ROOMS_ONLY it is neither opened nor run.
 */
#include "OnlineMenu.h"

#include <cstring>

#include "Framework.h"
#include "NetSession.h"
#include "NetworkPort.h"

namespace {
// Why N or a code does nothing without a match server.
const char* const NO_SERVER =
    "Rooms need a match server: start the game with --server HOST[:PORT].";
}  // namespace

OnlineMenu::OnlineMenu(Mode mode, const LanSettings& lan, bool roomsOffered)
    : mode(mode), lan(lan), roomsOffered(roomsOffered) {}

void OnlineMenu::Open(Uint32 now) {
    if (mode != ROOMS_ONLY) {
        search.Open(lan.broadcastAddress, lan.port);
        search.Run(now);
    }
}

// Returns at most one character per call, the first match in the order of the code characters, and
// letters as capitals.
char OnlineMenu::TypedCharacter() {
    for (const char* c = NetSession::GetRoomCodeCharacters(); *c != '\0'; ++c) {
        // Digits have the same value as their SDL key, while letter keys count from SDLK_a: 'C'
        // becomes SDLK_a + 2.
        const SDLKey key =
            *c >= 'A' ? static_cast<SDLKey>(SDLK_a + (*c - 'A')) : static_cast<SDLKey>(*c);
        if (framework->KeyIsPressed(key, true)) {
            return *c;
        }
        // Letters must be kept out here: 'C' - '0' is 19, far past the ten digit keys of the
        // keypad.
        if (*c <= '9' &&
            framework->KeyIsPressed(static_cast<SDLKey>(SDLK_KP0 + (*c - '0')), true)) {
            return *c;
        }
    }
    // The keys that are no code's: 0, 1, O and I. Only 1 means something
    // (the first game found).
    if (framework->KeyIsPressed(SDLK_1, true) || framework->KeyIsPressed(SDLK_KP1, true)) {
        return '1';
    }
    return 0;
}

// The index is not checked, so callers have to make sure that it is within the list.
OnlineMenu::Choice OnlineMenu::PickGame(size_t index) const {
    Choice choice;
    const LanSearch::Game& game = search.GetGames()[index];
    choice.what = Choice::JOIN_GAME;
    choice.host = game.address;
    choice.port = game.port;
    return choice;
}

OnlineMenu::Choice OnlineMenu::Input(Uint32 now) {
    if (mode != ROOMS_ONLY) {
        search.Run(now);
    }
    // logged keeps its value between frames, so only the list's new tail is written: when it grows
    // from 1 game to 3, those at 1 and 2 are logged.
    for (; logged < search.GetGames().size(); ++logged) {
        framework->Output("Found a game on the local network: " + GameLine(logged) + "!");
    }
    Choice choice;
    if (framework->KeyIsPressed(SDLK_ESCAPE, true)) {
        choice.what = Choice::BACK;
        return choice;
    }
    const std::vector<LanSearch::Game>& games = search.GetGames();
    // pop_back on an empty string is undefined, hence the second test.
    if (framework->KeyIsPressed(SDLK_BACKSPACE, true) && !code.empty()) {
        code.pop_back();
        refusal.clear();
    }
    if (framework->KeyIsPressed(SDLK_RETURN, true)) {
        // A code cut short is never sent: Enter then does nothing.
        if (mode != LAN_ONLY && code.size() == NetSession::GetRoomCodeLength()) {
            if (!roomsOffered) {
                refusal = NO_SERVER;
                return choice;
            }
            choice.what = Choice::JOIN_ROOM;
            choice.code = code;
            return choice;
        }
        // With two or more games Enter would be ambiguous, and with a code begun it belongs to the
        // code.
        if (code.empty() && games.size() == 1) {
            return PickGame(0);
        }
        return choice;
    }
    const char typed = TypedCharacter();
    if (typed == 0) {
        return choice;
    }
    // A digit with no code begun picks the game of that number, if listed;
    // 1 is never a code's, so the first game is always one key away.
    if (code.empty() && typed >= '1' && typed <= '9') {
        // '2' gives index 1. If only one game is listed, the digit is no pick and goes on below as
        // the first character of a code.
        const size_t index = static_cast<size_t>(typed - '1');
        if (index < games.size()) {
            return PickGame(index);
        }
    }
    // Stopping here keeps the code empty in this mode, so digits remain picks and Enter can still
    // join a single game.
    if (mode == LAN_ONLY) {
        return choice;
    }
    // N is a command only before a code is begun; after that it is a character of the code.
    if (code.empty() && typed == 'N') {
        if (!roomsOffered) {
            refusal = NO_SERVER;
            return choice;
        }
        choice.what = Choice::CREATE_ROOM;
        return choice;
    }
    // '1' gets here when it picked no game and is dropped, as are characters beyond the code's
    // full length.
    if (typed != '1' && code.size() < NetSession::GetRoomCodeLength()) {
        code += typed;
        refusal.clear();
    }
    return choice;
}

// The number shown is index + 1, which is what Input subtracts again from the digit. A game of
// another version or protocol is only marked, and can still be picked.
std::string OnlineMenu::GameLine(size_t index) const {
    const LanSearch::Game& game = search.GetGames()[index];
    std::string line = std::to_string(index + 1) + ": " +
                       (game.name.empty() ? std::string("a game") : game.name) + " at " +
                       game.address + ":" + std::to_string(game.port);
    if (game.gameVersion != QUELLOR_VERSION || game.protocol != NETWORK_PROTOCOL) {
        line += " (version " + game.gameVersion + ", not this one's)";
    }
    return line;
}

std::vector<std::string> OnlineMenu::Lines() const {
    std::vector<std::string> lines;
    if (mode != LAN_ONLY) {
        lines.push_back("Play online");
        lines.push_back("N: create a room, and tell its code to the other player");
        std::string shown = code;
        // Works on a copy, so code itself keeps its real length for Input. With a length of 6,
        // "AB" is shown as "AB____".
        shown.resize(NetSession::GetRoomCodeLength(), '_');
        lines.push_back("Type a room code and press Enter to join: " + shown);
        if (!refusal.empty()) {
            lines.push_back(refusal);
        }
    }
    if (mode == ROOMS_ONLY) {
        lines.push_back("Escape: back to the title");
        return lines;
    }
    if (mode == ONLINE) {
        lines.push_back("");
    }
    const std::vector<LanSearch::Game>& games = search.GetGames();
    lines.push_back(games.empty() ? "Looking for games on the local network..."
                                  : "Games on the local network (press a number to join):");
    for (size_t i = 0; i < games.size(); ++i) {
        lines.push_back(GameLine(i));
    }
    if (games.size() == 1) {
        lines.push_back("Enter joins it.");
    }
    lines.push_back(mode == ONLINE ? "Escape: back to the title" : "Escape: leave");
    return lines;
}
